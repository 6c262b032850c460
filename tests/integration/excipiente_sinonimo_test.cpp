/*
 * Runs the synonym and excipient migrations from a Firebird source built by SQL script into a
 * PostgreSQL target, then checks the rows written, the log lines, the messages and the progress
 * shown. A test seeds the source through the fixture, inserts target products where the case needs
 * them, calls the routine and reads the result back as one string. The target products must be in
 * place before the routine runs, because a row is written only under a product the target already
 * holds. The two routines count differently: synonyms count when written, excipient pairs even
 * when skipped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "migrations/corrections/sinonimo.h"
#include "migrations/registers/excipiente.h"
#include "support/fontes.h"
#include "support/test_env.h"

namespace {

// Common base of both sources: four products, with the synonym and excipient tables left empty. It
// has to stay above the strings built from it, since constants in one file are initialized in
// order of definition.
const std::string kProdutos = std::string(testenv::kFonteProduto) + R"(
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO) VALUES (10, 1, 'Ácido ascórbico');
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO) VALUES (11, 1, 'Sem sinônimos');
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO) VALUES (12, 2, 'Em dois grupos');
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO) VALUES (13, 2, 'Não migrado');
CREATE TABLE T_MATERIA_PRIMA_SINONIMO (CD_SINONIMO INTEGER NOT NULL PRIMARY KEY,
  CD_PRODUTO NUMERIC(15,0), DS_SINONIMO VARCHAR(50), FT_EQUIVALENCIA NUMERIC(12,4));
CREATE TABLE T_MATERIA_PRIMA_EXCIPIENTE (CD_PRODUTO NUMERIC(15,0) NOT NULL,
  CD_PRODUTO_EXCIPIENTE NUMERIC(15,0) NOT NULL, PRIMARY KEY (CD_PRODUTO, CD_PRODUTO_EXCIPIENTE));
)";

// Product 10 has two synonyms (one without a factor), 11 none, 12 one, and
// 13, missing in the target, one.
const std::string kSinonimos = kProdutos + R"(
INSERT INTO T_MATERIA_PRIMA_SINONIMO VALUES (101, 10, 'Vitamina C', 1.5);
INSERT INTO T_MATERIA_PRIMA_SINONIMO VALUES (102, 10, 'Ascorbato D''água', NULL);
INSERT INTO T_MATERIA_PRIMA_SINONIMO VALUES (121, 12, 'Duplo', 2);
INSERT INTO T_MATERIA_PRIMA_SINONIMO VALUES (131, 13, 'Órfão', 1);
)";

// 10 with two excipients (20 and 30); 11 is not in the target; 10's third
// excipient (99) neither.
const std::string kExcipientes = kProdutos + R"(
INSERT INTO T_MATERIA_PRIMA_EXCIPIENTE VALUES (10, 20);
INSERT INTO T_MATERIA_PRIMA_EXCIPIENTE VALUES (10, 30);
INSERT INTO T_MATERIA_PRIMA_EXCIPIENTE VALUES (11, 20);
INSERT INTO T_MATERIA_PRIMA_EXCIPIENTE VALUES (10, 99);
)";

// Target products as the product migration leaves them: the source code kept
// as the product code, in target groups of their own.
const char* kProdutosDestino =
    "INSERT INTO produto (codigogrupo, codigoproduto, descricaoproduto) VALUES "
    "(3, 10, 'Acido'), (4, 20, 'Base A'), (3, 30, 'Base B'), (5, 12, 'Doze')";

// One string for the whole table, in synonym code order. concat_ws drops nulls, so the creation
// user is coalesced to keep its place, and the float8 cast removes the trailing zeros of the
// numeric factor (1.5000 reads 1.5).
std::string Sinonimos(testenv::AmbienteRotina& amb) {
  return amb.Scalar(
      "select string_agg(concat_ws('|', codigogrupo, codigoproduto, codigosinonimo, "
      "descricaosinonimo, descricaorotulosinonimo, fatorequivalenciasinonimo::float8, "
      "coalesce(nm_creation_user, 'NULL')), ', ' order by codigosinonimo) from sinonimo");
}

TEST(SinonimoTest, SynonymsGoToTheTargetProductOfTheirCodeAndCountOnlyWhenWritten) {
  testenv::AmbienteRotina amb(kSinonimos);
  amb.target().Exec(kProdutosDestino);
  migrations::AcertarSinonimos(amb.ctx());
  // The streamed mensagens[0] is evaluated only if the expectation fails, so an empty list is not
  // indexed.
  EXPECT_TRUE(amb.ui().mensagens.empty()) << amb.ui().mensagens[0];
  // The group comes from the target, not the source: product 10 goes from group 1 to 3, product 12
  // from 2 to 5. Synonym 102 has a null factor and gets 1; 131 is left out with its product 13.
  EXPECT_EQ(
      Sinonimos(amb),
      "3|10|101|Vitamina C|Vitamina C|1.5|NULL, 3|10|102|Ascorbato D'água|Ascorbato D'água|1|NULL, "
      "5|12|121|Duplo|Duplo|2|NULL");
  // Products found (4, the one without synonyms and the missing one too)
  // against synonyms written.
  EXPECT_EQ(amb.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Acerta Sinonimos",
                                      "Produtos Encontrados: 4 | Gravados: 3", ""}));
  // The progress total counts products, not the three synonyms written.
  EXPECT_EQ(amb.ui().etapas.back(), "Acertar Sinonimos|4");
  EXPECT_EQ(amb.ui().ultimo_registro, 4);
  EXPECT_NE(std::find(amb.ui().eventos.begin(), amb.ui().eventos.end(),
                      "ExibirAviso Carregando dados..."),
            amb.ui().eventos.end());
  EXPECT_EQ(amb.Importado(18), "True");
}

// With product 12 in groups 5 and 6, synonym 121 is still written once and the total stays at 3.
// Which group receives it is left open here.
TEST(SinonimoTest, AProductInTwoTargetGroupsGivesItsSynonymsToOneOfThem) {
  testenv::AmbienteRotina amb(kSinonimos);
  amb.target().Exec(kProdutosDestino);
  amb.target().Exec("INSERT INTO produto (codigogrupo, codigoproduto) VALUES (6, 12)");
  migrations::AcertarSinonimos(amb.ctx());
  EXPECT_TRUE(amb.ui().mensagens.empty());
  EXPECT_EQ(amb.Scalar("select count(*) from sinonimo where codigoproduto = 12"), "1");
  EXPECT_EQ(amb.LinhasLog()[1], "Produtos Encontrados: 4 | Gravados: 3");
}

// The row inserted beforehand takes the key of synonym 121, so the pass fails at product 12, after
// product 10 is done.
TEST(SinonimoTest, ARejectedSynonymEndsThePassAndKeepsTheOnesBeforeIt) {
  testenv::AmbienteRotina amb(kSinonimos);
  amb.target().Exec(kProdutosDestino);
  amb.target().Exec(
      "INSERT INTO sinonimo (codigogrupo, codigoproduto, codigosinonimo, descricaosinonimo) "
      "VALUES (5, 12, 121, 'Já existe')");
  migrations::AcertarSinonimos(amb.ctx());
  ASSERT_EQ(amb.ui().mensagens.size(), 1u);
  // rfind from position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(amb.ui().mensagens[0].rfind("Erro ao acerta sinonimos!\r", 0), 0u);
  EXPECT_NE(amb.ui().mensagens[0].find("pk_sinonimo"), std::string::npos);
  EXPECT_EQ(amb.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Acerta Sinonimos", "Erro ao executar", ""}));
  // Product 10's synonyms were inserted before the failure and stay.
  EXPECT_EQ(
      amb.Scalar(
          "select string_agg(codigosinonimo::text, ',' order by codigosinonimo) from sinonimo"),
      "101,102,121");
  EXPECT_EQ(amb.Importado(18), "False");
  // The failure must leave no transaction open or aborted, as PostgreSQL refuses further commands
  // in an aborted one until it is rolled back.
  EXPECT_EQ(amb.destino().depth(), 0);
  EXPECT_FALSE(amb.destino().ServerTransactionFailed());
}

std::string Excipientes(testenv::AmbienteRotina& amb) {
  return amb.Scalar(
      "select string_agg(concat_ws('|', codigogrupo, codigoproduto, codigogrupoexcipiente, "
      "codigoprodutoexcipiente, coalesce(quantidadeexcipiente::text, 'NULL'), "
      "tipocalculoexcipiente), ', ' order by codigoprodutoexcipiente) from excipiente");
}

// Of the four pairs, 10 with 20 and 10 with 30 are written; 11 with 20 and 10 with 99 each lack a
// product in the target.
TEST(ExcipienteTest, PairsBetweenMigratedProductsAreWrittenAndEveryPairIsCounted) {
  testenv::AmbienteRotina amb(kExcipientes);
  amb.target().Exec(kProdutosDestino);
  migrations::MigrarExcipiente(amb.ctx());
  EXPECT_TRUE(amb.ui().mensagens.empty()) << amb.ui().mensagens[0];
  EXPECT_EQ(Excipientes(amb), "3|10|4|20|NULL|1, 3|10|3|30|NULL|1");
  // Skipped pairs count under "Gravados" too.
  EXPECT_EQ(amb.LinhasLog(), (std::vector<std::string>{"Funcionalidade: Migrar Excipientes",
                                                       "Encontrados: 4 | Gravados: 4", ""}));
  EXPECT_EQ(amb.ui().etapas.back(), "Importar Excipientes|4");

  // A second run meets the pairs it wrote: the first insert is refused.
  migrations::MigrarExcipiente(amb.ctx());
  ASSERT_EQ(amb.ui().mensagens.size(), 1u);
  EXPECT_EQ(amb.ui().mensagens[0].rfind("Erro ao importar excipiente!\r", 0), 0u);
  EXPECT_NE(amb.ui().mensagens[0].find("pk_excipiente"), std::string::npos);
  EXPECT_EQ(amb.LinhasLog().back(), "");
  // The log holds both runs, so the second one's result is read from the end, just before its
  // closing blank line.
  EXPECT_EQ(amb.LinhasLog()[amb.LinhasLog().size() - 2], "Erro ao executar");
  EXPECT_EQ(Excipientes(amb), "3|10|4|20|NULL|1, 3|10|3|30|NULL|1");
  EXPECT_EQ(amb.destino().depth(), 0);
}

// The source has four products but no pairs, so the zero shows that pairs are what is counted.
TEST(ExcipienteTest, AnEmptySourceLogsZerosAndIsMarked) {
  testenv::AmbienteRotina amb(kProdutos);
  migrations::MigrarExcipiente(amb.ctx());
  EXPECT_TRUE(amb.ui().mensagens.empty());
  EXPECT_EQ(amb.LinhasLog()[1], "Encontrados: 0 | Gravados: 0");
}

}  // namespace
