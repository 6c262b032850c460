/*
 * Checks, on real databases, how connection settings are read from an ini file and used to open
 * the Firebird source and the PostgreSQL target. A test writes the file through the fixture, has
 * it read into cfg_, and then passes the filled cfg_ to the connect call, so the read has to come
 * first. Failures come back in two ways: as messages collected in ui_, or, for a port that is not
 * a number, as an exception.
 */
#include "platform/conexoes.h"

#include <gtest/gtest.h>

#include <optional>

#include "db/error.h"
#include "db/query.h"
#include "platform/config_ini.h"
#include "support/ambiente.h"
#include "support/test_env.h"

namespace {

class ConexoesTest : public ::testing::Test {
 protected:
  // Takes as arguments just the settings the tests vary. The target's host, database and user come
  // from target_, so a test fails only for the value it spoils itself.
  void WriteConfig(const std::string& origem_host, const std::string& origem_banco,
                   const std::string& destino_porta, const std::string& senha) {
    const auto s = testenv::Server(target_.name());
    services::IniFile ini;
    ini.Set("Origem", "Host", origem_host);
    ini.Set("Origem", "Banco", origem_banco);
    ini.Set("Destino", "Host", s.host);
    ini.Set("Destino", "Banco", s.database);
    ini.Set("Destino", "Porta", destino_porta);
    ini.Set("Destino", "Usuario", s.user);
    ini.Set("Destino", "Senha", senha);
    ini.Save(path_);
  }
  testenv::TempDir dir_;
  // Built from dir_, so dir_ has to stay declared above it. The connections stand last for a
  // similar reason: members are destroyed in reverse order, so destino_ goes before target_.
  std::filesystem::path path_ = dir_.path() / "Config.Ini";
  testenv::TargetDb target_;
  testenv::RecordingInteracao ui_;
  services::Configuracao cfg_;
  db::FbConnection origem_;
  db::PgConnection destino_;
};

TEST_F(ConexoesTest, OpensBothFromTheFile) {
  WriteConfig("embedded", testenv::SampleSource().string(), testenv::RequireEnv("PGPORT"),
              testenv::RequireEnv("PGPASSWORD"));
  ASSERT_TRUE(services::LerConfiguracao(path_, cfg_, ui_));
  services::ConectarBases(origem_, destino_, path_, cfg_, ui_);
  EXPECT_TRUE(origem_.connected());
  EXPECT_TRUE(destino_.connected());
  EXPECT_TRUE(ui_.mensagens.empty());
}

TEST_F(ConexoesTest, AnIncompleteFileIsReportedAndNothingConnects) {
  // The empty source Banco is what makes the file incomplete. The empty password is not the cause,
  // since the last test reads a file without one successfully.
  WriteConfig("embedded", "", testenv::RequireEnv("PGPORT"), "");
  EXPECT_FALSE(services::LerConfiguracao(path_, cfg_, ui_));
  // Called although the read failed, to show that the connect step refuses incomplete settings by
  // itself. Both calls together give the two messages counted below.
  services::ConectarBases(origem_, destino_, path_, cfg_, ui_);
  EXPECT_FALSE(origem_.connected());
  EXPECT_FALSE(destino_.connected());
  ASSERT_EQ(ui_.mensagens.size(), 2u);
  EXPECT_EQ(ui_.mensagens[0], "Arquivo Config.Ini precisa ser configurado!\n");
}

TEST_F(ConexoesTest, ConnectionFailuresShowTheMessageWithTheClientsText) {
  const std::string senha = "senha-errada-xyz";
  // Two independent faults, a missing source file and a wrong target password. The source failure
  // does not stop the target attempt, so there are two messages, source first.
  WriteConfig("embedded", (dir_.path() / "ausente.fdb").string(), testenv::RequireEnv("PGPORT"),
              senha);
  ASSERT_TRUE(services::LerConfiguracao(path_, cfg_, ui_));
  services::ConectarBases(origem_, destino_, path_, cfg_, ui_);
  ASSERT_EQ(ui_.mensagens.size(), 2u);
  for (const auto& m : ui_.mensagens) {
    EXPECT_EQ(m.rfind("Conexão com Banco de Dados para Importação não realizada !\n", 0), 0u) << m;
    // The message includes the client library's own error text, so this makes sure that the
    // password does not travel into it.
    EXPECT_EQ(m.find(senha), std::string::npos) << m;
  }
  EXPECT_NE(ui_.mensagens[0].find("ausente.fdb"), std::string::npos);
  EXPECT_NE(ui_.mensagens[1].find("password authentication failed"), std::string::npos);
}

TEST_F(ConexoesTest, ATargetPortThatIsNotANumberRaisesAConversionError) {
  // The bad port passes the read, which does not convert it. The conversion happens while
  // connecting and leaves as an exception instead of a message in ui_.
  WriteConfig("embedded", testenv::SampleSource().string(), "54a2", "");
  ASSERT_TRUE(services::LerConfiguracao(path_, cfg_, ui_));
  EXPECT_THROW(services::ConectarBaseDestino(destino_, path_, cfg_, ui_), db::ConversionError);
  EXPECT_FALSE(destino_.connected());
}

// The target session looks in the schema data and waits at most 2 s for a
// lock unless the server or PGOPTIONS sets a limit; PGOPTIONS comes after
// the program's own options, so what it names wins.
TEST_F(ConexoesTest, TheTargetSessionTakesPgoptionsAfterItsOwnOptions) {
  WriteConfig("embedded", testenv::SampleSource().string(), testenv::RequireEnv("PGPORT"),
              testenv::RequireEnv("PGPASSWORD"));
  ASSERT_TRUE(services::LerConfiguracao(path_, cfg_, ui_));
  struct Caso {
    std::optional<std::string> pgoptions;
    bool servidor_5s;  // the database sets lock_timeout to 5 s
    const char* espera;
    const char* caminho;
  };
  // PostgreSQL ranks options sent at connect above ALTER DATABASE settings. A plain lock_timeout
  // of 2s among the program's options would thus give 2s in the second row too, where 5s is
  // expected.
  const Caso casos[] = {
      {.pgoptions = std::nullopt, .servidor_5s = false, .espera = "2s", .caminho = "data"},
      {.pgoptions = std::nullopt, .servidor_5s = true, .espera = "5s", .caminho = "data"},
      {.pgoptions = "-c lock_timeout=100ms",
       .servidor_5s = false,
       .espera = "100ms",
       .caminho = "data"},
      {.pgoptions = "-c lock_timeout=100ms",
       .servidor_5s = true,
       .espera = "100ms",
       .caminho = "data"},
      {.pgoptions = "-c search_path=public",
       .servidor_5s = false,
       .espera = "2s",
       .caminho = "public"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.pgoptions.value_or("no PGOPTIONS") +
                 (c.servidor_5s ? ", server 5s" : ", server none"));
    // ALTER DATABASE needs the name as an identifier, hence the format call with %I. The setting
    // reaches new sessions only, and the RESET branch removes what an earlier row left behind.
    target_.Exec(c.servidor_5s
                     ? "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET lock_timeout = ''5s''', "
                       "current_database()); END $$"
                     : "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I RESET lock_timeout', "
                       "current_database()); END $$");
    // Has to be in place before the connect below, because the client library reads PGOPTIONS at
    // that moment.
    const testenv::Ambiente pgoptions("PGOPTIONS", c.pgoptions);
    // Without a new session the second row onwards would still show the settings of the row
    // before.
    destino_.Disconnect();
    ASSERT_TRUE(services::ConectarBaseDestino(destino_, path_, cfg_, ui_));
    db::Query q(destino_,
                "select current_setting('lock_timeout') as espera, "
                "current_setting('search_path') as caminho");
    q.Open();
    EXPECT_EQ(q.Field("espera").AsString(), c.espera);
    EXPECT_EQ(q.Field("caminho").AsString(), c.caminho);
  }
}

TEST_F(ConexoesTest, AnEmptyPasswordLetsTheClientsOwnSourcesApply) {
  // PGPASSWORD is set in the test environment: the empty Senha defers to it.
  WriteConfig("embedded", testenv::SampleSource().string(), testenv::RequireEnv("PGPORT"), "");
  ASSERT_TRUE(services::LerConfiguracao(path_, cfg_, ui_));
  EXPECT_TRUE(services::ConectarBaseDestino(destino_, path_, cfg_, ui_));
}

}  // namespace
