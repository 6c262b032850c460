// Runs disturbed from outside: killed, signalled, blocked by another
// session's lock, started twice against one target, or cut short by a
// clean-up the target refuses. Most go through the real program as a child
// process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "db/error.h"
#include "migrations/etapas.h"
#include "platform/config_ini.h"
#include "run/driver.h"
#include "support/ambiente.h"
#include "support/arquivos.h"
#include "support/fontes.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kFornecedores = 6000;

// Suppliers enough for a run that lasts a while, spread over cities and
// neighbourhoods the target does not know yet (each new one is a commit
// point of the routine).
std::string FonteFornecedores() {
  return std::string(testenv::kFonteFornecedor) + testenv::kFonteGrupo + R"(
SET TERM ^;
EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN
  WHILE (i <= )" +
         std::to_string(kFornecedores) +
         R"() DO BEGIN
    INSERT INTO T_FORNECEDOR (CD_FORNECEDOR, RS_FORNECEDOR, DS_ENDERECO, NM_BAIRRO, NM_CIDADE,
      NM_UF) VALUES (:i, 'Fornecedor ' || :i, 'Rua ' || :i, 'Bairro ' || MOD(:i, 300),
      'Cidade ' || MOD(:i, 170), 'MG');
    i = i + 1;
  END
END^
SET TERM ;^
)";
}

class Execucoes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fonte_dir_ = new testenv::TempDir();
    testenv::MakeFirebirdDb(Fonte(), FonteFornecedores());
  }
  static void TearDownTestSuite() {
    delete fonte_dir_;
    fonte_dir_ = nullptr;
  }
  static fs::path Fonte() { return fonte_dir_->path() / "fornecedores.fdb"; }

  // Config.Ini in `dir` for `alvo`; the source through the embedded engine
  // or the Firebird server over TCP.
  static void Configurar(const fs::path& dir, const testenv::TargetDb& alvo, bool tcp,
                         const fs::path& fonte = Fonte()) {
    services::IniFile ini;
    ini.Set("Origem", "Host", tcp ? testenv::RequireEnv("FB_HOST") : "embedded");
    ini.Set("Origem", "Banco", fonte.string());
    ini.Set("Origem", "Porta", tcp ? testenv::RequireEnv("FB_PORT") : "");
    ini.Set("Origem", "Usuario", "SYSDBA");
    ini.Set("Origem", "Senha", tcp ? testenv::RequireEnv("ISC_PASSWORD") : "");
    ini.Set("Destino", "Host", testenv::RequireEnv("PGHOST"));
    ini.Set("Destino", "Banco", alvo.name());
    ini.Set("Destino", "Porta", testenv::RequireEnv("PGPORT"));
    ini.Set("Destino", "Usuario", testenv::RequireEnv("PGUSER"));
    ini.Set("Destino", "Senha", testenv::RequireEnv("PGPASSWORD"));
    ini.Save(dir / "Config.Ini");
  }

  // Starts the program in `dir` with standard error to dir/stderr.txt and
  // the signals `ignorados` ignored, as a parent such as nohup leaves them;
  // `preload`, a library loaded into it ahead of the others.
  static pid_t Lancar(const fs::path& dir, std::vector<std::string> args,
                      std::initializer_list<int> ignorados = {}, const char* preload = nullptr) {
    args.insert(args.begin(), {PROJETOIMP_BIN, "--config", "Config.Ini"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string erro = (dir / "stderr.txt").string();
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      const int nulo = open("/dev/null", O_RDWR);
      const int fd = open(erro.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(nulo, 0);
      dup2(nulo, 1);
      dup2(fd, 2);
      for (const int sinal : ignorados) signal(sinal, SIG_IGN);
      if (preload != nullptr) setenv("LD_PRELOAD", preload, 1);
      execv(argv[0], argv.data());
      _exit(127);
    }
    return pid;
  }

  static int Esperar(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  static std::string Ler(const fs::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Waits until the running routine has written some supplier rows (not
  // yet visible to other sessions, but they take room in the table).
  static bool EscrevendoFornecedores(const testenv::TargetDb& alvo, pid_t pid) {
    for (int i = 0; i < 3000; ++i) {
      if (waitpid(pid, nullptr, WNOHANG) != 0) return false;
      if (std::stoll("0" + alvo.Scalar("select pg_relation_size('data.fornecedor')")) > 32768) {
        return true;
      }
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  // Waits until /proc shows `sinal` in the process's set `conjunto`
  // ("SigCgt": a handler of its own is in place; "SigIgn": ignored); false
  // when it ended first.
  static bool NoConjunto(pid_t pid, const std::string& conjunto, int sinal) {
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    for (int i = 0; i < 20000; ++i) {
      if (waitpid(pid, nullptr, WNOHANG) != 0) return false;
      std::ifstream in(status);
      for (std::string linha; std::getline(in, linha);) {
        if (linha.rfind(conjunto + ":", 0) == 0 &&
            ((std::stoull(linha.substr(conjunto.size() + 1), nullptr, 16) >> (sinal - 1)) & 1U) !=
                0) {
          return true;
        }
      }
      std::this_thread::sleep_for(250us);
    }
    return false;
  }

  // Waits until the program's session waits for a lock another session
  // holds; gives the statement that waits ("" when it ended first).
  static std::string EsperandoBloqueio(const testenv::TargetDb& alvo, pid_t pid) {
    for (int i = 0; i < 2000; ++i) {
      if (waitpid(pid, nullptr, WNOHANG) != 0) return {};
      const std::string consulta = alvo.Scalar(
          "select query from pg_stat_activity where datname = current_database() "
          "and application_name = 'projetoimp' and wait_event_type = 'Lock'");
      if (!consulta.empty()) return consulta;
      std::this_thread::sleep_for(5ms);
    }
    return {};
  }

  // Prepares the target, so that the first statement of a run to wait is a
  // supplier's, and has `outra` hold the suppliers' table locked until it
  // rolls back.
  static void BloquearFornecedores(const fs::path& dir, const testenv::TargetDb& alvo,
                                   db::PgConnection& outra) {
    ASSERT_EQ(Esperar(Lancar(dir, {"--run", "chkValidaDependencia"})), 0)
        << Ler(dir / "stderr.txt");
    outra.Connect(alvo.settings());
    outra.StartTransaction();
    outra.ExecuteDirect("LOCK TABLE data.fornecedor IN EXCLUSIVE MODE");
  }

  static std::string NomeSinal(int sinal) {
    return sinal == SIGTERM ? "SIGTERM" : sinal == SIGINT ? "SIGINT" : "SIGHUP";
  }

  // Every row of the tables the supplier option writes, in one text.
  static std::string TabelasDoFornecedor(const testenv::TargetDb& alvo) {
    std::string r;
    for (const char* consulta :
         {"select md5(string_agg(f::text, '|' order by codigofornecedor)) from fornecedor f",
          "select count(*) || ':' || md5(string_agg(b::text, '|' order by codigobairro)) "
          "from bairro b",
          "select count(*) || ':' || md5(string_agg(c::text, '|' order by codigocidade)) "
          "from cidade c",
          "select string_agg(codigo || '=' || importado, ',' order by codigo) "
          "from controlemigracao"}) {
      r += alvo.Scalar(consulta) + "\n";
    }
    return r;
  }

  // Every table of the schema data but the run's own control and journal,
  // and every sequence: count and md5 of the rows, the sequence's state.
  static std::string Tabelas(const testenv::TargetDb& alvo) {
    const std::string nomes = alvo.Scalar(
        "select string_agg(tablename, ',' order by tablename) from pg_tables "
        "where schemaname = 'data' and tablename not like 'controle%'");
    std::string r;
    std::stringstream lista(nomes);
    for (std::string t; std::getline(lista, t, ',');) {
      r += t + " " +
           alvo.Scalar(
               "select count(*) || ':' || coalesce(md5(string_agg(x::text, '|' order by "
               "x::text)), '') from data." +
               t + " x") +
           "\n";
    }
    r += alvo.Scalar(
        "select string_agg(sequencename || '=' || coalesce(last_value::text, '-'), ',' "
        "order by sequencename) from pg_sequences where schemaname = 'data' "
        "and sequencename not like 'controle%'");
    return r;
  }

  // The lock wait the server sets for the target's new sessions.
  static void EsperaDeBloqueio(const testenv::TargetDb& alvo, const std::string& tempo) {
    alvo.Exec("alter database " + alvo.name() + " set lock_timeout = '" + tempo + "'");
  }

  static testenv::TempDir* fonte_dir_;
};

testenv::TempDir* Execucoes::fonte_dir_ = nullptr;

// kill -9 in the middle of the suppliers: nothing of the kind stays, and
// running the option again gives exactly the rows of a clean run.
TEST_F(Execucoes, AKindKilledMidwayIsFinishedByRunningItAgain) {
  testenv::TempDir limpo_dir;
  testenv::TargetDb limpo;
  Configurar(limpo_dir.path(), limpo, false);
  ASSERT_EQ(Esperar(Lancar(limpo_dir.path(), {"--run", "cb_Fornecedor"})), 0)
      << Ler(limpo_dir.path() / "stderr.txt");
  ASSERT_EQ(limpo.Scalar("select count(*) from fornecedor"), std::to_string(kFornecedores));

  testenv::TempDir dir;
  testenv::TargetDb alvo;
  Configurar(dir.path(), alvo, false);
  const pid_t pid = Lancar(dir.path(), {"--run", "cb_Fornecedor"});
  ASSERT_TRUE(EscrevendoFornecedores(alvo, pid)) << Ler(dir.path() / "stderr.txt");
  kill(pid, SIGKILL);
  const int status = Esperar(pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(alvo.Scalar("select count(*) from fornecedor"), "0");
  EXPECT_EQ(alvo.Scalar("select count(*) from cidade where nomecidade like 'Cidade %'"), "0");
  // The killed run's block as far as it got: its header, no entry for the
  // undone kind, no footer.
  const std::string morto = Ler(dir.path() / "InfoMigracao.log");
  EXPECT_NE(morto.find("\r\nInicio: "), std::string::npos) << morto;
  EXPECT_EQ(morto.find("Fornecedores Encontrados"), std::string::npos) << morto;
  EXPECT_EQ(morto.find("Fim:    "), std::string::npos) << morto;

  ASSERT_EQ(Esperar(Lancar(dir.path(), {"--run", "cb_Fornecedor"})), 0)
      << Ler(dir.path() / "stderr.txt");
  EXPECT_EQ(TabelasDoFornecedor(alvo), TabelasDoFornecedor(limpo));
  const std::string log = Ler(dir.path() / "InfoMigracao.log");
  EXPECT_EQ(log.substr(0, morto.size()), morto);
  EXPECT_NE(log.find("Fornecedores Encontrados", morto.size()), std::string::npos) << log;
  EXPECT_NE(log.find("Fim:    ", morto.size()), std::string::npos) << log;
}

// SIGTERM, SIGINT and SIGHUP with the source served over TCP: the step is
// undone and logged as failed, the log gets its footer, the message says
// why, exit status 1, and the process never dies of the signal.
TEST_F(Execucoes, ASignalStopsTheRunCleanly) {
  for (const int sinal : {SIGTERM, SIGINT, SIGHUP, SIGTERM}) {
    SCOPED_TRACE(strsignal(sinal));
    testenv::TempDir dir;
    testenv::TargetDb alvo;
    Configurar(dir.path(), alvo, true);
    const pid_t pid = Lancar(dir.path(), {"--run", "cb_Grupo,cb_Fornecedor"});
    ASSERT_TRUE(EscrevendoFornecedores(alvo, pid)) << Ler(dir.path() / "stderr.txt");
    kill(pid, sinal);
    const int status = Esperar(pid);
    const std::string erro = Ler(dir.path() / "stderr.txt");
    ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << WTERMSIG(status) << "\n" << erro;
    EXPECT_EQ(WEXITSTATUS(status), 1) << erro;
    EXPECT_NE(erro.find("Execução interrompida pelo sinal " + NomeSinal(sinal)), std::string::npos)
        << erro;
    EXPECT_EQ(alvo.Scalar("select count(*) from fornecedor"), "0");
    const std::string log = Ler(dir.path() / "InfoMigracao.log");
    EXPECT_NE(log.find("Funcionalidade: Migrar Fornecedor\r\nErro ao executar\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Fornecedores Encontrados"), std::string::npos) << log;
    EXPECT_NE(log.find("Fim:    "), std::string::npos) << log;
  }
}

// SIGTERM or SIGINT at any moment of the start: while the libraries load
// (the signal ends the process before it has touched anything), while the
// source is attached (the Firebird client then has a handler of its own in
// front of the program's), while the target is prepared. Exit status 1 with
// the message, never a crash nor a connection reported as failed.
TEST_F(Execucoes, ASignalAtAnyMomentOfTheStartEndsTheRunCleanly) {
  testenv::TempDir dir;
  testenv::TargetDb alvo;
  struct Caso {
    bool desde_os_tratadores;  // the delay counts from the handlers being in place
    int atraso_ms;
  };
  std::vector<Caso> casos{{.desde_os_tratadores = false, .atraso_ms = 1},
                          {.desde_os_tratadores = false, .atraso_ms = 5}};
  for (const int atraso : {0, 1, 2, 4, 7, 10, 14, 18, 22, 28, 35, 45, 60}) {
    casos.push_back({.desde_os_tratadores = true, .atraso_ms = atraso});
  }
  int rodada = 0;
  for (const bool tcp : {false, true}) {
    Configurar(dir.path(), alvo, tcp);
    for (const Caso& c : casos) {
      const int sinal = ++rodada % 2 == 0 ? SIGTERM : SIGINT;
      SCOPED_TRACE(NomeSinal(sinal) + " " + std::to_string(c.atraso_ms) + " ms after " +
                   (c.desde_os_tratadores ? "the handlers" : "the start") +
                   (tcp ? ", source over TCP" : ", embedded source"));
      const pid_t pid = Lancar(dir.path(), {"--run", "cb_Grupo,cb_Fornecedor"});
      if (c.desde_os_tratadores) {
        ASSERT_TRUE(NoConjunto(pid, "SigCgt", sinal)) << Ler(dir.path() / "stderr.txt");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(c.atraso_ms));
      kill(pid, sinal);
      const int status = Esperar(pid);
      const std::string erro = Ler(dir.path() / "stderr.txt");
      if (WIFSIGNALED(status) && !c.desde_os_tratadores) {
        EXPECT_EQ(WTERMSIG(status), sinal) << erro;
        continue;
      }
      ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << WTERMSIG(status) << "\n" << erro;
      EXPECT_EQ(WEXITSTATUS(status), 1) << erro;
      EXPECT_NE(erro.find("Execução interrompida pelo sinal " + NomeSinal(sinal)),
                std::string::npos)
          << erro;
      EXPECT_EQ(erro.find("shutdown"), std::string::npos) << erro;
    }
  }
}

// The Firebird client puts its own SIGTERM handler in front of the
// program's while it attaches; a signal at the very moment it does (before
// it has taken note of the program's) still ends the run cleanly.
TEST_F(Execucoes, ASignalWhileTheSourceClientTakesTheHandlerIsNotLost) {
  testenv::TempDir dir;
  testenv::TargetDb alvo;
  for (const bool tcp : {false, true}) {
    SCOPED_TRACE(tcp ? "source over TCP" : "embedded source");
    Configurar(dir.path(), alvo, tcp);
    const int status =
        Esperar(Lancar(dir.path(), {"--run", "cb_Grupo,cb_Fornecedor"}, {}, SINAL_NA_TROCA));
    const std::string erro = Ler(dir.path() / "stderr.txt");
    ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << WTERMSIG(status) << "\n" << erro;
    EXPECT_EQ(WEXITSTATUS(status), 1) << erro;
    EXPECT_NE(erro.find("Execução interrompida pelo sinal SIGTERM"), std::string::npos) << erro;
    EXPECT_EQ(alvo.Scalar("select count(*) from fornecedor"), "0");
  }
}

// Started with SIGHUP ignored (as under nohup), the run is not stopped by
// it, at the start or in the middle, and ends as it would alone.
TEST_F(Execucoes, ASignalIgnoredWhenTheProgramStartsStaysIgnored) {
  testenv::TempDir dir;
  testenv::TargetDb alvo;
  Configurar(dir.path(), alvo, false);
  const pid_t pid = Lancar(dir.path(), {"--run", "cb_Fornecedor"}, {SIGHUP});
  ASSERT_TRUE(NoConjunto(pid, "SigIgn", SIGHUP));
  for (const auto atraso : {2ms, 10ms, 20ms, 40ms}) {
    std::this_thread::sleep_for(atraso);
    kill(pid, SIGHUP);
  }
  ASSERT_TRUE(EscrevendoFornecedores(alvo, pid)) << Ler(dir.path() / "stderr.txt");
  kill(pid, SIGHUP);
  const int status = Esperar(pid);
  const std::string erro = Ler(dir.path() / "stderr.txt");
  ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << WTERMSIG(status) << "\n" << erro;
  EXPECT_EQ(WEXITSTATUS(status), 0) << erro;
  EXPECT_EQ(erro.find("interrompida"), std::string::npos) << erro;
  EXPECT_EQ(alvo.Scalar("select count(*) from fornecedor"), std::to_string(kFornecedores));
}

// A signal while the held suppliers wait for another session's lock ends
// the run at once: the cancelled rows are neither sent again nor replayed
// one by one, each of which would wait the whole lock_timeout (here 5 s,
// set by the server) again.
TEST_F(Execucoes, ASignalDuringALockWaitEndsTheRunAtOnce) {
  testenv::TempDir dir;
  testenv::TargetDb alvo;
  Configurar(dir.path(), alvo, false);
  EsperaDeBloqueio(alvo, "5s");
  db::PgConnection outra;
  ASSERT_NO_FATAL_FAILURE(BloquearFornecedores(dir.path(), alvo, outra));

  const pid_t pid = Lancar(dir.path(), {"--run", "cb_Fornecedor"});
  const std::string esperando = EsperandoBloqueio(alvo, pid);
  ASSERT_NE(esperando.find("FORNECEDOR"), std::string::npos)
      << esperando << Ler(dir.path() / "stderr.txt");
  std::this_thread::sleep_for(300ms);  // well inside the wait
  const auto inicio = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  const int status = Esperar(pid);
  const auto decorrido = std::chrono::steady_clock::now() - inicio;
  outra.Rollback();
  const std::string erro = Ler(dir.path() / "stderr.txt");
  ASSERT_TRUE(WIFEXITED(status)) << erro;
  EXPECT_EQ(WEXITSTATUS(status), 1) << erro;
  EXPECT_NE(erro.find("Execução interrompida pelo sinal SIGTERM"), std::string::npos) << erro;
  EXPECT_LT(decorrido, 1500ms) << erro;
  EXPECT_EQ(alvo.Scalar("select count(*) from fornecedor"), "0");
}

// Off a terminal a lock wait is one line of standard error when it begins,
// however many times the send is tried again before the lock goes.
TEST_F(Execucoes, ALockWaitIsOneLineOffATerminal) {
  testenv::TempDir dir;
  testenv::TargetDb alvo;
  Configurar(dir.path(), alvo, false);
  db::PgConnection outra;
  ASSERT_NO_FATAL_FAILURE(BloquearFornecedores(dir.path(), alvo, outra));

  const testenv::Ambiente espera_curta("PGOPTIONS", "-c lock_timeout=50ms");
  const pid_t pid = Lancar(dir.path(), {"--run", "cb_Fornecedor"});
  const std::string linha =
      "Aguardando outra sessão liberar um bloqueio na base de destino (tentativa 1 de 40)...\n";
  bool mostrou = false;
  for (int i = 0; i < 2000 && !mostrou; ++i) {
    mostrou = Ler(dir.path() / "stderr.txt").find(linha) != std::string::npos;
    if (!mostrou) std::this_thread::sleep_for(5ms);
  }
  // Several attempts go by before the lock goes.
  std::this_thread::sleep_for(1200ms);
  outra.Rollback();
  const int status = Esperar(pid);
  const std::string erro = Ler(dir.path() / "stderr.txt");
  ASSERT_TRUE(mostrou) << erro;
  ASSERT_TRUE(WIFEXITED(status)) << erro;
  EXPECT_EQ(WEXITSTATUS(status), 0) << erro;
  const auto inicio_linha = erro.find(linha);
  EXPECT_TRUE(inicio_linha == 0 || erro[inicio_linha - 1] == '\n') << erro;
  EXPECT_EQ(erro.find("Aguardando", inicio_linha + 1), std::string::npos) << erro;
  EXPECT_EQ(erro.find('\r'), std::string::npos) << erro;
  EXPECT_EQ(alvo.Scalar("select count(*) from fornecedor"), std::to_string(kFornecedores));
}

// Standard error piped into a reader that goes away: the run goes on to
// its end.
TEST_F(Execucoes, AClosedConsoleDoesNotStopTheRun) {
  testenv::TempDir dir;
  testenv::TargetDb alvo;
  Configurar(dir.path(), alvo, false);
  {
    std::ofstream script(dir.path() / "rodar.sh");
    script << "cd '" << dir.path().string() << "' && '" << PROJETOIMP_BIN
           << "' --config Config.Ini --run cb_Fornecedor 2>&1 >/dev/null | head -c 1 >/dev/null\n"
           << "exit ${PIPESTATUS[0]}\n";
  }
  const int status = std::system(("bash '" + (dir.path() / "rodar.sh").string() + "'").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(Ler(dir.path() / "InfoMigracao.log")
                .find("Fornecedores Encontrados: " + std::to_string(kFornecedores)),
            std::string::npos);
}

// While one run holds the target, a second one is refused before it
// writes anything, with exit status 3.
TEST_F(Execucoes, ASecondRunOnTheSameTargetIsRefused) {
  testenv::TempDir dir;
  testenv::TargetDb alvo;
  Configurar(dir.path(), alvo, false);
  db::PgConnection primeira;
  primeira.Connect(alvo.settings());
  primeira.ExecuteDirect("select pg_advisory_lock(7208513017)");

  const int status = Esperar(Lancar(dir.path(), {"--run", "cb_Fornecedor"}));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_NE(Ler(dir.path() / "stderr.txt").find(run::kMsgOutraExecucao), std::string::npos);
  EXPECT_EQ(alvo.Scalar("select count(*) from pg_tables where tablename = 'controlemigracao'"),
            "0");

  primeira.Disconnect();
  EXPECT_EQ(Esperar(Lancar(dir.path(), {"--run", "cb_Fornecedor"})), 0);
}

// The window program ends on SIGTERM even while a message box waits for a
// person (here: the box saying the target could not be reached).
TEST_F(Execucoes, TheWindowEndsOnSigtermWithABoxOpen) {
  testenv::TempDir dir;
  testenv::TargetDb alvo;
  Configurar(dir.path(), alvo, false);
  services::IniFile ini = services::IniFile::Load(dir.path() / "Config.Ini");
  ini.Set("Destino", "Senha", "senha-errada");
  ini.Save(dir.path() / "Config.Ini");
  const pid_t pid = [&] {
    const testenv::Ambiente sem_tela("QT_QPA_PLATFORM", "offscreen");
    return Lancar(dir.path(), {});
  }();
  std::this_thread::sleep_for(2s);
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) GTEST_SKIP() << "built without windows";
    FAIL() << "the window program ended by itself: " << Ler(dir.path() / "stderr.txt");
  }
  kill(pid, SIGTERM);
  bool terminou = false;
  for (int i = 0; i < 200 && !terminou; ++i) {
    terminou = waitpid(pid, &status, WNOHANG) == pid;
    if (!terminou) std::this_thread::sleep_for(50ms);
  }
  if (!terminou) {
    kill(pid, SIGKILL);
    Esperar(pid);
  }
  ASSERT_TRUE(terminou) << "still running 10 s after SIGTERM";
  const std::string erro = Ler(dir.path() / "stderr.txt");
  ASSERT_TRUE(WIFEXITED(status)) << erro;
  EXPECT_EQ(WEXITSTATUS(status), 1) << erro;
  EXPECT_NE(erro.find("Execução interrompida pelo sinal SIGTERM"), std::string::npos) << erro;
}

// Another session's lock: each wait is bounded, the retries are shown, and
// the routine fails naming the statement; the run goes on with the next
// step.
TEST(LockDeOutraSessao, TheWaitIsShownAndEndsWithTheMessage) {
  // The short wait holds for the routine's connection, made here.
  testenv::AmbienteRotina amb = [] {
    const testenv::Ambiente espera_curta("PGOPTIONS", "-c lock_timeout=10ms");
    return testenv::AmbienteRotina(std::string(testenv::kFonteCliente) + R"(
INSERT INTO T_CLIENTE (CD_CLIENTE, NM_CLIENTE) VALUES (1, 'Ana');
INSERT INTO T_CLIENTE (CD_CLIENTE, NM_CLIENTE) VALUES (2, 'Bia');
INSERT INTO T_PACIENTE (CD_PACIENTE, CD_CLIENTE, NM_PACIENTE) VALUES (7, NULL, 'Caio');
)");
  }();
  // As on a second run: the program's own column is already there.
  amb.target().Exec("ALTER TABLE data.cliente ADD COLUMN codigoclientefc integer");
  db::PgConnection outra;
  outra.Connect(amb.target().settings());
  outra.StartTransaction();
  outra.ExecuteDirect("LOCK TABLE data.cliente IN EXCLUSIVE MODE");

  amb.ctx().parametros.Marcar("cb_Cliente", true);
  const run::ResultadoExecucao r = run::IniciarMigracao(amb.ctx(), migrations::TabelaEtapas());
  outra.Rollback();
  EXPECT_TRUE(r.erro);
  const auto& ev = amb.ui().eventos;
  for (const char* tentativa : {"1", "40"}) {
    EXPECT_NE(std::find(ev.begin(), ev.end(),
                        std::string("ExibirAviso Aguardando outra sessão liberar um bloqueio na "
                                    "base de destino (tentativa ") +
                            tentativa + " de 40)..."),
              ev.end())
        << tentativa;
  }
  ASSERT_FALSE(amb.ui().mensagens.empty());
  const std::string& erro = amb.ui().mensagens.front();
  EXPECT_NE(erro.find("Erro ao importar clientes!"), std::string::npos) << erro;
  EXPECT_NE(erro.find("another session holds a lock"), std::string::npos) << erro;
  EXPECT_NE(erro.find("CLIENTE"), std::string::npos) << erro;
  const std::string& fim = amb.ui().mensagens.back();
  EXPECT_EQ(fim.rfind(std::string(run::kMsgConcluido) + "\n\nImportar Cliente\n", 0), 0u) << fim;
  EXPECT_NE(fim.find(": Erro ao executar\n  Migrar Pacientes: Pacientes Encontrados: "),
            std::string::npos)
      << fim;
  EXPECT_EQ(amb.Scalar("select count(*) from cliente"), "0");
  // The patients' routine ran after the failed one.
  const auto log = amb.LinhasLog();
  const auto pacientes = std::find(log.begin(), log.end(), "Funcionalidade: Migrar Pacientes");
  ASSERT_NE(pacientes, log.end());
  EXPECT_EQ(pacientes[1].rfind("Pacientes Encontrados: ", 0), 0u) << pacientes[1];
  EXPECT_EQ(std::count(amb.ui().mensagens.begin(), amb.ui().mensagens.end(), erro), 1);
}

// A first-run clean-up the target refuses leaves no control tables, so the
// next run tries it again instead of mixing old rows with migrated ones.
TEST(LimpezaInicial, ARefusedCleanUpIsTriedAgainByTheNextRun) {
  testenv::TargetDb alvo;
  alvo.Exec(
      "INSERT INTO fornecedor (codigofornecedor, nomefornecedor) VALUES (1, 'Antigo');"
      "CREATE TABLE public.contrato (fornecedor integer REFERENCES data.fornecedor);"
      "INSERT INTO public.contrato VALUES (1)");
  db::PgConnection c;
  c.Connect(alvo.settings());
  testenv::RecordingInteracao ui;
  run::ControleMigracao controle(c, ui);
  EXPECT_THROW(controle.PrepararBaseDestino(), db::Error);
  c.EndAll();
  EXPECT_EQ(alvo.Scalar("select count(*) from pg_tables where tablename like 'controlemigracao%'"),
            "0");
  EXPECT_EQ(alvo.Scalar("select count(*) from fornecedor"), "1");

  alvo.Exec("DROP TABLE public.contrato");
  controle.PrepararBaseDestino();
  c.CommitAll();
  EXPECT_EQ(alvo.Scalar("select count(*) from pg_tables where tablename like 'controlemigracao%'"),
            "2");
  EXPECT_EQ(alvo.Scalar("select count(*) from fornecedor"), "0");
}

}  // namespace

namespace {

constexpr const char* kOpcoesAmostra =
    "cb_Grupo,cb_Fornecedor,cb_Produto,cb_Medico,cb_Cliente,cb_Lote";

// Killed between the customers and the patients of the step "Cliente"
// (another session's lock holds the patients), the run is offered for
// continuation; continuing it runs exactly what did not end, and the target
// ends as one clean run leaves it, sequences included.
TEST_F(Execucoes, AKilledRunContinuedEndsAsACleanRun) {
  const fs::path amostra = testenv::RequireEnv("PROJETOIMP_SOURCE_FDB");
  testenv::TempDir limpo_dir;
  testenv::TargetDb limpo;
  Configurar(limpo_dir.path(), limpo, false, amostra);
  ASSERT_EQ(Esperar(Lancar(limpo_dir.path(), {"--run", "cb_formafarmaceutica"})), 0);
  ASSERT_EQ(Esperar(Lancar(limpo_dir.path(), {"--run", kOpcoesAmostra})), 0)
      << Ler(limpo_dir.path() / "stderr.txt");

  testenv::TempDir dir;
  testenv::TargetDb alvo;
  Configurar(dir.path(), alvo, false, amostra);
  ASSERT_EQ(Esperar(Lancar(dir.path(), {"--run", "cb_formafarmaceutica"})), 0);
  EsperaDeBloqueio(alvo, "60s");
  {
    db::PgConnection bloqueio;
    bloqueio.Connect(alvo.settings());
    bloqueio.ExecuteDirect("begin; lock table data.paciente in access exclusive mode");
    const pid_t pid = Lancar(dir.path(), {"--run", kOpcoesAmostra});
    ASSERT_FALSE(EsperandoBloqueio(alvo, pid).empty()) << Ler(dir.path() / "stderr.txt");
    EXPECT_NE(alvo.Scalar("select count(*) from cliente"), "0");  // the customers ended
    kill(pid, SIGKILL);
    Esperar(pid);
  }
  // The interrupted block stays in the log as far as it got.
  const std::string antes = Ler(dir.path() / "InfoMigracao.log");
  EXPECT_NE(antes.find("Funcionalidade: Migrar Clientes\r\n"), std::string::npos) << antes;
  EXPECT_EQ(antes.find("Funcionalidade: Migrar Pacientes"), std::string::npos) << antes;

  const pid_t pid = Lancar(dir.path(), {"--continuar"});
  ASSERT_EQ(Esperar(pid), 0) << Ler(dir.path() / "stderr.txt");
  EXPECT_EQ(Tabelas(alvo), Tabelas(limpo));
  const std::string log = Ler(dir.path() / "InfoMigracao.log");
  EXPECT_EQ(log.rfind(antes, 0), 0U);  // kept byte for byte
  const std::string continuacao = log.substr(antes.size());
  EXPECT_NE(continuacao.find(" interrompida (iniciada em "), std::string::npos)  // Windows-1252
      << continuacao;
  // Only the patients ran again; the steps that ended did not.
  EXPECT_NE(continuacao.find("Funcionalidade: Migrar Pacientes"), std::string::npos) << continuacao;
  EXPECT_EQ(continuacao.find("Funcionalidade: Migrar Clientes"), std::string::npos) << continuacao;
  EXPECT_EQ(continuacao.find("Migrar Grupo"), std::string::npos) << continuacao;
  EXPECT_NE(continuacao.find("Lotes Encontrados"), std::string::npos) << continuacao;

  // Nothing is left to continue.
  EXPECT_EQ(WEXITSTATUS(Esperar(Lancar(dir.path(), {"--continuar"}))), 2);
  EXPECT_NE(Ler(dir.path() / "stderr.txt").find("Não há execução interrompida"), std::string::npos);
}

// A connection lost in the middle of a kind abandons the kind whole and
// stops the run with a message naming the connection; continuing the run
// once the connection is back finishes the job.
TEST_F(Execucoes, ALostConnectionAbandonsTheKindAndTheRunIsContinued) {
  struct Caso {
    const char* base;
    std::function<void(const testenv::TargetDb&)> cortar;
  };
  const Caso casos[] = {
      {"origem",
       [](const testenv::TargetDb&) {
         testenv::TempDir d;
         const fs::path script = d.path() / "cortar.sql";
         std::ofstream(script) << "connect '" << testenv::RequireEnv("FB_HOST") << "/"
                               << testenv::RequireEnv("FB_PORT") << ":" << Fonte().string()
                               << "' user 'SYSDBA' password '"
                               << testenv::RequireEnv("ISC_PASSWORD")
                               << "';\ndelete from mon$attachments where mon$attachment_id <> "
                                  "current_connection;\ncommit;\n";
         const std::string cmd = "isql-fb -q -i '" + script.string() + "' > /dev/null 2>&1";
         ASSERT_EQ(std::system(cmd.c_str()), 0);
       }},
      {"destino",
       [](const testenv::TargetDb& alvo) {
         alvo.Exec("select pg_terminate_backend(pid) from pg_stat_activity where datname = '" +
                   alvo.name() +
                   "' and application_name = 'projetoimp' and backend_xid is not null");
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.base);
    testenv::TempDir dir;
    testenv::TargetDb alvo;
    Configurar(dir.path(), alvo, true);
    EsperaDeBloqueio(alvo, "60s");
    // The suppliers' first new city waits for this lock: the cut comes in
    // the middle of the kind, with its first rows read.
    auto bloqueio = std::make_unique<db::PgConnection>();
    bloqueio->Connect(alvo.settings());
    bloqueio->ExecuteDirect("begin; lock table data.cidade in share mode");
    const pid_t pid = Lancar(dir.path(), {"--run", "cb_Grupo,cb_Fornecedor"});
    ASSERT_FALSE(EsperandoBloqueio(alvo, pid).empty()) << Ler(dir.path() / "stderr.txt");
    c.cortar(alvo);
    bloqueio.reset();
    const int status = Esperar(pid);
    const std::string erro = Ler(dir.path() / "stderr.txt");
    ASSERT_TRUE(WIFEXITED(status)) << erro;
    EXPECT_EQ(WEXITSTATUS(status), 1) << erro;
    EXPECT_NE(erro.find(std::string("A conexão com a base de ") + c.base + " foi perdida"),
              std::string::npos)
        << erro;
    EXPECT_EQ(alvo.Scalar("select count(*) from fornecedor"), "0");
    const std::string log = Ler(dir.path() / "InfoMigracao.log");
    EXPECT_NE(log.find("Funcionalidade: Migrar Fornecedor\r\nErro ao executar\r\n"),
              std::string::npos)
        << log;

    ASSERT_EQ(Esperar(Lancar(dir.path(), {"--continuar"})), 0) << Ler(dir.path() / "stderr.txt");
    EXPECT_EQ(alvo.Scalar("select count(*) from fornecedor"), std::to_string(kFornecedores));
    const std::string depois = Ler(dir.path() / "InfoMigracao.log");
    const auto primeiro = depois.find("Funcionalidade: Migrar Grupo");
    ASSERT_NE(primeiro, std::string::npos) << depois;
    EXPECT_EQ(depois.find("Funcionalidade: Migrar Grupo", primeiro + 1), std::string::npos)
        << depois;  // the groups ended before the cut and did not run again
  }
}

}  // namespace

namespace {

// Another session's lock on the customers during the first run's column
// check holds that step only: after its waits it is that step's error, and
// the steps after it run.
TEST_F(Execucoes, ALockInAColumnCheckFailsThatStepAndTheRunGoesOn) {
  const fs::path amostra = testenv::RequireEnv("PROJETOIMP_SOURCE_FDB");
  testenv::TempDir dir;
  testenv::TargetDb alvo;
  Configurar(dir.path(), alvo, false, amostra);
  ASSERT_EQ(alvo.Scalar("select count(*) from information_schema.columns where table_schema = "
                        "'data' and table_name = 'cliente' and column_name = 'codigoclientefc'"),
            "0");
  EsperaDeBloqueio(alvo, "50ms");
  db::PgConnection bloqueio;
  bloqueio.Connect(alvo.settings());
  bloqueio.ExecuteDirect("begin; select count(*) from data.cliente");
  const pid_t pid = Lancar(dir.path(), {"--run", "cb_Grupo,cb_Cliente,cb_formafarmaceutica"});
  const int status = Esperar(pid);
  const std::string erro = Ler(dir.path() / "stderr.txt");
  ASSERT_TRUE(WIFEXITED(status)) << erro;
  EXPECT_EQ(WEXITSTATUS(status), 1) << erro;
  EXPECT_NE(erro.find("Processo concluído"), std::string::npos) << erro;
  const std::string log = Ler(dir.path() / "InfoMigracao.log");
  EXPECT_NE(log.find("Funcionalidade: Importar Cliente\r\nErro ao executar\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Fim:    "), std::string::npos) << log;
  // The step after it ran.
  EXPECT_NE(alvo.Scalar("select count(*) from formafarmaceutica"), "0");
  EXPECT_EQ(alvo.Scalar("select count(*) from cliente"), "0");
}

}  // namespace

namespace {

// A folder that takes no file: the run is refused before the target is
// prepared or anything is written, and the log there stays as it was.
TEST_F(Execucoes, AFolderThatTakesNoFileRefusesTheRunBeforeAnythingIsWritten) {
  testenv::TempDir dir;
  testenv::TargetDb alvo;
  Configurar(dir.path(), alvo, false);
  const std::string anterior = "bloco anterior\r\n";
  testenv::EscreverArquivo(dir.path() / "InfoMigracao.log", anterior);
  testenv::EscreverArquivo(dir.path() / "stderr.txt", "");
  const testenv::PastaSemGravacao trancada(dir.path());
  if (!trancada.Ativa()) GTEST_SKIP() << "this file system cannot refuse new files here";
  const int status = Esperar(Lancar(dir.path(), {"--run", "cb_Grupo,cb_Fornecedor"}));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string erro = Ler(dir.path() / "stderr.txt");
  EXPECT_NE(erro.find("InfoMigracao.log"), std::string::npos) << erro;
  EXPECT_EQ(testenv::LerArquivo(dir.path() / "InfoMigracao.log"), anterior);
  EXPECT_EQ(alvo.Scalar("select count(*) from pg_tables where tablename = 'controlemigracao'"),
            "0");
  EXPECT_EQ(alvo.Scalar("select count(*) from fornecedor"), "0");
}

}  // namespace
