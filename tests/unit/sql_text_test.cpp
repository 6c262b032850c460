#include "db/sql_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using db::TxControl;

// Only a text that is transaction control and nothing else is answered by
// the unit of work; a statement that merely starts with such a word is
// sent to the server.
TEST(SqlText, TransactionControlIsTheWholeText) {
  struct Caso {
    const char* sql;
    TxControl esperado;
  };
  const std::vector<Caso> casos = {
      {.sql = "commit work", .esperado = TxControl::kCommit},
      {.sql = "  COMMIT;\n", .esperado = TxControl::kCommit},
      {.sql = "End Work", .esperado = TxControl::kCommit},
      {.sql = "begin", .esperado = TxControl::kBegin},
      {.sql = "start transaction;", .esperado = TxControl::kBegin},
      {.sql = "ROLLBACK", .esperado = TxControl::kRollback},
      {.sql = "abort", .esperado = TxControl::kRollback},
      {.sql = "ROLLBACK TO SAVEPOINT projetoimp_ponto", .esperado = TxControl::kNone},
      {.sql = "commit prepared 'x'", .esperado = TxControl::kNone},
      {.sql = "COMMIT; INSERT INTO t VALUES (1)", .esperado = TxControl::kNone},
      {.sql = "update t set endereco = 'end'", .esperado = TxControl::kNone},
      {.sql = "", .esperado = TxControl::kNone},
      {.sql = " ;; ", .esperado = TxControl::kNone},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(db::ClassifyTransaction(c.sql), c.esperado) << '"' << c.sql << '"';
  }
}

// A read's failure leaves nothing to undo: only plain selects count, and a
// select that writes (INTO a table, or the target's column-adding
// function) is a write.
TEST(SqlText, OnlyPlainSelectsOnlyRead) {
  struct Caso {
    const char* sql;
    bool le;
    bool muda_esquema;
  };
  const std::vector<Caso> casos = {
      {.sql = "select max(codigo) from cliente", .le = true, .muda_esquema = false},
      {.sql = " (SELECT\n1)", .le = true, .muda_esquema = false},
      {.sql = "select normalizar(:T)", .le = true, .muda_esquema = false},
      {.sql = "SELECT * INTO copia FROM cliente", .le = false, .muda_esquema = false},
      {.sql = "select create_attribute_if_not_exists('produto', 'x', 'int')",
       .le = false,
       .muda_esquema = true},
      {.sql = "selectx from t", .le = false, .muda_esquema = false},
      {.sql = "insert into t select 1", .le = false, .muda_esquema = false},
      {.sql = "alter sequence proximo_cliente restart with 5", .le = false, .muda_esquema = true},
      {.sql = "\n create table t (a int)", .le = false, .muda_esquema = true},
      {.sql = "DROP TABLE t", .le = false, .muda_esquema = true},
      {.sql = "update t set criado = 1", .le = false, .muda_esquema = false},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(db::ReadsOnly(c.sql), c.le) << c.sql;
    EXPECT_EQ(db::ChangesSchema(c.sql), c.muda_esquema) << c.sql;
  }
}

}  // namespace
