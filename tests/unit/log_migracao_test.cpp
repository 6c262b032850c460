#include "run/log_migracao.h"
#include <functional>

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

#include "platform/arquivo_atomico.h"
#include "platform/sistema.h"
#include "support/ambiente.h"
#include "support/arquivos.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

// Expected bytes are Windows-1252, written in octal so no escape runs into the
// letters after it: \351 é, \347 ç, \343 ã, \363 ó.
const std::string kAst = std::string(50, '*') + "\r\n";

system_clock::time_point Local(int ano, int mes, int dia, int h, int m, int s) {
  std::tm t{};
  t.tm_year = ano - 1900;
  t.tm_mon = mes - 1;
  t.tm_mday = dia;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  t.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&t));
}

std::tm Tm(int ano, int mes, int dia, int h, int m, int s) {
  return services::HoraLocal(Local(ano, mes, dia, h, m, s));
}

run::LogMigracao::Relogio Fixo(system_clock::time_point t) {
  return [t] { return t; };
}

// Advances one second per read, so every date and time shows which read
// produced it.
run::LogMigracao::Relogio Andando(system_clock::time_point inicio) {
  auto agora = std::make_shared<system_clock::time_point>(inicio);
  return [agora] {
    const auto t = *agora;
    *agora += std::chrono::seconds(1);
    return t;
  };
}

// Lowers the largest file this process may write while it lives; the
// write past it then fails with EFBIG instead of SIGXFSZ ending the test.
class LimiteTamanho {
 public:
  explicit LimiteTamanho(std::uintmax_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &antes_);
    rlimit novo = antes_;
    novo.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &novo);
    sinal_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~LimiteTamanho() {
    ::setrlimit(RLIMIT_FSIZE, &antes_);
    std::signal(SIGXFSZ, sinal_);
  }
  LimiteTamanho(const LimiteTamanho&) = delete;
  LimiteTamanho& operator=(const LimiteTamanho&) = delete;

 private:
  rlimit antes_{};
  void (*sinal_)(int) = SIG_DFL;
};

using testenv::Ambiente;

class LogMigracaoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modelo = (fs::temp_directory_path() / "log_migracao_XXXXXX").string();
    ASSERT_NE(::mkdtemp(modelo.data()), nullptr);
    dir_ = modelo;
    path_ = dir_ / "InfoMigracao.log";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Escrever(const std::string& bytes) { testenv::EscreverArquivo(path_, bytes); }
  std::string Ler() { return testenv::LerArquivo(path_); }
  // `passo` must raise ErroArquivo naming `arquivo` (the log unless given),
  // its reason the system's for `motivo`, after the temporary file's name
  // when it was that file that failed.
  void EsperarFalha(const std::function<void()>& passo, int motivo, fs::path arquivo = {}) {
    if (arquivo.empty()) arquivo = path_;
    try {
      passo();
      ADD_FAILURE() << "did not fail";
    } catch (const services::ErroArquivo& e) {
      EXPECT_EQ(e.arquivo(), arquivo);
      EXPECT_TRUE(e.causa() == std::strerror(motivo) ||
                  e.causa().ends_with(std::string(".tmp: ") + std::strerror(motivo)))
          << e.what();
    }
  }
  std::set<std::string> Nomes() const { return testenv::NomesNaPasta(dir_); }

  // Dates and times in the fixed "no regional setting" form.
  Ambiente lc_all_{"LC_ALL", "C"};
  fs::path dir_;
  fs::path path_;
};

TEST_F(LogMigracaoTest, OneRunWritesHeaderEntriesAndFooterInCp1252WithCrLf) {
  run::LogMigracao log(path_, Fixo(Local(2026, 3, 5, 7, 8, 9)));
  log.CriarLog();
  log.IniciarLog();
  log.RegistrarLog("Migrar Médico", "Médicos Encontrados: 3 | Gravados: 2");
  log.RegistrarLog("Migrar Fornecedor", "Erro ao executar\r\nviolação de chave");
  log.FinalizarLog();

  EXPECT_EQ(Ler(), kAst +
                       "Inicio: 05/03/2026 Hora: 07:08:09\r\n"
                       "\r\n"
                       "Funcionalidade: Migrar M\351dico\r\n"
                       "M\351dicos Encontrados: 3 | Gravados: 2\r\n"
                       "\r\n"
                       "Funcionalidade: Migrar Fornecedor\r\n"
                       "Erro ao executar\r\nviola\347\343o de chave\r\n"
                       "\r\n"
                       "Fim:    05/03/2026 Hora: 07:08:09\r\n" +
                       kAst + "\r\n\r\n");
  // In memory the text stays UTF-8 and a message with line breaks is one line.
  EXPECT_EQ(log.linhas().at(3), "Funcionalidade: Migrar Médico");
  EXPECT_EQ(log.linhas().at(7), "Erro ao executar\r\nviolação de chave");
  EXPECT_EQ(log.linhas().size(), 13U);
  EXPECT_EQ(Nomes(), std::set<std::string>{"InfoMigracao.log"});  // no temporary file left
}

TEST_F(LogMigracaoTest, RunsAppendTheirBlocksAcrossStartsAndWithinOneStart) {
  {
    run::LogMigracao primeira(path_, Fixo(Local(2026, 3, 5, 7, 8, 9)));
    primeira.CriarLog();
    primeira.IniciarLog();
    primeira.RegistrarLog("Migrar Grupo", "Grupos Encontrados: 2 | Gravados: 2");
    primeira.FinalizarLog();
  }
  const std::string bloco1 = kAst +
                             "Inicio: 05/03/2026 Hora: 07:08:09\r\n\r\n"
                             "Funcionalidade: Migrar Grupo\r\n"
                             "Grupos Encontrados: 2 | Gravados: 2\r\n\r\n"
                             "Fim:    05/03/2026 Hora: 07:08:09\r\n" +
                             kAst + "\r\n\r\n";
  ASSERT_EQ(Ler(), bloco1);

  // A second start whose run crosses midnight: the date and the time are
  // separate reads, date first; then a second, empty run in the same start.
  run::LogMigracao segunda(path_, Andando(Local(2026, 3, 5, 23, 59, 58)));
  segunda.CriarLog();
  segunda.IniciarLog();
  segunda.RegistrarLog("Migrar Produto", "Produtos Encontrados: 0 | Gravados: 0");
  segunda.FinalizarLog();
  segunda.IniciarLog();
  segunda.FinalizarLog();

  const std::string bloco2 = kAst +
                             "Inicio: 05/03/2026 Hora: 23:59:59\r\n\r\n"
                             "Funcionalidade: Migrar Produto\r\n"
                             "Produtos Encontrados: 0 | Gravados: 0\r\n\r\n"
                             "Fim:    06/03/2026 Hora: 00:00:01\r\n" +
                             kAst + "\r\n\r\n";
  const std::string bloco3 = kAst +
                             "Inicio: 06/03/2026 Hora: 00:00:03\r\n\r\n"
                             "Fim:    06/03/2026 Hora: 00:00:05\r\n" +
                             kAst + "\r\n\r\n";
  EXPECT_EQ(Ler(), bloco1 + bloco2 + bloco3);
}

TEST_F(LogMigracaoTest, EachRunStartsFromTheFileNotFromWhatIsInMemory) {
  run::LogMigracao log(path_, Fixo(Local(2026, 3, 5, 7, 8, 9)));
  const std::string vazio = kAst +
                            "Inicio: 05/03/2026 Hora: 07:08:09\r\n\r\n"
                            "Fim:    05/03/2026 Hora: 07:08:09\r\n" +
                            kAst + "\r\n\r\n";
  log.CriarLog();
  log.IniciarLog();
  log.FinalizarLog();

  Escrever("limpo pelo t\351cnico\r\n");  // edited between runs
  log.IniciarLog();
  log.FinalizarLog();
  EXPECT_EQ(Ler(), "limpo pelo t\351cnico\r\n" + vazio);

  fs::remove(path_);  // deleted between runs
  log.IniciarLog();
  log.FinalizarLog();
  EXPECT_EQ(Ler(), vazio);
}

TEST_F(LogMigracaoTest, MissingFileIsCreatedEmptyAtOnce) {
  for (auto carregar : {&run::LogMigracao::CriarLog, &run::LogMigracao::CarregarLog}) {
    fs::remove(path_);
    run::LogMigracao log(path_);
    log.RegistrarLog("Migrar Grupo", "antes");  // replaced, never saved
    (log.*carregar)();
    EXPECT_TRUE(log.linhas().empty());
    ASSERT_TRUE(fs::is_regular_file(path_));
    EXPECT_EQ(fs::file_size(path_), 0U);
  }
}

TEST_F(LogMigracaoTest, ExistingFileIsLoadedLineByLineAndWrittenBackUnchanged) {
  struct Caso {
    std::string arquivo;
    std::vector<std::string> linhas;
    std::string regravado;  // the bytes before the appended footer
  };
  const std::vector<Caso> casos = {
      {"", {}, ""},
      {"\r\n", {""}, "\r\n"},
      {"a\r\nb\r\n", {"a", "b"}, "a\r\nb\r\n"},
      {"a\r\n\r\n\r\n", {"a", "", ""}, "a\r\n\r\n\r\n"},
      {"M\351dico\r\n", {"Médico"}, "M\351dico\r\n"},
      {"x\ry\r\r\n", {"x\ry\r"}, "x\ry\r\r\n"},  // only the CR before LF ends a line
      // Earlier line ends stay as they were; a last line without one gets
      // CR LF, so the new block starts on a line of its own.
      {"a\nb\n", {"a", "b"}, "a\nb\n"},
      {"a\r\nb", {"a", "b"}, "a\r\nb\r\n"},
      {"a\rb\r", {"a\rb"}, "a\rb\r\r\n"},
  };
  const std::string rodape = "Fim:    05/03/2026 Hora: 07:08:09\r\n" + kAst + "\r\n\r\n";
  for (auto carregar : {&run::LogMigracao::CriarLog, &run::LogMigracao::CarregarLog}) {
    for (const auto& c : casos) {
      SCOPED_TRACE(testing::PrintToString(c.arquivo));
      Escrever(c.arquivo);
      run::LogMigracao log(path_, Fixo(Local(2026, 3, 5, 7, 8, 9)));
      log.RegistrarLog("Migrar Grupo", "antes");  // replaced by the file's lines
      (log.*carregar)();
      EXPECT_EQ(log.linhas(), c.linhas);
      EXPECT_EQ(Ler(), c.arquivo);  // loading never writes
      log.FinalizarLog();
      EXPECT_EQ(Ler(), c.regravado + rodape);
    }
  }
}

TEST_F(LogMigracaoTest, EarlierContentIsCopiedByteForByteAndOnlyTheRunIsEncoded) {
  // UTF-8 written by another program, the five bytes Windows-1252 leaves
  // undefined, LF-only lines and no line end at the very end: decoding and
  // encoding these again would turn c3 81 into c3 3f, the five bytes into
  // "?" and LF into CR LF.
  const std::string antigo =
      "Funcionalidade: Migrar Grupo\r\n"
      "Cl\xc3\x81udio\n"
      "x\x81\x8d\x8f\x90\x9dy\n"
      "\xe9 fim sem quebra";
  Escrever(antigo);
  run::LogMigracao log(path_, Fixo(Local(2026, 3, 5, 7, 8, 9)));
  log.IniciarLog();
  log.RegistrarLog("Migrar Médico", "Médicos Encontrados: 1 | Gravados: 1");
  log.FinalizarLog();

  EXPECT_EQ(Ler(), antigo + "\r\n" + kAst +
                       "Inicio: 05/03/2026 Hora: 07:08:09\r\n"
                       "\r\n"
                       "Funcionalidade: Migrar M\351dico\r\n"
                       "M\351dicos Encontrados: 1 | Gravados: 1\r\n"
                       "\r\n"
                       "Fim:    05/03/2026 Hora: 07:08:09\r\n" +
                       kAst + "\r\n\r\n");
  // The earlier lines are still there to read, decoded as Windows-1252.
  ASSERT_GE(log.linhas().size(), 5U);
  EXPECT_EQ(log.linhas()[1], "ClÃ?udio");
  EXPECT_EQ(log.linhas()[2], "x?????y");
  EXPECT_EQ(log.linhas()[3], "é fim sem quebra");
  EXPECT_EQ(log.linhas()[4], std::string(50, '*'));

  // A second run in the same start copies the first run's bytes as well.
  const std::string depois_da_primeira = Ler();
  log.IniciarLog();
  log.FinalizarLog();
  EXPECT_EQ(Ler().substr(0, depois_da_primeira.size()), depois_da_primeira);
}

// A save that fails leaves the log as the save before it left it: the
// earlier content and the run's block so far, nothing half written, no
// temporary file. The error names the log and the system's reason.
// The pieces of a block, in Windows-1252 with CR LF; `momento` as in
// "05/03/2026 Hora: 07:08:09".
std::string Cabecalho(const std::string& momento) {
  return kAst + "Inicio: " + momento + "\r\n\r\n";
}
std::string Entrada(const std::string& funcionalidade, const std::string& mensagem) {
  return "Funcionalidade: " + funcionalidade + "\r\n" + mensagem + "\r\n\r\n";
}
std::string Rodape(const std::string& momento) {
  return "Fim:    " + momento + "\r\n" + kAst + "\r\n\r\n";
}

// A run killed half-way must leave its account as far as it got: the file
// holds the block so far after every step, and a run that never reaches
// its footer (here: the object goes without FinalizarLog) leaves its header
// and entries; the next run appends after them.
TEST_F(LogMigracaoTest, TheBlockIsSavedAsTheRunGoesAndAnUnfinishedOneStays) {
  const std::string antigo = "hist\363rico\r\n";
  const std::string cabecalho = Cabecalho("05/03/2026 Hora: 07:08:09");
  const std::string grupo = Entrada("Migrar Grupo", "Grupos Encontrados: 2 | Gravados: 2");
  const std::string medico = Entrada("Migrar M\351dico", "M\351dicos Encontrados: 1 | Gravados: 1");
  Escrever(antigo);
  {
    run::LogMigracao log(path_, Fixo(Local(2026, 3, 5, 7, 8, 9)));
    log.IniciarLog();
    EXPECT_EQ(Ler(), antigo + cabecalho);
    log.RegistrarLog("Migrar Grupo", "Grupos Encontrados: 2 | Gravados: 2");
    EXPECT_EQ(Ler(), antigo + cabecalho + grupo);
    const std::size_t antes = log.linhas().size();
    log.RegistrarLog("Migrar Produto", "Produtos Encontrados: 5 | Gravados: 5");
    log.DescartarDesde(antes);  // undone: no longer in the file either
    EXPECT_EQ(Ler(), antigo + cabecalho + grupo);
    log.RegistrarLog("Migrar Médico", "Médicos Encontrados: 1 | Gravados: 1");
    EXPECT_EQ(Ler(), antigo + cabecalho + grupo + medico);
  }
  EXPECT_EQ(Ler(), antigo + cabecalho + grupo + medico);

  run::LogMigracao proxima(path_, Fixo(Local(2026, 3, 5, 8, 0, 0)));
  proxima.IniciarLog();
  proxima.FinalizarLog();
  EXPECT_EQ(Ler(), antigo + cabecalho + grupo + medico + Cabecalho("05/03/2026 Hora: 08:00:00") +
                       Rodape("05/03/2026 Hora: 08:00:00"));
}

// Two runs from one folder at once (against two targets): each save reads
// the file afresh and replaces only its own block, so neither loses the
// other's, and the earlier content (here without a line end at its end)
// stays byte for byte. Started in the same second, both headers are the
// same bytes, and each run must still find its own block.
TEST_F(LogMigracaoTest, TwoRunsAtOnceOnOneFileEachKeepTheirBlock) {
  struct Caso {
    const char* nome;
    int segundo_b;
    const char* hora_b;
  };
  const Caso casos[] = {{"different seconds", 10, "07:08:10"}, {"same second", 9, "07:08:09"}};
  const std::string antigo = "Funcionalidade: Migrar Grupo\r\nCl\xc3\x81udio sem quebra";
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Escrever(antigo);
    const std::string momento_a = "05/03/2026 Hora: 07:08:09";
    const std::string momento_b = std::string("05/03/2026 Hora: ") + c.hora_b;
    run::LogMigracao a(path_, Fixo(Local(2026, 3, 5, 7, 8, 9)));
    run::LogMigracao b(path_, Fixo(Local(2026, 3, 5, 7, 8, c.segundo_b)));
    a.IniciarLog();
    b.IniciarLog();
    a.RegistrarLog("Migrar Grupo", "Grupos Encontrados: 2 | Gravados: 2");
    b.RegistrarLog("Migrar Cliente", "Clientes Encontrados: 3 | Gravados: 3");
    const std::size_t antes = a.linhas().size();
    a.RegistrarLog("Migrar Produto", "Produtos Encontrados: 5 | Gravados: 5");
    b.FinalizarLog();

    const std::string grupo = Entrada("Migrar Grupo", "Grupos Encontrados: 2 | Gravados: 2");
    const std::string produto = Entrada("Migrar Produto", "Produtos Encontrados: 5 | Gravados: 5");
    const std::string bloco_b = Cabecalho(momento_b) +
                                Entrada("Migrar Cliente", "Clientes Encontrados: 3 | Gravados: 3") +
                                Rodape(momento_b);
    EXPECT_EQ(Ler(), antigo + "\r\n" + Cabecalho(momento_a) + grupo + produto + bloco_b);

    a.DescartarDesde(antes);
    a.RegistrarLog("Migrar Produto", "Erro ao executar");
    a.FinalizarLog();
    EXPECT_EQ(Ler(), antigo + "\r\n" + Cabecalho(momento_a) + grupo +
                         Entrada("Migrar Produto", "Erro ao executar") + Rodape(momento_a) +
                         bloco_b);
  }
}

// The same from two processes whose saves run at the same time: without the
// lock, one would replace the file with content read before the other's
// save and that save would be lost.
TEST_F(LogMigracaoTest, TwoProcessesSavingAtOnceLoseNothing) {
  constexpr int kEntradas = 25;
  const std::string antigo = "antigo\r\n";
  Escrever(antigo);
  const auto executar = [this](const char* nome, int minuto) {
    run::LogMigracao log(path_, Fixo(Local(2026, 3, 5, 7, minuto, 0)));
    log.IniciarLog();
    for (int i = 0; i < kEntradas; ++i) log.RegistrarLog(nome, std::to_string(i));
    log.FinalizarLog();
  };
  const auto esperado = [](const char* nome, int minuto) {
    const std::string momento = "05/03/2026 Hora: 07:" + std::to_string(minuto) + ":00";
    std::string bloco = Cabecalho(momento);
    for (int i = 0; i < kEntradas; ++i) bloco += Entrada(nome, std::to_string(i));
    return bloco + Rodape(momento);
  };
  std::vector<pid_t> filhos;
  for (const auto& [nome, minuto] : {std::pair{"Migrar A", 10}, std::pair{"Migrar B", 20}}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int saida = 0;
      try {
        executar(nome, minuto);
      } catch (...) {
        saida = 1;
      }
      ::_exit(saida);
    }
    filhos.push_back(pid);
  }
  for (const pid_t pid : filhos) {
    int estado = 0;
    ASSERT_EQ(::waitpid(pid, &estado, 0), pid);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
  }
  const std::string a = esperado("Migrar A", 10);
  const std::string b = esperado("Migrar B", 20);
  const std::string final = Ler();
  EXPECT_TRUE(final == antigo + a + b || final == antigo + b + a) << final;
}

// The file changed elsewhere while the run goes: what was added before the
// block stays and the block is found after it; when the block is gone (the
// file was cleared or removed) it is written again at the end.
TEST_F(LogMigracaoTest, BlockIsFoundAfterAnEditAndWrittenAgainWhenGone) {
  const std::string antigo = "antigo\r\n";
  const std::string cabecalho = Cabecalho("05/03/2026 Hora: 07:08:09");
  struct Caso {
    const char* nome;
    std::function<void()> mudar;
    std::string antes_do_bloco;  // after the change
  };
  const Caso casos[] = {
      {"a line added at the top", [this] { Escrever("nota\r\n" + Ler()); }, "nota\r\n" + antigo},
      {"earlier lines removed", [&] { Escrever(Ler().substr(antigo.size())); }, ""},
      {"cleared", [this] { Escrever("limpo"); }, "limpo\r\n"},
      {"removed", [this] { fs::remove(path_); }, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Escrever(antigo);
    run::LogMigracao log(path_, Fixo(Local(2026, 3, 5, 7, 8, 9)));
    log.IniciarLog();
    log.RegistrarLog("Migrar Grupo", "Grupos Encontrados: 2 | Gravados: 2");
    c.mudar();
    log.RegistrarLog("Migrar Produto", "Produtos Encontrados: 5 | Gravados: 5");
    log.FinalizarLog();
    EXPECT_EQ(Ler(), c.antes_do_bloco + cabecalho +
                         Entrada("Migrar Grupo", "Grupos Encontrados: 2 | Gravados: 2") +
                         Entrada("Migrar Produto", "Produtos Encontrados: 5 | Gravados: 5") +
                         Rodape("05/03/2026 Hora: 07:08:09"));
  }
}

TEST_F(LogMigracaoTest, ObservacaoIsALineRightAfterTheStart) {
  run::LogMigracao log(path_, Fixo(Local(2026, 3, 5, 7, 8, 9)));
  log.IniciarLog("Continua a execução de 04/03/2026 Hora: 22:00:00");
  const std::size_t inicio = log.linhas().size();
  log.RegistrarLog("Migrar Grupo", "Grupos Encontrados: 2 | Gravados: 2");
  log.FinalizarLog();
  EXPECT_EQ(Ler(), kAst +
                       "Inicio: 05/03/2026 Hora: 07:08:09\r\n"
                       "Continua a execu\347\343o de 04/03/2026 Hora: 22:00:00\r\n"
                       "\r\n"
                       "Funcionalidade: Migrar Grupo\r\n"
                       "Grupos Encontrados: 2 | Gravados: 2\r\n"
                       "\r\n"
                       "Fim:    05/03/2026 Hora: 07:08:09\r\n" +
                       kAst + "\r\n\r\n");
  EXPECT_EQ(inicio, 4U);
  EXPECT_EQ(log.linhas()[2], "Continua a execução de 04/03/2026 Hora: 22:00:00");
}

// What is logged under a hold reaches the file when the outermost hold
// ends, not before: entries of work that may still be undone are not left
// in the file by a run killed before the work is final.
TEST_F(LogMigracaoTest, HeldSavesReachTheFileWhenTheOutermostHoldEnds) {
  const std::string cabecalho = Cabecalho("05/03/2026 Hora: 07:08:09");
  const std::string grupo = Entrada("Migrar Grupo", "Grupos Encontrados: 2 | Gravados: 2");
  const std::string erro = Entrada("Migrar Produto", "Erro ao executar");
  run::LogMigracao log(path_, Fixo(Local(2026, 3, 5, 7, 8, 9)));
  log.IniciarLog();
  {
    run::LogMigracao::GravacaoAdiada externa(log);
    {
      const run::LogMigracao::GravacaoAdiada interna(log);
      log.RegistrarLog("Migrar Grupo", "Grupos Encontrados: 2 | Gravados: 2");
    }
    EXPECT_EQ(Ler(), cabecalho);
    const std::size_t antes = log.linhas().size();
    log.RegistrarLog("Migrar Produto", "Produtos Encontrados: 5 | Gravados: 5");
    log.DescartarDesde(antes);
    log.RegistrarLog("Migrar Produto", "Erro ao executar");
    EXPECT_EQ(Ler(), cabecalho);
    externa.Encerrar();
    EXPECT_EQ(Ler(), cabecalho + grupo + erro);
  }
  EXPECT_EQ(Ler(), cabecalho + grupo + erro);  // the early end is not undone by the late one
}

// The check asked before a run: in a folder that takes no new file it
// raises what IniciarLog then meets, with or without a log there, and
// writes nothing; elsewhere it passes without creating the log.
TEST_F(LogMigracaoTest, WritabilityCheckRaisesWhatTheSaveWouldMeet) {
  run::LogMigracao log(path_);
  log.VerificarGravacao();
  EXPECT_FALSE(fs::exists(path_));

  for (const bool existe : {false, true}) {
    SCOPED_TRACE(existe ? "with a log" : "without a log");
    if (existe) Escrever("antigo\r\n");
    const testenv::PastaSemGravacao pasta(dir_);
    if (!pasta.Ativa()) GTEST_SKIP() << "this folder cannot be made to refuse new files";
    EsperarFalha([&] { log.VerificarGravacao(); }, pasta.Motivo());
    EsperarFalha([&] { log.IniciarLog(); }, pasta.Motivo());
    EXPECT_EQ(Nomes(),
              existe ? std::set<std::string>{"InfoMigracao.log"} : std::set<std::string>{});
    if (existe) {
      EXPECT_EQ(Ler(), "antigo\r\n");
    }
  }
}

// Each save reads the log afresh: one that cannot be read cannot be saved.
TEST_F(LogMigracaoTest, WritabilityCheckRaisesWhenTheLogCannotBeRead) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Escrever("antigo\r\n");
  fs::permissions(path_, fs::perms::owner_write);
  run::LogMigracao log(path_);
  EsperarFalha([&] { log.VerificarGravacao(); }, EACCES);
  EsperarFalha([&] { log.IniciarLog(); }, EACCES);
}

TEST_F(LogMigracaoTest, FailedSaveLeavesTheLogAsTheLastSaveLeftItAndNamesTheFile) {
  const std::string antigo = "Funcionalidade: Migrar Grupo\r\nhist\363rico\r\n\r\n";
  const std::string bloco = kAst +
                            "Inicio: 05/03/2026 Hora: 07:08:09\r\n\r\n"
                            "Funcionalidade: Migrar Produto\r\n"
                            "Produtos Encontrados: 9 | Gravados: 9\r\n\r\n";
  struct Bloqueio {
    std::shared_ptr<void> desfazer;
    int motivo;  // 0: cannot be done here
  };
  struct Caso {
    const char* nome;
    std::function<Bloqueio(const fs::path& dir, const fs::path& log)> bloquear;
  };
  const Caso casos[] = {
      // Too small for the footer: the temporary file's write fails.
      {"file size limit",
       [](const fs::path&, const fs::path& log) {
         return Bloqueio{std::make_shared<LimiteTamanho>(fs::file_size(log) + 10), EFBIG};
       }},
      {"folder takes no new file",
       [](const fs::path& dir, const fs::path&) {
         auto pasta = std::make_shared<testenv::PastaSemGravacao>(dir);
         const int motivo = pasta->Motivo();
         return Bloqueio{std::move(pasta), motivo};
       }},
  };
  bool pulado = false;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Escrever(antigo);
    run::LogMigracao log(path_, Fixo(Local(2026, 3, 5, 7, 8, 9)));
    log.IniciarLog();
    log.RegistrarLog("Migrar Produto", "Produtos Encontrados: 9 | Gravados: 9");
    ASSERT_EQ(Ler(), antigo + bloco);
    {
      const Bloqueio bloqueio = c.bloquear(dir_, path_);
      if (bloqueio.motivo == 0) {
        pulado = true;
        continue;
      }
      EsperarFalha([&] { log.FinalizarLog(); }, bloqueio.motivo);
    }
    EXPECT_EQ(Ler(), antigo + bloco);
    EXPECT_EQ(Nomes(), std::set<std::string>{"InfoMigracao.log"});
  }
  if (pulado) GTEST_SKIP() << "this folder cannot be made to refuse new files";
}

// A log beside which no temporary file can be made: the run's header is
// not saved, so the run does not start, and the file stays as it was.
TEST_F(LogMigracaoTest, RunWhoseHeaderCannotBeSavedDoesNotStart) {
  path_ = dir_ / (std::string(246, 'x') + ".log");  // fits; the temporary's name does not
  Escrever("antigo\r\n");
  run::LogMigracao log(path_);
  EsperarFalha([&] { log.IniciarLog(); }, ENAMETOOLONG);
  EXPECT_EQ(Ler(), "antigo\r\n");
  EXPECT_EQ(Nomes().size(), 1U);
}

TEST_F(LogMigracaoTest, FailedCreationLeavesNoFileAndNamesIt) {
  Escrever("");
  const fs::path dentro = path_ / "InfoMigracao.log";  // its folder is a file
  run::LogMigracao log(dentro);
  EsperarFalha([&] { log.CriarLog(); }, ENOTDIR, dentro);
  EsperarFalha([&] { log.CarregarLog(); }, ENOTDIR, dentro);
  EXPECT_EQ(Nomes(), std::set<std::string>{"InfoMigracao.log"});
}

TEST_F(LogMigracaoTest, UnreadableLogRaisesNamingTheFile) {
  fs::create_directory(path_);  // exists, but reading it fails
  run::LogMigracao log(path_);
  const std::function<void()> abrir[] = {[&] { log.CriarLog(); }, [&] { log.CarregarLog(); },
                                         [&] { log.IniciarLog(); }};
  for (const auto& a : abrir) {
    try {
      a();
      ADD_FAILURE() << "reading a directory did not fail";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(path_.string()), std::string::npos) << e.what();
    }
  }
}

TEST(LogMigracaoArquivo, DefaultsToInfoMigracaoLogInTheWorkingDirectory) {
  EXPECT_EQ(run::LogMigracao().arquivo(), fs::path("InfoMigracao.log"));
}

TEST(LogMigracaoDataHora, WithoutRegionalSettingIsDayMonthYearAnd24Hours) {
  struct Ambientes {
    std::optional<std::string> lc_all, lc_time, lang;
  };
  const Ambientes ambientes[] = {
      {"C", std::nullopt, std::nullopt},           {std::nullopt, "POSIX", "C"},
      {"C.UTF-8", std::nullopt, std::nullopt},     {std::nullopt, std::nullopt, std::nullopt},
      {"xx_XX.UTF-8", std::nullopt, std::nullopt},  // not installed
  };
  for (const auto& a : ambientes) {
    SCOPED_TRACE(a.lc_all.value_or("-") + " " + a.lc_time.value_or("-") + " " +
                 a.lang.value_or("-"));
    const Ambiente lc_all("LC_ALL", a.lc_all), lc_time("LC_TIME", a.lc_time), lang("LANG", a.lang);
    EXPECT_EQ(services::FormatarDataCurta(Tm(2026, 3, 5, 7, 8, 9)), "05/03/2026");
    EXPECT_EQ(services::FormatarHoraLonga(Tm(2026, 3, 5, 7, 8, 9)), "07:08:09");
    EXPECT_EQ(services::FormatarDataCurta(Tm(2026, 12, 31, 23, 59, 5)), "31/12/2026");
    EXPECT_EQ(services::FormatarHoraLonga(Tm(2026, 12, 31, 23, 59, 5)), "23:59:05");
  }
}

TEST(LogMigracaoDataHora, FollowsTheRegionalSetting) {
  struct Caso {
    const char* locale;
    const char* data;
    const char* hora;
  };
  const Caso casos[] = {
      {"pt_BR.UTF-8", "05/03/2026", "19:08:09"},
      {"en_US.UTF-8", "03/05/2026", "07:08:09 PM"},
  };
  int testados = 0;
  for (const auto& c : casos) {
    const locale_t existe = ::newlocale(LC_TIME_MASK, c.locale, locale_t{});
    if (existe == locale_t{}) continue;
    ::freelocale(existe);
    ++testados;
    SCOPED_TRACE(c.locale);
    const Ambiente lc_all("LC_ALL", std::nullopt), lc_time("LC_TIME", c.locale);
    EXPECT_EQ(services::FormatarDataCurta(Tm(2026, 3, 5, 19, 8, 9)), c.data);
    EXPECT_EQ(services::FormatarHoraLonga(Tm(2026, 3, 5, 19, 8, 9)), c.hora);
  }
  if (testados == 0) GTEST_SKIP() << "no regional locale installed (pt_BR, en_US)";
}

}  // namespace
