// Health-plan agreements and customer delivery addresses, tables of another
// source layout, on real databases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/error.h"
#include "migrations/people/endereco_entrega.h"
#include "migrations/registers/convenio.h"
#include "support/test_env.h"

namespace {

bool TerminaCom(const std::string& texto, const std::string& fim) {
  return texto.size() >= fim.size() &&
         texto.compare(texto.size() - fim.size(), fim.size(), fim) == 0;
}

// "code:name, ..." of a neighbourhood or city table.
std::string Nomes(testenv::AmbienteRotina& amb, const std::string& tabela) {
  return amb.Scalar("select string_agg(codigo" + tabela + " || ':' || nome" + tabela +
                    ", ', ' order by codigo" + tabela + ") from " + tabela);
}
std::string Bairros(testenv::AmbienteRotina& amb) {
  return Nomes(amb, "bairro");
}
std::string Cidades(testenv::AmbienteRotina& amb) {
  return Nomes(amb, "cidade");
}

// ---------------------------------------------------------------------------
// Agreements

const std::string kTabelaConvenio = R"(
CREATE TABLE CADCONVE (COD_EMPRESA INTEGER NOT NULL PRIMARY KEY, NOM_EMPRESA VARCHAR(60),
  NUM_CNPJ VARCHAR(18), NUM_INSCEST VARCHAR(20), DIA_VENCTO INTEGER, PRC_DESCONTO NUMERIC(9,4),
  BAI_EMPRESA VARCHAR(40), CID_EMPRESA VARCHAR(40), END_EMPRESA VARCHAR(60),
  NUM_ENDERECO VARCHAR(10), CEP_EMPRESA VARCHAR(9), CMP_ENDERECO VARCHAR(40),
  NUM_FONE VARCHAR(20), EST_EMPRESA VARCHAR(2));
)";

// Columns: code, name, CNPJ, IE, payment day, discount, neighbourhood, city,
// street, number, CEP, complement, telephone, state. The neighbourhood and
// city names carry blanks that the look-up trims; "Savassi" and "Contagem"
// are new and each shared by two agreements.
const std::string kConvenios = R"(
INSERT INTO CADCONVE VALUES (10, 'Associação dos Servidores Públicos de Belo Horizonte - MG',
  '12.345.678/0001-90', '062.123.456/0078', 10, 12.5, ' Centro ', 'Belo Horizonte ',
  'Avenida Afonso Pena, 1500', '12345678', '30130-005', 'Sala 1201 - Edifício Central',
  '(31) 3277-4000', 'MG');
INSERT INTO CADCONVE VALUES (20, 'Sindicato', NULL, NULL, NULL, NULL, 'Savassi', NULL, NULL, NULL,
  NULL, NULL, NULL, 'S');
INSERT INTO CADCONVE VALUES (30, 'Cooperativa União', '98765432000110', NULL, 28, 0.75,
  '  Savassi  ', ' Contagem', 'Rua X', '7', '32000000', NULL, NULL, 'XX');
INSERT INTO CADCONVE VALUES (40, 'Indústria', NULL, NULL, 1, 3, NULL, 'Contagem', NULL, NULL,
  NULL, NULL, NULL, 'mg');
INSERT INTO CADCONVE VALUES (50, 'Cinquenta', NULL, NULL, 2, 4, NULL, NULL, NULL, NULL, NULL,
  NULL, NULL, 'G,');
INSERT INTO CADCONVE VALUES (60, 'Sessenta', NULL, NULL, 3, 5, NULL, NULL, NULL, NULL, NULL, NULL,
  NULL, '');
INSERT INTO CADCONVE VALUES (70, 'Setenta', NULL, NULL, 4, 6, NULL, NULL, NULL, NULL, NULL, NULL,
  NULL, NULL);
)";

const char* kEnderecosDestino =
    "INSERT INTO bairro VALUES (5, 'Centro');"
    "INSERT INTO cidade VALUES (3, 'Belo Horizonte');";

std::string Convenios(testenv::AmbienteRotina& amb) {
  return testenv::Linhas(amb.target(),
                         {"codigoconvenio", "nomeconvenio", "cnpjconvenio", "ieconvenio",
                          "diarecebimentoconvenio", "descontoconvenio", "codigobairro",
                          "codigocidade", "enderecoconvenio", "numeroenderecoconvenio",
                          "cepconvenio", "complementoconvenio", "telefoneconvenio", "siglaestado"},
                         "convenio", "codigoconvenio");
}

class ConvenioTest : public ::testing::Test {
 protected:
  testenv::AmbienteRotina amb_{kTabelaConvenio + kConvenios};

  void SetUp() override {
    amb_.target().Exec(kEnderecosDestino);
    // As in a run: the target preparation leaves two levels open.
    amb_.destino().StartTransaction();
    amb_.destino().StartTransaction();
  }
};

TEST_F(ConvenioTest, EveryColumnRuleThenASecondRunFailsOnTheFirstCode) {
  migrations::MigrarConvenio(amb_.ctx());
  ASSERT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];
  amb_.destino().CommitAll();

  // Texts as read and cut by characters; a null text is written empty, a
  // null day stays null, a null discount is 0; the state only when it lies
  // in the state list ("S" and "G," do, "XX", "mg", "" and null do not).
  EXPECT_EQ(Convenios(amb_),
            "10|Associação dos Servidores Públicos de Belo Horizon|12.345.678/000|"
            "062.123.456/0078|10|12.5|5|3|Avenida Afonso Pena, 1500|1234567|30130-00|"
            "Sala 1201 - Edifício|(31) 3277-4000|MG\n"
            "20|Sindicato|||-|0|6|-||||||S\n"
            "30|Cooperativa União|98765432000110||28|0.75|6|4|Rua X|7|32000000|||-\n"
            "40|Indústria|||1|3|-|4||||||-\n"
            "50|Cinquenta|||2|4|-|-||||||G,\n"
            "60|Sessenta|||3|5|-|-||||||-\n"
            "70|Setenta|||4|6|-|-||||||-");
  // Trimmed names find "Centro" and "Belo Horizonte"; each new name is
  // created once, with the code after the highest.
  EXPECT_EQ(Bairros(amb_), "5:Centro, 6:Savassi");
  EXPECT_EQ(Cidades(amb_), "3:Belo Horizonte, 4:Contagem");
  EXPECT_NE(std::find(amb_.ui().eventos.begin(), amb_.ui().eventos.end(),
                      "ExibirAviso Carregando dados..."),
            amb_.ui().eventos.end());
  EXPECT_EQ(amb_.ui().etapas.back(), "Importar Convenio|7");
  EXPECT_EQ(amb_.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Migrar Convenio",
                                      "Convenios Encontrados: 7 | Gravados: 7", ""}));
  EXPECT_EQ(amb_.Importado(13), "True");
  EXPECT_EQ(amb_.Scalar("select last_value || '/' || is_called from proximo_convenio"),
            "77/false");  // highest code 70 + 7 walked

  // Every code exists now: the first one sent is refused and nothing new
  // is written.
  amb_.target().Exec("select setval('proximo_convenio', 500)");
  const std::string antes = Convenios(amb_);
  migrations::MigrarConvenio(amb_.ctx());
  amb_.destino().CommitAll();
  ASSERT_EQ(amb_.ui().mensagens.size(), 1u);
  const std::string& msg = amb_.ui().mensagens[0];
  EXPECT_EQ(msg.rfind("Erro ao importar convenios!\n", 0), 0u) << msg;
  EXPECT_NE(msg.find("(codigoconvenio)=(10)"), std::string::npos) << msg;
  EXPECT_EQ(Convenios(amb_), antes);
  EXPECT_EQ(Bairros(amb_), "5:Centro, 6:Savassi");
  EXPECT_EQ(Cidades(amb_), "3:Belo Horizonte, 4:Contagem");
  const auto linhas = amb_.LinhasLog();
  ASSERT_EQ(linhas.size(), 6u);
  EXPECT_EQ(linhas[3], "Funcionalidade: Migrar Convenio");
  EXPECT_EQ(linhas[4], "Erro ao executar");
  EXPECT_EQ(amb_.Scalar("select last_value from proximo_convenio"), "500");
}

// The apply writes the agreements before the refused one, and the
// neighbourhood created for them stays; nothing is marked or restarted.
TEST_F(ConvenioTest, ARefusedAgreementKeepsThoseSentBeforeIt) {
  amb_.target().Exec("INSERT INTO convenio (codigoconvenio, nomeconvenio) VALUES (30, 'Antigo')");
  migrations::MigrarConvenio(amb_.ctx());
  amb_.destino().CommitAll();
  ASSERT_EQ(amb_.ui().mensagens.size(), 1u);
  const std::string& msg = amb_.ui().mensagens[0];
  EXPECT_EQ(msg.rfind("Erro ao importar convenios!\n", 0), 0u) << msg;
  EXPECT_NE(msg.find("(codigoconvenio)=(30)"), std::string::npos) << msg;
  EXPECT_EQ(amb_.Scalar("select string_agg(codigoconvenio || ':' || nomeconvenio, ', ' "
                        "order by codigoconvenio) from convenio"),
            "10:Associação dos Servidores Públicos de Belo Horizon, 20:Sindicato, 30:Antigo");
  EXPECT_EQ(Bairros(amb_), "5:Centro, 6:Savassi");
  EXPECT_EQ(Cidades(amb_), "3:Belo Horizonte, 4:Contagem");
  EXPECT_EQ(amb_.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Migrar Convenio", "Erro ao executar", ""}));
  EXPECT_EQ(amb_.Importado(13), "False");
  EXPECT_EQ(amb_.Scalar("select last_value || '/' || is_called from proximo_convenio"), "1/false");
}

// A source row that cannot be read ends the walk: no agreement has been
// sent, the neighbourhood and city created so far stay, and the box names
// the last agreement read.
TEST(ConvenioLeitura, AnUnreadableRowLeavesNoAgreementWritten) {
  // The agreements come from a view whose row of code 40 divides by zero.
  std::string fonte = kTabelaConvenio + kConvenios;
  for (std::size_t pos = 0; (pos = fonte.find("CADCONVE", pos)) != std::string::npos; pos += 10) {
    fonte.replace(pos, 8, "CADCONVE_T");
  }
  fonte += R"(
CREATE VIEW CADCONVE AS SELECT COD_EMPRESA + 0 * (1 / (COD_EMPRESA - 40)) AS COD_EMPRESA,
  NOM_EMPRESA, NUM_CNPJ, NUM_INSCEST, DIA_VENCTO, PRC_DESCONTO, BAI_EMPRESA, CID_EMPRESA,
  END_EMPRESA, NUM_ENDERECO, CEP_EMPRESA, CMP_ENDERECO, NUM_FONE, EST_EMPRESA FROM CADCONVE_T;
)";
  testenv::AmbienteRotina amb(fonte);
  amb.target().Exec(kEnderecosDestino);
  amb.destino().StartTransaction();
  amb.destino().StartTransaction();
  migrations::MigrarConvenio(amb.ctx());
  amb.destino().CommitAll();
  ASSERT_EQ(amb.ui().mensagens.size(), 1u);
  const std::string& msg = amb.ui().mensagens[0];
  EXPECT_EQ(msg.rfind("Erro ao importar convenios!\n", 0), 0u) << msg;
  EXPECT_NE(msg.find("divide by zero"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Convenio 30"), std::string::npos) << msg;
  EXPECT_EQ(amb.Scalar("select count(*) from convenio"), "0");
  EXPECT_EQ(Bairros(amb), "5:Centro, 6:Savassi");
  EXPECT_EQ(Cidades(amb), "3:Belo Horizonte, 4:Contagem");
  EXPECT_EQ(amb.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Migrar Convenio", "Erro ao executar", ""}));
  EXPECT_EQ(amb.Importado(13), "False");
}

// Without the source table the routine does not handle the error: it ends
// the run.
TEST(ConvenioLeitura, AMissingSourceTableLeavesTheRoutine) {
  testenv::AmbienteRotina amb("CREATE TABLE OUTRA (X INTEGER);");
  EXPECT_THROW(migrations::MigrarConvenio(amb.ctx()), db::Error);
  EXPECT_TRUE(amb.ui().mensagens.empty());
  EXPECT_TRUE(amb.LinhasLog().empty());
  EXPECT_TRUE(amb.ui().aviso.empty());  // the wait window was closed
}

// ---------------------------------------------------------------------------
// Delivery addresses

const std::string kTabelaEndereco = R"(
CREATE TABLE FC07200 (CDCLI INTEGER NOT NULL, OCENDER INTEGER NOT NULL, DESCREND VARCHAR(50),
  ENDER VARCHAR(300), ENDNR VARCHAR(10), ENDCP VARCHAR(300), ENDRF VARCHAR(100),
  BAIRR VARCHAR(50), NRCEP VARCHAR(9), MUNIC VARCHAR(50), UNFED VARCHAR(2), NRDDD VARCHAR(4),
  NRTEL VARCHAR(20), RAMAL VARCHAR(6), NRDDD2 VARCHAR(4), NRTEL2 VARCHAR(20), RAMAL2 VARCHAR(6),
  NRDDDFAX VARCHAR(4), NRFAX VARCHAR(20), RAMALFAX VARCHAR(6), CTATO VARCHAR(40), CDREG INTEGER,
  INDMALADIR CHAR(1), LATITUDE DOUBLE PRECISION, LONGITUDE DOUBLE PRECISION,
  OBSENTREGA VARCHAR(200), CDMUNIBGE INTEGER, HRALT VARCHAR(8), DTALT DATE,
  PRIMARY KEY (CDCLI, OCENDER));
)";

// Columns: customer, address number, title, street, number, complement,
// neighbourhood, CEP, city, state, area code, telephone, mobile area code,
// mobile. Inserted out of order. Customer 3 is the source code of target
// customer 7, not a target code; 9 is nowhere.
const std::string kEnderecos = kTabelaEndereco + R"(
INSERT INTO FC07200 (CDCLI, OCENDER, DESCREND, ENDER, ENDNR, ENDCP, BAIRR, NRCEP, MUNIC, UNFED,
  NRDDD, NRTEL, NRDDD2, NRTEL2) VALUES (1, 3, 'CASA', 'Rua Três', '3', NULL, 'Centro',
  '30100000', 'Contagem', 'MG', '31', '33334444', '31', '999998888');
INSERT INTO FC07200 (CDCLI, OCENDER, DESCREND, ENDER, ENDNR, ENDCP, BAIRR, NRCEP, MUNIC, UNFED)
  VALUES (9, 1, 'NINGUEM', 'Rua Nove', NULL, NULL, 'Nenhum', NULL, 'Nenhuma', 'MG');
INSERT INTO FC07200 (CDCLI, OCENDER, DESCREND, ENDER, ENDNR, ENDCP, BAIRR, NRCEP, MUNIC, UNFED)
  VALUES (1, 1, NULL, '  Rua das Flores, 10  ', ' 123456789', '  fundos  ', 'Centro ',
  '30100-000', 'Belo Horizonte', 'sp');
INSERT INTO FC07200 (CDCLI, OCENDER, DESCREND, ENDER, ENDNR, ENDCP, BAIRR, NRCEP, MUNIC, UNFED)
  VALUES (3, 1, 'OUTRO', 'Rua Sete', NULL, NULL, 'Sete', NULL, 'Sete', 'MG');
INSERT INTO FC07200 (CDCLI, OCENDER, DESCREND, ENDER, ENDNR, ENDCP, BAIRR, NRCEP, MUNIC, UNFED)
  VALUES (1, 2, 'TRABALHO', NULL, NULL, NULL, NULL, NULL, 'Contagem', 'XX');
INSERT INTO FC07200 (CDCLI, OCENDER, DESCREND, ENDER, ENDNR, ENDCP, BAIRR, NRCEP, MUNIC, UNFED)
  VALUES (5, 1, '', 'Rua Cinco', NULL, NULL, NULL, NULL, NULL, '');
INSERT INTO FC07200 (CDCLI, OCENDER, DESCREND, ENDER, ENDNR, ENDCP, BAIRR, NRCEP, MUNIC, UNFED)
  VALUES (0, 1, 'ZERO', 'Rua Zero', NULL, NULL, NULL, NULL, NULL, NULL);
)";

// Target customers 0, 1, 5 and 7 (7 migrated from source customer 3); one
// address already written, under sequence number 40.
const char* kClientesDestino =
    "ALTER TABLE cliente ADD COLUMN codigoclientefc integer;"
    "INSERT INTO cliente (codigocliente, nomecliente, codigoclientefc) VALUES "
    "(0, 'Zero', NULL), (1, 'Um', 99), (5, 'Cinco', NULL), (7, 'Sete', 3);"
    "INSERT INTO bairro VALUES (5, 'Centro');"
    "INSERT INTO cidade VALUES (3, 'Belo Horizonte');"
    "INSERT INTO cliente_endereco_entrega (nr_sequencia, codigocliente, ds_titulo) "
    "VALUES (40, 5, 'ANTIGO');";

const std::vector<std::string> kColunasEndereco = {
    "nr_sequencia", "ie_ativo",       "ds_contato_cel", "codigocliente", "ds_titulo", "ds_endereco",
    "nr_endereco",  "ds_complemento", "cd_cep",         "cd_bairro",     "cd_cidade", "sg_estado",
    "ddd_telefone", "nr_telefone",    "ddd_celular",    "nr_celular"};

std::string Enderecos(testenv::AmbienteRotina& amb, const std::string& condicao) {
  return testenv::Linhas(amb.target(), kColunasEndereco,
                         "cliente_endereco_entrega where " + condicao, "nr_sequencia");
}

constexpr const char* kPrefixoErroEndereco = "Erro ao importar endereco entrega clientes!\n";

class EnderecoEntregaTest : public ::testing::Test {
 protected:
  testenv::AmbienteRotina amb_{kEnderecos};

  void SetUp() override {
    amb_.target().Exec(kClientesDestino);
    amb_.destino().StartTransaction();
    amb_.destino().StartTransaction();
  }

  void Migrar(const std::string& inicio, const std::string& fim) {
    amb_.ctx().parametros.DefinirCampo("ed_ClienteInicio", inicio);
    amb_.ctx().parametros.DefinirCampo("ed_ClienteFim", fim);
    migrations::MigrarEnderecoEntrega(amb_.ctx());
    amb_.destino().CommitAll();
  }
};

TEST_F(EnderecoEntregaTest, EveryColumnRuleThenASecondRunAddsThemAgain) {
  Migrar("0", "999999");
  ASSERT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];

  // In the order of customer and address number, under the numbers after
  // the highest; customers 3 and 9 are not target codes and are skipped.
  // Texts trimmed where the rule says so; no title gives "ENTREGA", an empty
  // one stays empty; "sp" is known as "SP" and kept as written, "XX" becomes
  // "MG", an empty or null state stays null. Names are looked up as read:
  // "Centro " is not "Centro".
  const std::string esperado =
      "41|A|1|0|ZERO|Rua Zero||||-|-|-||||\n"
      "42|A|1|1|ENTREGA|Rua das Flores, 10|1234567|fundos|30100-00|6|3|sp||||\n"
      "43|A|2|1|TRABALHO|||||-|4|MG||||\n"
      "44|A|3|1|CASA|Rua Três|3||30100000|5|4|MG|31|33334444|31|999998888\n"
      "45|A|1|5||Rua Cinco||||-|-|-||||";
  EXPECT_EQ(Enderecos(amb_, "nr_sequencia > 40"), esperado);
  EXPECT_EQ(Bairros(amb_), "5:Centro, 6:Centro ");
  EXPECT_EQ(Cidades(amb_), "3:Belo Horizonte, 4:Contagem");
  EXPECT_EQ(amb_.ui().etapas.back(), "Migrar Endereços de Entrega|7");
  // The skipped addresses count as written.
  EXPECT_EQ(amb_.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Importar Endereco Entrega Clientes",
                                      "Enderecos Encontrados: 7 | Gravados: 7", ""}));
  EXPECT_EQ(amb_.Importado(17), "True");
  EXPECT_EQ(amb_.Scalar("select last_value || '/' || is_called from proximo_cli_end_entrega"),
            "52/false");  // highest number 45 + 7 walked

  // Every address again, under the next numbers; no name is created twice.
  Migrar("0", "999999");
  ASSERT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];
  EXPECT_EQ(Enderecos(amb_, "nr_sequencia > 45"),
            "46|A|1|0|ZERO|Rua Zero||||-|-|-||||\n"
            "47|A|1|1|ENTREGA|Rua das Flores, 10|1234567|fundos|30100-00|6|3|sp||||\n"
            "48|A|2|1|TRABALHO|||||-|4|MG||||\n"
            "49|A|3|1|CASA|Rua Três|3||30100000|5|4|MG|31|33334444|31|999998888\n"
            "50|A|1|5||Rua Cinco||||-|-|-||||");
  EXPECT_EQ(Enderecos(amb_, "nr_sequencia between 41 and 45"), esperado);
  EXPECT_EQ(Bairros(amb_), "5:Centro, 6:Centro ");
  EXPECT_EQ(Cidades(amb_), "3:Belo Horizonte, 4:Contagem");
  EXPECT_EQ(amb_.Scalar("select last_value from proximo_cli_end_entrega"), "57");
}

// The customers of each run: the range includes both ends, and a bound
// that is not an integer counts as 0.
TEST_F(EnderecoEntregaTest, TheRangeOfSourceCustomers) {
  struct Caso {
    const char* inicio;
    const char* fim;
    const char* encontrados;
    const char* clientes;  // of the addresses written, in order
  };
  const Caso casos[] = {
      {"1", "5", "5", "1,1,1,5"}, {"0", "abc", "1", "0"}, {"x", "0", "1", "0"},
      {"2", "4", "1", ""},        {"6", "9", "1", ""},
  };
  for (const auto& c : casos) {
    const std::string maior = amb_.Scalar("select max(nr_sequencia) from cliente_endereco_entrega");
    Migrar(c.inicio, c.fim);
    ASSERT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];
    EXPECT_EQ(
        amb_.LinhasLog()[amb_.LinhasLog().size() - 2],
        std::string("Enderecos Encontrados: ") + c.encontrados + " | Gravados: " + c.encontrados)
        << c.inicio << ".." << c.fim;
    EXPECT_EQ(amb_.Scalar("select coalesce(string_agg(codigocliente::text, ',' order by "
                          "nr_sequencia), '') from cliente_endereco_entrega where nr_sequencia > " +
                          maior),
              c.clientes)
        << c.inicio << ".." << c.fim;
  }
}

// A refused address ends the routine: those before it stay, and the box
// shows the error, the customer of the row being written and the source
// customer being read.
TEST_F(EnderecoEntregaTest, ARefusedAddressKeepsThoseBeforeIt) {
  amb_.target().Exec(
      "ALTER TABLE cliente_endereco_entrega ADD CONSTRAINT sem_trabalho "
      "CHECK (ds_titulo <> 'TRABALHO')");
  Migrar("0", "999999");
  ASSERT_EQ(amb_.ui().mensagens.size(), 1u);
  const std::string& msg = amb_.ui().mensagens[0];
  EXPECT_EQ(msg.rfind(kPrefixoErroEndereco, 0), 0u) << msg;
  // The error's own text, then " <customer of the row> <source customer>".
  ASSERT_TRUE(TerminaCom(msg, " 1 1")) << msg;
  const std::string erro = msg.substr(std::string(kPrefixoErroEndereco).size(),
                                      msg.size() - std::string(kPrefixoErroEndereco).size() - 4);
  EXPECT_EQ(erro.rfind("ERROR:", 0), 0u) << msg;
  EXPECT_NE(erro.find("sem_trabalho"), std::string::npos) << msg;
  EXPECT_EQ(erro.find("registro lido"), std::string::npos) << msg;
  EXPECT_EQ(Enderecos(amb_, "nr_sequencia > 40"),
            "41|A|1|0|ZERO|Rua Zero||||-|-|-||||\n"
            "42|A|1|1|ENTREGA|Rua das Flores, 10|1234567|fundos|30100-00|6|3|sp||||");
  // The city created for the refused address was committed at once.
  EXPECT_EQ(Cidades(amb_), "3:Belo Horizonte, 4:Contagem");
  EXPECT_EQ(amb_.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Importar Endereco Entrega Clientes",
                                      "Erro ao executar", ""}));
  EXPECT_EQ(amb_.Importado(17), "False");
  EXPECT_EQ(amb_.Scalar("select last_value || '/' || is_called from proximo_cli_end_entrega"),
            "1/false");
}

// Before any record the two codes are empty: the box ends with two blanks.
TEST(EnderecoEntregaSemTabela, AMissingSourceTableIsHandledByTheRoutine) {
  testenv::AmbienteRotina amb("CREATE TABLE OUTRA (X INTEGER);");
  EXPECT_NO_THROW(migrations::MigrarEnderecoEntrega(amb.ctx()));
  ASSERT_EQ(amb.ui().mensagens.size(), 1u);
  const std::string& msg = amb.ui().mensagens[0];
  EXPECT_EQ(msg.rfind(kPrefixoErroEndereco, 0), 0u) << msg;
  EXPECT_NE(msg.find("Table unknown"), std::string::npos) << msg;
  EXPECT_TRUE(TerminaCom(msg, "  ")) << msg;
  EXPECT_FALSE(TerminaCom(msg, "   ")) << msg;
  EXPECT_EQ(amb.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Importar Endereco Entrega Clientes",
                                      "Erro ao executar", ""}));
}

// ValidarSiglaEstado compares in capitals and answers with the text as
// given; the text reaches the server as a value, quotes and all.
TEST(ValidarSiglaEstado, KnownStatesKeepTheirSpelling) {
  testenv::AmbienteRotina amb("CREATE TABLE OUTRA (X INTEGER);");
  struct Caso {
    const char* sigla;
    const char* padrao;
    const char* resultado;
  };
  const Caso casos[] = {
      {"sp", "MG", "sp"},  {"Rj", "MG", "Rj"}, {"SP", "XX", "SP"},
      {"XX", "MG", "MG"},  {"EX", "MG", "MG"},  // in the state list, not in ESTADO
      {"sp ", "MG", "MG"}, {"s'", "MG", "MG"}, {"", "RS", "RS"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(migrations::ValidarSiglaEstado(amb.destino(), c.sigla, c.padrao), c.resultado)
        << "'" << c.sigla << "'";
  }
}

}  // namespace
