#include "run/driver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "db/error.h"
#include "db/query.h"
#include "platform/conexao_perdida.h"
#include "platform/interrupcao.h"
#include "routine/rotina.h"
#include "run/controle_migracao.h"
#include "run/diario_execucao.h"
#include "run/log_migracao.h"
#include "run/opcoes.h"
#include "support/test_env.h"

namespace {

// Routines that only say they ran, so the driver's own behaviour shows.
std::vector<std::string>* g_ordem = nullptr;

void RotinaA(run::ContextoExecucao& ctx) {
  g_ordem->push_back("A");
  ctx.log.RegistrarLog("Migrar A", "A Encontrados: 1 | Gravados: 1");
}
void RotinaB(run::ContextoExecucao&) {
  g_ordem->push_back("B");
}
void RotinaC(run::ContextoExecucao&) {
  g_ordem->push_back("C");
}
void RotinaComErro(run::ContextoExecucao& ctx) {
  g_ordem->push_back("erro");
  ctx.log.RegistrarLog("Migrar Erro", "Erro ao executar");
}
void RotinaQueEscapa(run::ContextoExecucao&) {
  g_ordem->push_back("escapa");
  throw std::runtime_error("falha ao abrir a consulta de origem");
}
void RotinaQueGrava(run::ContextoExecucao& ctx) {
  g_ordem->push_back("grava");
  ctx.destino.StartTransaction();
  ctx.destino.ExecuteDirect("INSERT INTO data.teste VALUES (1)");
  // Left open on purpose: levels nobody closes must not lose the row.
}

// Draws five product ids inside its unit, then loses the source.
void RotinaQueSorteiaEPerdeAConexao(run::ContextoExecucao& ctx) {
  g_ordem->push_back("sorteia");
  migrations::ExecutarRotina(ctx, {"Migrar Sorteio", "ERRO\n"}, [&](bool&) {
    ctx.destino.ExecuteDirect("select nextval('data.proximo_produto') from generate_series(1, 5)");
    throw services::ConexaoPerdida("origem", "connection shutdown");
  });
}

// Asks two input boxes, then loses the source while `g_perde` is set.
bool g_perde = false;
void RotinaQuePergunta(run::ContextoExecucao& ctx) {
  migrations::ExecutarRotina(ctx, {"Migrar Pergunta", "ERRO\n"}, [&](bool&) {
    for (const char* p : {"primeira", "segunda"}) {
      g_ordem->push_back(ctx.ui.Entrada("Grupo", p, ""));
    }
    if (g_perde) throw services::ConexaoPerdida("origem", "connection shutdown");
  });
}

// The technician presses "Interromper" while the routine writes.
void RotinaInterrompida(run::ContextoExecucao& ctx) {
  migrations::ExecutarRotina(ctx, {"Migrar Interrompida", "ERRO\n"}, [&](bool&) {
    g_ordem->push_back("interrompida");
    ctx.destino.ExecuteDirect("INSERT INTO data.teste VALUES (7)");
    services::SolicitarInterrupcao();
    ctx.ui.ProcessarEventos();
  });
}

// Work started ahead for a routine, which says when it starts and when it
// is let go (and whether the progress window still showed then).
bool* g_progresso_visivel = nullptr;
class Antecipada final : public run::Antecipacao {
 public:
  explicit Antecipada(std::string nome) : nome_(std::move(nome)) {
    g_ordem->push_back("antecipa " + nome_);
  }
  ~Antecipada() override {
    g_ordem->push_back("solta " + nome_ + (*g_progresso_visivel ? " em execução" : " no fim"));
  }
  Antecipada(const Antecipada&) = delete;
  Antecipada& operator=(const Antecipada&) = delete;

 private:
  std::string nome_;
};
template <const char* kNome>
std::unique_ptr<run::Antecipacao> Antecipar(run::ContextoExecucao&) {
  return std::make_unique<Antecipada>(kNome);
}
constexpr char kA[] = "A";
constexpr char kToma[] = "toma";
constexpr char kC[] = "C";
void RotinaQueToma(run::ContextoExecucao& ctx) {
  const auto a = ctx.antecipacoes->Tomar(RotinaQueToma);
  g_ordem->push_back(a ? "toma" : "nada a tomar");
}

std::vector<run::Etapa> Tabela() {
  return {{"cb_Grupo", 2, "Importar Grupo", {{"A", RotinaA}}},
          {"cb_Fornecedor", 12, "Importar Fornecedor", {{"B", RotinaB}}},
          {"cb_Cliente", 5, "Importar Cliente", {{"B", RotinaB}, {"C", RotinaC}}},
          {"cb_formafarmaceutica", 21, "Importar Forma Farmaceutica", {{"erro", RotinaComErro}}},
          {"cb_venda", 11, "Importar Venda", {{"escapa", RotinaQueEscapa}}},
          {"cb_LoteUso", 20, "Setar Lote em Uso", {{"grava", RotinaQueGrava}}},
          {"cb_CustoVendaProduto", 22, "Acertar Custo/Venda Produto", {{"Ausente", nullptr}}},
          {"cb_Produto", 3, "Importar Produto", {{"sorteia", RotinaQueSorteiaEPerdeAConexao}}},
          {"cb_Medico", 4, "Importar Medico", {{"pergunta", RotinaQuePergunta}}},
          {"cb_Lote", 7, "Importar Lote", {{"interrompida", RotinaInterrompida}}}};
}

std::string LerArquivo(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the log file held while the routine's unit was still open.
std::string* g_log_antes_do_commit = nullptr;

void RotinaNaMoldura(run::ContextoExecucao& ctx) {
  migrations::ExecutarRotina(ctx, {"Migrar Moldura", "ERRO NA MOLDURA !\n"}, [&ctx](bool&) {
    ctx.destino.ExecuteDirect("INSERT INTO data.teste VALUES (2)");
    ctx.log.RegistrarLog("Migrar Moldura", "Moldura Encontrados: 1 | Gravados: 1");
    *g_log_antes_do_commit = LerArquivo(ctx.log.arquivo());
  });
}

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ordem = &ordem_;
    g_progresso_visivel = &ui_.progresso_visivel;
    db_.Exec("CREATE TABLE teste (id integer primary key)");
    destino_.Connect(db_.settings());
    log_.CriarLog();
  }
  void TearDown() override {
    g_ordem = nullptr;
    services::LimparInterrupcaoDoTecnico();  // process-wide: never left for the next test
  }
  bool Preparado() {
    return db_.Scalar("select count(*) from pg_tables where tablename = 'controlemigracao'") == "1";
  }
  run::ContextoExecucao Contexto() {
    return {origem_, destino_, ui_, log_, controle_, parametros_, [this] { ++log_aberto_; }};
  }

  testenv::TargetDb db_;
  testenv::TempDir dir_;
  std::vector<std::string> ordem_;
  db::FbConnection origem_;
  db::PgConnection destino_;
  testenv::RecordingInteracao ui_;
  run::LogMigracao log_{dir_.path() / "InfoMigracao.log"};
  run::ControleMigracao controle_{destino_, ui_};
  run::ParametrosExecucao parametros_;
  int log_aberto_ = 0;
};

TEST_F(DriverTest, StepsRunInTableOrderWhateverOrderTheyWereTicked) {
  for (const char* c : {"cb_Cliente", "cb_Fornecedor", "cb_Grupo"}) parametros_.Marcar(c, true);
  auto ctx = Contexto();
  const auto r = run::IniciarMigracao(ctx, Tabela());
  EXPECT_TRUE(r.executou);
  EXPECT_FALSE(r.erro);
  EXPECT_EQ(ordem_, (std::vector<std::string>{"A", "B", "B", "C"}));
  EXPECT_EQ(ui_.mensagens.back(),
            "Processo concluído\n"
            "\n"
            "Importar Grupo\n"
            "  Migrar A: A Encontrados: 1 | Gravados: 1\n"
            "Importar Fornecedor\n"
            "  nada registrado no log\n"
            "Importar Cliente\n"
            "  nada registrado no log");
  EXPECT_EQ(ui_.perguntas.back(), "Aviso|Deseja visualizar o arquivo de log?");
  EXPECT_EQ(log_aberto_, 0);  // answered No
  EXPECT_FALSE(ui_.progresso_visivel);
  const std::string texto = LerArquivo(log_.arquivo());
  EXPECT_NE(texto.find("Funcionalidade: Migrar A\r\nA Encontrados: 1 | Gravados: 1\r\n"),
            std::string::npos);
  EXPECT_NE(texto.find("Fim:    "), std::string::npos);
}

// The run's header is in the file as soon as it starts; a routine's entry
// only once its unit is committed, so a run killed before the commit does
// not leave the undone kind logged as done.
TEST_F(DriverTest, ARoutinesEntryReachesTheFileOnlyOnceItsUnitIsCommitted) {
  std::string antes_do_commit;
  g_log_antes_do_commit = &antes_do_commit;
  parametros_.Marcar("cb_Grupo", true);
  auto ctx = Contexto();
  run::IniciarMigracao(ctx, {{"cb_Grupo", 2, "Importar Grupo", {{"moldura", RotinaNaMoldura}}}});
  g_log_antes_do_commit = nullptr;

  EXPECT_NE(antes_do_commit.find("\r\nInicio: "), std::string::npos) << antes_do_commit;
  EXPECT_EQ(antes_do_commit.find("Migrar Moldura"), std::string::npos) << antes_do_commit;
  EXPECT_EQ(db_.Scalar("select count(*) from teste"), "1");
  const std::string depois = LerArquivo(log_.arquivo());
  EXPECT_NE(depois.find("Funcionalidade: Migrar Moldura\r\nMoldura Encontrados: 1 | Gravados: 1"),
            std::string::npos)
      << depois;
}

TEST_F(DriverTest, NothingTickedPreparesTheTargetAndLeavesTheLogUntouched) {
  const std::string antes = LerArquivo(log_.arquivo());
  auto ctx = Contexto();
  const auto r = run::IniciarMigracao(ctx, Tabela());
  EXPECT_FALSE(r.executou);
  EXPECT_TRUE(Preparado());
  EXPECT_EQ(ui_.mensagens.back(), "Selecione ao menos uma opção para migrar os dados");
  EXPECT_EQ(LerArquivo(log_.arquivo()), antes);
  EXPECT_TRUE(ordem_.empty());
}

TEST_F(DriverTest, AfterARunOnlyTheCarryOverOptionsStayTicked) {
  parametros_.Marcar("cb_Grupo", true);
  parametros_.Marcar("cb_Fornecedor", true);
  parametros_.Marcar("cb_Cliente", true);
  parametros_.Marcar("cb_formafarmaceutica", true);
  parametros_.Marcar("cb_CustoVendaProduto", true);
  run::DesmarcarOpcoes(parametros_);
  for (const auto& c : run::CaixasOpcao()) {
    const std::string nome = c.nome;
    const bool fica = nome == "cb_formafarmaceutica" || nome == "cb_CustoVendaProduto";
    EXPECT_EQ(parametros_.Marcado(nome), fica) << nome;
  }
}

TEST_F(DriverTest, AnOptionWithoutItsRoutineIsRefusedBeforeAnythingRuns) {
  parametros_.Marcar("cb_Grupo", true);
  parametros_.Marcar("cb_CustoVendaProduto", true);
  auto ctx = Contexto();
  const auto r = run::IniciarMigracao(ctx, Tabela());
  EXPECT_TRUE(r.erro);
  EXPECT_FALSE(r.executou);
  EXPECT_TRUE(ordem_.empty());
  EXPECT_FALSE(Preparado());
  ASSERT_EQ(ui_.mensagens.size(), 1u);
  EXPECT_NE(ui_.mensagens[0].find("Custo/Venda Produto"), std::string::npos);
}

// The period of "Venda" is checked when the start is pressed, before the
// target is prepared, the run journalled or the log touched; a valid
// period lets the run go.
TEST_F(DriverTest, SalesDatesAreRefusedBeforeAnythingIsWritten) {
  struct Caso {
    const char* inicial;
    const char* final;
    const char* recusa;  // the lines naming the fields; null: accepted
  };
  const std::string log_antes = LerArquivo(log_.arquivo());
  for (const auto& c : {
           Caso{"  /  /    ", "31/12/2024", "\nData Inicial: não informada"},
           Caso{"01/01/2024", "", "\nData Final: não informada"},
           Caso{"31/02/2024", "31/12/2024", "\nData Inicial: '31/02/2024' não é uma data válida"},
           Caso{"01/01/2024", "99/99/9999", "\nData Final: '99/99/9999' não é uma data válida"},
           Caso{"99/99/9999", "  /  /    ",
                "\nData Inicial: '99/99/9999' não é uma data válida\nData Final: não informada"},
           Caso{"01/01/2024", "31/12/2024", nullptr},
       }) {
    SCOPED_TRACE(std::string(c.inicial) + " - " + c.final);
    parametros_.Marcar("cb_venda", true);
    parametros_.DefinirCampo("ed_DataInicial", c.inicial);
    parametros_.DefinirCampo("ed_DataFinal", c.final);
    ui_.mensagens.clear();
    auto ctx = Contexto();
    const auto r = run::IniciarMigracao(ctx, Tabela());
    if (c.recusa == nullptr) {
      EXPECT_TRUE(r.executou);
      EXPECT_FALSE(r.entrada_invalida);
      EXPECT_EQ(ordem_, std::vector<std::string>{"escapa"});
      EXPECT_TRUE(Preparado());
      continue;
    }
    EXPECT_TRUE(r.erro);
    EXPECT_TRUE(r.entrada_invalida);
    EXPECT_FALSE(r.executou);
    EXPECT_EQ(ui_.mensagens,
              std::vector<std::string>{
                  std::string("Informe as datas da aba Venda no formato dd/mm/aaaa; nada foi "
                              "executado:") +
                  c.recusa});
    EXPECT_TRUE(ordem_.empty());
    EXPECT_FALSE(Preparado());
    EXPECT_EQ(db_.Scalar("select count(*) from pg_tables where tablename like 'controleexecucao%'"),
              "0");
    EXPECT_EQ(LerArquivo(log_.arquivo()), log_antes);
    EXPECT_TRUE(parametros_.Marcado("cb_venda")) << "a refused start unticks nothing";
  }
}

TEST_F(DriverTest, AStepThatLoggedAnErrorMarksTheRunAsFailedAndTheRunGoesOn) {
  parametros_.Marcar("cb_formafarmaceutica", true);
  parametros_.Marcar("cb_Grupo", true);
  auto ctx = Contexto();
  const auto r = run::IniciarMigracao(ctx, Tabela());
  EXPECT_TRUE(r.erro);
  EXPECT_EQ(ordem_, (std::vector<std::string>{"A", "erro"}));
  // The end says which step failed, with the counts of the clean one.
  EXPECT_EQ(ui_.mensagens.back(),
            "Processo concluído\n"
            "\n"
            "Importar Grupo\n"
            "  Migrar A: A Encontrados: 1 | Gravados: 1\n"
            "Importar Forma Farmaceutica\n"
            "  Migrar Erro: Erro ao executar");
}

TEST_F(DriverTest, AnErrorEscapingARoutineIsThatStepsErrorAndTheRunGoesOn) {
  parametros_.Marcar("cb_venda", true);
  parametros_.DefinirCampo("ed_DataInicial", "01/01/2024");
  parametros_.DefinirCampo("ed_DataFinal", "31/12/2024");
  parametros_.Marcar("cb_LoteUso", true);
  parametros_.Marcar("cb_Grupo", true);
  auto ctx = Contexto();
  const auto r = run::IniciarMigracao(ctx, Tabela());
  EXPECT_TRUE(r.erro);
  EXPECT_EQ(ordem_, (std::vector<std::string>{"A", "escapa", "grava"}));
  ASSERT_GE(ui_.mensagens.size(), 2U);
  EXPECT_EQ(ui_.mensagens[ui_.mensagens.size() - 2], "falha ao abrir a consulta de origem");
  EXPECT_EQ(ui_.mensagens.back(),
            "Processo concluído\n"
            "\n"
            "Importar Grupo\n"
            "  Migrar A: A Encontrados: 1 | Gravados: 1\n"
            "Importar Venda\n"
            "  Importar Venda: Erro ao executar\n"
            "Setar Lote em Uso\n"
            "  nada registrado no log");
  EXPECT_FALSE(ui_.progresso_visivel);
  const std::string texto = LerArquivo(log_.arquivo());
  EXPECT_NE(texto.find("Funcionalidade: Importar Venda\r\nErro ao executar\r\n"), std::string::npos)
      << texto;
  EXPECT_NE(texto.find("Fim:    "), std::string::npos);
  EXPECT_EQ(db_.Scalar("SELECT count(*) FROM teste"), "1");  // the step after it wrote
}

TEST_F(DriverTest, WritesOfARunAreDurableWhenItEndsEvenWithLevelsLeftOpen) {
  {
    auto ctx = Contexto();
    run::IniciarMigracao(ctx, Tabela());  // prepares the target (first run)
  }
  parametros_.Marcar("cb_LoteUso", true);
  auto ctx = Contexto();
  const auto r = run::IniciarMigracao(ctx, Tabela());
  EXPECT_FALSE(r.erro);
  EXPECT_EQ(destino_.depth(), 0);
  // Seen from another connection while this one is still open.
  EXPECT_EQ(db_.Scalar("SELECT count(*) FROM teste"), "1");
}

TEST_F(DriverTest, TickingProductOnAFreshTargetFindsNoGroupsAndRaisesNothing) {
  // SETORFC is added by the group migration; a fresh target has no such column.
  ASSERT_EQ(db_.Scalar("select count(*) from information_schema.columns where table_schema = "
                       "'data' and table_name = 'grupo' and column_name = 'setorfc'"),
            "0");
  EXPECT_NO_THROW(run::MarcarOpcao(parametros_, "cb_Produto", true, destino_));
  EXPECT_TRUE(parametros_.Marcado("cb_Produto"));
  for (const char* campo : {"edt_MP", "edt_EB", "edt_RE"}) {
    EXPECT_EQ(parametros_.Campo(campo), "") << campo;
  }
  EXPECT_EQ(destino_.depth(), 1);  // the same level as when the column exists
  EXPECT_FALSE(destino_.ServerTransactionFailed());
}

TEST_F(DriverTest, AFailedOptionLookUpLeavesTheBoxTickedAndNoBrokenTransaction) {
  // A column of another type: comparing it with the letters fails.
  db_.Exec("ALTER TABLE grupo ADD setorfc integer");
  EXPECT_THROW(run::MarcarOpcao(parametros_, "cb_Produto", true, destino_), db::Error);
  EXPECT_TRUE(parametros_.Marcado("cb_Produto"));
  EXPECT_EQ(destino_.depth(), 0);
  EXPECT_FALSE(destino_.ServerTransactionFailed());
  db_.Exec(
      "ALTER TABLE grupo DROP setorfc; ALTER TABLE grupo ADD setorfc varchar(5); "
      "INSERT INTO grupo (codigogrupo, descricaogrupo, tipogrupo, setorfc) VALUES (8, 'MP', 0, "
      "'M')");
  run::MarcarOpcao(parametros_, "cb_Produto", true, destino_);
  EXPECT_EQ(parametros_.Campo("edt_MP"), "8");
  EXPECT_EQ(parametros_.Campo("edt_EB"), "");
  EXPECT_EQ(destino_.depth(), 1);  // left for a later commit to close
}

}  // namespace

namespace {

std::string ProximoProduto(const testenv::TargetDb& db) {
  return db.Scalar("select nextval('data.proximo_produto')");
}

// What a routine drew from the target's sequences before its unit was
// abandoned is given back: at once when the run stops, at the next run's
// start after a kill.
TEST_F(DriverTest, SequencesDrawnByAnAbandonedRoutineAreGivenBack) {
  {
    auto ctx = Contexto();
    run::IniciarMigracao(ctx, Tabela());  // prepares the target (first run)
  }
  db_.Exec("select setval('data.proximo_produto', 40)");
  parametros_.Marcar("cb_Produto", true);
  auto ctx = Contexto();
  const auto r = run::IniciarMigracao(ctx, Tabela());
  EXPECT_TRUE(r.erro);
  EXPECT_EQ(ordem_, (std::vector<std::string>{"sorteia"}));
  EXPECT_NE(ui_.mensagens.back().find("A conexão com a base de origem foi perdida"),
            std::string::npos);
  EXPECT_EQ(ProximoProduto(db_), "41");
}

TEST_F(DriverTest, AfterAKillTheNextRunGivesTheSequencesBack) {
  for (const bool concluida : {false, true}) {
    SCOPED_TRACE(concluida);
    db_.Exec("select setval('data.proximo_produto', 40)");
    {
      run::DiarioExecucao morto(destino_);
      morto.Preparar();
      morto.Iniciar(parametros_);
      morto.IniciarRotina(3, 0);
      db_.Exec("select nextval('data.proximo_produto') from generate_series(1, 7)");
      if (concluida) morto.MarcarConcluida(3, 0);
    }  // killed here: nothing more of it reaches the target
    run::DiarioExecucao seguinte(destino_);
    seguinte.Preparar();
    // An ended routine keeps what it drew.
    EXPECT_EQ(ProximoProduto(db_), concluida ? "48" : "41");
  }
}

}  // namespace

namespace {

// A routine run again when its run is continued is given the answers its
// input boxes got before, without asking; the run's parameters are the
// recorded ones, not the screen's.
TEST_F(DriverTest, AContinuedRoutineIsGivenTheAnswersItGotBefore) {
  parametros_.Marcar("cb_Medico", true);
  ui_.entradas = {"7", "8"};
  g_perde = true;
  {
    auto ctx = Contexto();
    EXPECT_TRUE(run::IniciarMigracao(ctx, Tabela()).erro);
  }
  g_perde = false;
  ordem_.clear();
  run::ParametrosExecucao outros;  // what the screen shows now
  run::ContextoExecucao ctx{origem_, destino_, ui_, log_, controle_, outros, {}};
  const auto r = run::IniciarMigracao(ctx, Tabela(), run::ModoInicio::kContinuar);
  EXPECT_FALSE(r.erro) << ui_.mensagens.back();
  EXPECT_EQ(ordem_, (std::vector<std::string>{"7", "8"}));
  EXPECT_TRUE(ui_.entradas.empty());  // nothing asked again
  EXPECT_EQ(ui_.mensagens.back(),
            "Processo concluído\n\nImportar Medico\n  nada registrado no log");
  // Nothing left to continue; the window's start would not ask.
  EXPECT_TRUE(run::IniciarMigracao(ctx, Tabela(), run::ModoInicio::kContinuar).nada_a_continuar);
}

// Answering No on the window's start gives the interrupted run up: the new
// run runs what the screen shows, and the old one is not offered again.
TEST_F(DriverTest, DecliningToContinueStartsANewRun) {
  parametros_.Marcar("cb_Medico", true);
  ui_.entradas = {"7", "8", "9", "10"};
  g_perde = true;
  {
    auto ctx = Contexto();
    run::IniciarMigracao(ctx, Tabela());
  }
  g_perde = false;
  ordem_.clear();
  parametros_.Marcar("cb_Grupo", true);
  parametros_.Marcar("cb_Medico", false);
  ui_.respostas = {false};
  auto ctx = Contexto();
  EXPECT_FALSE(run::IniciarMigracao(ctx, Tabela()).erro);
  ASSERT_FALSE(ui_.perguntas.empty());
  EXPECT_EQ(ui_.perguntas.front(),
            "Aviso|A execução anterior foi interrompida em 'Importar Medico'. Deseja continuá-la?");
  EXPECT_EQ(ordem_, (std::vector<std::string>{"A"}));
  EXPECT_TRUE(run::IniciarMigracao(ctx, Tabela(), run::ModoInicio::kContinuar).nada_a_continuar);
}

}  // namespace

namespace {

// The technician's stop ends the run as SIGINT does (the routine undone and
// logged as failed, the footer written, the message saying so), but the
// program goes on: the next start offers to continue the run and runs.
// Work a routine starts ahead begins with the run for every ticked step,
// goes to its routine, and is let go once its step is over, or at once
// when the run stops, while the progress still shows.
TEST_F(DriverTest, WorkStartedAheadGoesToItsRoutineOrIsLetGoAfterItsStep) {
  const std::vector<run::Etapa> tabela{
      {"cb_Grupo", 2, "Importar Grupo", {{"A", RotinaA, nullptr, Antecipar<kA>}}},
      {"cb_Fornecedor", 12, "Importar Fornecedor", {{"toma", RotinaQueToma, nullptr,
                                                      Antecipar<kToma>}}},
      {"cb_Cliente", 5, "Importar Cliente", {{"C", RotinaC, nullptr, Antecipar<kC>}}},
      {"cb_Lote", 7, "Importar Lote", {{"interrompida", RotinaInterrompida}}},
      {"cb_Medico", 4, "Importar Medico", {{"C", RotinaC, nullptr, Antecipar<kC>}}}};
  parametros_.Marcar("cb_Grupo", true);
  parametros_.Marcar("cb_Fornecedor", true);
  {
    auto ctx = Contexto();
    const auto r = run::IniciarMigracao(ctx, tabela);
    EXPECT_FALSE(r.erro);
  }
  EXPECT_EQ(ordem_, (std::vector<std::string>{"antecipa A", "antecipa toma", "A",
                                              "solta A em execução", "toma",
                                              "solta toma em execução"}));
  ordem_.clear();
  parametros_.Marcar("cb_Lote", true);
  parametros_.Marcar("cb_Medico", true);
  auto ctx = Contexto();
  const auto r = run::IniciarMigracao(ctx, tabela);
  EXPECT_TRUE(r.interrompida);
  EXPECT_EQ(ordem_, (std::vector<std::string>{"antecipa C", "interrompida",
                                              "solta C em execução"}));
}

TEST_F(DriverTest, TheTechniciansStopEndsTheRunAndTheNextStartRuns) {
  parametros_.Marcar("cb_Grupo", true);
  parametros_.Marcar("cb_Lote", true);
  {
    auto ctx = Contexto();
    const auto r = run::IniciarMigracao(ctx, Tabela());
    EXPECT_TRUE(r.erro);
    EXPECT_TRUE(r.interrompida);
  }
  EXPECT_TRUE(services::InterrompidoPeloTecnico());
  EXPECT_EQ(ui_.mensagens.back().rfind("Execução interrompida pelo técnico.", 0), 0U)
      << ui_.mensagens.back();
  EXPECT_EQ(db_.Scalar("SELECT count(*) FROM teste"), "0");
  const std::string log = LerArquivo(log_.arquivo());
  EXPECT_NE(log.find("Funcionalidade: Migrar Interrompida\r\nErro ao executar\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Fim:    "), std::string::npos);

  ordem_.clear();
  parametros_.Marcar("cb_Lote", false);
  ui_.respostas = {false};  // not continued: a new run with "Grupo"
  auto ctx = Contexto();
  const auto r = run::IniciarMigracao(ctx, Tabela());
  EXPECT_FALSE(services::InterrompidoPeloTecnico());
  EXPECT_FALSE(r.erro) << ui_.mensagens.back();
  EXPECT_EQ(ordem_, (std::vector<std::string>{"A"}));
  EXPECT_EQ(ui_.perguntas.front(),
            "Aviso|A execução anterior foi interrompida em 'Importar Lote'. Deseja continuá-la?");
}

}  // namespace
