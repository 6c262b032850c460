/*
 * Exercises, on a PostgreSQL target, the helpers that find or create neighbourhoods, cities and
 * branches, clean text through database functions and convert units. The code under test works on
 * c_, while the assertions read through db_ and so see only what c_ has committed. The caller
 * holds the highest code in use, reads it from the table or starts it at 0, and passes it to each
 * look-up, which advances it when it creates a row. Each look-up object remembers its answers, so
 * after a rollback it needs Esquecer before it is used again. Counts of round trips and prepared
 * statements show which calls are answered from memory.
 */
#include "schema/buscas.h"

#include <gtest/gtest.h>

#include <string>

#include "schema/numeros.h"
#include "schema/texto.h"
#include "support/test_env.h"

namespace {

using services::AposCriar;
using services::BuscasDestino;

class BuscasTest : public ::testing::Test {
 protected:
  // The search path belongs to the session, so it has to be set on c_ itself before unqualified
  // table names can resolve to the schema data.
  void SetUp() override {
    c_.Connect(db_.settings());
    c_.ExecuteDirect("set search_path = data");
  }
  std::string Scalar(const std::string& sql) { return db_.Scalar(sql); }

  // Declared before c_ so that it is destroyed after it: the connection closes before the target
  // it points to goes away.
  testenv::TargetDb db_;
  db::PgConnection c_;
};

TEST_F(BuscasTest, TwoRecordsInOneNewNeighbourhoodCreateItOnce) {
  BuscasDestino buscas(c_);
  std::int64_t contador = buscas.MaiorCodigoBairro();
  ASSERT_EQ(contador, 0);  // max() of an empty table is null

  // The counter goes from 0 to 1 and that value becomes the new code. The repeated name returns 1
  // again and must leave the counter alone, or the next new name would skip a code.
  EXPECT_EQ(buscas.BuscarOuCriarBairro("CENTRO", contador), 1);
  EXPECT_EQ(buscas.BuscarOuCriarBairro("CENTRO", contador), 1);
  EXPECT_EQ(contador, 1);
  EXPECT_EQ(
      Scalar("SELECT count(*) || ':' || min(codigobairro) || ':' || min(nomebairro) FROM bairro"),
      "1:1:CENTRO");

  // The next routine finds it in the database, not in a memory of its own.
  BuscasDestino outra(c_);
  std::int64_t contador2 = outra.MaiorCodigoBairro();
  EXPECT_EQ(outra.BuscarOuCriarBairro("CENTRO", contador2), 1);
  EXPECT_EQ(contador2, 1);
  EXPECT_EQ(Scalar("SELECT count(*) FROM bairro"), "1");
}

TEST_F(BuscasTest, NewCodesFollowTheHighestCodeAlreadyPresent) {
  db_.Exec(
      "INSERT INTO bairro VALUES (3, 'Centro'), (57, 'Savassi');"
      "INSERT INTO cidade VALUES (12, 'Belo Horizonte')");
  BuscasDestino buscas(c_);
  std::int64_t bairros = buscas.MaiorCodigoBairro();
  std::int64_t cidades = buscas.MaiorCodigoCidade();
  ASSERT_EQ(bairros, 57);
  ASSERT_EQ(cidades, 12);

  // A name already present returns its own code, 3, and leaves the counter at 57, so the next new
  // name gets 58. Cities count on their own from 12, giving 13 and 14.
  EXPECT_EQ(buscas.BuscarOuCriarBairro("Centro", bairros), 3);
  EXPECT_EQ(buscas.BuscarOuCriarBairro("Funcionários", bairros), 58);
  EXPECT_EQ(buscas.BuscarOuCriarCidade("Belo Horizonte", cidades), 12);
  EXPECT_EQ(buscas.BuscarOuCriarCidade("Contagem", cidades), 13);
  EXPECT_EQ(buscas.BuscarOuCriarCidade("São João del-Rei", cidades), 14);
  EXPECT_EQ(bairros, 58);
  EXPECT_EQ(cidades, 14);
  EXPECT_EQ(Scalar("SELECT nomebairro FROM bairro WHERE codigobairro = 58"), "Funcionários");
  EXPECT_EQ(
      Scalar("SELECT string_agg(codigocidade || '=' || nomecidade, ';' ORDER BY codigocidade) "
             "FROM cidade"),
      "12=Belo Horizonte;13=Contagem;14=São João del-Rei");
  // A city name is not a neighbourhood: the two tables keep apart.
  EXPECT_EQ(Scalar("SELECT count(*) FROM bairro"), "3");
}

TEST_F(BuscasTest, NamesDifferingInCaseOrSpacingAreDifferentNeighbourhoods) {
  db_.Exec("INSERT INTO bairro VALUES (5, 'Centro')");
  BuscasDestino buscas(c_);
  std::int64_t contador = buscas.MaiorCodigoBairro();
  // The order of the rows matters, as they share one object and one counter starting at 5. The
  // first new spelling gets 6, the next ones 7 to 10, and the repeats at the end must return 6 and
  // 8 again instead of 11 and 12.
  const struct {
    const char* nome;
    std::int64_t codigo;
  } casos[] = {
      {"CENTRO", 6},      {" Centro", 7},     {"Centro ", 8}, {"Centro", 5},
      {"Centro  Sul", 9}, {"Centro Sul", 10}, {"CENTRO", 6},  {"Centro ", 8},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(buscas.BuscarOuCriarBairro(c.nome, contador), c.codigo) << '"' << c.nome << '"';
  }
  // The brackets make leading, trailing and doubled spaces visible in the comparison.
  EXPECT_EQ(
      Scalar("SELECT string_agg('[' || nomebairro || ']', '' ORDER BY codigobairro) FROM bairro"),
      "[Centro][CENTRO][ Centro][Centro ][Centro  Sul][Centro Sul]");
}

TEST_F(BuscasTest, ANameLongerThanTheColumnIsStoredCutAndCreatedAgainNextTime) {
  std::string longo;
  for (int i = 0; i < 20; ++i) longo += "ção";  // 60 characters, 100 bytes
  std::string cortado;
  // 16 repetitions of 3 characters make 48, and the two added below make 50.
  for (int i = 0; i < 16; ++i) cortado += "ção";
  cortado += "çã";  // the first 50 characters

  BuscasDestino buscas(c_);
  std::int64_t contador = 0;
  EXPECT_EQ(buscas.BuscarOuCriarCidade(longo, contador), 1);
  // The full 60 characters never equal the 50 that were stored, so the same name misses again and
  // a second row is created with code 2.
  EXPECT_EQ(buscas.BuscarOuCriarCidade(longo, contador), 2);
  EXPECT_EQ(Scalar("SELECT count(*) FROM cidade WHERE nomecidade = '" + cortado + "'"), "2");
  // char_length counts characters, not bytes, which shows that accented letters do not shorten
  // what the column holds.
  EXPECT_EQ(Scalar("SELECT max(char_length(nomecidade)) FROM cidade"), "50");
}

TEST_F(BuscasTest, NamesTheSessionCodePageMakesEqualShareOneNeighbourhood) {
  // "ā" has no Windows-1252 form and reaches the target as "?".
  BuscasDestino buscas(c_);
  std::int64_t contador = 0;
  EXPECT_EQ(buscas.BuscarOuCriarBairro("Jardim \xC4\x81", contador), 1);
  // The same object must treat both spellings as one name, and the fresh object below must find
  // the stored row, so the counter never passes 1.
  EXPECT_EQ(buscas.BuscarOuCriarBairro("Jardim ?", contador), 1);
  BuscasDestino outra(c_);
  EXPECT_EQ(outra.BuscarOuCriarBairro("Jardim ?", contador), 1);
  EXPECT_EQ(Scalar("SELECT count(*) || ':' || min(nomebairro) FROM bairro"), "1:Jardim ?");
}

TEST_F(BuscasTest, ACreationIsCommittedAtOnceWhateverTheDepth) {
  BuscasDestino buscas(c_);
  std::int64_t contador = 0;
  // Two levels are opened to show that the commit ends the server's transaction and not just the
  // innermost level.
  c_.StartTransaction();
  c_.StartTransaction();
  c_.ExecuteDirect("INSERT INTO filial VALUES (9, 'antes')");
  buscas.BuscarOuCriarBairro("Lourdes", contador);
  c_.ExecuteDirect("INSERT INTO filial VALUES (10, 'depois')");
  c_.Rollback();
  c_.Rollback();
  // "commit work" made the neighbourhood and what came before it durable;
  // what followed ran on its own and the rollbacks find nothing to undo.
  EXPECT_EQ(Scalar("SELECT count(*) FROM bairro WHERE nomebairro = 'Lourdes'"), "1");
  EXPECT_EQ(Scalar("SELECT string_agg(codigofilial::text, ',' ORDER BY 1) FROM filial"), "9,10");
}

TEST_F(BuscasTest, WithoutCommitWorkACreationGoesWithTheRoutinesTransaction) {
  BuscasDestino buscas(c_, AposCriar::kSemCommit);
  std::int64_t contador = 0;
  c_.StartTransaction();
  EXPECT_EQ(buscas.BuscarOuCriarBairro("Prado", contador), 1);
  EXPECT_EQ(Scalar("SELECT count(*) FROM bairro"), "0");  // not visible outside yet
  c_.Rollback();
  EXPECT_EQ(Scalar("SELECT count(*) FROM bairro"), "0");

  // The rollback undid the creation: once told, the look-up asks again.
  buscas.Esquecer();
  // The rollback undoes the row but not the caller's counter, which stays at 1. The new row
  // therefore takes code 2 and code 1 is left unused.
  EXPECT_EQ(buscas.BuscarOuCriarBairro("Prado", contador), 2);
  EXPECT_EQ(Scalar("SELECT count(*) || ':' || min(codigobairro) FROM bairro"), "1:2");
}

TEST_F(BuscasTest, RepeatedNamesCostNoRoundTripAndStatementsArePreparedOnce) {
  BuscasDestino buscas(c_);
  std::int64_t contador = 0;
  buscas.BuscarOuCriarCidade("Betim", contador);
  buscas.BuscarOuCriarCidade("Betim", contador);  // prepares nothing yet: answered from memory
  // Taken once the name is known, so any later round trip would come from a repeated call.
  const auto viagens = c_.round_trips();
  for (int i = 0; i < 100; ++i) buscas.BuscarOuCriarCidade("Betim", contador);
  EXPECT_EQ(c_.round_trips(), viagens);

  const auto preparados = c_.prepare_count();
  for (int i = 0; i < 50; ++i) buscas.BuscarOuCriarCidade("Cidade " + std::to_string(i), contador);
  EXPECT_EQ(contador, 51);
  // Fifty new names may add at most two prepared statements, so the name has to travel as a
  // parameter and not as part of the SQL text.
  EXPECT_LE(c_.prepare_count() - preparados, 2);  // the look-up and the insert
  EXPECT_EQ(Scalar("SELECT count(*) FROM cidade"), "51");
}

TEST_F(BuscasTest, GarantirFilialCreatesAMissingBranchOnce) {
  db_.Exec("INSERT INTO filial VALUES (7, 'Matriz')");
  BuscasDestino buscas(c_);
  // Codes of zero or below are ignored: no branch is created and no error is raised.
  buscas.GarantirFilial(0);
  buscas.GarantirFilial(-3);
  EXPECT_EQ(Scalar("SELECT count(*) FROM filial"), "1");

  buscas.GarantirFilial(2);
  buscas.GarantirFilial(2);
  // A branch already present keeps its name; only a created one is named after its code.
  buscas.GarantirFilial(7);
  BuscasDestino outra(c_);
  outra.GarantirFilial(2);
  EXPECT_EQ(
      Scalar("SELECT string_agg(codigofilial || '=' || nomefilial, ';' ORDER BY codigofilial) "
             "FROM filial"),
      "2=FILIAL - 2;7=Matriz");

  const auto viagens = c_.round_trips();
  for (int i = 0; i < 1000; ++i) buscas.GarantirFilial(2);
  EXPECT_EQ(c_.round_trips(), viagens);
}

TEST_F(BuscasTest, GarantirFilialLeavesTheCommitToTheCaller) {
  BuscasDestino buscas(c_);
  c_.StartTransaction();
  buscas.GarantirFilial(3);
  // Still one level: the call neither commits nor leaves a level of its own open.
  EXPECT_EQ(c_.depth(), 1);
  EXPECT_EQ(Scalar("SELECT count(*) FROM filial"), "0");
  c_.Rollback();
  EXPECT_EQ(Scalar("SELECT count(*) FROM filial"), "0");
  // The rollback removed the row but not the memory of it. Without this call the branch would
  // count as present and would not be created again.
  buscas.Esquecer();
  buscas.GarantirFilial(3);  // auto-commit: durable at once
  EXPECT_EQ(Scalar("SELECT nomefilial FROM filial WHERE codigofilial = 3"), "FILIAL - 3");
}

TEST_F(BuscasTest, SomenteCaracteresNormaisCleansThroughTheTargetFunction) {
  const struct {
    std::string texto;
    std::string esperado;
  } casos[] = {
      {"linha1\r\nlinha2", "linha1linha2"},  // escaped line breaks removed
      {"D'Ávila", "D'Ávila"},                // a quote reaches the function intact
      {"“Aspas” – ok…", "\"Aspas\" - ok..."},
      {" a\tb ", " a b "},  // not trimmed
      {std::string("x\x01y"), "xy"},
      {"ção ºª €", "ção ºª "},  // € is outside the accepted set
  };
  for (const auto& c : casos) {
    EXPECT_EQ(services::SomenteCaracteresNormais(c_, c.texto), c.esperado) << c.texto;
  }
}

TEST_F(BuscasTest, SomenteCaracteresNormaisReturnsABlankTextWithoutAQuery) {
  const auto viagens = c_.round_trips();
  // Blank text comes back untouched, tabs and line breaks included, whereas a tab inside other
  // text is turned into a space by the database function.
  EXPECT_EQ(services::SomenteCaracteresNormais(c_, "   "), "   ");
  EXPECT_EQ(services::SomenteCaracteresNormais(c_, ""), "");
  EXPECT_EQ(services::SomenteCaracteresNormais(c_, "\t\r\n"), "\t\r\n");
  EXPECT_EQ(c_.round_trips(), viagens);
}

TEST_F(BuscasTest, NormalizarTextoSendsEveryTextAndKeepsTheResultAsReturned) {
  auto viagens = c_.round_trips();
  EXPECT_EQ(services::NormalizarTexto(c_, "", 0), "");
  EXPECT_EQ(c_.round_trips(), viagens + 1);  // the empty text is sent too
  EXPECT_EQ(services::NormalizarTexto(c_, "\t", 0), " ");
  // The literal stands for two backslashes and three octal digits per character: 015 for the
  // carriage return and 012 for the line feed.
  EXPECT_EQ(services::NormalizarTexto(c_, "l1\r\nl2", 0), "l1\\\\015\\\\012l2");
  EXPECT_EQ(services::NormalizarTexto(c_, "O'Neil – “x”", 0), "O'Neil - \"x\"");

  const auto preparados = c_.prepare_count();
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(services::NormalizarTexto(c_, "Fornecedor " + std::to_string(i), 0),
              "Fornecedor " + std::to_string(i));
  }
  EXPECT_LE(c_.prepare_count() - preparados, 1);
}

TEST_F(BuscasTest, FatorConversaoUnidadeReadsTheConversionTable) {
  services::ConversaoUnidades unidades(c_);
  const auto viagens = c_.round_trips();
  // The units are trimmed before they are compared with each other, so "g " and "g" give 1 without
  // looking at the table.
  EXPECT_EQ(unidades.FatorConversaoUnidade("g ", "g"), 1.0);
  EXPECT_EQ(unidades.FatorConversaoUnidade(" ml", "ml\t"), 1.0);
  EXPECT_EQ(c_.round_trips(), viagens);  // equal units need no query

  // A factor of 0 is the answer for a pair that is not found, so callers must tell it apart from a
  // real factor before multiplying or dividing.
  const struct {
    const char* de;
    const char* para;
    double fator;
  } casos[] = {
      {"kg", "g", 1000.0},     {"g", "mg", 1000.0}, {"mg", "g", 0.001},
      {"g", "mcg", 1000000.0}, {"g", "ml", 0.0},  // no such pair
      {"kg ", "g", 0.0},                          // the query compares the untrimmed texts
      {"KG", "g", 0.0},                           // and is case-sensitive
      {"kg", "g", 1000.0},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(unidades.FatorConversaoUnidade(c.de, c.para), c.fator) << c.de << "->" << c.para;
  }
  const auto depois = c_.round_trips();
  // Pairs that were not found are remembered too, so asking for g to ml again costs no query.
  EXPECT_EQ(unidades.FatorConversaoUnidade("mg", "g"), 0.001);
  EXPECT_EQ(unidades.FatorConversaoUnidade("g", "ml"), 0.0);
  EXPECT_EQ(c_.round_trips(), depois);
}

}  // namespace
