// Stock batches on real databases: the batch migration and its three
// variants, then the batch in use and the batches of production orders.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "migrations/stock/lote.h"
#include "migrations/stock/lote_ordem_uso.h"
#include "support/fontes.h"
#include "support/test_env.h"

namespace {

const std::string kTabelas = std::string(testenv::kFonteProduto) + R"(
CREATE TABLE T_PRODUTO_LOTE (CD_EMPRESA INTEGER NOT NULL, CD_PRODUTO NUMERIC(15,0) NOT NULL,
  NR_LOTE VARCHAR(30) NOT NULL, CD_FORNECEDOR INTEGER, DT_RECEBIMENTO DATE NOT NULL,
  DT_FABRICACAO DATE, DT_VALIDADE DATE, FT_DILUICAO NUMERIC(12,4), CN_AGUA NUMERIC(9,4),
  NR_DENSIDADE NUMERIC(12,4), QT_ESTOQUE NUMERIC(18,4), QT_UTR_UI NUMERIC(18,4),
  QT_UFC NUMERIC(18,4), TP_UNIDADE_UFC INTEGER, ES_DINAMIZACAO VARCHAR(10),
  NR_DINAMIZACAO INTEGER, ID_LOTE_USO CHAR(1), PRIMARY KEY (CD_EMPRESA, CD_PRODUTO, NR_LOTE));
CREATE TABLE FC038A1 (CDFIL INTEGER NOT NULL, CDPRO INTEGER NOT NULL, NRLOT VARCHAR(20) NOT NULL,
  DTENT DATE, DTVAL DATE, DENSI DOUBLE PRECISION, ESTAT DOUBLE PRECISION, UNIHP VARCHAR(10),
  POTENCIA INTEGER, STLOT CHAR(1), PRIMARY KEY (CDFIL, CDPRO, NRLOT));
)";

// Source branches 1 and 3. Columns of T_PRODUTO_LOTE: branch, product,
// batch, supplier, receipt, manufacture, expiry, dilution, water, density,
// stock, UTR/UI, UFC, UFC multiplier, method, dynamization, in use.
// 12 and 13 are controlled (classes 1 and 2), 14 is missing in the target,
// 15 and 16 have no stock or have expired; 17 and 18 make the correction
// factor divide by zero.
const std::string kLotes = kTabelas + R"(
INSERT INTO T_PRODUTO (CD_PRODUTO, TP_UNIDADE) VALUES (10, 'GRAMA');
INSERT INTO T_PRODUTO (CD_PRODUTO, TP_UNIDADE) VALUES (11, 'UNITARIO');
INSERT INTO T_PRODUTO (CD_PRODUTO, TP_UNIDADE) VALUES (12, 'GRAMA');
INSERT INTO T_PRODUTO (CD_PRODUTO, TP_UNIDADE) VALUES (13, 'GRAMA');
INSERT INTO T_PRODUTO (CD_PRODUTO, TP_UNIDADE) VALUES (14, 'GRAMA');
INSERT INTO T_PRODUTO (CD_PRODUTO, TP_UNIDADE) VALUES (15, 'GRAMA');
INSERT INTO T_PRODUTO (CD_PRODUTO, TP_UNIDADE) VALUES (16, 'GRAMA');
INSERT INTO T_PRODUTO (CD_PRODUTO, TP_UNIDADE) VALUES (17, 'kilo');
INSERT INTO T_PRODUTO (CD_PRODUTO, TP_UNIDADE) VALUES (18, 'CAIXA');
INSERT INTO T_PRODUTO_LOTE VALUES (1, 10, 'A10', 5, '2024-01-10', '2023-12-01', '2099-12-31',
  40, 20, 1.2, 250, 2, 3, 10, 'CH', 5, 'S');
INSERT INTO T_PRODUTO_LOTE VALUES (3, 11, 'B11-4567890123456789XYZ', 99, '2024-02-01', NULL,
  CURRENT_DATE, NULL, NULL, 0, 12, 0.5, 3, NULL, NULL, NULL, NULL);
INSERT INTO T_PRODUTO_LOTE VALUES (1, 12, 'C12', NULL, '2024-03-01', '2024-02-01', '2099-03-31',
  100, 0, NULL, 5, 1, NULL, NULL, NULL, NULL, 'N');
INSERT INTO T_PRODUTO_LOTE VALUES (3, 13, 'D13', 5, '2024-03-02', NULL, '2099-04-30',
  NULL, NULL, NULL, 7, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO T_PRODUTO_LOTE VALUES (1, 14, 'E14', 5, '2024-03-03', NULL, '2099-05-31',
  NULL, NULL, NULL, 9, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO T_PRODUTO_LOTE VALUES (1, 15, 'F15', 5, '2024-03-04', NULL, '2099-05-31',
  NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO T_PRODUTO_LOTE VALUES (3, 15, 'F15N', 5, '2024-03-04', NULL, '2099-05-31',
  NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO T_PRODUTO_LOTE VALUES (1, 16, 'G16', 5, '2024-03-05', NULL, CURRENT_DATE - 1,
  NULL, NULL, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO T_PRODUTO_LOTE VALUES (3, 17, 'H17', NULL, '2024-03-06', NULL, '2099-06-30',
  0, 10, NULL, 1500, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO T_PRODUTO_LOTE VALUES (1, 18, 'I18', 5, '2024-03-07', NULL, '2099-07-31',
  50, 100, NULL, 5000, NULL, NULL, NULL, NULL, NULL, NULL);
)";

// Raw materials in group 1 (type 0), semi-finished in 6 (type 1), packaging
// in 4 (type 4); classes 1 and 2 are controlled. Suppliers 1 and 5.
const char* kProdutosDestino =
    "INSERT INTO grupo (codigogrupo, descricaogrupo, tipogrupo) VALUES (1, 'MP', 0), "
    "(6, 'SEMI', 1), (4, 'EMB', 4);"
    "INSERT INTO produto (codigogrupo, codigoproduto, classeterapeutica) VALUES "
    "(1, 10, NULL), (1, 11, NULL), (1, 12, 1), (1, 13, 2), (1, 15, NULL), (1, 16, NULL), "
    "(1, 17, NULL), (1, 18, 0), (6, 20, NULL), (6, 21, 1), (4, 30, NULL), (4, 31, 2);"
    "INSERT INTO fornecedor (codigofornecedor, nomefornecedor) VALUES (1, 'INTERNO'), "
    "(5, 'FORNECEDOR 5');";

// Every column the batch routines write, one batch per line in the order
// of the supplier's batch numbers; "-" for null.
std::string Lotes(testenv::AmbienteRotina& amb) {
  return amb.Scalar(
      "select string_agg(concat_ws(';', codigogrupo || '/' || codigoproduto, "
      "coalesce(lotefornecedor, '-'), coalesce(codigofornecedor::text, '-'), dataentradalote, "
      "coalesce(datafabricacaolote::text, '-'), datavalidadelote, coalesce(procedencialote, '-'), "
      "coalesce(fatorcorrecaolote::float8::text, '-'), coalesce(densidadelote::float8::text, '-'), "
      "coalesce(quantidadelote::float8::text, '-'), quantidadecomprometidalote::float8, "
      "coalesce(codigofilial::text, '-'), coalesce(metodolote, '-'), "
      "coalesce(dinamizacaolote::text, '-'), coalesce(loteemuso::text, '-'), "
      "coalesce(fatorufc::float8::text, '-'), coalesce(fatorui::float8::text, '-'), "
      "coalesce(fatorutr::float8::text, '-')), E'\\n' order by lotefornecedor) from lote");
}

// Internal number, product, branch and quantity, in internal-number order.
std::string Resumo(testenv::AmbienteRotina& amb) {
  return amb.Scalar(
      "select string_agg(concat_ws('/', loteinterno, codigoproduto, "
      "coalesce(codigofilial::text, '-'), quantidadelote::float8), ' | ' order by loteinterno) "
      "from lote");
}

std::string Filiais(testenv::AmbienteRotina& amb) {
  return amb.Scalar("select string_agg(codigofilial || ' ' || nomefilial, ',') from filial");
}

std::string UltimaLinhaLog(testenv::AmbienteRotina& amb) {
  const auto linhas = amb.LinhasLog();
  return linhas.size() < 2 ? "" : linhas[linhas.size() - 2];
}

// Today as the source's CURRENT_DATE gives it (the embedded engine runs in
// this process).
std::string Hoje() {
  const std::time_t agora = std::time(nullptr);
  std::tm local{};
  localtime_r(&agora, &local);
  char texto[11];
  std::strftime(texto, sizeof texto, "%Y-%m-%d", &local);
  return texto;
}

std::string FatorNaoCalculado(const std::string& registro) {
  return "Fator de correção não calculado (diluição 0 ou água 100%): " + registro;
}

class LoteTest : public ::testing::Test {
 protected:
  explicit LoteTest(const std::string& fonte = kLotes) : amb_(fonte) {
    amb_.target().Exec(kProdutosDestino);
  }
  run::ParametrosExecucao& parametros() { return amb_.ctx().parametros; }
  testenv::AmbienteRotina amb_;
};

// All options on and every source branch: each column by its rule, the
// branch created once, the numbers drawn in source order and the sequence
// restarted past them by the records walked, so a second run copies every
// batch again under numbers that follow.
TEST_F(LoteTest, EveryColumnByItsRuleAndASecondRunCopiesAgainUnderNewNumbers) {
  parametros().DefinirCampo("ed_FilialKalendrium", "2");
  parametros().Marcar("cb_Quantidade", true);
  parametros().Marcar("chkControlados", true);
  migrations::MigrarLote(amb_.ctx());
  ASSERT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];

  // 3.125 = 100/40 x 100/80; 250 g is 0.25 of the stock unit, 12 of a unit
  // not listed stays 12; kilo and box are divided by 1000 as well.
  // QT_UTR_UI 0.5 is below 1; a UFC without multiplier gives none; the
  // supplier's batch number is cut to 20 characters.
  const std::string esperado =
      "1/10;A10;5;2024-01-10;2023-12-01;2099-12-31;-;3.125;1.2;0.25;0;2;-;-;1;30000;2000;2000\n"
      "1/11;B11-4567890123456789;1;2024-02-01;-;" +
      Hoje() +
      ";-;-;-;12;0;2;-;-;0;-;-;-\n"
      "1/12;C12;1;2024-03-01;2024-02-01;2099-03-31;-;1;-;0.005;0;2;-;-;0;-;1000;1000\n"
      "1/13;D13;5;2024-03-02;-;2099-04-30;-;-;-;0.007;0;2;-;-;0;-;-;-\n"
      "1/17;H17;1;2024-03-06;-;2099-06-30;-;-;-;1.5;0;2;-;-;0;-;-;-\n"
      "1/18;I18;5;2024-03-07;-;2099-07-31;-;-;-;5;0;2;-;-;0;-;-;-";
  EXPECT_EQ(Lotes(amb_), esperado);
  EXPECT_EQ(amb_.Scalar("select string_agg(loteinterno || ':' || lotefornecedor, ',' order by "
                        "loteinterno) from lote"),
            "1:A10,2:B11-4567890123456789,3:C12,4:D13,5:H17,6:I18");
  EXPECT_EQ(Filiais(amb_), "2 FILIAL - 2");
  EXPECT_EQ(amb_.LinhasLog(),
            (std::vector<std::string>{
                "Funcionalidade: Migrar Lote", FatorNaoCalculado("Produto 17, lote H17"), "",
                "Funcionalidade: Migrar Lote", FatorNaoCalculado("Produto 18, lote I18"), "",
                "Funcionalidade: Migrar Lote", "Lotes Encontrados: 7 | Gravados: 6", ""}));
  EXPECT_EQ(amb_.ui().etapas, (std::vector<std::string>{"Importar Lote|7"}));
  EXPECT_EQ(amb_.Importado(7), "True");

  // Restarted at 6 + 7 walked.
  migrations::MigrarLote(amb_.ctx());
  EXPECT_EQ(amb_.Scalar("select string_agg(loteinterno::text, ',' order by loteinterno) from "
                        "lote where lotefornecedor in ('A10', 'I18')"),
            "1,6,13,18");
  EXPECT_EQ(amb_.Scalar("select nextval('proximo_lote')"), "25");
}

// Which batches are read and written, and with what branch and quantity,
// under the tab's options.
TEST_F(LoteTest, BranchControlledAndQuantityOptions) {
  struct Caso {
    const char* filial_origem;
    const char* filial_destino;
    bool controlados;
    bool quantidade;
    const char* lotes;
    const char* contagem;
    const char* proximo_lote;  // highest number + records walked
    const char* filiais;
  };
  const Caso casos[] = {
      // All branches, no target branch, controlled products skipped.
      {.filial_origem = "0",
       .filial_destino = "0",
       .controlados = false,
       .quantidade = false,
       .lotes = "1/10/-/0 | 2/11/-/0 | 3/17/-/0 | 4/18/-/0",
       .contagem = "Lotes Encontrados: 7 | Gravados: 4",
       .proximo_lote = "11",
       .filiais = ""},
      // Source branch 3 alone (11, 13 and 17); 13 is controlled.
      {.filial_origem = "3",
       .filial_destino = "2",
       .controlados = false,
       .quantidade = true,
       .lotes = "1/11/2/12 | 2/17/2/1.5",
       .contagem = "Lotes Encontrados: 3 | Gravados: 2",
       .proximo_lote = "5",
       .filiais = "2 FILIAL - 2"},
      // Fields that are not numbers count as 0.
      {.filial_origem = "abc",
       .filial_destino = "x",
       .controlados = true,
       .quantidade = false,
       .lotes = "1/10/-/0 | 2/11/-/0 | 3/12/-/0 | 4/13/-/0 | 5/17/-/0 | 6/18/-/0",
       .contagem = "Lotes Encontrados: 7 | Gravados: 6",
       .proximo_lote = "13",
       .filiais = ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.filial_origem) + " -> " + c.filial_destino);
    testenv::AmbienteRotina amb(kLotes);
    amb.target().Exec(kProdutosDestino);
    auto& p = amb.ctx().parametros;
    p.DefinirCampo("ed_FilialAlternate", c.filial_origem);
    p.DefinirCampo("ed_FilialKalendrium", c.filial_destino);
    p.Marcar("chkControlados", c.controlados);
    p.Marcar("cb_Quantidade", c.quantidade);
    migrations::MigrarLote(amb.ctx());
    EXPECT_TRUE(amb.ui().mensagens.empty());
    EXPECT_EQ(Resumo(amb), c.lotes);
    EXPECT_EQ(UltimaLinhaLog(amb), c.contagem);
    EXPECT_EQ(amb.Scalar("select nextval('proximo_lote')"), c.proximo_lote);
    EXPECT_EQ(Filiais(amb), c.filiais);
  }
}

// Branch 1 holds a raw material (10), semi-finished products (20, and 21
// controlled) and packaging (30, and 31 controlled); branch 3 and a batch
// without stock are not read. Homeopathy batches (FC038A1): 10 released,
// 11 expiring today without stock, 12 expired, 20 semi-finished, 13
// controlled without method; branch 2 is not read.
const std::string kVariantes = kTabelas + R"(
INSERT INTO T_PRODUTO (CD_PRODUTO, TP_UNIDADE) VALUES (10, 'GRAMA');
INSERT INTO T_PRODUTO (CD_PRODUTO, TP_UNIDADE) VALUES (20, 'GRAMA');
INSERT INTO T_PRODUTO (CD_PRODUTO, TP_UNIDADE) VALUES (21, 'GRAMA');
INSERT INTO T_PRODUTO (CD_PRODUTO, TP_UNIDADE) VALUES (30, 'UNITARIO');
INSERT INTO T_PRODUTO (CD_PRODUTO, TP_UNIDADE) VALUES (31, 'UNITARIO');
INSERT INTO T_PRODUTO_LOTE VALUES (1, 10, 'MP10', 5, '2024-04-01', NULL, '2099-01-31',
  NULL, NULL, NULL, 100, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO T_PRODUTO_LOTE VALUES (1, 20, 'S20', 99, '2024-04-02', NULL, '2099-02-28',
  50, 20, NULL, 250, 2, 3, 10, 'CH', 5, 'S');
INSERT INTO T_PRODUTO_LOTE VALUES (1, 20, 'S20Z', 5, '2024-04-02', NULL, '2099-02-28',
  NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO T_PRODUTO_LOTE VALUES (3, 20, 'S20B', 5, '2024-04-02', NULL, '2099-02-28',
  NULL, NULL, NULL, 40, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO T_PRODUTO_LOTE VALUES (1, 21, 'S21', 5, '2024-04-03', NULL, '2099-03-31',
  NULL, NULL, NULL, 10, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO T_PRODUTO_LOTE VALUES (1, 30, 'E30', 5, '2024-04-04', '2024-03-01', '2099-04-30',
  1, NULL, 0.9, 12, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO T_PRODUTO_LOTE VALUES (1, 31, 'E31', NULL, '2024-04-05', NULL, '2099-05-31',
  NULL, NULL, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FC038A1 VALUES (1, 10, 'H1', '2024-01-05', '2099-03-31', NULL, 40, 'CH', 6, 'L');
INSERT INTO FC038A1 VALUES (1, 11, 'H2', '2024-01-06', CURRENT_DATE, 1.1, NULL, 'DH', 12, 'B');
INSERT INTO FC038A1 VALUES (1, 12, 'H3', '2024-01-07', '2000-01-01', NULL, 5, 'CH', 3, 'L');
INSERT INTO FC038A1 VALUES (1, 13, 'H6', '2024-01-10', '2099-01-01', NULL, 2, NULL, NULL, NULL);
INSERT INTO FC038A1 VALUES (1, 20, 'H4', '2024-01-08', '2099-01-01', NULL, 5, 'LM', 1, 'L');
INSERT INTO FC038A1 VALUES (2, 10, 'H5', '2024-01-09', '2099-01-01', NULL, 5, 'CH', 1, 'L');
)";

struct Variante {
  const char* nome;
  std::function<void(run::ContextoExecucao&)> rotina;
  const char* sufixo;
  int codigo;
};

const std::vector<Variante>& Variantes() {
  static const std::vector<Variante> variantes = {
      {"semi-acabado", migrations::MigrarLoteSemiAcabado, "S", 9},
      {"embalagem", migrations::MigrarLoteEmbalagem, "E", 10},
      {"homeopatia", migrations::MigrarLoteHomeopatia, "H", 8},
  };
  return variantes;
}

// Source branch 1, target branch 5, quantities imported, controlled
// products allowed where the option applies.
void ExecutarVariante(testenv::AmbienteRotina& amb, const Variante& v) {
  const std::string s = v.sufixo;
  auto& p = amb.ctx().parametros;
  p.DefinirCampo("ed_FilialAlternate" + s, "1");
  p.DefinirCampo("ed_FilialKalendrium" + s, "5");
  p.Marcar("cb_Quantidade" + s, true);
  p.Marcar("chkControlados", true);
  v.rotina(amb.ctx());
  ASSERT_TRUE(amb.ui().mensagens.empty()) << amb.ui().mensagens[0];
}

class LoteVarianteTest : public LoteTest {
 protected:
  LoteVarianteTest() : LoteTest(kVariantes) {}
};

TEST_F(LoteVarianteTest, SourceBranchZeroIsRefusedWithoutAnyWork) {
  for (const Variante& v : Variantes()) {
    SCOPED_TRACE(v.nome);
    amb_.ui().mensagens.clear();
    v.rotina(amb_.ctx());
    EXPECT_EQ(amb_.ui().mensagens, (std::vector<std::string>{"Filial origem inválida!"}));
    EXPECT_EQ(amb_.Importado(v.codigo), "False");
  }
  EXPECT_TRUE(amb_.LinhasLog().empty());
  EXPECT_TRUE(amb_.ui().etapas.empty());
  EXPECT_EQ(amb_.Scalar("select count(*) from lote"), "0");
}

// The stock as read, the dilution as the factor, empty texts for nulls and
// no conversion factors or in-use flag; the target branch is written but
// not created.
TEST(LoteVariante, SemiFinishedAndPackagingReadTheirGroupsOnly) {
  struct Caso {
    const Variante& variante;
    const char* lotes;
    const char* contagem;
    const char* proximo_lote;  // highest number + records walked
  };
  const Caso casos[] = {
      // 21 is controlled and always left out.
      {Variantes()[0], "6/20;S20;1;2024-04-02;-;2099-02-28;;50;0;250;0;5;-;-;-;-;-;-",
       "Lotes Encontrados: 5 | Gravados: 1", "6"},
      // Controlled products are not looked at; a dilution of 1 reads as 0.
      {Variantes()[1],
       "4/30;E30;5;2024-04-04;2024-03-01;2099-04-30;;0;0.9;12;0;5;-;-;-;-;-;-\n"
       "4/31;E31;1;2024-04-05;-;2099-05-31;;0;0;3;0;5;-;-;-;-;-;-",
       "Lotes Encontrados: 5 | Gravados: 2", "7"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.variante.nome);
    testenv::AmbienteRotina amb(kVariantes);
    amb.target().Exec(kProdutosDestino);
    ExecutarVariante(amb, c.variante);
    EXPECT_EQ(Lotes(amb), c.lotes);
    EXPECT_EQ(amb.LinhasLog(),
              (std::vector<std::string>{"Funcionalidade: Migrar Lote", c.contagem, ""}));
    EXPECT_EQ(amb.Scalar("select nextval('proximo_lote')"), c.proximo_lote);
    EXPECT_EQ(amb.Importado(c.variante.codigo), "True");
    EXPECT_EQ(Filiais(amb), "");
  }
}

// The internal supplier is read when a batch needs it: a field that is not
// a number then ends the routine, keeping the batches before it.
TEST(LoteErro, AnInternalSupplierThatIsNotANumberEndsTheRoutine) {
  struct Caso {
    Variante variante;
    const std::string& fonte;
    const char* filial_origem;
    const char* funcionalidade;
    const char* mantidos;  // products of the batches kept
  };
  const Caso casos[] = {
      // 10's supplier 5 exists; 11's supplier 99 does not.
      {{"lote", migrations::MigrarLote, "", 7}, kLotes, "0", "Migrar Lotes", "10"},
      // 20's supplier 99 does not exist.
      {Variantes()[0], kVariantes, "1", "Migrar Lote", ""},
      // 31 has no supplier.
      {Variantes()[1], kVariantes, "1", "Migrar Lote", "30"},
      {Variantes()[2], kVariantes, "1", "Migrar Lote Homeopatia", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.variante.nome);
    testenv::AmbienteRotina amb(c.fonte);
    amb.target().Exec(kProdutosDestino);
    const std::string s = c.variante.sufixo;
    amb.ctx().parametros.DefinirCampo("ed_FornecedorInterno" + s, "x1");
    amb.ctx().parametros.DefinirCampo("ed_FilialAlternate" + s, c.filial_origem);
    c.variante.rotina(amb.ctx());
    ASSERT_EQ(amb.ui().mensagens.size(), 1u);
    EXPECT_EQ(amb.ui().mensagens[0].rfind("Erro ao importar lote!\r", 0), 0u)
        << amb.ui().mensagens[0];
    EXPECT_EQ(amb.Scalar("select string_agg(codigoproduto::text, ',' order by loteinterno) "
                         "from lote"),
              c.mantidos);
    EXPECT_EQ(amb.LinhasLog(),
              (std::vector<std::string>{std::string("Funcionalidade: ") + c.funcionalidade,
                                        "Erro ao executar", ""}));
    EXPECT_EQ(amb.Importado(c.variante.codigo), "False");
  }
}

// Raw materials only, the receipt date as manufacture, the internal
// supplier always, "L" flags the batch in use, method and dynamization
// from the scale and potency; no stock filter, only the validity.
TEST_F(LoteVarianteTest, HomeopathyBatches) {
  ExecutarVariante(amb_, Variantes()[2]);
  EXPECT_EQ(Lotes(amb_),
            "1/10;H1;1;2024-01-05;2024-01-05;2099-03-31;;0;0;40;0;5;CH;6;1;-;-;-\n"
            "1/11;H2;1;2024-01-06;2024-01-06;" +
                Hoje() +
                ";;0;1.1;0;0;5;DH;12;-;-;-;-\n"
                "1/13;H6;1;2024-01-10;2024-01-10;2099-01-01;;0;0;2;0;5;;-;-;-;-;-");
  EXPECT_EQ(amb_.Scalar("select string_agg(loteinterno::text, ',' order by loteinterno) "
                        "from lote"),
            "1,2,3");
  EXPECT_EQ(amb_.LinhasLog(), (std::vector<std::string>{"Funcionalidade: Migrar Lote",
                                                        "Lotes Encontrados: 4 | Gravados: 3", ""}));
  EXPECT_EQ(amb_.ui().etapas, (std::vector<std::string>{"Importar Lote Homeopatia|4"}));
  EXPECT_EQ(amb_.Scalar("select nextval('proximo_lote')"), "7");
  EXPECT_EQ(amb_.Importado(8), "True");
  EXPECT_EQ(Filiais(amb_), "");
}

// Batches already in the target: no source is read.
class LoteDestinoTest : public ::testing::Test {
 protected:
  LoteDestinoTest() : amb_("") {
    amb_.target().Exec(
        "INSERT INTO grupo (codigogrupo, descricaogrupo, tipogrupo) VALUES (1, 'MP', 0)");
  }
  // Rows of number, group, product, branch, quantity, reserved, correction
  // factor, entry, validity, in use.
  void InserirLotes(const std::string& linhas) {
    amb_.target().Exec(
        "INSERT INTO lote (loteinterno, codigogrupo, codigoproduto, codigofilial, "
        "quantidadelote, quantidadecomprometidalote, fatorcorrecaolote, dataentradalote, "
        "datavalidadelote, loteemuso) VALUES " +
        linhas);
  }
  std::string Coluna(const std::string& tabela, const std::string& chave,
                     const std::string& valores) {
    return amb_.Scalar("select string_agg(" + chave + " || '=' || concat_ws(';', " + valores +
                       "), ' | ' order by " + chave + ") from " + tabela);
  }
  testenv::AmbienteRotina amb_;
};

TEST_F(LoteDestinoTest, InUseIsTheEarliestValidityThenEarliestEntryPerProductAndBranch) {
  InserirLotes(
      // Three free batches of one branch: 3 has the earliest validity, and
      // among those the earliest entry.
      "(1, 1, 10, 1, 10, 0, NULL, '2024-02-01', '2098-05-10', 1),"
      "(2, 1, 10, 1, 10, 0, NULL, '2024-01-01', '2098-05-20', 1),"
      "(3, 1, 10, 1, 10, 0, NULL, '2024-01-15', '2098-05-10', 0),"
      // No free batch: every flag cleared, none set.
      "(4, 1, 11, 1, 5, 5, NULL, '2024-01-01', '2098-01-01', 1),"
      "(5, 1, 11, 1, 0, 0, NULL, '2024-01-01', '2098-02-01', NULL),"
      // Two branches, each its own; an earlier entry does not outweigh a
      // later validity.
      "(6, 1, 12, 1, 10, 0, NULL, '2024-01-01', '2098-03-01', NULL),"
      "(7, 1, 12, 2, 10, 0, NULL, '2024-01-01', '2098-04-01', NULL),"
      "(8, 1, 12, 2, 10, 0, NULL, '2023-12-01', '2098-05-01', 1),"
      // A batch without a branch keeps its flag; the combination without a
      // branch chooses among all branches.
      "(9, 1, 13, NULL, 10, 0, NULL, '2024-03-01', '2098-09-01', 1),"
      "(10, 1, 13, 1, 10, 0, NULL, '2024-01-01', '2098-08-01', 0)");
  migrations::DefinirLoteEmUso(amb_.ctx());
  ASSERT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];
  EXPECT_EQ(Coluna("lote", "loteinterno", "coalesce(loteemuso::text, '-')"),
            "1=0 | 2=0 | 3=1 | 4=0 | 5=0 | 6=1 | 7=1 | 8=0 | 9=1 | 10=1");
  EXPECT_EQ(amb_.LinhasLog(), (std::vector<std::string>{"Funcionalidade: Seta Lote em Uso",
                                                        "Lotes Encontrados: 6 | Gravados: 5", ""}));
  EXPECT_EQ(amb_.ui().etapas, (std::vector<std::string>{"Setar Lote em Uso|6"}));
  EXPECT_EQ(amb_.Importado(20), "True");
}

// Order 1 (branch 1): 10 from its in-use batch; 11 from the earliest batch
// covering quantity x factor (103 expires first but holds 5 < 3 x 2); no
// batch covers 12 (its in-use batch has expired); 13 keeps its batch.
// Order 2 (any branch): stock units un, l and ui; 111's validity equals its
// entry. Order 3 has no validity; its second item keeps a number that names
// no batch.
TEST_F(LoteDestinoTest, ProductionOrderItemsReserveTheirBatches) {
  amb_.target().Exec(
      "INSERT INTO produto (codigogrupo, codigoproduto, siglaunidadeestoque) VALUES "
      "(1, 10, 'g'), (1, 11, 'kg'), (1, 12, 'g'), (1, 13, 'g'), (1, 14, 'un'), (1, 15, 'l'), "
      "(1, 16, 'ui'), (1, 17, 'g');");
  InserirLotes(
      "(101, 1, 10, 1, 100, 20, 2, '2024-01-01', '2099-06-30', 1),"
      "(102, 1, 11, 1, 2, 0, NULL, '2024-01-01', '2099-06-30', 1),"
      "(103, 1, 11, 1, 5, 0, 2, '2024-01-01', '2098-01-01', 0),"
      "(104, 1, 11, 1, 10, 1, 1.5, '2024-01-01', '2098-06-01', 0),"
      "(105, 1, 11, 1, 10, 0, NULL, '2024-01-01', '2098-09-01', 0),"
      "(106, 1, 11, 1, 100, 0, NULL, '2019-01-01', '2020-01-01', 0),"
      "(107, 1, 11, 2, 100, 0, NULL, '2024-01-01', '2097-01-01', 0),"
      "(108, 1, 12, 1, 1000, 0, NULL, '2019-01-01', '2020-01-01', 1),"
      "(109, 1, 12, 1, 10, 0, NULL, '2024-01-01', '2098-01-01', 0),"
      "(110, 1, 13, 1, 10, 0, NULL, '2024-01-01', '2097-01-01', 1),"
      "(111, 1, 14, 3, 10, 0, NULL, '2098-03-03', '2098-03-03', 1),"
      "(112, 1, 15, 2, 1, 0, NULL, '2024-01-01', '2099-12-31', 1),"
      "(113, 1, 16, 1, 10, 0, NULL, '2024-01-01', '2099-12-31', 1),"
      "(114, 1, 17, 1, 10, 0, NULL, '2024-01-01', '2098-01-01', 1)");
  amb_.target().Exec(
      "INSERT INTO ordemproducao VALUES (2024, 1, 1, '2099-12-31'), (2024, 2, NULL, "
      "'2099-12-31'), (2024, 3, 1, NULL);"
      "INSERT INTO itemordemproducao (anoordemproducao, numeroordemproducao, codigogrupo, "
      "codigoproduto, loteinterno, quantidadeunidadeestoque, fatorcorrecaoitemordem, "
      "statusvalidadelote) VALUES "
      "(2024, 1, 1, 10, NULL, 10, 1.25, NULL), (2024, 1, 1, 11, NULL, 3, 1, 1), "
      "(2024, 1, 1, 12, NULL, 50, 1, NULL), (2024, 1, 1, 13, 110, 2, 1, NULL), "
      "(2024, 2, 1, 14, NULL, 4, 1, NULL), (2024, 2, 1, 15, NULL, 0.5, 1, NULL), "
      "(2024, 2, 1, 16, NULL, 7, 1, NULL), (2024, 3, 1, 17, NULL, 6, 1, NULL), "
      "(2024, 3, 1, 13, 999, 3, 1, NULL)");
  migrations::DefinirLoteEmOrdem(amb_.ctx());
  ASSERT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];

  // Order/product = batch; in stock unit; without factor and weighed (x the
  // unit factor); reserved; factor; validity status.
  const auto n = [](const char* coluna) {
    return std::string("coalesce(") + coluna + "::float8::text, '-')";
  };
  EXPECT_EQ(Coluna("itemordemproducao", "numeroordemproducao || '/' || codigoproduto",
                   n("loteinterno") + "," + n("quantidadeunidadeestoque") + "," +
                       n("quantidadesemfatoritemordem") + "," + n("quantidadepesadaitemordem") +
                       "," + n("quantidadecomprometidalote") + "," + n("fatorcorrecaoitemordem") +
                       "," + n("statusvalidadelote")),
            // c = 10 / 1.25 = 8, r = 10.
            "1/10=101;10;8;10;10;1.25;- | "
            // c = 3, r = 3 x 1.5; kg to g is 1000.
            "1/11=104;4.5;3000;4500;4.5;1.5;- | "
            "1/12=-;50;-;-;-;1;1 | "
            "1/13=110;2;-;-;2;1;- | "
            "2/14=111;4;4;4;4;1;- | "
            "2/15=112;0.5;500;500;0.5;1;- | "
            "2/16=113;7;7;7;7;1;- | "
            "3/13=999;3;-;-;3;1;- | "
            "3/17=114;6;6;6;6;1;-");
  EXPECT_EQ(Coluna("lote", "loteinterno", "quantidadecomprometidalote::float8"),
            "101=30 | 102=0 | 103=0 | 104=5.5 | 105=0 | 106=0 | 107=0 | 108=0 | 109=0 | 110=2 | "
            "111=4 | 112=0.5 | 113=7 | 114=6");
  // 104 lowers order 1; the kept 110 does not.
  EXPECT_EQ(
      Coluna("ordemproducao", "numeroordemproducao", "coalesce(validadeordemproducao::text, '-')"),
      "1=2098-06-01 | 2=2099-12-31 | 3=-");
  EXPECT_EQ(amb_.LinhasLog(), (std::vector<std::string>{"Funcionalidade: Seta Lote em Ordem",
                                                        "Lotes Encontrados: 3 | Gravados: 9", ""}));
  EXPECT_EQ(amb_.Importado(19), "True");
  // The index the look-ups used lives only while the routine runs.
  EXPECT_EQ(amb_.Scalar("select count(*) from pg_indexes where tablename = 'lote'"), "1");
}

// Two batches of one product both marked in use, stored in the reverse of
// their numbers (as a restored copy may hold them): the item gets the lower
// number whatever the storage order, so the same data allocates alike.
TEST_F(LoteDestinoTest, OfTwoBatchesInUseTheItemGetsTheLowerNumber) {
  amb_.target().Exec(
      "INSERT INTO produto (codigogrupo, codigoproduto, siglaunidadeestoque) VALUES "
      "(1, 20, 'g')");
  InserirLotes("(202, 1, 20, 1, 100, 0, NULL, '2024-01-01', '2099-06-30', 1)");
  InserirLotes("(201, 1, 20, 1, 100, 0, NULL, '2024-01-01', '2099-06-30', 1)");
  ASSERT_EQ(amb_.Scalar("select string_agg(loteinterno::text, ',') from lote"), "202,201");
  amb_.target().Exec(
      "INSERT INTO ordemproducao VALUES (2024, 1, 1, '2099-12-31');"
      "INSERT INTO itemordemproducao (anoordemproducao, numeroordemproducao, codigogrupo, "
      "codigoproduto, loteinterno, quantidadeunidadeestoque, fatorcorrecaoitemordem) VALUES "
      "(2024, 1, 1, 20, NULL, 5, 1)");
  migrations::DefinirLoteEmOrdem(amb_.ctx());
  ASSERT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];
  EXPECT_EQ(amb_.Scalar("select loteinterno from itemordemproducao"), "201");
}

// A technician's login that may write the tables but not index them (it
// does not own them) runs the same pass without the routine's index.
TEST_F(LoteDestinoTest, AUserWhoMayNotIndexTheBatchesRunsWithoutTheIndex) {
  const std::string papel = "tecnico_" + amb_.target().name();
  amb_.target().Exec("CREATE ROLE " + papel + "; GRANT USAGE ON SCHEMA data TO " + papel +
                     "; GRANT ALL ON ALL TABLES IN SCHEMA data TO " + papel +
                     "; GRANT ALL ON ALL SEQUENCES IN SCHEMA data TO " + papel +
                     ";"
                     "INSERT INTO produto (codigogrupo, codigoproduto) VALUES (1, 10);"
                     "INSERT INTO ordemproducao VALUES (2024, 1, 1, '2099-12-31');"
                     "INSERT INTO itemordemproducao (anoordemproducao, numeroordemproducao, "
                     "codigogrupo, codigoproduto, quantidadeunidadeestoque, "
                     "fatorcorrecaoitemordem) VALUES (2024, 1, 1, 10, 4, 0)");
  InserirLotes("(101, 1, 10, 1, 100, 0, NULL, '2024-01-01', '2099-06-30', 1)");
  amb_.destino().ExecuteDirect("SET ROLE " + papel);
  migrations::DefinirLoteEmOrdem(amb_.ctx());
  amb_.destino().ExecuteDirect("RESET ROLE");
  amb_.target().Exec("REASSIGN OWNED BY " + papel + " TO CURRENT_USER; DROP OWNED BY " + papel +
                     "; DROP ROLE " + papel);
  ASSERT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];
  EXPECT_EQ(Coluna("itemordemproducao", "codigoproduto", "loteinterno"), "10=101");
  EXPECT_EQ(Coluna("lote", "loteinterno", "quantidadecomprometidalote::float8"), "101=4");
  EXPECT_EQ(amb_.Importado(19), "True");
}

}  // namespace
