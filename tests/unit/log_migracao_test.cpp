#include "run/log_migracao.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "support/ambiente.h"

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
  return run::HoraLocal(Local(ano, mes, dia, h, m, s));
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
  void Escrever(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string Ler() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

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
  EXPECT_EQ(Ler(), "");  // entries stay in memory until the footer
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
  EXPECT_FALSE(fs::exists(path_.string() + ".tmp"));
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

TEST_F(LogMigracaoTest, FailedSaveLeavesTheOldLogIntactAndNamesTheFile) {
  const fs::path temporario = path_.string() + ".tmp";
  const std::string antigo = "Funcionalidade: Migrar Grupo\r\nhist\363rico\r\n\r\n";
  struct Caso {
    const char* nome;
    void (*bloquear)(const fs::path&);
  };
  const Caso casos[] = {
      {"temporary file cannot be opened", [](const fs::path& t) { fs::create_directory(t); }},
      {"disk full while writing", [](const fs::path& t) { fs::create_symlink("/dev/full", t); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Escrever(antigo);
    c.bloquear(temporario);
    run::LogMigracao log(path_, Fixo(Local(2026, 3, 5, 7, 8, 9)));
    log.IniciarLog();
    log.RegistrarLog("Migrar Produto", "Produtos Encontrados: 9 | Gravados: 9");
    try {
      log.FinalizarLog();
      ADD_FAILURE() << "FinalizarLog did not fail";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(path_.string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(Ler(), antigo);
    // The temporary file the save opened is removed (a directory in its way was
    // never opened, so only the planted link can be left).
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(temporario))) << "temporary file left behind";
    fs::remove_all(temporario);
  }
}

TEST_F(LogMigracaoTest, FailedCreationLeavesNoFileAndNamesIt) {
  fs::create_directory(path_.string() + ".tmp");
  run::LogMigracao log(path_);
  try {
    log.CriarLog();
    ADD_FAILURE() << "CriarLog did not fail";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(path_.string()), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(LogMigracaoTest, UnreadableLogRaisesNamingTheFile) {
  fs::create_directory(path_);  // exists, but reading it fails
  run::LogMigracao log(path_);
  for (auto abrir : {&run::LogMigracao::CriarLog, &run::LogMigracao::CarregarLog,
                     &run::LogMigracao::IniciarLog}) {
    try {
      (log.*abrir)();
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
    EXPECT_EQ(run::FormatarDataCurta(Tm(2026, 3, 5, 7, 8, 9)), "05/03/2026");
    EXPECT_EQ(run::FormatarHoraLonga(Tm(2026, 3, 5, 7, 8, 9)), "07:08:09");
    EXPECT_EQ(run::FormatarDataCurta(Tm(2026, 12, 31, 23, 59, 5)), "31/12/2026");
    EXPECT_EQ(run::FormatarHoraLonga(Tm(2026, 12, 31, 23, 59, 5)), "23:59:05");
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
    EXPECT_EQ(run::FormatarDataCurta(Tm(2026, 3, 5, 19, 8, 9)), c.data);
    EXPECT_EQ(run::FormatarHoraLonga(Tm(2026, 3, 5, 19, 8, 9)), c.hora);
  }
  if (testados == 0) GTEST_SKIP() << "no regional locale installed (pt_BR, en_US)";
}

}  // namespace
