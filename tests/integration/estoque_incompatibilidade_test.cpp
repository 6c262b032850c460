// Minimum stock and incompatibilities from the tables of another source
// layout, on real databases.
#include <gtest/gtest.h>

#include <string>

#include "migrations/stock/estoque_incompatibilidade.h"
#include "support/fontes.h"
#include "support/test_env.h"

namespace {

// Products 1 to 4 migrated, 9 not. Branch 8 holds two minimum stocks of
// product 1 and one of product 2; branch 1 is not read; 3 has none.
// Incompatibilities of kind 3: 1 with 2 and 9, 2 with 1 (both directions),
// 3 with 4; kind 1 (3 with 2) is not read.
const std::string kFonte = std::string(testenv::kFonteProduto) + R"(
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO) VALUES (1, 1, 'Um');
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO) VALUES (2, 1, 'Dois');
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO) VALUES (3, 1, 'Tres');
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO) VALUES (4, 1, 'Quatro');
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO) VALUES (9, 1, 'Nove');
CREATE TABLE FC03100 (CDFIL INTEGER NOT NULL, CDPRO INTEGER NOT NULL, ESTMI NUMERIC(15,4));
INSERT INTO FC03100 VALUES (8, 1, 40);
INSERT INTO FC03100 VALUES (8, 1, 15.5);
INSERT INTO FC03100 VALUES (1, 1, 99);
INSERT INTO FC03100 VALUES (8, 2, 7);
INSERT INTO FC03100 VALUES (1, 3, 99);
INSERT INTO FC03100 VALUES (8, 9, 5);
CREATE TABLE FC03300 (CDPRO INTEGER NOT NULL, CDICP INTEGER NOT NULL, GRICP INTEGER NOT NULL);
INSERT INTO FC03300 VALUES (1, 2, 3);
INSERT INTO FC03300 VALUES (1, 9, 3);
INSERT INTO FC03300 VALUES (2, 1, 3);
INSERT INTO FC03300 VALUES (3, 4, 3);
INSERT INTO FC03300 VALUES (3, 2, 1);
)";

// Products 1 to 3 in group 5, 4 in group 7; every minimum stock starts at 1.
const char* kDestino =
    "INSERT INTO produto (codigogrupo, codigoproduto, estoqueminimoproduto, "
    "dosemaximadiariaproduto) SELECT CASE WHEN c = 4 THEN 7 ELSE 5 END, c, 1, 2 "
    "FROM generate_series(1, 4) c";

class EstoqueIncompatibilidadeTest : public ::testing::Test {
 protected:
  testenv::AmbienteRotina amb_{kFonte};
  void SetUp() override { amb_.target().Exec(kDestino); }
  std::string Pares() {
    return amb_.Scalar(
        "select string_agg(codigogrupo || '/' || codigoproduto || '-' || "
        "codigogrupoincompatibilidade || '/' || codigoprodutoincompatibilidade, ' ' order by 1) "
        "from incompatibilidade");
  }
};

// The first (lowest) distinct value of branch 8; a product without one
// keeps its value; the dose the product query gives (none) changes nothing.
TEST_F(EstoqueIncompatibilidadeTest, MinimumStockFromBranchEight) {
  migrations::AcertarEstoqueMinimo(amb_.ctx());
  ASSERT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];
  EXPECT_EQ(amb_.Scalar("select string_agg(codigoproduto || '=' || estoqueminimoproduto::float8 "
                        "|| '/' || dosemaximadiariaproduto, ' ' order by codigoproduto) "
                        "from produto"),
            "1=15.5/2 2=7/2 3=1/2 4=1/2");
  EXPECT_EQ(amb_.LinhasLog(), (std::vector<std::string>{"Funcionalidade: Acerta Estoque Minimo",
                                                        "Encontrados: 5 | Gravados: 5", ""}));
  EXPECT_EQ(amb_.Importado(15), "True");
}

// Both directions written, a product not migrated and another kind left
// out, and a second run adds nothing.
TEST_F(EstoqueIncompatibilidadeTest, IncompatibilitiesOncePerPairInBothDirections) {
  migrations::MigrarIncompatibilidade(amb_.ctx());
  ASSERT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];
  EXPECT_EQ(Pares(), "5/1-5/2 5/2-5/1 5/3-7/4");
  EXPECT_EQ(amb_.LinhasLog(), (std::vector<std::string>{"Funcionalidade: Migrar Incompatibilidades",
                                                        "Encontrados: 5 | Gravados: 5", ""}));
  EXPECT_EQ(amb_.Importado(16), "True");
  migrations::MigrarIncompatibilidade(amb_.ctx());
  EXPECT_EQ(Pares(), "5/1-5/2 5/2-5/1 5/3-7/4");
}

// A source without the other layout's table ends the routine with the
// error's own message, under the error caption, and nothing is marked.
TEST(EstoqueIncompatibilidadeSemTabela, MissingTableEndsTheRoutine) {
  const std::string fonte = std::string(testenv::kFonteProduto) +
                            "INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO) VALUES (1, 1);";
  struct Caso {
    void (*rotina)(run::ContextoExecucao&);
    const char* legenda;
    int codigo;
  };
  for (const Caso& c :
       {Caso{migrations::AcertarEstoqueMinimo, "Acerta estoque minimo", 15},
        Caso{migrations::MigrarIncompatibilidade, "Migrar Incompatibilidades", 16}}) {
    testenv::AmbienteRotina amb(fonte);
    amb.target().Exec("INSERT INTO produto (codigogrupo, codigoproduto) VALUES (5, 1)");
    c.rotina(amb.ctx());
    ASSERT_EQ(amb.ui().mensagens.size(), 1u) << c.legenda;
    EXPECT_NE(amb.ui().mensagens[0].find("Table unknown"), std::string::npos)
        << amb.ui().mensagens[0];
    const auto linhas = amb.LinhasLog();
    ASSERT_GE(linhas.size(), 2u);
    EXPECT_EQ(linhas[0], std::string("Funcionalidade: ") + c.legenda);
    EXPECT_EQ(linhas[1], "Erro ao executar");
    EXPECT_EQ(amb.Importado(c.codigo), "False");
  }
}

}  // namespace
