#include "services/limpeza_antecipada.h"

#include <gtest/gtest.h>

#include "services/texto.h"
#include "support/test_env.h"

namespace {

// Texts that travel awkwardly in an array literal, repeated ones among them.
const char* kTextos = R"(
CREATE TABLE T_TEXTOS (N INTEGER NOT NULL PRIMARY KEY, T VARCHAR(80));
INSERT INTO T_TEXTOS VALUES (1, 'Ana Maria');
INSERT INTO T_TEXTOS VALUES (2, 'Jo' || ASCII_CHAR(227) || 'o "Zé" d''Ávila');
INSERT INTO T_TEXTOS VALUES (3, 'barra \ e {chaves}, vírgula');
INSERT INTO T_TEXTOS VALUES (4, 'linha' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'quebrada');
INSERT INTO T_TEXTOS VALUES (5, '   ');
INSERT INTO T_TEXTOS VALUES (6, NULL);
INSERT INTO T_TEXTOS VALUES (7, 'NULL');
INSERT INTO T_TEXTOS VALUES (8, 'Ana Maria');
INSERT INTO T_TEXTOS VALUES (9, 'fim ' || ASCII_CHAR(150) || ' travessão');
)";

TEST(LimpezaAntecipada, AnswersAsTheSingleCallWouldInFewRoundTrips) {
  testenv::TempDir dir;
  const auto fdb = dir.path() / "textos.fdb";
  testenv::MakeFirebirdDb(fdb, kTextos);
  db::FbConnection origem;
  origem.Connect(testenv::Embedded(fdb));
  testenv::TargetDb target;
  db::PgConnection destino;
  destino.Connect(target.settings());

  const std::string sql = "SELECT N, T FROM T_TEXTOS ORDER BY N";
  // Blocks of 2 rows: the loop crosses block ends, and the text of row 1
  // comes again in the block read when the first one is let go.
  services::LimpezaAntecipada limpeza(
      destino, origem, sql,
      [](const db::Query& l) { return std::vector<std::string>{l.Field("T").AsString()}; }, 2);
  db::Query linhas(origem, sql);
  std::vector<std::pair<std::string, std::string>> antecipadas;
  const auto viagens = destino.round_trips();
  for (linhas.Open(); !linhas.Eof(); linhas.Next()) {
    const std::string t = linhas.Field("T").AsString();
    antecipadas.emplace_back(limpeza.NormalizarTexto(t), limpeza.SomenteCaracteresNormais(t));
  }
  const auto usadas = destino.round_trips() - viagens;
  // Five blocks, one statement each (the second also prepares it); no text
  // sent alone.
  EXPECT_EQ(usadas, 6);
  std::size_t i = 0;
  for (linhas.Open(); !linhas.Eof(); linhas.Next(), ++i) {
    const std::string t = linhas.Field("T").AsString();
    SCOPED_TRACE(t);
    EXPECT_EQ(antecipadas[i].first, services::NormalizarTexto(destino, t, 0));
    EXPECT_EQ(antecipadas[i].second, services::SomenteCaracteresNormais(destino, t));
  }
  EXPECT_EQ(i, 9u);
  // A text the cursor ahead never read is still answered, alone.
  EXPECT_EQ(limpeza.NormalizarTexto("outro"), services::NormalizarTexto(destino, "outro", 0));
}

}  // namespace
