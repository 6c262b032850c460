#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "migrations/people/cliente.h"
#include "migrations/people/paciente.h"
#include "support/fontes.h"
#include "support/test_env.h"

namespace {

const char* kTabelas = testenv::kFonteCliente;

// Customer 10: a person with a CPF beginning with zero and backslashes in
// the RG, no birth date; 11: a company with a 60-character name, an unknown
// state, inactive (still migrated); 12: no documents, state in lower case.
// Patients: 100 and 101 of customers 10 and 12, 102 of a customer never
// migrated, 103 inactive, 104 present already, 105 without customer.
const std::string kClientes = std::string(kTabelas) + R"(
INSERT INTO T_CLIENTE VALUES (10, '  José “Zé” da Silva  ', ' Rua A ', '1234567890', ' Apto 1 ',
  'Centro', 'BH', 'MG', 30140071, '(31) 3333-4444', NULL, 'Obs', NULL, 'j@x.br', 'A');
INSERT INTO T_CLIENTE VALUES (11, 'Joaquim Jose da Silva Xavier Tiradentes Alferes de Minas Ger',
  NULL, NULL, NULL, NULL, NULL, 'XX', NULL, '012345678901234567890123', '9', NULL, '1980-05-06',
  NULL, 'I');
INSERT INTO T_CLIENTE VALUES (12, 'Ana', NULL, ' 12 ', '', 'Centro', NULL, 'mg', 1234, NULL, NULL,
  NULL, '1990-02-03', NULL, 'A');
INSERT INTO T_CLIENTE_PES_FISICA VALUES (10, 01234567890, ' MG\12\345 ');
INSERT INTO T_CLIENTE_PES_JURIDICA VALUES (11, 12345678000199);
INSERT INTO T_PACIENTE VALUES (100, 10, ' Maria  “Mãe” ', NULL, 'F', 'MG-1', NULL, 'A');
INSERT INTO T_PACIENTE VALUES (101, 12,
  'Maria Aparecida da Conceição Albuquerque Figueiredo Santos de Oliveira Lima', '2001-02-03', 'M',
  NULL, '123.456.789-01', 'A');
INSERT INTO T_PACIENTE VALUES (102, 99, 'Sem cliente migrado', NULL, NULL, NULL, NULL, 'A');
INSERT INTO T_PACIENTE VALUES (103, 10, 'Inativo', NULL, NULL, NULL, NULL, 'I');
INSERT INTO T_PACIENTE VALUES (104, 10, 'Novo nome', NULL, NULL, NULL, NULL, 'A');
INSERT INTO T_PACIENTE VALUES (105, NULL, 'Sem cliente', NULL, NULL, NULL, NULL, 'A');
)";

std::string Cliente(testenv::AmbienteRotina& amb, int codigo) {
  return amb.Scalar(
      "select codigoclientefc || '|' || nomecliente || '|' || nomerotulocliente || '|' || "
      "coalesce(enderecocliente, '-') || '|' || coalesce(complementocliente, '-') || '|' || "
      "coalesce(numeroenderecocliente, '-') || '|' || coalesce(cepcliente, '-') || '|' || "
      "ie_ativo || '|' || coalesce(cpfcnpjcliente, '-') || '|' || coalesce(rgcliente, '-') || "
      "'|' || coalesce(mensagemvendacliente, '-') || '|' || coalesce(codigobairro::text, '-') || "
      "'|' || coalesce(codigocidade::text, '-') || '|' || coalesce(siglaestado, '-') || '|' || "
      "coalesce(telefonecliente, '-') || '|' || coalesce(celularcliente, '-') || '|' || "
      "datanascimentocliente || '|' || coalesce(emailcliente, '-') "
      "from cliente where codigocliente = " +
      std::to_string(codigo));
}

class ClientePacienteTest : public ::testing::Test {
 protected:
  testenv::AmbienteRotina amb_{kClientes};

  void SetUp() override {
    // Target codes are renumbered past the highest one, 40.
    amb_.target().Exec(
        "INSERT INTO cliente (codigocliente, nomecliente) VALUES (40, 'Antigo');"
        "INSERT INTO paciente (idpaciente, nome) VALUES (104, 'Existente');");
    amb_.destino().StartTransaction();
    amb_.destino().StartTransaction();
  }
};

TEST_F(ClientePacienteTest, CustomersGetNewCodesAndEveryColumnRule) {
  migrations::MigrarCliente(amb_.ctx());
  EXPECT_TRUE(amb_.ui().mensagens.empty());
  amb_.destino().CommitAll();
  struct Caso {
    int codigo;
    const char* linha;
  };
  const Caso casos[] = {
      {41,
       "10|José \"Zé\" da Silva|José \"Zé\" da Silva|Rua A|Apto 1|1234567|30140071|A|"
       "1234567890|MG12345|Obs|1|1|MG|(31) 3333-4444||1899-12-30|j@x.br"},
      {42,
       "11|Joaquim Jose da Silva Xavier Tiradentes Alferes de|Joaquim Jose da Silva Xavier T|"
       "||||A|12345678000199|-|-|-|-|-|01234567890123456789|9|1980-05-06|"},
      {43, "12|Ana|Ana|||12|1234|A|-|-|-|1|-|-|||1990-02-03|"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(Cliente(amb_, c.codigo), c.linha) << "customer " << c.codigo;
  EXPECT_EQ(amb_.Scalar("select count(*) from cliente"), "4");
  EXPECT_EQ(amb_.ui().etapas.back(), "Importar Clientes|3");
  EXPECT_EQ(amb_.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Migrar Clientes",
                                      "Clientes Encontrados: 3 | Gravados: 3", ""}));
  EXPECT_EQ(amb_.Importado(5), "True");
  EXPECT_EQ(amb_.Scalar("select nextval('proximo_cliente')"), "46");  // 43 + 3

  // A second run finds every customer by its source code.
  migrations::MigrarCliente(amb_.ctx());
  amb_.destino().CommitAll();
  EXPECT_EQ(amb_.Scalar("select count(*) from cliente"), "4");
  EXPECT_EQ(amb_.LinhasLog()[4], "Clientes Encontrados: 3 | Gravados: 3");
}

TEST_F(ClientePacienteTest, PatientsJoinTheirOwnRenumberedCustomers) {
  migrations::MigrarCliente(amb_.ctx());
  migrations::MigrarPaciente(amb_.ctx());
  EXPECT_TRUE(amb_.ui().mensagens.empty());
  amb_.destino().CommitAll();
  // Only the code, the customer, the names, the birth date and the CPF are
  // written (not the gender, the RG nor the customer's documents); names
  // are cleaned by the target's function ("“" and "”" become '"').
  const char* esperado =
      "100|41|Maria  \"Mãe\"|Maria  \"Mãe\"|-|-|-|1899-12-30|-|-|-|-|-|-\n"
      "101|43|Maria Aparecida da Conceição Albuquerque Figueiredo Santos d|"
      "Maria Aparecida da Conceição A|-|-|-|2001-02-03|-|-|123.456.789-01|-|-|-\n"
      "104|-|Existente|-|-|-|-|-|-|-|-|-|-|-";
  EXPECT_EQ(testenv::Pacientes(amb_.target()), esperado);
  EXPECT_EQ(amb_.ui().etapas.back(), "Importar Paciente|5");
  EXPECT_EQ(amb_.LinhasLog()[3], "Funcionalidade: Migrar Pacientes");
  // Patients of unmigrated customers and those present count as well.
  EXPECT_EQ(amb_.LinhasLog()[4], "Pacientes Encontrados: 5 | Gravados: 5");
  EXPECT_EQ(amb_.Scalar("select nextval('proximo_paciente')"), "109");  // 104 + 5

  migrations::MigrarPaciente(amb_.ctx());
  amb_.destino().CommitAll();
  EXPECT_EQ(testenv::Pacientes(amb_.target()), esperado);
}

TEST_F(ClientePacienteTest, ARefusedCustomerEndsTheRoutineAndKeepsThoseBeforeIt) {
  amb_.target().Exec("ALTER TABLE cliente ADD CONSTRAINT sem_ana CHECK (nomecliente <> 'Ana')");
  migrations::MigrarCliente(amb_.ctx());
  ASSERT_EQ(amb_.ui().mensagens.size(), 1u);
  const std::string& msg = amb_.ui().mensagens[0];
  EXPECT_EQ(msg.rfind("Erro ao importar clientes!\nCliente 12: ", 0), 0u) << msg;
  EXPECT_EQ(amb_.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Migrar Clientes", "Erro ao executar", ""}));
  EXPECT_FALSE(amb_.destino().ServerTransactionFailed());
  // Committed: undoing the levels left open does not take them away.
  amb_.destino().Rollback();
  amb_.destino().Rollback();
  EXPECT_EQ(amb_.Scalar("select string_agg(codigoclientefc::text, ',' order by codigoclientefc) "
                        "from cliente"),
            "10,11");
  EXPECT_EQ(amb_.Importado(5), "False");
  EXPECT_EQ(amb_.Scalar("select nextval('proximo_cliente')"), "1");  // not restarted
}

// The three tables are read apart and joined by the routine; a row the
// source cannot give fails where the joined reading fails: a person's RG
// too long for its cast ends the routine at that person's customer (those
// before it written), and one of a code no customer has fails nothing,
// since the joined reading never reaches it.
TEST(ClienteLeitura, ARowTheSourceCannotGiveFailsWhereTheJoinedReadingFails) {
  std::string tabelas = testenv::kFonteCliente;
  const std::string rg = "NR_RG VARCHAR(20)";
  tabelas.replace(tabelas.find(rg), rg.size(), "NR_RG VARCHAR(30)");
  struct Caso {
    int codigo_longo;  // the person whose RG cannot be cast
    const char* gravados;
    bool erro;
  };
  for (const Caso c : {Caso{4, "1,2,3", true}, Caso{9, "1,2,3,4,5", false}}) {
    SCOPED_TRACE(c.codigo_longo);
    std::string fonte = tabelas;
    for (int i = 1; i <= 5; ++i) {
      fonte += "INSERT INTO T_CLIENTE (CD_CLIENTE, NM_CLIENTE) VALUES (" + std::to_string(i) +
               ", 'C" + std::to_string(i) + "');\n";
    }
    fonte += "INSERT INTO T_CLIENTE_PES_FISICA VALUES (2, 123, 'RG2');\n";
    fonte += "INSERT INTO T_CLIENTE_PES_FISICA VALUES (" + std::to_string(c.codigo_longo) +
             ", 456, '1234567890123456789012345');\n";
    fonte += "INSERT INTO T_CLIENTE_PES_JURIDICA VALUES (5, 789);\n";
    testenv::AmbienteRotina amb(fonte);
    amb.destino().StartTransaction();
    migrations::MigrarCliente(amb.ctx());
    amb.destino().CommitAll();
    EXPECT_EQ(amb.Scalar("select string_agg(codigoclientefc::text, ',' order by codigoclientefc) "
                         "from cliente"),
              c.gravados);
    if (c.erro) {
      ASSERT_EQ(amb.ui().mensagens.size(), 1u);
      const std::string& msg = amb.ui().mensagens[0];
      EXPECT_EQ(msg.rfind("Erro ao importar clientes!\n", 0), 0u) << msg;
      EXPECT_NE(msg.find("truncation"), std::string::npos) << msg;
    } else {
      EXPECT_TRUE(amb.ui().mensagens.empty()) << amb.ui().mensagens[0];
      EXPECT_EQ(amb.Scalar("select string_agg(codigoclientefc || ':' || "
                           "coalesce(cpfcnpjcliente, '-') || ':' || coalesce(rgcliente, '-'), ',' "
                           "order by codigoclientefc) from cliente"),
                "1:-:-,2:123:RG2,3:-:-,4:-:-,5:789:-");
    }
  }
}

// 2,002 customers: two commit points, after the 1,001st and after the
// 2,002nd record, inside the one transaction of the routine (a row's xmin
// names the commit point's block that wrote it).
TEST(ClienteLotes, CommitsAfterEvery1001Records) {
  testenv::AmbienteRotina amb(std::string(kTabelas) + R"(
SET TERM ^;
EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN
  WHILE (i <= 2002) DO BEGIN
    INSERT INTO T_CLIENTE (CD_CLIENTE, NM_CLIENTE) VALUES (:i, 'C' || :i);
    i = i + 1;
  END
END^
SET TERM ;^
)");
  amb.target().Exec(
      "CREATE TABLE data.registro_tx (fc integer, tx bigint);"
      "CREATE FUNCTION data.registra_tx() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
      "INSERT INTO data.registro_tx VALUES (NEW.codigoclientefc, txid_current()); RETURN NEW; "
      "END $$;"
      "CREATE TRIGGER registra AFTER INSERT ON data.cliente FOR EACH ROW "
      "EXECUTE FUNCTION data.registra_tx();");
  amb.destino().StartTransaction();
  migrations::MigrarCliente(amb.ctx());
  EXPECT_TRUE(amb.ui().mensagens.empty());
  EXPECT_EQ(amb.LinhasLog()[1], "Clientes Encontrados: 2002 | Gravados: 2002");
  // The run's own level is still open, yet nothing is left to commit.
  EXPECT_FALSE(amb.destino().ServerInTransaction());
  amb.destino().Rollback();
  EXPECT_EQ(amb.Scalar("select count(distinct tx) from registro_tx"), "1");
  EXPECT_EQ(amb.Scalar("select string_agg(min || '-' || max || ':' || n, ', ' order by min) "
                       "from (select min(codigoclientefc), max(codigoclientefc), count(*) n "
                       "from cliente group by xmin::text) t"),
            "1-1001:1001, 1002-2002:1001");
  EXPECT_EQ(amb.Scalar("select min(codigocliente) || '-' || max(codigocliente) from cliente"),
            "1-2002");
}

// 300 customers, each in a neighbourhood and a city of its own: creating
// them is a commit point that sends the customers held before, and the city
// is created right after the neighbourhood on the same connection.
TEST(ClienteLotes, EachNewNeighbourhoodAndCitySendsTheCustomersBeforeIt) {
  testenv::AmbienteRotina amb(std::string(kTabelas) + R"(
SET TERM ^;
EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN
  WHILE (i <= 300) DO BEGIN
    INSERT INTO T_CLIENTE (CD_CLIENTE, NM_CLIENTE, NM_BAIRRO, NM_CIDADE)
      VALUES (:i, 'C' || :i, 'Bairro ' || :i, 'Cidade ' || :i);
    i = i + 1;
  END
END^
SET TERM ;^
)");
  amb.destino().StartTransaction();
  migrations::MigrarCliente(amb.ctx());
  amb.destino().CommitAll();
  EXPECT_TRUE(amb.ui().mensagens.empty());
  EXPECT_EQ(amb.LinhasLog()[1], "Clientes Encontrados: 300 | Gravados: 300");
  EXPECT_EQ(amb.Scalar("select count(*) || '/' || count(distinct codigobairro) || '/' || "
                       "count(distinct codigocidade) from cliente"),
            "300/300/300");
  EXPECT_EQ(amb.Scalar("select count(*) from cliente c join bairro b using (codigobairro) "
                       "join cidade d using (codigocidade) where upper(b.nomebairro) <> "
                       "'BAIRRO ' || c.codigoclientefc or upper(d.nomecidade) <> 'CIDADE ' || "
                       "c.codigoclientefc"),
            "0");
}

// Customer 1 is refused when the rows held before customer 2's new
// neighbourhood are sent, ahead of creating it: the routine ends there, as
// when each customer is written at once, and neither the neighbourhood nor
// the city of customer 2 is created.
TEST(ClienteLotes, ARefusalMetBeforeANewNeighbourhoodLeavesItUncreated) {
  testenv::AmbienteRotina amb(std::string(kTabelas) + R"(
INSERT INTO T_CLIENTE (CD_CLIENTE, NM_CLIENTE) VALUES (1, 'Ana');
INSERT INTO T_CLIENTE (CD_CLIENTE, NM_CLIENTE, NM_BAIRRO, NM_CIDADE)
  VALUES (2, 'Beto', 'Bairro Novo', 'Cidade Nova');
)");
  amb.target().Exec("ALTER TABLE cliente ADD CONSTRAINT sem_ana CHECK (nomecliente <> 'Ana')");
  amb.destino().StartTransaction();
  migrations::MigrarCliente(amb.ctx());
  ASSERT_EQ(amb.ui().mensagens.size(), 1u);
  EXPECT_EQ(amb.ui().mensagens[0].rfind("Erro ao importar clientes!\nCliente 1: ", 0), 0u)
      << amb.ui().mensagens[0];
  amb.destino().Rollback();
  EXPECT_EQ(amb.Scalar("select count(*) from cliente"), "0");
  EXPECT_EQ(amb.Scalar("select (select count(*) from bairro) || '/' || "
                       "(select count(*) from cidade)"),
            "0/0");
}

}  // namespace
