/*
 * Checks how a row is filled by parameter name while it waits in a queue of pending writes,
 * against a real PostgreSQL table. A row is opened with Nova, filled through Definir, and reaches
 * the table only when the queue is applied. One test follows text cutting and a refused write, the
 * other a filling that throws halfway.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "db/pending_writes.h"
#include "db/query.h"
#include "routine/insercoes_pendentes.h"
#include "support/test_env.h"

namespace {

constexpr const char* kInsere =
    "INSERT INTO teste (id, nome, obs, texto, valor, situacao) "
    "VALUES (:ID, :NOME, :OBS, :TEXTO, :VALOR, :SITUACAO)";

class LinhaPendenteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.Exec(
        "CREATE TABLE teste (id integer primary key, nome varchar(5), obs varchar(300), "
        "texto text, valor varchar(4), situacao char(1) default 'A')");
    c_.Connect(db_.settings());
    // The insert names teste without a schema, so this connection must look it up in data.
    c_.ExecuteDirect("set search_path = data");
  }
  std::string Scalar(const std::string& sql) { return db_.Scalar(sql); }
  testenv::TargetDb db_;
  db::PgConnection c_;
};

TEST_F(LinhaPendenteTest, TextsAreCutInCharactersToTheWidthsOfTheirColumns) {
  db::PendingWrites fila(c_);
  migrations::LinhaPendente linha(c_, fila, kInsere);
  db::Query colunas(c_, "SELECT * FROM teste WHERE id = -1");
  db::NameMap<std::size_t> larguras = migrations::LargurasDasColunas(colunas);
  larguras["OBS"] = 3;  // a width the routine gives, in place of the column's
  linha.CortarTextos(std::move(larguras));
  const std::string longo(2000, 'x');
  linha.Nova({});
  linha.Definir("id", 1);
  // Seven letters of two bytes each in UTF-8: cutting to 5 characters leaves ÁÉÍÓÚ, while cutting
  // to 5 bytes would split the third letter.
  linha.Definir("Nome", "ÁÉÍÓÚÇÃ");  // declared varchar(5)
  linha.Definir("OBS", "çãõ-resto");
  linha.Definir("TEXTO", longo);   // no declared width: never cut
  linha.Definir("VALOR", 123456);  // not a text: sent as it is, refused by the column
  EXPECT_EQ(linha.Cortado("obs", db::Value("abcdef")).AsString(), "abc");
  ASSERT_THROW(fila.Apply(), db::Error);
  // The refused row is still held at index 0, so its value is replaced in place and the second
  // Apply sends it again.
  fila.params(0)[linha.Posicao("VALOR")] = db::Value(12);
  fila.Apply();
  EXPECT_EQ(Scalar("SELECT nome || '|' || obs || '|' || length(texto) || '|' || valor "
                   "FROM teste"),
            "ÁÉÍÓÚ|çãõ|2000|12");
  // A parameter never set goes as null: the column default does not apply.
  EXPECT_EQ(Scalar("SELECT count(*) FROM teste WHERE situacao IS NULL"), "1");
}

TEST_F(LinhaPendenteTest, ARowWhoseFillingFailsIsDroppedAndTheRowsBeforeItStay) {
  db::PendingWrites fila(c_);
  migrations::LinhaPendente linha(c_, fila, kInsere);
  linha.Nova({}, [&] { linha.Definir("ID", 1); });
  EXPECT_THROW(linha.Nova({},
                          [&] {
                            // Set before the throw, so the row is already partly filled when it
                            // has to be dropped.
                            linha.Definir("ID", 2);
                            throw std::runtime_error("campo ilegível");
                          }),
               std::runtime_error);
  EXPECT_EQ(fila.size(), 1u);
  fila.Apply();
  EXPECT_EQ(Scalar("SELECT string_agg(id::text, ',') FROM teste"), "1");
}

}  // namespace
