/*
 * Runs the three product corrections, for cost and sale, description and label, from a source
 * table into a target table and checks the result. kProdutos fills the source and kDestino puts
 * five products into the target, with values that no rule yields, so a product left alone can be
 * told from one that was changed. A test may set the group filter or add a constraint, then calls
 * one correction and reads a whole column back as one string. The log, the messages and the step
 * line are compared too, for passes that finish and for passes that stop on an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "migrations/corrections/acerto_produto.h"
#include "support/fontes.h"
#include "support/test_env.h"

namespace {

// Product 3 has a cost that rounds to 0 (at 5 places) and a sale price, at
// 2000 times its cost, that does not.
const std::string kProdutos = std::string(testenv::kFonteProduto) + R"(
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO, TP_UNIDADE, VL_CUSTO, PC_LUCRO)
  VALUES (1, 1, 'Ácido ascórbico em pó fino de alta pureza', 'KILO', 50, 20);
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO, TP_UNIDADE, VL_CUSTO, PC_LUCRO)
  VALUES (2, 1, '  Nome  com brancos ', 'GRAMA', 50, 20);
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO, TP_UNIDADE, VL_CUSTO, PC_LUCRO)
  VALUES (3, 1, '   ', 'litro', 0.000004, 199900);
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO, TP_UNIDADE, VL_CUSTO, PC_LUCRO)
  VALUES (4, 2, NULL, 'KILO', 10, -100);
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO, TP_UNIDADE, VL_CUSTO, PC_LUCRO)
  VALUES (5, 2, 'Fora do grupo', 'LITRO', 8, 50);
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO, TP_UNIDADE, VL_CUSTO, PC_LUCRO)
  VALUES (9, 2, 'Não migrado', 'GRAMA', 1, 1);
)";

// Products 1 to 4 lie in target group 5, product 5 in group 7; 9 is missing.
// Every product starts with a description of 45 characters, a label and
// prices that no rule gives.
const char* kDestino =
    "INSERT INTO produto (codigogrupo, codigoproduto, descricaoproduto, descricaorotuloproduto, "
    "valorcustoproduto, custoreferenciaproduto, fatorreferenciaproduto) "
    "SELECT CASE WHEN c = 5 THEN 7 ELSE 5 END, c, 'Descrição atual de quarenta e cinco letras..' "
    "|| c, "
    "'rótulo antigo', 99.123456789012345678, 77, 66 FROM generate_series(1, 5) c";

class AcertoProdutoTest : public ::testing::Test {
 protected:
  testenv::AmbienteRotina amb_{kProdutos};
  void SetUp() override { amb_.target().Exec(kDestino); }
  // Gives the column as "1=... | 2=..." in code order, so a single comparison covers the products
  // that must not change too. string_agg skips nulls, so coalesce keeps such a product in the
  // list. The expression is pasted into the SQL and must be text, hence the casts in the callers.
  std::string Coluna(const std::string& expr) {
    return amb_.Scalar("select string_agg(codigoproduto || '=' || coalesce(" + expr +
                       ", 'NULL'), ' | ' order by codigoproduto) from produto");
  }
  void Grupo(const std::string& texto) {
    amb_.ctx().parametros.DefinirCampo("Ed_CodigoGrupoDescricaoProduto", texto);
  }
};

TEST_F(AcertoProdutoTest, CostAndSalePerGramOrMillilitreFollowTheirCases) {
  migrations::AcertarCustoVendaProduto(amb_.ctx());
  EXPECT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];
  // 1: kg, cost 50, profit 20 %: 0.05, 0.05, 20.  2: g: 50, 50, 20.
  // 3: cost rounds to 0, sale 0.008 in "l": reference 0.000008, factor 0,
  // cost kept.
  // 4: sale 0: both references 0, cost kept to the last digit.
  // 5: l, cost 8, sale 12: 0.008, 0.008, 50.
  EXPECT_EQ(Coluna("valorcustoproduto::text || ';' || custoreferenciaproduto::float8 || ';' || "
                   "fatorreferenciaproduto::float8"),
            "1=0.05;0.05;20 | 2=50;50;20 | 3=99.123456789012345678;8e-06;0 | "
            "4=99.123456789012345678;0;0 | 5=0.008;0.008;50");
  // Product 9 has no row in the target but is still counted: both figures follow the source rows
  // read.
  EXPECT_EQ(amb_.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Acertar Custo/Venda Produto",
                                      "Produtos Encontrados: 6 | Gravados: 6", ""}));
  EXPECT_EQ(amb_.ui().etapas.back(), "Acertar Custo/Venda Produto|6");
  EXPECT_EQ(amb_.destino().depth(), 0);
}

TEST_F(AcertoProdutoTest, TheGroupFilterLimitsTheChangesButNotTheCount) {
  // A filter that is not a number means every group; 7 only product 5.
  struct Caso {
    const char* filtro;
    const char* custos;
  };
  for (const Caso& c : {Caso{"7", "1=77 | 2=77 | 3=77 | 4=77 | 5=0.008"},
                        Caso{"x7", "1=0.05 | 2=50 | 3=8e-06 | 4=0 | 5=0.008"}}) {
    SCOPED_TRACE(c.filtro);
    // Resets the marker before each pass, so 77 means untouched in this pass and not merely in the
    // one before.
    amb_.target().Exec("UPDATE produto SET custoreferenciaproduto = 77");
    Grupo(c.filtro);
    migrations::AcertarCustoVendaProduto(amb_.ctx());
    EXPECT_EQ(Coluna("custoreferenciaproduto::float8::text"), c.custos);
    // Each pass adds to the log and ends it with an empty line, so the counts are the last line
    // but one.
    EXPECT_EQ(amb_.LinhasLog().at(amb_.LinhasLog().size() - 2),
              "Produtos Encontrados: 6 | Gravados: 6");
  }
}

TEST_F(AcertoProdutoTest, TheProductDescriptionComesFromTheSourceWhenItHasOne) {
  Grupo("5");
  migrations::AcertarDescricaoProduto(amb_.ctx());
  EXPECT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];
  // 3 (blank) and 4 (null) keep theirs; 5 lies outside group 5.
  EXPECT_EQ(Coluna("descricaoproduto"),
            "1=Ácido ascórbico em pó fino de alta pureza | 2=  Nome  com brancos  | "
            "3=Descrição atual de quarenta e cinco letras..3 | "
            "4=Descrição atual de quarenta e cinco letras..4 | "
            "5=Descrição atual de quarenta e cinco letras..5");
  EXPECT_EQ(amb_.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Acertar Descricao Produto",
                                      "Produtos Encontrados: 6 | Gravados: 6", ""}));
  EXPECT_EQ(amb_.ui().etapas.back(), "Acertar Descrição Produto|6");
}

TEST_F(AcertoProdutoTest, TheLabelTakesTheShortDescriptionOrTheFirst30OfTheCurrentOne) {
  // Products 1 to 4 lie in group 5 and change all the same, which shows that this filter is
  // ignored here.
  Grupo("7");  // no filter of its own
  migrations::AcertarDescricaoRotulo(amb_.ctx());
  EXPECT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];
  // The cut is at 30 characters, not bytes: "Ácido ascórbico em pó fino de " is exactly 30, with
  // its trailing blank kept. Products 3 and 4 have no usable source text and take the start of
  // their current description.
  EXPECT_EQ(Coluna("descricaorotuloproduto"),
            "1=Ácido ascórbico em pó fino de  | 2=  Nome  com brancos  | "
            "3=Descrição atual de quarenta e  | 4=Descrição atual de quarenta e  | "
            "5=Fora do grupo");
  EXPECT_EQ(amb_.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Acertar Descricao Produto",
                                      "Produtos Encontrados: 6 | Gravados: 6", ""}));
  // The step line names the label, while the log heading above is the same as for the description
  // correction; both texts are fixed here.
  EXPECT_EQ(amb_.ui().etapas.back(), "Acertar Descrição Rotulo|6");
  EXPECT_EQ(amb_.Importado(14), "True");
}

TEST_F(AcertoProdutoTest, ARefusedRowEndsThePassAndKeepsTheProductsChangedBeforeIt) {
  // Existing rows meet the new constraint, as their label is still 'rótulo antigo'. Only the new
  // label of product 5 breaks it, after products 1 to 4 have been written.
  amb_.target().Exec(
      "ALTER TABLE produto ADD CONSTRAINT sem_fora CHECK (descricaorotuloproduto <> 'Fora do "
      "grupo')");
  migrations::AcertarDescricaoRotulo(amb_.ctx());
  ASSERT_EQ(amb_.ui().mensagens.size(), 1u);
  EXPECT_EQ(amb_.ui().mensagens[0].rfind("Erro ao acertar descricao produto!\r", 0), 0u);
  EXPECT_NE(amb_.ui().mensagens[0].find("sem_fora"), std::string::npos);
  EXPECT_EQ(amb_.LinhasLog(), (std::vector<std::string>{"Funcionalidade: Acertar Descricao Produto",
                                                        "Erro ao executar", ""}));
  // The four earlier changes remain although the pass failed, so an error does not undo the whole
  // pass.
  EXPECT_EQ(Coluna("descricaorotuloproduto"),
            "1=Ácido ascórbico em pó fino de  | 2=  Nome  com brancos  | "
            "3=Descrição atual de quarenta e  | 4=Descrição atual de quarenta e  | "
            "5=rótulo antigo");
  EXPECT_EQ(amb_.Importado(14), "False");
}

TEST_F(AcertoProdutoTest, CostErrorsCarryTheirOwnTexts) {
  // Product 1 is the one that gets 0.05, so the pass is refused at its first product.
  amb_.target().Exec(
      "ALTER TABLE produto ADD CONSTRAINT sem_negativo CHECK (custoreferenciaproduto <> 0.05)");
  migrations::AcertarCustoVendaProduto(amb_.ctx());
  ASSERT_EQ(amb_.ui().mensagens.size(), 1u);
  EXPECT_EQ(amb_.ui().mensagens[0].rfind("Erro ao acertar custo/venda produto!\r", 0), 0u);
  EXPECT_EQ(amb_.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Acertar Custo/Venda Produto",
                                      "Erro ao executar", ""}));
}

}  // namespace

namespace {

// A product code legal in the source column but out of range for the
// query's cast stops the pass; the error names the last product read, so
// the technician can find the row.
TEST(CodigoForaDaFaixa, TheErrorNamesTheLastRecordRead) {
  // Builds its own environment because it needs an extra source row, and therefore fills the
  // target itself below.
  testenv::AmbienteRotina amb(kProdutos + R"(
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO, TP_UNIDADE, VL_CUSTO, PC_LUCRO)
  VALUES (999999999999999, 2, 'Código longo', 'GRAMA', 1, 1);
)");
  amb.target().Exec(kDestino);
  migrations::AcertarCustoVendaProduto(amb.ctx());
  ASSERT_EQ(amb.ui().mensagens.size(), 1u);
  const std::string& erro = amb.ui().mensagens[0];
  // The blank after the 9 matters: without it, the long code, which starts with 9 as well, would
  // also match.
  EXPECT_NE(erro.find("Último registro lido da origem: Produto 9 "), std::string::npos) << erro;
  // The error line follows the heading directly; a pass that stops writes no counts.
  EXPECT_EQ(amb.LinhasLog()[1], "Erro ao executar");
}

}  // namespace
