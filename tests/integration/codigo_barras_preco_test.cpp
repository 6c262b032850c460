// Barcodes of finished products and the price update, on real databases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/query.h"
#include "migrations/corrections/atualiza_preco.h"
#include "migrations/corrections/atualiza_preco_sql.h"
#include "migrations/registers/codigo_barras.h"
#include "migrations/registers/codigo_barras_sql.h"
#include "migrations/registers/produto_regras.h"
#include "support/fontes.h"
#include "support/test_env.h"

namespace {

constexpr const char* kTabelasCodigoBarra = R"(
CREATE TABLE CADPRODU (COD_REDUZIDO INTEGER NOT NULL PRIMARY KEY, COD_GRUPO INTEGER,
  NOM_PRODUTO VARCHAR(50));
CREATE TABLE CADCDBAR (COD_REDUZIDO INTEGER NOT NULL, COD_BARRA VARCHAR(14) NOT NULL,
  PRIMARY KEY (COD_REDUZIDO, COD_BARRA));
)";

// Source group -> target group + 10. Products 1 (group 2), 2 (group 3, two
// barcodes) and 5 (group 47) are in the target under group + 10. Product 4
// (group 6) is not in the target; product 6 (group 2) is there only under
// group 2; product 0 (group 2) has code 0. Groups 4 and 48 are not in the
// list: product 3 is in the target under 14 and still left out, and so is
// product 7. Product 8 has no barcode.
const std::string kFonteCodigos = std::string(kTabelasCodigoBarra) + R"(
INSERT INTO CADPRODU VALUES (1, 2, 'Um');
INSERT INTO CADPRODU VALUES (2, 3, 'Dois');
INSERT INTO CADPRODU VALUES (3, 4, 'Tres');
INSERT INTO CADPRODU VALUES (4, 6, 'Quatro');
INSERT INTO CADPRODU VALUES (5, 47, 'Cinco');
INSERT INTO CADPRODU VALUES (6, 2, 'Seis');
INSERT INTO CADPRODU VALUES (7, 48, 'Sete');
INSERT INTO CADPRODU VALUES (0, 2, 'Zero');
INSERT INTO CADPRODU VALUES (8, 2, 'Oito');
INSERT INTO CADCDBAR VALUES (1, '7890000000001');
INSERT INTO CADCDBAR VALUES (2, '7890000000002');
INSERT INTO CADCDBAR VALUES (2, '17890000000002');
INSERT INTO CADCDBAR VALUES (3, '7890000000003');
INSERT INTO CADCDBAR VALUES (4, '7890000000004');
INSERT INTO CADCDBAR VALUES (5, '7890000000005');
INSERT INTO CADCDBAR VALUES (6, '7890000000006');
INSERT INTO CADCDBAR VALUES (7, '7890000000007');
INSERT INTO CADCDBAR VALUES (0, '7890000000000');
)";

constexpr const char* kProdutosCodigos =
    "INSERT INTO produto (codigogrupo, codigoproduto) VALUES "
    "(12, 1), (13, 2), (57, 5), (2, 6), (12, 0), (14, 3), (58, 7);"
    "SELECT setval('proximo_produtocodigobarra', 499)";

std::string Codigos(testenv::AmbienteRotina& amb) {
  return amb.Scalar(
      "select string_agg(codigogrupo || '/' || codigoproduto || '/' || codigobarra, ' ' "
      "order by codigoproduto, codigobarra, idprodutocodigobarra) from produtocodigobarra");
}

std::string Ids(testenv::AmbienteRotina& amb) {
  return amb.Scalar(
      "select string_agg(idprodutocodigobarra::text, ' ' order by idprodutocodigobarra) "
      "from produtocodigobarra");
}

// The group + 10 mapping, the group list, products missing in the target or
// with code 0, ids from the sequence, every source row counted, code 3 left
// unmarked; a second run adds the same rows again under new ids.
TEST(CodigoBarrasTest, BarcodesOfProductsInTheFinishedProductGroups) {
  testenv::AmbienteRotina amb(kFonteCodigos);
  amb.target().Exec(kProdutosCodigos);
  migrations::MigrarCodigoBarras(amb.ctx());
  ASSERT_TRUE(amb.ui().mensagens.empty()) << amb.ui().mensagens[0];
  const std::string esperado =
      "12/1/7890000000001 13/2/17890000000002 13/2/7890000000002 57/5/7890000000005";
  EXPECT_EQ(Codigos(amb), esperado);
  EXPECT_EQ(Ids(amb), "500 501 502 503");
  EXPECT_EQ(amb.ui().etapas, (std::vector<std::string>{"Migrar Códigos Barras|7"}));
  EXPECT_EQ(amb.ui().ultimo_registro, 7);
  EXPECT_EQ(amb.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Migrar Códigos Barras",
                                      "Códigos Barras Encontrados: 7 | Gravados: 7", ""}));
  EXPECT_EQ(amb.Importado(3), "False");

  migrations::MigrarCodigoBarras(amb.ctx());
  ASSERT_TRUE(amb.ui().mensagens.empty()) << amb.ui().mensagens[0];
  EXPECT_EQ(amb.Scalar("select count(*) from produtocodigobarra"), "8");
  EXPECT_EQ(amb.Scalar("select count(*) from (select codigogrupo, codigoproduto, codigobarra "
                       "from produtocodigobarra group by 1, 2, 3 having count(*) = 2) d"),
            "4");
  EXPECT_EQ(Ids(amb), "500 501 502 503 504 505 506 507");
}

// No barcode in the source: nothing prepared on the target, 0 and 0 logged.
TEST(CodigoBarrasTest, SourceWithoutBarcodes) {
  testenv::AmbienteRotina amb(std::string(kTabelasCodigoBarra) +
                              "INSERT INTO CADPRODU VALUES (1, 2, 'Um');");
  amb.target().Exec("INSERT INTO produto (codigogrupo, codigoproduto) VALUES (12, 1)");
  const std::int64_t preparados = amb.destino().prepare_count();
  migrations::MigrarCodigoBarras(amb.ctx());
  ASSERT_TRUE(amb.ui().mensagens.empty()) << amb.ui().mensagens[0];
  EXPECT_EQ(amb.destino().prepare_count(), preparados);
  EXPECT_EQ(amb.Scalar("select count(*) from produtocodigobarra"), "0");
  EXPECT_EQ(amb.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Migrar Códigos Barras",
                                      "Códigos Barras Encontrados: 0 | Gravados: 0", ""}));
}

// A source of another layout (no CADCDBAR) fails inside the routine.
TEST(CodigoBarrasTest, SourceWithoutTheTablesEndsTheRoutine) {
  testenv::AmbienteRotina amb(testenv::kFonteProduto);
  migrations::MigrarCodigoBarras(amb.ctx());
  ASSERT_EQ(amb.ui().mensagens.size(), 1u);
  EXPECT_EQ(amb.ui().mensagens[0].rfind("ERRO AO IMPORTAR CODIGO BARRA !\r", 0), 0u)
      << amb.ui().mensagens[0];
  EXPECT_NE(amb.ui().mensagens[0].find("Table unknown"), std::string::npos)
      << amb.ui().mensagens[0];
  EXPECT_EQ(amb.LinhasLog(), (std::vector<std::string>{"Funcionalidade: Migrar Códigos Barras",
                                                       "Erro ao executar", ""}));
}

// 1,200 barcodes of one product, the last one refused by the target: the
// ones before it stay (past the first send and its commit point), nothing
// after it, and the error names the refused barcode.
TEST(CodigoBarrasTest, BarcodesBeforeARefusedOneStay) {
  std::string fonte = std::string(kTabelasCodigoBarra) + R"(
INSERT INTO CADPRODU VALUES (1, 2, 'Um');
INSERT INTO CADPRODU VALUES (2, 3, 'Dois');
SET TERM ^;
EXECUTE BLOCK AS
  DECLARE i INTEGER = 1;
BEGIN
  WHILE (i <= 1199) DO
  BEGIN
    INSERT INTO CADCDBAR VALUES (1, 'B' || LPAD(CAST(:i AS VARCHAR(6)), 6, '0'));
    i = i + 1;
  END
  INSERT INTO CADCDBAR VALUES (2, 'RECUSADO');
  INSERT INTO CADCDBAR VALUES (2, 'Z000001');
END^
SET TERM ;^
)";
  testenv::AmbienteRotina amb(fonte);
  amb.target().Exec(
      "INSERT INTO produto (codigogrupo, codigoproduto) VALUES (12, 1), (13, 2);"
      "ALTER TABLE produtocodigobarra ADD CONSTRAINT ck_teste CHECK (codigobarra <> 'RECUSADO')");
  // Rows the source gives before the refused one, in the query's own order.
  std::int64_t antes = 0;
  std::int64_t z_antes = 0;
  {
    db::Query q(amb.ctx().origem, sql::origem::qu_DadosCodigoBarra);
    for (q.Open(); !q.Eof() && q.Field("codigobarra").AsString() != "RECUSADO"; q.Next()) {
      ++antes;
      if (q.Field("codigobarra").AsString() == "Z000001") ++z_antes;
    }
  }
  ASSERT_GT(antes, 1000) << "the refused row must come after the first send";

  migrations::MigrarCodigoBarras(amb.ctx());
  ASSERT_EQ(amb.ui().mensagens.size(), 1u);
  const std::string& msg = amb.ui().mensagens[0];
  EXPECT_EQ(msg.rfind("ERRO AO IMPORTAR CODIGO BARRA !\r", 0), 0u) << msg;
  EXPECT_NE(msg.find("RECUSADO"), std::string::npos) << msg;
  EXPECT_EQ(amb.Scalar("select count(*) from produtocodigobarra"), std::to_string(antes));
  EXPECT_EQ(amb.Scalar("select count(*) from produtocodigobarra where codigobarra = 'Z000001'"),
            std::to_string(z_antes));
  EXPECT_EQ(amb.Scalar("select count(distinct idprodutocodigobarra) from produtocodigobarra"),
            std::to_string(antes));
  EXPECT_EQ(amb.LinhasLog(), (std::vector<std::string>{"Funcionalidade: Migrar Códigos Barras",
                                                       "Erro ao executar", ""}));
}

// Price update through the product source query, whose currency is always
// "B" and whose PRCOMN is PRCOM. Products 1 to 6 and 8 are in the target,
// all prices 99; 6 is carried by groups 5 and 7; 9 is not in the target.
const std::string kFontePrecos = std::string(testenv::kFonteProduto) + R"(
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, VL_CUSTO, PC_LUCRO) VALUES (1, 1, 10, 30);
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, VL_CUSTO, PC_LUCRO) VALUES (2, 1, 3.123456789, 50);
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, VL_CUSTO, PC_LUCRO) VALUES (3, 1, 10, -100);
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, VL_CUSTO, PC_LUCRO) VALUES (4, 1, 0, 30);
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, VL_CUSTO, PC_LUCRO) VALUES (5, 1, 2E23, 50);
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, VL_CUSTO, PC_LUCRO) VALUES (6, 1, 20, 10);
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, VL_CUSTO, PC_LUCRO) VALUES (9, 1, 10, 30);
)";

std::string Precos(testenv::AmbienteRotina& amb) {
  return amb.Scalar(
      "select string_agg(codigogrupo || '/' || codigoproduto || '=' || "
      "coalesce(trim_scale(round(valorcustoproduto, 9))::text, 'null') || '|' || "
      "coalesce(trim_scale(round(custoreferenciaproduto, 9))::text, 'null') || '|' || "
      "coalesce(trim_scale(round(fatorreferenciaproduto, 9))::text, 'null'), ' ' "
      "order by codigoproduto, codigogrupo) from produto");
}

// Cost from PRCOMN, reference cost and margin unrounded and without upper
// limit, zero sale, the product carried by two groups changed in the first
// row the target gives, a product not in the target counted; code 1 marked.
TEST(AtualizaPrecoTest, PricesOfTheProductsInTheTarget) {
  testenv::AmbienteRotina amb(kFontePrecos);
  amb.target().Exec(
      "INSERT INTO produto (codigogrupo, codigoproduto, valorcustoproduto, "
      "custoreferenciaproduto, fatorreferenciaproduto) "
      "SELECT 5, c, 99, 99, 99 FROM generate_series(1, 6) c "
      "UNION ALL SELECT 7, 6, 99, 99, 99 UNION ALL SELECT 5, 8, 99, 99, 99");
  const std::string primeiro_do_6 =
      amb.Scalar("select codigogrupo from produto where codigoproduto = 6");
  // Currency "B" takes no rate.
  amb.ctx().parametros.DefinirCampo("ed_Dolar", "2,00");
  migrations::AtualizarPrecos(amb.ctx());
  ASSERT_TRUE(amb.ui().mensagens.empty()) << amb.ui().mensagens[0];
  EXPECT_EQ(Precos(amb),
            "5/1=10|10|30 "
            "5/2=3.123456789|3.123456789|50 "
            "5/3=10|0|0 "
            "5/4=0|0|0 "
            "5/5=200000000000000000000000|200000000000000000000000|50 " +
                std::string(primeiro_do_6 == "5" ? "5/6=20|20|10 7/6=99|99|99 "
                                                 : "5/6=99|99|99 7/6=20|20|10 ") +
                "5/8=99|99|99");
  EXPECT_EQ(amb.ui().etapas, (std::vector<std::string>{"Atualizar Preços de Produtos|7"}));
  EXPECT_EQ(amb.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Atualizar Preços de Produtos",
                                      "Encontrados: 7 | Gravados: 7", ""}));
  EXPECT_EQ(amb.Importado(1), "True");
}

// A source that cannot give its products: the failure is not the routine's
// (no message, no log line), it reaches the caller; nothing is marked.
TEST(AtualizaPrecoTest, SourceQueryFailureReachesTheCaller) {
  testenv::AmbienteRotina amb(kTabelasCodigoBarra);
  EXPECT_ANY_THROW(migrations::AtualizarPrecos(amb.ctx()));
  EXPECT_TRUE(amb.ui().mensagens.empty());
  EXPECT_TRUE(amb.ui().aviso.empty()) << "the wait window stays open";
  EXPECT_EQ(amb.LinhasLog(), std::vector<std::string>{});
  EXPECT_EQ(amb.Importado(1), "False");
}

// A later failure is the routine's: its log line and message, the products
// before it keep their new prices, no counts, code 1 unmarked. The target
// refuses product 3.
TEST(AtualizaPrecoTest, LaterFailureKeepsTheProductsBeforeIt) {
  testenv::AmbienteRotina amb(kFontePrecos);
  amb.target().Exec(
      "INSERT INTO produto (codigogrupo, codigoproduto, valorcustoproduto) "
      "SELECT 5, c, 99 FROM generate_series(1, 4) c;"
      "ALTER TABLE produto ADD CONSTRAINT ck_teste CHECK (codigoproduto <> 3 OR "
      "valorcustoproduto = 99)");
  migrations::AtualizarPrecos(amb.ctx());
  ASSERT_EQ(amb.ui().mensagens.size(), 1u);
  EXPECT_EQ(amb.ui().mensagens[0].rfind("Erro ao importar atualizar preços!\r", 0), 0u)
      << amb.ui().mensagens[0];
  EXPECT_NE(amb.ui().mensagens[0].find("ck_teste"), std::string::npos) << amb.ui().mensagens[0];
  EXPECT_EQ(amb.Scalar("select string_agg(codigoproduto || '=' || "
                       "trim_scale(round(valorcustoproduto, 9)), ' ' order by codigoproduto) "
                       "from produto"),
            "1=10 2=3.123456789 3=99 4=99");
  EXPECT_EQ(amb.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Atualizar Preços", "Erro ao executar", ""}));
  EXPECT_EQ(amb.Importado(1), "False");
}

// The currencies the product source query never gives ("D", "P", others)
// and a cost apart from PRCOM are reached through the rule itself.
TEST(AtualizaPrecoTest, PriceRulesByCurrency) {
  struct Caso {
    double prcomn, prcom, prven;
    const char* moeda;
    double ref;  // NAN: the reference columns are not changed
    double fator;
  };
  // Rates: dollar 2, parallel 4.
  for (const Caso& c : std::initializer_list<Caso>{
           {10, 10, 13, "B", 10, 30},
           {10, 10, 13, "C", 10, 30},
           {10, 10, 13, "D", 20, 30},
           {7, 10, 13, "P", 40, 30},
           {0, 0, 8, "B", 8, 0},
           {0, 0, 8, "D", 8, 0},
           {0, 0, 0, "B", 0, 0},
           {10, 10, 0, "X", 0, 0},
           {10, 10, 13, "X", NAN, NAN},
           {3.123456789, 3.123456789, 4.6851851835, "B", 3.123456789, 50},
           {2E23, 2E23, 3E23, "B", 2E23, 50},
       }) {
    const auto r =
        migrations::RegraAtualizacaoPrecos(db::Value(c.prcomn), c.prcom, c.prven, c.moeda, 2, 4);
    const std::string caso = std::to_string(c.prcom) + " " + c.moeda;
    EXPECT_DOUBLE_EQ(r.custo.AsFloat(), c.prcomn) << caso;
    ASSERT_EQ(r.custo_referencia.has_value(), !std::isnan(c.ref)) << caso;
    ASSERT_EQ(r.fator_referencia.has_value(), !std::isnan(c.ref)) << caso;
    if (r.custo_referencia) {
      EXPECT_DOUBLE_EQ(*r.custo_referencia, c.ref) << caso;
      EXPECT_NEAR(*r.fator_referencia, c.fator, 1e-9) << caso;
    }
  }
  EXPECT_TRUE(migrations::RegraAtualizacaoPrecos(db::Value(), 0, 0, "B", 1, 1).custo.IsNull());
  // A rate typed as something other than a number reads 1.
  const double dolar = migrations::produto::LerCotacao("abc");
  const auto r = migrations::RegraAtualizacaoPrecos(db::Value(10.0), 10, 13, "D", dolar, 1);
  EXPECT_DOUBLE_EQ(*r.custo_referencia, 10);
  EXPECT_THROW(migrations::RegraAtualizacaoPrecos(db::Value(10.0), 10, 13, "D", 0, 1),
               std::domain_error);
}

// The update the routine sends: the cost always, the reference columns
// only when the rules give them (an unknown currency keeps them).
TEST(AtualizaPrecoTest, UnknownCurrencyKeepsTheReferenceColumns) {
  testenv::AmbienteRotina amb(kTabelasCodigoBarra);
  amb.target().Exec(
      "INSERT INTO produto (codigogrupo, codigoproduto, valorcustoproduto, "
      "custoreferenciaproduto, fatorreferenciaproduto) VALUES (5, 1, 99, 98, 97), (5, 2, 99, 98, "
      "97)");
  db::Query update(amb.destino(), sql::destino::us_Produto_AtualizaPreco);
  for (std::int64_t produto : {1, 2}) {
    const auto p =
        migrations::RegraAtualizacaoPrecos(db::Value(10.0), 10, 13, produto == 1 ? "X" : "B", 1, 1);
    update.SetParam("VALORCUSTOPRODUTO", p.custo);
    update.SetParam("muda_referencia", p.custo_referencia.has_value());
    update.SetParam("CUSTOREFERENCIAPRODUTO",
                    p.custo_referencia ? db::Value(*p.custo_referencia) : db::Value());
    update.SetParam("FATORREFERENCIAPRODUTO",
                    p.fator_referencia ? db::Value(*p.fator_referencia) : db::Value());
    update.SetParam("OLD_CODIGOGRUPO", 5);
    update.SetParam("OLD_CODIGOPRODUTO", produto);
    update.ExecSql();
  }
  EXPECT_EQ(amb.Scalar("select string_agg(codigoproduto || '=' || valorcustoproduto || '|' || "
                       "custoreferenciaproduto || '|' || fatorreferenciaproduto, ' ' "
                       "order by codigoproduto) from produto"),
            "1=10|98|97 2=10|10|30");
}

}  // namespace
