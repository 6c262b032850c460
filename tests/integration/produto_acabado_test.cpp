// Finished products of the source layout with a generic code table, on
// real databases: one group of type 2 for all, created when missing, and
// prices taken as they come.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "migrations/registers/produto.h"
#include "support/test_env.h"

namespace {

const std::string kFonte = R"(
CREATE TABLE GENER (GEN_TID INTEGER NOT NULL, GEN_ID INTEGER NOT NULL, GEN_DESC VARCHAR(30),
  PRIMARY KEY (GEN_TID, GEN_ID));
CREATE TABLE PRODUTO (PRO_ID INTEGER NOT NULL PRIMARY KEY, PRO_FAM_ID INTEGER,
  PRO_DESC VARCHAR(30), PRO_DESC_A VARCHAR(30), PRO_UN_ID INTEGER, PRO_CONV_1 DOUBLE PRECISION,
  PRO_VL_CUSTO DOUBLE PRECISION, PRO_VL_CUSTO_US DOUBLE PRECISION,
  PRO_FATOR_PRECO DOUBLE PRECISION, PRO_EST_MIN NUMERIC(15,4), PRO_EST_MAX NUMERIC(15,4),
  PRO_DILUICAO DOUBLE PRECISION, PRO_DOSE_MAX DOUBLE PRECISION,
  PRO_DOSE_MAX_PC DOUBLE PRECISION, PRO_OBS_ROTULO VARCHAR(300), PRO_COMPLEMENTO VARCHAR(2000),
  PRO_MENS_AVISO_REC VARCHAR(300), PRO_DCB VARCHAR(15), PRO_DTA_ULT_ALT TIMESTAMP,
  PRO_LST_CONTROLADOS VARCHAR(2), PRO_NCM VARCHAR(8), PRO_DENS DOUBLE PRECISION,
  PRO_AL_ICMS NUMERIC(9,4), PRO_TRI_CST VARCHAR(3), PRO_COD_BARRA VARCHAR(14),
  PRO_PRO_ID INTEGER, PRO_FLG_SINONIMO CHAR(1), PRO_FLG_ACABADO CHAR(1), PRO_FLG_ATIVO CHAR(1));
INSERT INTO GENER VALUES (12, 1, 'g');
INSERT INTO GENER VALUES (12, 4, 'un');
INSERT INTO GENER VALUES (5, 1, 'not a unit');
INSERT INTO PRODUTO (PRO_ID, PRO_FAM_ID, PRO_DESC, PRO_UN_ID, PRO_VL_CUSTO, PRO_VL_CUSTO_US,
  PRO_FATOR_PRECO, PRO_COMPLEMENTO, PRO_FLG_SINONIMO, PRO_FLG_ACABADO, PRO_FLG_ATIVO)
  VALUES (7, 3, 'Sabonete', 1, 3.123456789, 2.9999999, 50,
  'Complemento de mais de trinta letras, cortado', 'N', 'S', 'S');
INSERT INTO PRODUTO (PRO_ID, PRO_FAM_ID, PRO_DESC, PRO_UN_ID, PRO_VL_CUSTO, PRO_VL_CUSTO_US,
  PRO_FATOR_PRECO, PRO_FLG_SINONIMO, PRO_FLG_ACABADO, PRO_FLG_ATIVO)
  VALUES (8, 1, 'Sem custo', 4, 0, 0, NULL, 'N', 'S', 'S');
INSERT INTO PRODUTO (PRO_ID, PRO_FAM_ID, PRO_DESC, PRO_UN_ID, PRO_VL_CUSTO, PRO_FLG_SINONIMO,
  PRO_FLG_ACABADO, PRO_FLG_ATIVO) VALUES (9, 1, 'Sinonimo', 1, 1, 'S', 'S', 'S');
INSERT INTO PRODUTO (PRO_ID, PRO_FAM_ID, PRO_DESC, PRO_UN_ID, PRO_VL_CUSTO, PRO_FLG_SINONIMO,
  PRO_FLG_ACABADO, PRO_FLG_ATIVO) VALUES (10, 1, 'Materia-prima', 1, 1, 'N', 'N', 'S');
INSERT INTO PRODUTO (PRO_ID, PRO_FAM_ID, PRO_DESC, PRO_UN_ID, PRO_VL_CUSTO, PRO_FLG_SINONIMO,
  PRO_FLG_ACABADO, PRO_FLG_ATIVO) VALUES (11, 1, 'Inativo', 1, 1, 'N', 'S', 'N');
)";

// One group with a sector, as the group migration leaves it; no group of
// type 2.
const char* kGrupos =
    "ALTER TABLE grupo ADD setorfc varchar(5);"
    "INSERT INTO grupo (codigogrupo, descricaogrupo, tipogrupo, setorfc) VALUES "
    "(1, 'MP', 0, '1');"
    "SELECT setval('proximo_grupo', 40);";

class ProdutoAcabadoTest : public ::testing::Test {
 protected:
  testenv::AmbienteRotina amb_{kFonte};
  void SetUp() override { amb_.target().Exec(kGrupos); }
  std::string Produtos() {
    return amb_.Scalar(
        "select string_agg(concat_ws(';', codigogrupo, codigoproduto, descricaoproduto, "
        "valorcustoproduto::float8, custoreferenciaproduto::float8, "
        "round(fatorreferenciaproduto, 9)::float8, siglaunidade, coalesce(observacaoproduto, "
        "'-')), ' | ' "
        "order by codigoproduto) from produto");
  }
};

// The first product creates the group ACABADO of type 2 and every finished
// product goes into it; synonyms, other products and inactive ones are not
// read; the cost is PRCOMN and the reference comes from the unrounded cost
// and sale price; texts are read through fields of 30 characters.
TEST_F(ProdutoAcabadoTest, OneGroupOfTypeTwoAndPricesAsTheyCome) {
  migrations::MigrarProdutoAcabado(amb_.ctx());
  ASSERT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];
  EXPECT_EQ(amb_.Scalar("select string_agg(codigogrupo || ':' || descricaogrupo, ',') from grupo "
                        "where tipogrupo = 2"),
            "41:ACABADO");
  // 3.123456789 * 1.5 = 4.6851851835: the margin of the unrounded prices
  // (rounded to 5 places it would be 3.12346 and 4.68519). The unit
  // correction of the whole table turns "g" without a maximum dose into
  // "mg".
  EXPECT_EQ(Produtos(),
            "41;7;Sabonete;2.9999999;3.123456789;50;mg;Complemento de mais de trinta | "
            "41;8;Sem custo;0;0;0;un;-");
  EXPECT_EQ(amb_.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Migrar Produtos Acabados",
                                      "Produtos Acabados Encontrados: 2 | Gravados: 2", ""}));
  EXPECT_EQ(amb_.Importado(3), "True");
  EXPECT_EQ(amb_.ui().etapas.front(), "Importar Produto Acabado|2");
}

// An existing group of type 2 receives them (the lowest of several).
TEST_F(ProdutoAcabadoTest, TheLowestGroupOfTypeTwoWhenThereIsOne) {
  amb_.target().Exec(
      "INSERT INTO grupo (codigogrupo, descricaogrupo, tipogrupo) VALUES (9, 'REVENDA', 2), "
      "(5, 'ACABADOS', 2)");
  migrations::MigrarProdutoAcabado(amb_.ctx());
  ASSERT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];
  EXPECT_EQ(amb_.Scalar("select string_agg(distinct codigogrupo::text, ',') from produto"), "5");
  EXPECT_EQ(amb_.Scalar("select count(*) from grupo where tipogrupo = 2"), "2");
}

}  // namespace
