// Sales on real databases: the orders of a period become sales under new
// numbers, each with its formulas, their ingredients and packaging, and the
// physicians, patients, posologies, units and methods they name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "migrations/etapas.h"
#include "migrations/sales/venda.h"
#include "run/antecipacao.h"
#include "run/driver.h"
#include "support/fontes.h"
#include "support/test_env.h"

namespace {

// The customers and patients, the physicians and the three order tables.
const std::string kTabelas = std::string(testenv::kFonteCliente) + testenv::kFonteMedico + R"(
CREATE TABLE T_ORCAMENTO (CD_EMPRESA INTEGER NOT NULL, NR_ORCAMENTO NUMERIC(15,0) NOT NULL,
  DT_ORCAMENTO DATE, CD_CLIENTE INTEGER, CD_PACIENTE INTEGER, VL_ORCAMENTO NUMERIC(15,2),
  DT_PROMETIDA DATE, PRIMARY KEY (CD_EMPRESA, NR_ORCAMENTO));
CREATE TABLE T_ORC_ITEM (CD_EMPRESA INTEGER NOT NULL, NR_ORCAMENTO NUMERIC(15,0) NOT NULL,
  NR_ITEM INTEGER NOT NULL, CD_MEDICO INTEGER, DT_ENTREGA DATE, DS_OBSERVACAO VARCHAR(500),
  ID_FORMA_FARMACEUTICA VARCHAR(2), ID_RECIPIENTE VARCHAR(5), QT_RECIPIENTE INTEGER,
  QT_VOLUME NUMERIC(18,5), TP_UNIDADE_VOLUME VARCHAR(10), QT_EMBALAGEM INTEGER,
  DS_POSOLOGIA VARCHAR(200), NR_REGISTRO INTEGER, VL_ITEM NUMERIC(18,5), DS_ROTULO VARCHAR(200),
  PRIMARY KEY (CD_EMPRESA, NR_ORCAMENTO, NR_ITEM));
CREATE TABLE T_ORC_MATERIA_PRIMA (CD_EMPRESA INTEGER NOT NULL,
  NR_ORCAMENTO NUMERIC(15,0) NOT NULL, NR_ITEM INTEGER NOT NULL, NR_ORDEM_RECEITA INTEGER NOT NULL,
  CD_PRODUTO NUMERIC(15,0), CD_SINONIMO INTEGER, TP_UNIDADE_MAN_ORC VARCHAR(10),
  QT_MANIPULADA_ORC NUMERIC(18,5), PC_FORMULA_ORC NUMERIC(18,5), ID_QSP_ORC CHAR(1),
  FT_DILUICAO NUMERIC(12,4), QT_DOSAGEM NUMERIC(18,5), TP_UNIDADE_DOS VARCHAR(10),
  PRIMARY KEY (CD_EMPRESA, NR_ORCAMENTO, NR_ITEM, NR_ORDEM_RECEITA));
)";

// A posology of exactly 100 characters, and two longer texts that begin
// with it.
const std::string kPosologia100 = [] {
  const std::string inicio = "Tomar uma dose diluida em agua ";
  return inicio + std::string(100 - inicio.size(), 'x');
}();

// The period is 02/03/2024 to 30/03/2024. Left out: 90 and 91 (the days
// around it, branches 8 and 9), 93 and 96 (no promised date; 96 of branch
// 0), 94 and 95 (no patient; 95 the only order of branch 7), 0 and -5, 98
// (no date). 3000000000 is read but is no 32-bit number. Branches 1 and 2
// both have an order 100. Customer 20 became target customer 41, 21 became
// 55; 99 was not migrated. Patient 500 is in the target; 501 belongs to
// customer 20, 502 to none, 503 to customer 99 (though its order is
// customer 20's); order 103 names patient 0.
//
// Formulas (order/item): 100/1 of branch 1 a cream (CR, type 1) whose
// first ingredient row with a dose and a dose unit is the third; 100/3
// capsules (C, type 0); 100/1 of branch 2 a sachet (SA, type 5) and 100/2
// a syrup (XA, type 6) without ingredients; 101/1 a gel (G, type 4);
// 101/2 an unknown form; 102/1 a cream whose volume unit is "GRAMA "
// (padded); 103/1 a syrup. Items and recipe rows are stored out of order.
const std::string kVendas = kTabelas + R"(
INSERT INTO T_CLIENTE (CD_CLIENTE, NM_CLIENTE) VALUES (20, 'Cliente 20');
INSERT INTO T_CLIENTE (CD_CLIENTE, NM_CLIENTE) VALUES (21, 'Cliente 21');
INSERT INTO T_CLIENTE (CD_CLIENTE, NM_CLIENTE) VALUES (99, 'Cliente 99');
INSERT INTO T_PACIENTE VALUES (500, 20, 'Outro Nome', '1990-01-01', 'F', 'X', 'Y', 'A');
INSERT INTO T_PACIENTE VALUES (501, 20, '  Joana Maria Albuquerque Figueiredo Santos',
  '1999-01-01', 'M', ' RG501 ', ' 111 ', 'A');
INSERT INTO T_PACIENTE VALUES (502, NULL, ' D''Ávila Souza ', NULL, 'M', ' RG502 ', ' 222.333 ',
  'A');
INSERT INTO T_PACIENTE VALUES (503, 99, 'Carlos Lima', '1970-07-08', 'F', 'RG503', '333', 'A');
INSERT INTO T_MEDICO (CD_MEDICO, NR_CRM, NM_MEDICO) VALUES (30, '111', 'Outro Nome 30');
INSERT INTO T_MEDICO (CD_MEDICO, NR_CRM, NM_MEDICO) VALUES (31, '222', '  Dra Nova ');

INSERT INTO T_ORCAMENTO VALUES (8, 90, '2024-03-01', 20, 500, 10, '2024-03-05');
INSERT INTO T_ORCAMENTO VALUES (9, 91, '2024-03-31', 20, 500, 10, '2024-04-02');
INSERT INTO T_ORCAMENTO VALUES (2, 93, '2024-03-10', 20, 500, 10, NULL);
INSERT INTO T_ORCAMENTO VALUES (1, 94, '2024-03-10', 20, NULL, 10, '2024-03-12');
INSERT INTO T_ORCAMENTO VALUES (7, 95, '2024-03-11', 20, NULL, 10, '2024-03-12');
INSERT INTO T_ORCAMENTO VALUES (0, 96, '2024-03-11', 20, 500, 10, NULL);
INSERT INTO T_ORCAMENTO VALUES (1, 0, '2024-03-10', 20, 500, 10, '2024-03-12');
INSERT INTO T_ORCAMENTO VALUES (1, -5, '2024-03-10', 20, 500, 10, '2024-03-12');
INSERT INTO T_ORCAMENTO VALUES (1, 98, NULL, 20, 500, 10, '2024-03-12');
INSERT INTO T_ORCAMENTO VALUES (1, 3000000000, '2024-03-06', 20, 500, 10, '2024-03-07');
INSERT INTO T_ORCAMENTO VALUES (1, 103, '2024-03-30', 21, 0, 12.3, '2024-04-01');
INSERT INTO T_ORCAMENTO VALUES (2, 102, '2024-03-30', 20, 503, 45, '2024-04-01');
INSERT INTO T_ORCAMENTO VALUES (1, 101, '2024-03-10', 20, 500, 20, '2024-03-11');
INSERT INTO T_ORCAMENTO VALUES (2, 100, '2024-03-05', NULL, 502, 80.5, '2024-03-06');
INSERT INTO T_ORCAMENTO VALUES (1, 100, '2024-03-02', 99, 501, 150.25, '2024-03-09');

INSERT INTO T_ORC_ITEM VALUES (1, 100, 3, 31, '2024-03-09', 'Obs F2', 'C ', 'CAP', 60, 5,
  'GRAMA', NULL, 'Aplicar a noite', NULL, 35, 'Caps');
INSERT INTO T_ORC_ITEM VALUES (1, 100, 1, 30, NULL, 'Obs F1', 'CR', 'FR', 1, 150.5,
  'MILILITRO', 2, '  1 cap ao dia  ', 555, 99.9,
  'Uso “tópico”' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'à noite');
INSERT INTO T_ORC_ITEM VALUES (2, 100, 2, 0, '2024-03-08', 'Obs F4', 'XA', NULL, 2, 7, 'KILO', 1,
  '   ', 8, 10, 'Rot F4');
INSERT INTO T_ORC_ITEM VALUES (2, 100, 1, 31, '2024-03-07', 'Obs F3', 'SA', NULL, 3, 9, NULL, 1,
  'Aplicar a noite', 7, 80.5, 'Rot F3');
INSERT INTO T_ORC_ITEM VALUES (1, 101, 1, -1, '2024-03-12', 'Obs F5', 'G', NULL, 1, 30, 'grama',
  3, ')" + kPosologia100 + R"( pela manha', NULL, 60, 'Rot F5');
INSERT INTO T_ORC_ITEM VALUES (1, 101, 2, NULL, '2024-03-12', 'Obs F6', 'ZZ', NULL, 1, 20,
  'LITRO', 1, ')" + kPosologia100 +
                            R"( pela tarde', NULL, 15, 'Rot F6');
INSERT INTO T_ORC_ITEM VALUES (2, 102, 1, 30, '2024-04-01', 'Obs F7', 'CR', NULL, 1, 12,
  'GRAMA ', 4, 'Tomar 2x', NULL, 45, 'Rot F7');
INSERT INTO T_ORC_ITEM VALUES (1, 103, 1, NULL, '2024-04-01', 'Obs F8', 'XA', NULL, 1, 0,
  'MILILITRO', 1, NULL, NULL, 12.3, 'Rot F8');

INSERT INTO T_ORC_MATERIA_PRIMA VALUES (1, 100, 1, 1, 10, 77, 'GRAMA', 3, 7, 'N', NULL, 5, NULL);
INSERT INTO T_ORC_MATERIA_PRIMA VALUES (1, 100, 1, 2, 11, 3, 'CH', 30, NULL, NULL, NULL, NULL,
  'GRAMA');
INSERT INTO T_ORC_MATERIA_PRIMA VALUES (1, 100, 1, 4, 90, NULL, 'SD', 1, NULL, 'N', NULL, 9,
  'MILILITRO');
INSERT INTO T_ORC_MATERIA_PRIMA VALUES (1, 100, 1, 3, 999, NULL, 'MILILITRO', 0, 0, 'N', NULL,
  2.5, ' litro ');
INSERT INTO T_ORC_MATERIA_PRIMA VALUES (1, 100, 1, 5, 12, NULL, 'DH', 0, 4, 'S', NULL, NULL,
  NULL);
INSERT INTO T_ORC_MATERIA_PRIMA VALUES (1, 100, 3, 1, 10, NULL, 'UI', 2, NULL, 'S', NULL, NULL,
  NULL);
INSERT INTO T_ORC_MATERIA_PRIMA VALUES (2, 100, 1, 2, 10, NULL, 'tm', 6, NULL, 'N', NULL, NULL,
  NULL);
INSERT INTO T_ORC_MATERIA_PRIMA VALUES (2, 100, 1, 1, 12, NULL, 'MILIGRAMA', 40, NULL, 'N', NULL,
  7, 'MILILITRO');
INSERT INTO T_ORC_MATERIA_PRIMA VALUES (1, 101, 1, 1, 10, 78, 'UTR', 1, NULL, 'N', NULL, NULL,
  NULL);
INSERT INTO T_ORC_MATERIA_PRIMA VALUES (1, 101, 1, 2, 11, NULL, ' grama ', 2, NULL, 'N', NULL,
  1.5, 'MG');
INSERT INTO T_ORC_MATERIA_PRIMA VALUES (1, 101, 1, 3, 12, NULL, 'MG', 0.5, NULL, 'S', NULL, NULL,
  NULL);
INSERT INTO T_ORC_MATERIA_PRIMA VALUES (1, 101, 1, 4, 10, NULL, 'GOTAS', NULL, 3, 'N', NULL, NULL,
  NULL);
INSERT INTO T_ORC_MATERIA_PRIMA VALUES (1, 101, 1, 5, 11, NULL, 'XYZ', 4, NULL, 'N', NULL, NULL,
  NULL);
INSERT INTO T_ORC_MATERIA_PRIMA VALUES (1, 101, 1, 6, 11, NULL, NULL, 1, NULL, NULL, NULL, NULL,
  NULL);
INSERT INTO T_ORC_MATERIA_PRIMA VALUES (1, 101, 1, 7, 10, NULL, 'FC', 12.5, NULL, 'N', NULL, NULL,
  NULL);
INSERT INTO T_ORC_MATERIA_PRIMA VALUES (2, 102, 1, 1, 91, NULL, 'UNITARIO', 1, NULL, 'N', NULL,
  NULL, NULL);
INSERT INTO T_ORC_MATERIA_PRIMA VALUES (2, 102, 1, 2, 10, NULL, 'GRAMA', 1.5, 0, 'N', NULL, 0.25,
  'mililitro');
INSERT INTO T_ORC_MATERIA_PRIMA VALUES (1, 103, 1, 1, 10, NULL, 'GRAMA', 2, NULL, 'N', NULL, NULL,
  NULL);
INSERT INTO T_ORC_MATERIA_PRIMA VALUES (1, 103, 1, 2, 11, NULL, 'GRAMA', 3, NULL, 'N', NULL, NULL,
  NULL);
INSERT INTO T_ORC_MATERIA_PRIMA VALUES (1, 103, 1, 3, 90, NULL, 'UNITARIO', 1, NULL, 'N', NULL,
  NULL, NULL);
)";

// Columns the customer and form routines add to the target.
const std::string kColunasMigradas =
    "ALTER TABLE cliente ADD codigoclientefc integer;"
    "ALTER TABLE formafarmaceutica ADD id_forma_farmaceutica varchar(2);";

// Raw materials in group 1, a base in group 6 (type 1), packaging in group 5
// (type 3); reference prices 15, 3.5 and 10. Synonym rows name products 77
// (synonym 3) and 78 (synonym 0). Forms by their source ids, form 2 typed
// 3 with a use of its own. Customer 20 of the target is another source
// customer (77). Units "ml", "l" and "kg" are missing; the method "dh" is
// there in lower case. Sale 50 is older: its formula 1 is of a type-5 form.
const std::string kDestino =
    kColunasMigradas +
    "INSERT INTO grupo (codigogrupo, descricaogrupo, tipogrupo) VALUES (1, 'MP', 0), "
    "(5, 'EMB', 3), (6, 'BASE', 1);"
    "INSERT INTO produto (codigogrupo, codigoproduto, descricaoproduto, custoreferenciaproduto, "
    "fatorreferenciaproduto) VALUES (1, 10, 'Ativo A', 10, 50), (1, 11, 'Ativo B', 2.5, 40), "
    "(6, 12, 'Base C', 8, 25), (5, 90, 'Frasco', 4, 0), (5, 91, 'Tampa', 1, 0);"
    "INSERT INTO sinonimo (codigogrupo, codigoproduto, codigosinonimo, descricaosinonimo) VALUES "
    "(1, 77, 3, 'Sin A'), (1, 78, 0, 'Sin zero');"
    "INSERT INTO formafarmaceutica (codigoforma, descricaoforma, tipoforma, usoforma, "
    "id_forma_farmaceutica) VALUES (2, 'Outras', 3, 'GERAL', NULL), "
    "(10, 'Capsula', 0, ' ORAL', 'C'), (11, 'Creme', 1, '  ', 'CR'), "
    "(12, 'Sache', 5, 'INTERNO', 'SA'), (13, 'Xarope', 6, NULL, 'XA'), "
    "(14, 'Gel', 4, 'TOPICO', 'G');"
    "INSERT INTO cliente (codigocliente, codigoclientefc, nomecliente, numerodocumentocliente, "
    "orgaoexpedidorcliente, dataexpedicaocliente, datanascimentocliente, rgcliente, "
    "ufexpedidorcliente, cpfcnpjcliente, genero) VALUES "
    "(2, NULL, 'Consumidor', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
    "(20, 77, 'Outro', 'DOC20', 'SSP20', '2000-01-01', '1970-01-01', 'RG20', 'SP', '999', 0), "
    "(41, 20, 'Cliente 20', 'DOC41', 'SSP', '2001-02-03', '1980-05-06', 'RG41', 'MG', "
    "'11122233344', 1), "
    "(55, 21, 'Cliente 21', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
    "INSERT INTO paciente (idpaciente, nome) VALUES (500, 'Existente');"
    "INSERT INTO medico (codigomedico, nomemedico) VALUES (30, 'Dr Existente');"
    "DELETE FROM unidade WHERE siglaunidade IN ('ml', 'l', 'kg');"
    "INSERT INTO metodo (codigometodo, descricaometodo) VALUES (5, 'dh');"
    "INSERT INTO posologia (codigoposologia, descricaoposologia) VALUES (7, '1 cap ao dia');"
    "INSERT INTO filial (codigofilial, nomefilial) VALUES (1, 'Matriz');"
    "INSERT INTO venda (numerovenda, codigofilial) VALUES (50, 1);"
    "INSERT INTO formulavenda (numerovenda, numeroformula, codigoforma, volumebaseformula) "
    "VALUES (50, 1, 12, 99), (50, 2, 11, 77);"
    "INSERT INTO itemformulavenda (numerovenda, numeroformula, sequenciaitemformulavenda, "
    "quantidade) VALUES (50, 1, 1, 1.5), (50, 1, 2, 2.5), (50, 2, 1, 1);";

// The column expressions of a comma-separated list.
std::vector<std::string> Colunas(const std::string& lista) {
  std::vector<std::string> r;
  std::size_t inicio = 0;
  for (std::size_t fim; (fim = lista.find(',', inicio)) != std::string::npos; inicio = fim + 1)
    r.push_back(lista.substr(inicio, fim - inicio));
  r.push_back(lista.substr(inicio));
  return r;
}

// The rows of the five sales numbered from `primeira`, each line opening
// with the sale's place (1 to 5) instead of its number.
std::string DasVendas(testenv::AmbienteRotina& amb, const std::string& tabela, int primeira,
                      const std::string& colunas, const std::string& ordem) {
  return testenv::Linhas(amb.target(),
                         Colunas("numerovenda - " + std::to_string(primeira - 1) + "," + colunas),
                         tabela + " where numerovenda between " + std::to_string(primeira) +
                             " and " + std::to_string(primeira + 4),
                         "numerovenda, " + ordem);
}

std::string Vendas(testenv::AmbienteRotina& amb) {
  return testenv::Linhas(
      amb.target(),
      Colunas("numerovenda,codigofilial,codigofilialproducao,codigofilialfc,numerovendafc,"
              "dataemissaovenda,codigovendedor,codigocliente,valortotalvenda::float8,"
              "valorliquidovenda::float8,valordescontovenda::float8,"
              "valoracrescimovenda::float8,valorentradavenda::float8,"
              "percentualacrescimovenda::float8,percentualdescontovenda::float8,"
              "orcamentovenda,statusorcamentovenda,exportavenda,exportadavenda,importadavenda,"
              "codigotaxaentrega,taxaentregavenda::float8"),
      "venda where numerovenda > 50", "numerovenda");
}

std::string Formulas(testenv::AmbienteRotina& amb, int primeira) {
  return DasVendas(amb, "formulavenda", primeira,
                   "numeroformula,tipoformula,codigoforma,usoformula,doseformula::float8,"
                   "siglaunidadedose,volumebaseformula::float8,"
                   "quantidadecapsulasformula::float8,quantidadecalculadacapsulas::float8,"
                   "quantidadeformula::float8,siglaunidade,quantidadevezesformula,"
                   "numeroregistroformula,idpaciente,codigomedico,codigoposologia,"
                   "dataprevisaoentregaformula,horaprevisaoentregaformula,observacaoformula,"
                   "etiquetaformula,impressaetiquetaformula,usocontinuoformula,"
                   "fatorperdaproduto::float8,valorvendaformula::float8,"
                   "valorliquidoformula::float8,valorliquidovendaformula::float8,"
                   "valorunitarioformula::float8",
                   "numeroformula");
}

// Formulas of the sales from `primeira` whose fourteen value, percentage
// and volume columns that start at 0 are all 0.
std::string FormulasZeradas(testenv::AmbienteRotina& amb, int primeira) {
  std::string todas;
  for (const auto& c :
       Colunas("valorembalagemformula,valorexcipienteformula,valorcustoformula,valorformaformula,"
               "valorcomplementominimo,valorcustoassociacaoformula,valorassociacaoformula,"
               "valoracrescimoformula,valordescontoformula,percentualdescontoformula,"
               "percentualacrescimoformula,percentualcomissaoformula,volumesemqspformula,"
               "volumecapsulaformula"))
    todas += " and coalesce(" + c + ", -1) = 0";
  return amb.Scalar(
      "select count(*) from formulavenda where numerovenda >= " + std::to_string(primeira) + todas);
}

std::string Itens(testenv::AmbienteRotina& amb, int primeira) {
  return DasVendas(amb, "itemformulavenda", primeira,
                   "numeroformula,sequenciaitemformulavenda,codigogrupo,codigoproduto,"
                   "codigosinonimo,quantidade::float8,quantidadecalculada::float8,siglaunidade,"
                   "valorunitarioitem::float8,valortotalitem::float8,fatorconversao::float8,"
                   "calculoitem,metodo,dinamizacao::float8",
                   "numeroformula, sequenciaitemformulavenda");
}

std::string Embalagens(testenv::AmbienteRotina& amb, int primeira) {
  return DasVendas(amb, "embalagemformula", primeira,
                   "numeroformula,sequenciaembalagemformula,codigogrupo,codigoproduto,"
                   "quantidadeembalagemformula::float8,loteinterno,"
                   "quantidadecomprometidalote::float8",
                   "numeroformula, sequenciaembalagemformula");
}

void DefinirPeriodo(testenv::AmbienteRotina& amb, const std::string& inicio,
                    const std::string& fim) {
  amb.ctx().parametros.DefinirCampo("ed_DataInicial", inicio);
  amb.ctx().parametros.DefinirCampo("ed_DataFinal", fim);
}

class VendaTest : public ::testing::Test {
 protected:
  VendaTest() : amb_(kVendas) {
    amb_.target().Exec(kDestino);
    DefinirPeriodo(amb_, "02/03/2024", "30/03/2024");
  }
  void Migrar() {
    migrations::MigrarVenda(amb_.ctx());
    ASSERT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];
  }
  testenv::AmbienteRotina amb_;
};

// The sale rows: which orders are read, their numbers after the highest
// (50) in date and order-number order, every column, the branches of the
// period, the counts, the sequences and the imported mark; a second run
// writes every sale again under the numbers that follow.
TEST_F(VendaTest, OrdersOfThePeriodBecomeSalesUnderNewNumbers) {
  Migrar();
  // Customer 99 was not migrated and order 100 of branch 2 has none: 2.
  // 3000000000 takes no number.
  EXPECT_EQ(Vendas(amb_),
            "51|1|1|1|100|2024-03-02|1|2|150.25|150.25|0|0|0|0|0|0|0|0|0|0|-|0\n"
            "52|2|2|2|100|2024-03-05|1|2|80.5|80.5|0|0|0|0|0|0|0|0|0|0|-|0\n"
            "53|1|1|1|101|2024-03-10|1|41|20|20|0|0|0|0|0|0|0|0|0|0|-|0\n"
            "54|2|2|2|102|2024-03-30|1|41|45|45|0|0|0|0|0|0|0|0|0|0|-|0\n"
            "55|1|1|1|103|2024-03-30|1|55|12.3|12.3|0|0|0|0|0|0|0|0|0|0|-|0");
  EXPECT_EQ(amb_.Scalar("select count(*) from taxaentrega"), "0");
  // Branches with an order dated in the period, read or not; never 0.
  EXPECT_EQ(amb_.Scalar("select string_agg(codigofilial || ' ' || nomefilial, ',' order by "
                        "codigofilial) from filial"),
            "1 Matriz,2 FILIAL - 2,7 FILIAL - 7");
  EXPECT_EQ(amb_.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Migrar Vedas",
                                      "Vendas Encontrados: 6 | Gravados: 5", ""}));
  EXPECT_EQ(amb_.ui().etapas, (std::vector<std::string>{"Importar Vendas|6"}));
  EXPECT_EQ(amb_.Importado(11), "True");
  // Sales and posologies at the highest code + sales written; the seller
  // past its highest code.
  EXPECT_EQ(amb_.Scalar("select nextval('proxima_venda')"), "60");
  EXPECT_EQ(amb_.Scalar("select nextval('proximo_posologia')"), "15");
  EXPECT_EQ(amb_.Scalar("select nextval('proximo_vendedor')"), "2");

  Migrar();
  EXPECT_EQ(amb_.Scalar("select string_agg(numerovenda || ':' || codigofilialfc || '/' || "
                        "numerovendafc || '/' || codigocliente, ',' order by numerovenda) "
                        "from venda where numerovenda > 55"),
            "56:1/100/2,57:2/100/2,58:1/101/41,59:2/102/41,60:1/103/55");
  EXPECT_EQ(amb_.LinhasLog().size(), 6u);
  EXPECT_EQ(amb_.LinhasLog()[4], "Vendas Encontrados: 6 | Gravados: 5");
  EXPECT_EQ(amb_.Scalar("select nextval('proxima_venda')"), "65");
  EXPECT_EQ(amb_.Scalar("select string_agg(codigovendedor || ' ' || nomevendedor, ',') "
                        "from vendedor"),
            "1 Importação");
}

// Each formula on its own sale, numbered in item order, by its form's type,
// with its dose, physician, patient, posology and label.
TEST_F(VendaTest, FormulasByTheirFormPhysicianPatientAndPosology) {
  Migrar();
  // Sale 1: the cream's dose is its third recipe row ("litro" creates "l");
  // its volume unit "ml" is not a unit yet (made "un", so "g"); form use
  // "  " is none; the label loses its line break and straight quotes come
  // in. The capsules keep form use " ORAL" as it is and QTFOR null as 0.
  // Sale 2 (branch 2, order 100): the sachet has its own dose, "ml" (now a
  // unit) for a null volume unit, base volume 10 replaced by 40 + 6; the
  // syrup has no ingredients, "kg" is no unit (so "g"), physician 0 and a
  // blank posology. Sale 3: dose unit "MG" is "g"; "grama" upper-cased; the
  // unknown form is form 2 with the rules of type 1 ("l" is neither "g" nor
  // "ml") and no use; the two long posologies are one once cut to 100.
  // Sale 4: dose unit "mililitro" upper-cased; "GRAMA " is not trimmed, so
  // "ml". Sale 5: patient 0; base volume 2 + 3.
  const std::string formulas =
      "1|1|0|11|-|2.5|l|150.5|-|-|-|g|2|555|501|30|7|1899-12-30|00:00|Obs F1|"
      "Uso \"tópico\"à noite|1|0|1|99.9|99.9|99.9|99.9\n"
      "1|2|0|10| ORAL|-|-|-|60|60|-|-|0|-|501|31|8|2024-03-09|00:00|Obs F2|Caps|1|0|1|35|35|35|35\n"
      "2|1|0|12|INTERNO|7|ml|46|-|-|3|ml|1|7|502|31|8|2024-03-07|00:00|Obs F3|Rot F3|1|0|1|80.5|"
      "80.5|80.5|80.5\n"
      "2|2|0|13|-|-|-|10|-|-|2|g|1|8|502|-|-|2024-03-08|00:00|Obs F4|Rot F4|1|0|1|10|10|10|10\n"
      "3|1|0|14|TOPICO|1.5|g|30|-|-|-|g|3|-|500|-|9|2024-03-12|00:00|Obs F5|Rot F5|1|0|1|60|60|60|"
      "60\n"
      "3|2|0|2|-|-|-|20|-|-|-|g|1|-|500|-|9|2024-03-12|00:00|Obs F6|Rot F6|1|0|1|15|15|15|15\n"
      "4|1|0|11|-|0.25|ml|12|-|-|-|ml|4|-|503|30|10|2024-04-01|00:00|Obs F7|Rot "
      "F7|1|0|1|45|45|45|45\n"
      "5|1|0|13|-|-|-|5|-|-|1|ml|1|-|-|-|-|2024-04-01|00:00|Obs F8|Rot F8|1|0|1|12.3|12.3|12.3|"
      "12.3";
  EXPECT_EQ(Formulas(amb_, 51), formulas);
  EXPECT_EQ(FormulasZeradas(amb_, 51), "8");
  // The older sale's type-5 formula takes the sum of its ingredients too.
  EXPECT_EQ(amb_.Scalar("select string_agg(numeroformula || ':' || volumebaseformula::float8, "
                        "',' order by numeroformula) from formulavenda where numerovenda = 50"),
            "1:4,2:77");
  // Every type 5 and 6 formula with ingredients carries their sum as the
  // server writes it, digits and scale (the new ones from the routine
  // itself, the older one from the closing statement).
  EXPECT_EQ(amb_.Scalar("select count(*) || '/' || count(*) filter (where "
                        "f.volumebaseformula::text is distinct from s.volume::text) "
                        "from formulavenda f "
                        "join formafarmaceutica ff on ff.codigoforma = f.codigoforma "
                        "join (select numerovenda, numeroformula, sum(quantidade) as volume "
                        "from itemformulavenda group by 1, 2) s using (numerovenda, numeroformula) "
                        "where ff.tipoforma in (5, 6)"),
            "3/0");
  // 31 created once with its name as read; 30 keeps the target's name.
  EXPECT_EQ(amb_.Scalar("select string_agg(codigomedico || '|' || coalesce(nomemedico, '-'), "
                        "E'\\n' order by codigomedico) from medico"),
            "30|Dr Existente\n31|  Dra Nova ");
  // 501 copies target customer 41 (source 20); 502 and 503 take the sale's
  // values without a customer (503's order is customer 20's, the patient
  // is 99's); 500 is left as it was.
  const std::string pacientes =
      "500|-|Existente|-|-|-|-|-|-|-|-|-|-|-\n"
      "501|41|Joana Maria Albuquerque Figueiredo Santos|Joana Maria Albuquerque Figu|DOC41|SSP|"
      "2001-02-03|1980-05-06|RG41|MG|11122233344|1|-|-\n"
      "502|-|D'Ávila Souza|D'Ávila Souza|-|-|-|1899-12-30|RG502|-|222.333|0|-|-\n"
      "503|-|Carlos Lima|Carlos Lima|-|-|-|1970-07-08|RG503|-|333|1|-|-";
  EXPECT_EQ(testenv::Pacientes(amb_.target()), pacientes);
  const std::string posologias =
      "7|1 cap ao dia|-\n8|Aplicar a noite|-\n9|" + kPosologia100 + "|-\n10|Tomar 2x|-";
  const std::string sql_posologias =
      "select string_agg(codigoposologia || '|' || descricaoposologia || '|' || "
      "coalesce(capsulasdiaposologia::text, '-'), E'\\n' order by codigoposologia) from posologia";
  EXPECT_EQ(amb_.Scalar(sql_posologias), posologias);

  // Everything again; "ml" is a unit now, so the first cream is "ml".
  Migrar();
  const std::string antes = "|150.5|-|-|-|g|";
  std::string segunda = formulas;
  segunda.replace(segunda.find(antes), antes.size(), "|150.5|-|-|-|ml|");
  EXPECT_EQ(Formulas(amb_, 56), segunda);
  EXPECT_EQ(FormulasZeradas(amb_, 56), "8");
  EXPECT_EQ(amb_.Scalar("select count(*) from medico"), "2");
  EXPECT_EQ(testenv::Pacientes(amb_.target()), pacientes);
  EXPECT_EQ(amb_.Scalar(sql_posologias), posologias);
  EXPECT_EQ(amb_.Scalar("select nextval('proximo_posologia')"), "15");
}

// Ingredients and packaging rows of each formula: only the formula's own
// branch, in recipe order, each by the rules of its group, quantity, price,
// synonym, calculation, unit, method and dynamization.
TEST_F(VendaTest, IngredientsAndPackagingOfEachFormula) {
  Migrar();
  // Sale 1, cream: 77 names a synonym row's product, 3 does not; "CH" 30
  // is a method with dynamization 30; 999 is in no group and costs 0,
  // quantities 0 and 0 make 1; "DH" has quantity 0 (dynamization none) so
  // its share 4, q.s.p. Product 12 is of group 6. Capsules: calculation 1
  // though q.s.p. Sale 2, sachet: calculation 1; "tm" upper-cased for its
  // method. Sale 3, gel: 78's synonym is 0; every unit word; q.s.p. 2.
  // Sales 4 and 5: packaging has its own sequence; the syrup's base volume
  // counts its ingredients only.
  const std::string itens =
      "1|1|1|1|10|77|3|3|g|15|45|0|0|-|-\n"
      "1|1|2|1|11|-|30|30|ch|3.5|105|0|0|CH|30\n"
      "1|1|3|1|999|-|1|1|ml|0|0|0|0|-|-\n"
      "1|1|4|6|12|-|4|4|dh|10|40|0|2|DH|-\n"
      "1|2|1|1|10|-|2|2|ui|15|30|0|1|-|-\n"
      "2|1|1|6|12|-|40|40|mg|10|400|0|1|-|-\n"
      "2|1|2|1|10|-|6|6|tm|15|90|0|1|TM|6\n"
      "3|1|1|1|10|-|1|1|utr|15|15|0|0|-|-\n"
      "3|1|2|1|11|-|2|2|g|3.5|7|0|0|-|-\n"
      "3|1|3|6|12|-|0.5|0.5|mg|10|5|0|2|-|-\n"
      "3|1|4|1|10|-|3|3|gt|15|45|0|0|-|-\n"
      "3|1|5|1|11|-|4|4|g|3.5|14|0|0|-|-\n"
      "3|1|6|1|11|-|1|1|g|3.5|3.5|0|0|-|-\n"
      "3|1|7|1|10|-|12.5|12.5|fc|15|187.5|0|0|FC|12.5\n"
      "4|1|1|1|10|-|1.5|1.5|g|15|22.5|0|0|-|-\n"
      "5|1|1|1|10|-|2|2|g|15|30|0|0|-|-\n"
      "5|1|2|1|11|-|3|3|g|3.5|10.5|0|0|-|-";
  EXPECT_EQ(Itens(amb_, 51), itens);
  // The number of packages is the formula's QTFOR.
  const std::string embalagens = "1|1|1|5|90|2|-|-\n4|1|1|5|91|4|-|-\n5|1|1|5|90|1|-|-";
  EXPECT_EQ(Embalagens(amb_, 51), embalagens);
  // Units created as the rows name them ("kg", a volume unit only, is not;
  // "SD" was a packaging row's); methods from the sequence, "dh" found.
  const char* sql_unidades =
      "select string_agg(siglaunidade || ':' || descricaounidade || ':' || tipounidade, ',' "
      "order by siglaunidade collate \"C\") from unidade";
  const std::string unidades =
      "%:Porcentagem:0,cap:Cápsula:0,ch:ch:0,dh:dh:0,fc:fc:0,g:Grama:0,gt:gt:0,l:l:0,"
      "mcg:Micrograma:0,mg:Miligrama:0,ml:ml:0,ovl:Óvulo:0,tm:tm:0,"
      "ufc:Unidade Formadora de Colônia:2,ui:Unidade Internacional:2,un:Unidade:0,utr:utr:0";
  EXPECT_EQ(amb_.Scalar(sql_unidades), unidades);
  const char* sql_metodos =
      "select string_agg(codigometodo || ' ' || descricaometodo, ',' order by codigometodo) "
      "from metodo";
  EXPECT_EQ(amb_.Scalar(sql_metodos), "1 CH,2 TM,3 FC,5 dh");

  Migrar();
  EXPECT_EQ(Itens(amb_, 56), itens);
  EXPECT_EQ(Embalagens(amb_, 56), embalagens);
  EXPECT_EQ(amb_.Scalar(sql_unidades), unidades);
  EXPECT_EQ(amb_.Scalar(sql_metodos), "1 CH,2 TM,3 FC,5 dh");
}

// Readings the run started ahead (the source sorting them while the steps
// before write) give the very rows the routine reads at its turn; readings
// started for another period are dropped and read again.
TEST(VendaAntecipada, ReadingsStartedAheadGiveTheSameSales) {
  testenv::AmbienteRotina na_vez(kVendas);
  na_vez.target().Exec(kDestino);
  DefinirPeriodo(na_vez, "02/03/2024", "30/03/2024");
  migrations::MigrarVenda(na_vez.ctx());
  ASSERT_TRUE(na_vez.ui().mensagens.empty());
  for (const char* antecipada_desde : {"02/03/2024", "01/01/2024"}) {
    SCOPED_TRACE(antecipada_desde);
    testenv::AmbienteRotina amb(kVendas);
    amb.target().Exec(kDestino);
    DefinirPeriodo(amb, antecipada_desde, "30/03/2024");
    run::Antecipacoes antecipacoes;
    auto leituras = migrations::AnteciparVenda(amb.ctx());
    ASSERT_NE(leituras, nullptr);
    antecipacoes.Guardar(migrations::MigrarVenda, std::move(leituras));
    amb.ctx().antecipacoes = &antecipacoes;
    DefinirPeriodo(amb, "02/03/2024", "30/03/2024");
    migrations::MigrarVenda(amb.ctx());
    ASSERT_TRUE(amb.ui().mensagens.empty()) << amb.ui().mensagens[0];
    EXPECT_EQ(antecipacoes.Tomar(migrations::MigrarVenda), nullptr);  // taken
    EXPECT_EQ(Vendas(amb), Vendas(na_vez));
    EXPECT_EQ(Formulas(amb, 51), Formulas(na_vez, 51));
    EXPECT_EQ(Itens(amb, 51), Itens(na_vez, 51));
    EXPECT_EQ(Embalagens(amb, 51), Embalagens(na_vez, 51));
    EXPECT_EQ(amb.LinhasLog(), na_vez.LinhasLog());
  }
}

// One order of the period without items.
const std::string kUmaVenda = kTabelas + R"(
INSERT INTO T_ORCAMENTO VALUES (1, 10, '2024-03-05', NULL, 500, 5, '2024-03-06');
)";

std::string Placeholder(testenv::AmbienteRotina& amb) {
  return testenv::Linhas(
      amb.target(),
      Colunas("codigogrupo,codigoproduto,descricaoproduto,descricaorotuloproduto,"
              "valorcustoproduto,fatorreferenciaproduto,estoqueminimoproduto,calculoproduto,"
              "densidadeproduto,codigobarraproduto,siglaunidade,siglaunidadeestoque,"
              "aliquotaicmsproduto,situacaotributariaproduto,custoreferenciaproduto,"
              "ultimacompraproduto,inativoproduto,curvaabcproduto,customedioproduto,"
              "produtonovartis,origemmercadoria,idproduto"),
      "produto", "codigogrupo, codigoproduto");
}

// The placeholder product, the sale columns and their index and the seller
// are made once; every sale carries the highest seller code, and the
// seller sequence restarts past it.
TEST(VendaPreparacao, PlaceholderProductSaleColumnsAndSellerMadeOnce) {
  struct Caso {
    const char* nome;
    const char* destino;
    const char* produto;
    const char* vendedores;
    const char* vendas;  // number:seller after two runs
    const char* proximo_vendedor;
  };
  const Caso casos[] = {
      {.nome = "empty target",
       .destino = "",
       .produto = "1|1000000|EXCLUIDO|EXCLUIDO|0|0|0|3|0|-|un|un|0|0|0|-|0|-|0|0|0|1",
       .vendedores = "1 Importação",
       .vendas = "1:1,2:1",
       .proximo_vendedor = "2"},
      {.nome = "sellers and placeholder present",
       .destino =
           "INSERT INTO vendedor (codigovendedor, nomevendedor) VALUES (3, 'Ana'), (7, 'Bia');"
           "INSERT INTO produto (codigogrupo, codigoproduto, descricaoproduto) VALUES "
           "(1, 1000000, 'JA EXISTE');",
       .produto = "1|1000000|JA EXISTE|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|1",
       .vendedores = "3 Ana,7 Bia",
       .vendas = "1:7,2:7",
       .proximo_vendedor = "8"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    testenv::AmbienteRotina amb(kUmaVenda);
    amb.target().Exec(kColunasMigradas + c.destino);
    DefinirPeriodo(amb, "01/03/2024", "31/03/2024");
    for (int execucao = 1; execucao <= 2; ++execucao) {
      SCOPED_TRACE("run " + std::to_string(execucao));
      migrations::MigrarVenda(amb.ctx());
      ASSERT_TRUE(amb.ui().mensagens.empty()) << amb.ui().mensagens[0];
      EXPECT_EQ(Placeholder(amb), c.produto);
      EXPECT_EQ(amb.Scalar("select string_agg(codigovendedor || ' ' || nomevendedor, ',' "
                           "order by codigovendedor) from vendedor"),
                c.vendedores);
      EXPECT_EQ(amb.Scalar("select nextval('proximo_vendedor')"), c.proximo_vendedor);
      EXPECT_EQ(amb.Scalar("select string_agg(column_name || ' ' || data_type, ',' order by "
                           "column_name) from information_schema.columns where table_schema = "
                           "'data' and table_name = 'venda' and column_name like '%fc'"),
                "codigofilialfc integer,numerovendafc integer");
      EXPECT_EQ(amb.Scalar("select string_agg(indexdef, ',') from pg_indexes where tablename = "
                           "'venda' and indexname <> 'pk_venda'"),
                "CREATE INDEX idx_vendafc ON data.venda USING btree (codigofilialfc, "
                "numerovendafc)");
    }
    EXPECT_EQ(amb.Scalar("select string_agg(numerovenda || ':' || codigovendedor, ',' order by "
                         "numerovenda) from venda"),
              c.vendas);
    EXPECT_EQ(amb.Scalar("select string_agg(codigofilial || ' ' || nomefilial, ',') from filial"),
              "1 FILIAL - 1");
  }
}

// Dates that are not dates end the routine once its set-up is done, before
// any branch or sale.
TEST(VendaErro, EmptyDatesEndTheRoutineBeforeAnySale) {
  for (const char* data : {"  /  /    ", ""}) {
    SCOPED_TRACE(std::string("\"") + data + "\"");
    testenv::AmbienteRotina amb(kUmaVenda);
    amb.target().Exec(kColunasMigradas);
    DefinirPeriodo(amb, data, data);
    migrations::MigrarVenda(amb.ctx());
    ASSERT_EQ(amb.ui().mensagens.size(), 1u);
    const std::string prefixo = "Erro ao importar venda!\n";
    EXPECT_EQ(amb.ui().mensagens[0].rfind(prefixo, 0), 0u) << amb.ui().mensagens[0];
    EXPECT_GT(amb.ui().mensagens[0].size(), prefixo.size());
    EXPECT_EQ(amb.LinhasLog(),
              (std::vector<std::string>{"Funcionalidade: Migrar Vendas", "Erro ao executar", ""}));
    EXPECT_EQ(amb.Scalar("select count(*) from venda"), "0");
    EXPECT_EQ(amb.Scalar("select count(*) from filial"), "0");
    EXPECT_EQ(amb.Importado(11), "False");
    EXPECT_EQ(amb.Scalar("select descricaoproduto from produto where codigoproduto = 1000000"),
              "EXCLUIDO");
    EXPECT_EQ(amb.Scalar("select nomevendedor from vendedor"), "Importação");
  }
}

// Order 11's second formula has form `forma` and one ingredient of product
// `produto`; its third formula and order 12 name physician 33 and new
// posologies.
std::string Recusa(const std::string& forma, const std::string& produto) {
  return kTabelas + R"(
INSERT INTO T_MEDICO (CD_MEDICO, NM_MEDICO) VALUES (33, 'Dr Depois');
INSERT INTO T_ORCAMENTO VALUES (1, 10, '2024-03-02', NULL, 500, 1, '2024-03-03');
INSERT INTO T_ORCAMENTO VALUES (1, 11, '2024-03-03', NULL, 500, 1, '2024-03-04');
INSERT INTO T_ORCAMENTO VALUES (1, 12, '2024-03-04', NULL, 500, 1, '2024-03-05');
INSERT INTO T_ORC_ITEM (CD_EMPRESA, NR_ORCAMENTO, NR_ITEM, ID_FORMA_FARMACEUTICA, QT_VOLUME,
  QT_EMBALAGEM, VL_ITEM) VALUES (1, 10, 1, 'CR', 10, 1, 1);
INSERT INTO T_ORC_ITEM (CD_EMPRESA, NR_ORCAMENTO, NR_ITEM, ID_FORMA_FARMACEUTICA, QT_VOLUME,
  VL_ITEM) VALUES (1, 11, 1, 'CR', 10, 1);
INSERT INTO T_ORC_ITEM (CD_EMPRESA, NR_ORCAMENTO, NR_ITEM, ID_FORMA_FARMACEUTICA, QT_VOLUME,
  VL_ITEM) VALUES (1, 11, 2, ')" +
         forma + R"(', 10, 1);
INSERT INTO T_ORC_ITEM (CD_EMPRESA, NR_ORCAMENTO, NR_ITEM, CD_MEDICO, ID_FORMA_FARMACEUTICA,
  QT_VOLUME, DS_POSOLOGIA, VL_ITEM) VALUES (1, 11, 3, 33, 'CR', 10, 'Nova', 1);
INSERT INTO T_ORC_ITEM (CD_EMPRESA, NR_ORCAMENTO, NR_ITEM, CD_MEDICO, ID_FORMA_FARMACEUTICA,
  QT_VOLUME, DS_POSOLOGIA, VL_ITEM) VALUES (1, 12, 1, 33, 'CR', 10, 'Outra', 1);
INSERT INTO T_ORC_MATERIA_PRIMA (CD_EMPRESA, NR_ORCAMENTO, NR_ITEM, NR_ORDEM_RECEITA, CD_PRODUTO,
  TP_UNIDADE_MAN_ORC, QT_MANIPULADA_ORC) VALUES (1, 10, 1, 1, 10, 'GRAMA', 1);
INSERT INTO T_ORC_MATERIA_PRIMA (CD_EMPRESA, NR_ORCAMENTO, NR_ITEM, NR_ORDEM_RECEITA, CD_PRODUTO,
  TP_UNIDADE_MAN_ORC, QT_MANIPULADA_ORC) VALUES (1, 10, 1, 2, 90, 'UNITARIO', 1);
INSERT INTO T_ORC_MATERIA_PRIMA (CD_EMPRESA, NR_ORCAMENTO, NR_ITEM, NR_ORDEM_RECEITA, CD_PRODUTO,
  TP_UNIDADE_MAN_ORC, QT_MANIPULADA_ORC) VALUES (1, 11, 1, 1, 10, 'GRAMA', 1);
INSERT INTO T_ORC_MATERIA_PRIMA (CD_EMPRESA, NR_ORCAMENTO, NR_ITEM, NR_ORDEM_RECEITA, CD_PRODUTO,
  TP_UNIDADE_MAN_ORC, QT_MANIPULADA_ORC) VALUES (1, 11, 2, 1, )" +
         produto + R"(, 'GRAMA', 1);
INSERT INTO T_ORC_MATERIA_PRIMA (CD_EMPRESA, NR_ORCAMENTO, NR_ITEM, NR_ORDEM_RECEITA, CD_PRODUTO,
  TP_UNIDADE_MAN_ORC, QT_MANIPULADA_ORC) VALUES (1, 11, 3, 1, 10, 'GRAMA', 1);
INSERT INTO T_ORC_MATERIA_PRIMA (CD_EMPRESA, NR_ORCAMENTO, NR_ITEM, NR_ORDEM_RECEITA, CD_PRODUTO,
  TP_UNIDADE_MAN_ORC, QT_MANIPULADA_ORC) VALUES (1, 12, 1, 1, 10, 'GRAMA', 1);
)";
}

// 2,100 orders of one formula and one ingredient each; order `k` has the
// same second formula (form `forma`, one ingredient of product `produto`)
// and a third, and the orders after it name physician 33 and a new
// posology. The sales go in blocks of 1,000, each sent while the next is
// read: order 2,050's block is the last, sent in its place; order 1,500's
// is sent while the last is read.
std::string RecusaTardia(int k, const std::string& forma, const std::string& produto) {
  const std::string n = std::to_string(k);
  return kTabelas + R"(
INSERT INTO T_MEDICO (CD_MEDICO, NM_MEDICO) VALUES (33, 'Dr Depois');
SET TERM ^;
EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN
  WHILE (i <= 2100) DO BEGIN
    INSERT INTO T_ORCAMENTO VALUES (1, :i, '2024-03-05', NULL, 500, 1, '2024-03-06');
    INSERT INTO T_ORC_ITEM (CD_EMPRESA, NR_ORCAMENTO, NR_ITEM, CD_MEDICO, ID_FORMA_FARMACEUTICA,
      QT_VOLUME, DS_POSOLOGIA, VL_ITEM)
      VALUES (1, :i, 1, IIF(:i > )" +
         n + R"(, 33, NULL), 'CR', 10, IIF(:i > )" + n + R"(, 'Outra', NULL), 1);
    INSERT INTO T_ORC_MATERIA_PRIMA (CD_EMPRESA, NR_ORCAMENTO, NR_ITEM, NR_ORDEM_RECEITA,
      CD_PRODUTO, TP_UNIDADE_MAN_ORC, QT_MANIPULADA_ORC) VALUES (1, :i, 1, 1, 10, 'GRAMA', 1);
    i = i + 1;
  END
END^
SET TERM ;^
INSERT INTO T_ORC_ITEM (CD_EMPRESA, NR_ORCAMENTO, NR_ITEM, ID_FORMA_FARMACEUTICA, QT_VOLUME,
  VL_ITEM) VALUES (1, )" +
         n + R"(, 2, ')" + forma + R"(', 10, 1);
INSERT INTO T_ORC_MATERIA_PRIMA (CD_EMPRESA, NR_ORCAMENTO, NR_ITEM, NR_ORDEM_RECEITA, CD_PRODUTO,
  TP_UNIDADE_MAN_ORC, QT_MANIPULADA_ORC) VALUES (1, )" +
         n + R"(, 2, 1, )" + produto + R"(, 'GRAMA', 1);
INSERT INTO T_ORC_ITEM (CD_EMPRESA, NR_ORCAMENTO, NR_ITEM, CD_MEDICO, ID_FORMA_FARMACEUTICA,
  QT_VOLUME, DS_POSOLOGIA, VL_ITEM) VALUES (1, )" +
         n + R"(, 3, 33, 'CR', 10, 'Nova', 1);
)";
}

// Forms 11 (type 1) and 12 (type 5) only; sale 50's type-5 formula keeps
// base volume 99 until a closing update.
const std::string kDestinoRecusa =
    kColunasMigradas +
    "INSERT INTO grupo (codigogrupo, descricaogrupo, tipogrupo) VALUES (1, 'MP', 0), "
    "(5, 'EMB', 3);"
    "INSERT INTO produto (codigogrupo, codigoproduto, descricaoproduto) VALUES "
    "(1, 10, 'Ativo A'), (5, 90, 'Frasco');"
    "INSERT INTO formafarmaceutica (codigoforma, descricaoforma, tipoforma, "
    "id_forma_farmaceutica) VALUES (11, 'Creme', 1, 'CR'), (12, 'Sache', 5, 'SA');"
    "INSERT INTO paciente (idpaciente, nome) VALUES (500, 'Existente');"
    "INSERT INTO venda (numerovenda) VALUES (50);"
    "INSERT INTO formulavenda (numerovenda, numeroformula, codigoforma, volumebaseformula) "
    "VALUES (50, 1, 12, 99);"
    "INSERT INTO itemformulavenda (numerovenda, numeroformula, sequenciaitemformulavenda, "
    "quantidade) VALUES (50, 1, 1, 1.5);";

// Sales ticked on a target whose customers were never migrated: the error
// box names the option to run first, then gives the database's own text.
TEST(VendaErro, ACustomerColumnNotYetAddedNamesTheOptionToRunFirst) {
  testenv::AmbienteRotina amb(kUmaVenda);
  amb.target().Exec("ALTER TABLE formafarmaceutica ADD id_forma_farmaceutica varchar(2);");
  DefinirPeriodo(amb, "01/03/2024", "31/03/2024");
  amb.ctx().parametros.Marcar("cb_venda", true);
  run::ExecutarMigracao(amb.ctx(), migrations::TabelaEtapas());
  ASSERT_EQ(amb.ui().erros.size(), 1u);
  const std::string& msg = amb.ui().erros[0];
  const std::string explicado =
      "Erro ao importar venda!\nFalta na base de destino a coluna CODIGOCLIENTEFC, que a opção "
      "Cliente/Paciente cria ao ser migrada. Migre Cliente/Paciente antes de Venda.\n";
  EXPECT_EQ(msg.rfind(explicado, 0), 0u) << msg;
  EXPECT_NE(msg.find("column \"codigoclientefc\"", explicado.size()), std::string::npos) << msg;
  EXPECT_EQ(amb.ui().mensagens.back(),
            "Processo concluído\n\nImportar Venda\n  Migrar Vendas: Erro ao executar");
}

// A formula the target refuses (its form is unknown and the target has no
// form 2), or an ingredient row the source cannot read (a product code no
// integer holds), ends the routine: the sales before it stay whole, its
// own sale keeps its row and the formula before it, and nothing after it
// is written, neither rows nor the physician and posologies they name; no
// closing update, sequence restart or imported mark.
TEST(VendaErro, AFailingFormulaKeepsWhatCameBeforeIt) {
  // The formulas of the failing sale: a refused formula is not written;
  // a formula whose ingredients cannot be read may stay, without them.
  struct Falha {
    const char* nome;
    const char* forma;
    const char* produto;
    const char* erro;  // in the message
    std::vector<std::string> formulas_da_venda;
    std::vector<std::string> registro;  // how the message names the source row
  };
  const Falha falhas[] = {
      {"refused formula", "ZZ", "10", "fk_formulavenda_forma", {"1"}, {}},
      {"unreadable ingredient",
       "CR",
       "3000000000",
       "overflow",
       {"1", "1,2"},
       {"Registro da origem que não pôde ser lido: Item de fórmula do orçamento NRRQU ",
        ", CDFIL 1, NUMEROFORMULA 2 (valor da coluna CDPRIN)"}},
  };
  struct Caso {
    std::string fonte;
    const Falha& falha;
    const char* nome;
    const char* vendas;  // count/highest number of the sales kept
    const char* itens;
    const char* embalagens;
    int venda_falha;  // the sale of the failing formula
  };
  std::vector<Caso> casos;
  for (const Falha& f : falhas) {
    casos.push_back({Recusa(f.forma, f.produto), f, "three orders", "2/52", "2", "1", 52});
    casos.push_back({RecusaTardia(2050, f.forma, f.produto), f, "2,100 orders, in the last block",
                     "2050/2100", "2050", "0", 2100});
    casos.push_back({RecusaTardia(1500, f.forma, f.produto), f,
                     "2,100 orders, in a block sent while the next is read", "1500/1550", "1500",
                     "0", 1550});
  }
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.falha.nome) + ", " + c.nome);
    testenv::AmbienteRotina amb(c.fonte);
    amb.target().Exec(kDestinoRecusa);
    DefinirPeriodo(amb, "01/03/2024", "31/03/2024");
    migrations::MigrarVenda(amb.ctx());
    ASSERT_EQ(amb.ui().mensagens.size(), 1u);
    const std::string& msg = amb.ui().mensagens[0];
    EXPECT_EQ(msg.rfind("Erro ao importar venda!\n", 0), 0u) << msg;
    EXPECT_NE(msg.find(c.falha.erro), std::string::npos) << msg;
    for (const auto& parte : c.falha.registro) {
      EXPECT_NE(msg.find(parte), std::string::npos) << msg;
    }
    if (c.falha.registro.empty()) {
      EXPECT_EQ(msg.find("Registro da origem"), std::string::npos) << msg;
    }
    EXPECT_EQ(amb.LinhasLog(),
              (std::vector<std::string>{"Funcionalidade: Migrar Vendas", "Erro ao executar", ""}));
    const std::string resumo = "count(*) || '/' || max(numerovenda)";
    const std::string falha = std::to_string(c.venda_falha);
    EXPECT_EQ(amb.Scalar("select " + resumo + " from venda where numerovenda > 50"), c.vendas);
    // One formula for each sale before.
    EXPECT_EQ(amb.Scalar("select " + resumo +
                         " from formulavenda where numerovenda > 50 and "
                         "numerovenda < " +
                         falha),
              std::to_string(c.venda_falha - 51) + "/" + std::to_string(c.venda_falha - 1));
    const std::string formulas = amb.Scalar(
        "select string_agg(numeroformula::text, ',' order by numeroformula) from formulavenda "
        "where numerovenda = " +
        falha);
    EXPECT_NE(
        std::find(c.falha.formulas_da_venda.begin(), c.falha.formulas_da_venda.end(), formulas),
        c.falha.formulas_da_venda.end())
        << formulas;
    EXPECT_EQ(amb.Scalar("select string_agg(numeroformula || '/' || sequenciaitemformulavenda, "
                         "',') from itemformulavenda where numerovenda = " +
                         falha),
              "1/1");
    EXPECT_EQ(amb.Scalar("select count(*) from itemformulavenda where numerovenda > 50"), c.itens);
    EXPECT_EQ(amb.Scalar("select count(*) from embalagemformula"), c.embalagens);
    EXPECT_EQ(amb.Scalar("select count(*) from medico"), "0");
    EXPECT_EQ(amb.Scalar("select count(*) from posologia"), "0");
    EXPECT_EQ(amb.Scalar("select volumebaseformula::float8 from formulavenda where "
                         "numerovenda = 50"),
              "99");
    EXPECT_EQ(amb.Scalar("select nextval('proxima_venda')"), "1");
    EXPECT_EQ(amb.Scalar("select nextval('proximo_posologia')"), "1");
    EXPECT_EQ(amb.Importado(11), "False");
  }
}

}  // namespace
