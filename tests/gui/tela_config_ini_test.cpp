// The configuration window: filled from the file, "Gerar" writes the six
// values keeping everything else, and passwords never reach a widget.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "app/tela_importacao.h"
#include "desktop_gravador.h"
#include "platform/configuracao.h"
#include "support/test_env.h"

namespace {

// Binary mode keeps the CRLF line ends as they are on disk; a file that cannot be opened reads as
// an empty text.
std::string Ler(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TelaConfigIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // [Origem] has no Porta so that an absent key can be tested, while the comment, the
    // credentials and [Outra] are there to be found again after "Gerar". The stream is a
    // temporary, closed at the end of the statement, so the file is complete before a window reads
    // it.
    std::ofstream(Arquivo(), std::ios::binary)
        << "; configurado pelo "
           "suporte\r\n[Origem]\r\nHost=fb-antigo\r\nBanco=C:\\DADOS\\BASE.FDB\r\n"
           "Usuario=SYSDBA\r\nSenha=segredo-origem\r\n\r\n[Destino]\r\nHost=pg-antigo\r\n"
           "Banco=kalendrium\r\nPorta=5432\r\nUsuario=postgres\r\nSenha=segredo-destino\r\n"
           "[Outra]\r\nChave=valor\r\n";
  }
  std::filesystem::path Arquivo() const { return dir_.path() / "Config.Ini"; }
  std::unique_ptr<app::TelaImportacao> Criar() {
    return std::make_unique<app::TelaImportacao>(Arquivo(), desktop_,
                                                 dir_.path() / "InfoMigracao.log");
  }
  static QLineEdit* Edicao(QWidget& w, const char* nome) {
    auto* e = w.findChild<QLineEdit*>(QString::fromLatin1(nome));
    // Throwing names the missing edit in the test's failure, where using a null pointer would
    // crash the whole program.
    if (e == nullptr) throw std::runtime_error(std::string("no edit ") + nome);
    return e;
  }

  testenv::TempDir dir_;
  guitest::DesktopGravador desktop_;
};

TEST_F(TelaConfigIniTest, FilledOnOpeningWithoutPasswords) {
  auto w = Criar();
  app::TelaConfigIni& c = w->config_ini();
  EXPECT_EQ(c.objectName(), "frm_ConfigIni");
  EXPECT_EQ(c.windowTitle(), "Configurar .Ini");
  EXPECT_EQ(c.size(), QSize(353, 304));
  c.show();
  EXPECT_EQ(Edicao(c, "edtOrigemHost")->text(), "fb-antigo");
  EXPECT_EQ(Edicao(c, "edtOrigemBanco")->text(), "C:\\DADOS\\BASE.FDB");
  // A key absent from the file shows as an empty field, not as a default port.
  EXPECT_EQ(Edicao(c, "edtOrigemPorta")->text(), "");
  EXPECT_EQ(Edicao(c, "edtDestinoHost")->text(), "pg-antigo");
  EXPECT_EQ(Edicao(c, "edtDestinoBanco")->text(), "kalendrium");
  EXPECT_EQ(Edicao(c, "edtDestinoPorta")->text(), "5432");
  EXPECT_EQ(Edicao(c, "edtDestinoPorta")->width() * 2, Edicao(c, "edtDestinoHost")->width());
  // Both passwords in the sample file contain "segredo", so one search covers the two.
  for (auto* e : c.findChildren<QLineEdit*>()) {
    EXPECT_EQ(e->text().indexOf("segredo"), -1) << e->objectName().toStdString();
  }
  for (auto* l : c.findChildren<QLabel*>()) EXPECT_EQ(l->text().indexOf("segredo"), -1);
  EXPECT_EQ(c.findChild<QPushButton*>("btn1")->text(), "Gerar");
  c.hide();
  // Opened again, it reads the file again.
  services::GravarConfiguracao(Arquivo(), {"outro-fb", "/b.fdb", "3050", "", ""},
                               {"h", "b", "1", "", ""});
  // This window was built before the file was rewritten, so the new host can only come from a read
  // on showing.
  c.show();
  EXPECT_EQ(Edicao(c, "edtOrigemHost")->text(), "outro-fb");
}

TEST_F(TelaConfigIniTest, GerarWritesTheSixValuesKeepsTheRestAndRefreshesTheHeader) {
  auto w = Criar();
  // Building the window may already have raised messages; the exact list compared below must hold
  // only those that follow.
  desktop_.mensagens.clear();
  app::TelaConfigIni& c = w->config_ini();
  bool dentro = false;
  // The window is modal: type and press "Gerar" from inside its loop.
  QTimer::singleShot(0, &c, [&] {
    // Read before the click on "Gerar", which closes the window; it also proves that this code ran
    // while the dialog was open.
    dentro = c.isVisible();
    Edicao(c, "edtOrigemHost")->setText("fb-novo");
    Edicao(c, "edtOrigemPorta")->setText("3051");
    Edicao(c, "edtDestinoHost")->setText("pg-novo");
    Edicao(c, "edtDestinoBanco")->setText("");
    c.findChild<QPushButton*>("btn1")->click();
  });
  // Does not return until the dialog closes, so the typing had to be queued beforehand.
  w->findChild<QPushButton*>("btnConfigurarIni")->click();
  EXPECT_TRUE(dentro);
  EXPECT_FALSE(c.isVisible());
  EXPECT_EQ(c.result(), QDialog::Accepted);

  const std::string texto = Ler(Arquivo());
  for (const char* linha :
       {"; configurado pelo suporte", "Usuario=SYSDBA", "Senha=segredo-origem", "Usuario=postgres",
        "Senha=segredo-destino", "[Outra]", "Chave=valor", "Host=fb-novo", "Porta=3051",
        "Host=pg-novo", "Banco=C:\\DADOS\\BASE.FDB"}) {
    EXPECT_NE(texto.find(linha), std::string::npos) << linha << "\n" << texto;
  }
  const services::Configuracao cfg = services::LerArquivoConfiguracao(Arquivo());
  EXPECT_EQ(cfg.destino.banco, "");
  EXPECT_EQ(cfg.destino.senha, "segredo-destino");
  // Success, then the header is read again: the target database is now
  // empty, so the configuration is incomplete.
  EXPECT_EQ(desktop_.mensagens,
            (std::vector<std::string>{services::kMsgConfigGerada, services::kMsgConfigIncompleta}));
  // "fb-novo" was written, yet the label is blank: an incomplete configuration leaves the source
  // host out of the header too.
  EXPECT_EQ(w->findChild<QLabel*>("lblHostOrigem")->text(), "");
}

TEST_F(TelaConfigIniTest, AFailedWriteIsShownAndTheWindowStaysOpen) {
  // The missing folder makes the write fail, and the last check shows that no file was left there.
  const auto sem_pasta = dir_.path() / "nao-existe" / "Config.Ini";
  app::TelaImportacao w(sem_pasta, desktop_, dir_.path() / "InfoMigracao.log");
  desktop_.mensagens.clear();
  app::TelaConfigIni& c = w.config_ini();
  c.show();
  Edicao(c, "edtOrigemHost")->setText("x");
  c.findChild<QPushButton*>("btn1")->click();
  ASSERT_EQ(desktop_.mensagens.size(), 1u);
  // The failure's wording is left open; it only must not be the success message.
  EXPECT_NE(desktop_.mensagens[0], services::kMsgConfigGerada);
  EXPECT_TRUE(c.isVisible());
  EXPECT_FALSE(std::filesystem::exists(sem_pasta));
}

}  // namespace
