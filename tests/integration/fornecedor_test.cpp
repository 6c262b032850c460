#include <gtest/gtest.h>

#include <string>

#include "migrations/registers/fornecedor.h"
#include "support/fontes.h"
#include "support/test_env.h"

namespace {

const std::string kTabela = testenv::kFonteFornecedor;

// 7: lower-case state, a 300-character observation with leading blanks, a
//    new city and neighbourhood given with blanks around them.
// 9: upper-case state, the same new city, no neighbourhood, an empty
//    observation, a formatted CNPJ of 18 characters.
// 12: nothing but the code and a name with typographic quotes.
const std::string kFornecedores = kTabela + R"(
INSERT INTO T_FORNECEDOR VALUES (7, 'Química Souza Ltda', 'Souza', '12345678000190', '12345678901',
  '0012345', '  Rua das Flores, 100  ', '100',
  '   Entrega em 48 horas.' || RPAD('', 277, 'x'), 30140071, '(31) 3333-4444', '(31) 99999-0000',
  'José', 'www.souza.com.br', 'vendas@souza.com.br', ' Centro ', ' Nova Lima ', 'mg');
INSERT INTO T_FORNECEDOR VALUES (9, 'Distribuidora Alfa', NULL, '12.345.678/0001-90', NULL,
  'ISENTO', 'Av. Brasil', NULL, '', 1234567, NULL, NULL, NULL, NULL, NULL, NULL, 'Nova Lima', 'MG');
INSERT INTO T_FORNECEDOR (CD_FORNECEDOR, RS_FORNECEDOR) VALUES (12, '“Beta” Embalagens');
)";

class FornecedorTest : public ::testing::Test {
 protected:
  std::string Fornecedor(int codigo) {
    return amb_->Scalar(
        "select concat_ws('|', nomefornecedor, cnpjfornecedor, iefornecedor, enderecofornecedor, "
        "coalesce(complementofornecedor, 'NULL'), coalesce(codigobairro::text, 'NULL'), "
        "coalesce(codigocidade::text, 'NULL'), cepfornecedor, coalesce(siglaestado, 'NULL'), "
        "coalesce(dddfornecedor, 'NULL'), telefonefornecedor, faxfornecedor, contatofornecedor, "
        "homepagefornecedor, emailfornecedor, cpffornecedor, "
        "coalesce(numeroenderecofornecedor, 'NULL')) from fornecedor where codigofornecedor = " +
        std::to_string(codigo));
  }
  std::unique_ptr<testenv::AmbienteRotina> amb_;
};

TEST_F(FornecedorTest, SuppliersKeepTheirCodesAndGetCleanedTextsAddressesAndStates) {
  amb_ = std::make_unique<testenv::AmbienteRotina>(kFornecedores);
  amb_->target().Exec(
      "INSERT INTO cidade VALUES (5, 'Belo Horizonte'); INSERT INTO bairro VALUES (3, 'Savassi');"
      "INSERT INTO fornecedor (codigofornecedor, nomefornecedor) VALUES (30, 'Antigo')");
  migrations::MigrarFornecedor(amb_->ctx());
  EXPECT_TRUE(amb_->ui().mensagens.empty()) << amb_->ui().mensagens[0];
  // Observation: cut to 20 characters, then trimmed. State "mg" fails the
  // list test. Texts from null source values are empty, not null.
  EXPECT_EQ(Fornecedor(7),
            "Química Souza Ltda|12345678000190|0012345|Rua das Flores, 100|Entrega em 48 hor|4|6|"
            "30140071|NULL||(31) 3333-4444|(31) 99999-0000|José|www.souza.com.br|"
            "vendas@souza.com.br|12345678901|NULL");
  // The same new city is found, not created again; the CNPJ is cut to 14.
  EXPECT_EQ(Fornecedor(9),
            "Distribuidora Alfa|12.345.678/000|ISENTO|Av. Brasil||NULL|6|1234567|MG||||||||NULL");
  EXPECT_EQ(Fornecedor(12), "\"Beta\" Embalagens|||||NULL|NULL||NULL||||||||NULL");
  EXPECT_EQ(
      amb_->Scalar(
          "select string_agg(codigocidade || nomecidade, ',' order by codigocidade) from cidade"),
      "5Belo Horizonte,6Nova Lima");
  EXPECT_EQ(
      amb_->Scalar(
          "select string_agg(codigobairro || nomebairro, ',' order by codigobairro) from bairro"),
      "3Savassi,4Centro");
  // Restarted at the highest supplier code plus the suppliers written.
  EXPECT_EQ(amb_->Scalar("select nextval('proximo_fornecedor')"), "33");
  EXPECT_EQ(amb_->LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Migrar Fornecedor",
                                      "Fornecedores Encontrados: 3 | Gravados: 3", ""}));
  EXPECT_EQ(amb_->ui().etapas.back(), "Migrar Fornecedor|3");
  EXPECT_EQ(amb_->ui().ultimo_registro, 3);
  EXPECT_EQ(amb_->Importado(12), "True");
  EXPECT_EQ(amb_->destino().depth(), 0);
}

TEST_F(FornecedorTest, ACodeAlreadyInTheTargetEndsTheStepWithTheDatabasesMessage) {
  amb_ = std::make_unique<testenv::AmbienteRotina>(kFornecedores);
  amb_->target().Exec(
      "INSERT INTO fornecedor (codigofornecedor, nomefornecedor) VALUES (9, 'Já existe')");
  migrations::MigrarFornecedor(amb_->ctx());
  ASSERT_EQ(amb_->ui().mensagens.size(), 1u);
  const std::string& m = amb_->ui().mensagens[0];
  EXPECT_EQ(m.rfind("ERRO AO MIGRAR FORNECEDOR: ", 0), 0u) << m;
  EXPECT_NE(m.find("pk_fornecedor"), std::string::npos) << m;
  EXPECT_EQ(amb_->LinhasLog(), (std::vector<std::string>{"Funcionalidade: Migrar Fornecedor",
                                                         "Erro ao executar", ""}));
  // Supplier 7 came first and stays; 12 comes after the failure and is not
  // migrated. The city created for both stays.
  EXPECT_EQ(
      amb_->Scalar(
          "select string_agg(codigofornecedor || nomefornecedor, ',' order by codigofornecedor) "
          "from fornecedor"),
      "7Química Souza Ltda,9Já existe");
  EXPECT_EQ(amb_->Scalar("select count(*) from cidade where nomecidade = 'Nova Lima'"), "1");
  EXPECT_EQ(amb_->Importado(12), "False");
  EXPECT_EQ(amb_->destino().depth(), 0);
  EXPECT_FALSE(amb_->destino().ServerTransactionFailed());
}

// Supplier 9 is refused when the suppliers held before supplier 12's new
// city are sent, ahead of creating it: the step ends there, as when each
// supplier is committed at once, and the city is never created. A contact
// the cleaning leaves longer than its column is cut to it.
TEST_F(FornecedorTest, ARefusalMetBeforeANewCityLeavesItUncreated) {
  amb_ = std::make_unique<testenv::AmbienteRotina>(kTabela + R"(
INSERT INTO T_FORNECEDOR (CD_FORNECEDOR, RS_FORNECEDOR, NM_CONTATO)
  VALUES (7, 'Primeiro', 'Contato');
INSERT INTO T_FORNECEDOR (CD_FORNECEDOR, RS_FORNECEDOR) VALUES (9, 'Repetido');
INSERT INTO T_FORNECEDOR (CD_FORNECEDOR, RS_FORNECEDOR, NM_CIDADE) VALUES (12, 'Depois', 'Nova');
)");
  amb_->target().Exec(
      "INSERT INTO fornecedor (codigofornecedor, nomefornecedor) VALUES (9, 'Já existe');"
      "CREATE OR REPLACE FUNCTION data.somente_caracteres_normais(texto text, modo integer) "
      "RETURNS text "
      "LANGUAGE sql AS $$ SELECT CASE WHEN texto = 'Contato' THEN repeat('c', 60) ELSE texto "
      "END $$;");
  migrations::MigrarFornecedor(amb_->ctx());
  ASSERT_EQ(amb_->ui().mensagens.size(), 1u);
  const std::string& m = amb_->ui().mensagens[0];
  EXPECT_EQ(m.rfind("ERRO AO MIGRAR FORNECEDOR: ", 0), 0u) << m;
  EXPECT_NE(m.find("pk_fornecedor"), std::string::npos) << m;
  EXPECT_EQ(amb_->Scalar("select string_agg(codigofornecedor || ':' || contatofornecedor, ',' "
                         "order by codigofornecedor) from fornecedor where codigofornecedor = 7"),
            "7:" + std::string(50, 'c'));
  EXPECT_EQ(amb_->Scalar("select count(*) from cidade"), "0");
}

TEST_F(FornecedorTest, AnEmptySourceLogsZerosRestartsNothingAndIsMarked) {
  amb_ = std::make_unique<testenv::AmbienteRotina>(kTabela);
  migrations::MigrarFornecedor(amb_->ctx());
  EXPECT_TRUE(amb_->ui().mensagens.empty());
  EXPECT_EQ(amb_->LinhasLog()[1], "Fornecedores Encontrados: 0 | Gravados: 0");
  EXPECT_EQ(amb_->Scalar("select nextval('proximo_fornecedor')"), "1");
  EXPECT_EQ(amb_->Importado(12), "True");
}

}  // namespace
