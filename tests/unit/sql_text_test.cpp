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

// A count does not need the order: a closing ORDER BY of plain columns is
// left out of the counted text; one inside parentheses, quotes or
// comments, or followed by anything that chooses rows, is kept, and so is
// any text that cannot be read through.
TEST(SqlText, ACountLeavesOutOnlyAClosingOrderThatChoosesNoRows) {
  struct Caso {
    const char* sql;
    const char* esperado;
  };
  const std::vector<Caso> casos = {
      {"SELECT a FROM t ORDER BY a", "SELECT a FROM t "},
      {"SELECT a, b\n  FROM t\n ORDER BY t.A DESC NULLS LAST, 2", "SELECT a, b\n  FROM t\n "},
      {"select a from t order  by a asc;", "select a from t "},
      {"SELECT a FROM (SELECT a FROM t ORDER BY a) x",
       "SELECT a FROM (SELECT a FROM t ORDER BY a) x"},
      {"SELECT a FROM (SELECT a FROM t ORDER BY a) x ORDER BY a",
       "SELECT a FROM (SELECT a FROM t ORDER BY a) x "},
      {"SELECT a FROM t ORDER BY a ROWS 1 TO 10", "SELECT a FROM t ORDER BY a ROWS 1 TO 10"},
      {"SELECT a FROM t ORDER BY a OFFSET 5 ROWS", "SELECT a FROM t ORDER BY a OFFSET 5 ROWS"},
      {"SELECT a FROM t ORDER BY a FOR UPDATE", "SELECT a FROM t ORDER BY a FOR UPDATE"},
      {"SELECT a FROM t ORDER BY UPPER(a)", "SELECT a FROM t ORDER BY UPPER(a)"},
      {"SELECT 'x ORDER BY a' FROM t", "SELECT 'x ORDER BY a' FROM t"},
      {"SELECT \"ORDER\" FROM t -- ORDER BY a", "SELECT \"ORDER\" FROM t -- ORDER BY a"},
      {"SELECT a FROM t /* ORDER BY a */", "SELECT a FROM t /* ORDER BY a */"},
      {"SELECT a FROM t WHERE b = 'it''s' ORDER BY a", "SELECT a FROM t WHERE b = 'it''s' "},
      {"SELECT a FROM t WHERE b = 'open ORDER BY a", "SELECT a FROM t WHERE b = 'open ORDER BY a"},
      {"SELECT a FROM t ORDER BY a UNION SELECT a FROM u",
       "SELECT a FROM t ORDER BY a UNION SELECT a FROM u"},
      {"SELECT BORDER BY_ FROM t", "SELECT BORDER BY_ FROM t"},
      {"SELECT a FROM t", "SELECT a FROM t"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(db::WithoutFinalOrderBy(c.sql), c.esperado) << c.sql;
  }
}

}  // namespace
