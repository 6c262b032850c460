/*
 * Tests how the configuration file is read, judged valid, rewritten and turned into connection
 * settings. The fixture gives each test its own folder and a path to a Config.Ini that does not
 * exist until the test writes it. Write and Read work in binary mode, so line ends are compared
 * byte for byte.
 */
#include "platform/config_ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <unistd.h>
#include "db/error.h"
#include "platform/configuracao.h"

namespace {

namespace fs = std::filesystem;

class ConfigIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep apart tests that run at the same time in separate
    // processes.
    dir_ = fs::temp_directory_path() /
           ("ini_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    path_ = dir_ / "Config.Ini";
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string Read() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
  fs::path path_;
};

TEST_F(ConfigIniTest, ReadsSectionsAndKeysWithoutRegardToCaseAndTrimsValues) {
  // Mixes CRLF and LF line ends, other letter cases and blanks around keys and values. The source
  // port and the target database are left out, to show that a missing key reads as empty.
  Write(
      "[ORIGEM]\r\n  host =  servidor  \r\nBANCO=C:\\dados\\base.fdb\r\n[destino]\nHost=pg\nPorta= "
      "5432\n"
      "Senha = s3gredo \n");
  const auto c = services::LerArquivoConfiguracao(path_);
  EXPECT_EQ(c.origem.host, "servidor");
  EXPECT_EQ(c.origem.banco, "C:\\dados\\base.fdb");
  EXPECT_EQ(c.origem.porta, "");
  EXPECT_EQ(c.destino.host, "pg");
  EXPECT_EQ(c.destino.porta, "5432");
  EXPECT_EQ(c.destino.senha, "s3gredo");
  EXPECT_EQ(c.destino.banco, "");
  EXPECT_FALSE(services::ConfiguracaoValida(c));  // target database missing
}

TEST_F(ConfigIniTest, MissingFileReadsAsEmptyAndIsNotValid) {
  const auto c = services::LerArquivoConfiguracao(dir_ / "nada.ini");
  EXPECT_EQ(c.origem.host, "");
  EXPECT_FALSE(services::ConfiguracaoValida(c));
}

TEST_F(ConfigIniTest, ValidityNeedsFiveValues) {
  services::Configuracao c;
  c.origem = {"h", "b", "", "", ""};
  c.destino = {"h", "b", "5432", "", ""};
  EXPECT_TRUE(services::ConfiguracaoValida(c));  // source port, users, passwords may be empty
  // Empties one required field at a time and puts it back, so each refusal comes from that field
  // alone.
  for (std::string* campo :
       {&c.origem.host, &c.origem.banco, &c.destino.host, &c.destino.banco, &c.destino.porta}) {
    const std::string antes = *campo;
    campo->clear();
    EXPECT_FALSE(services::ConfiguracaoValida(c));
    *campo = antes;
  }
}

TEST_F(ConfigIniTest, WritingKeepsOtherKeysCommentsAndOrder) {
  Write(
      "; comentário do técnico\r\n[Origem]\r\nUsuario=SYSDBA\r\nSenha=abc\r\nHost=velho\r\n"
      "[Outra]\r\nChave=1\r\n[Destino]\r\nUsuario=postgres\r\n");
  // Host is replaced where it stands, while Banco and Porta, absent before, go to the end of their
  // own section, ahead of [Outra]. The empty users and passwords passed here leave the existing
  // Usuario and Senha lines as they were.
  services::GravarConfiguracao(path_, {"novo", "/d/b.fdb", "3050", "", ""},
                               {"pg", "farmacia", "5432", "", ""});
  EXPECT_EQ(
      Read(),
      "; comentário do técnico\r\n[Origem]\r\nUsuario=SYSDBA\r\nSenha=abc\r\nHost=novo\r\n"
      "Banco=/d/b.fdb\r\nPorta=3050\r\n[Outra]\r\nChave=1\r\n[Destino]\r\nUsuario=postgres\r\n"
      "Host=pg\r\nBanco=farmacia\r\nPorta=5432\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // it may hold passwords
}

TEST_F(ConfigIniTest, WritingANewFileCreatesBothSectionsInOrder) {
  // An empty port is still written as "Porta=", but empty users and passwords produce no line.
  services::GravarConfiguracao(path_, {"h1", "b1", "", "", ""}, {"h2", "b2", "p2", "", ""});
  EXPECT_EQ(Read(),
            "[Origem]\r\nHost=h1\r\nBanco=b1\r\nPorta=\r\n[Destino]\r\nHost=h2\r\nBanco=b2\r\n"
            "Porta=p2\r\n");
}

TEST_F(ConfigIniTest, PortsConvertAsTheConnectionsNeed) {
  services::Configuracao c;
  // A bad port is treated differently on each side: the source drops "abc" and gets an empty port,
  // while the target raises. "54x" begins with digits, so reading just the leading number would
  // wrongly accept it.
  c.origem = {"h", "b", "abc", "", ""};
  c.destino = {"h", "b", "54x", "", ""};
  EXPECT_EQ(services::ParametrosOrigem(c).port, "");  // client default
  EXPECT_THROW(services::ParametrosDestino(c), db::ConversionError);
  c.destino.porta = "5433";
  EXPECT_EQ(services::ParametrosDestino(c).port, "5433");
}

}  // namespace
