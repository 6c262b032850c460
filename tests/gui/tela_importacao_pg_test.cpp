// The look-ups of "Produto" and the formula options on a real target.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "app/tela_importacao.h"
#include "desktop_gravador.h"
#include "services/config_ini.h"
#include "support/test_env.h"

namespace {

class TelaImportacaoPgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("PROJETOIMP_TARGET_TEMPLATE") == nullptr) {
      GTEST_SKIP() << "needs the test servers; run through scripts/test";
    }
    db_ = std::make_unique<testenv::TargetDb>();
    db_->Exec("ALTER TABLE data.grupo ADD COLUMN setorfc varchar(10)");
    w_ = std::make_unique<app::TelaImportacao>(dir_.path() / "Config.Ini", desktop_,
                                               dir_.path() / "InfoMigracao.log");
    w_->destino().Connect(db_->settings());
    desktop_.mensagens.clear();
  }
  QString Texto(const char* nome) { return w_->findChild<QLineEdit*>(nome)->text(); }
  void Marcar(const char* caixa, bool marcado) {
    w_->findChild<QCheckBox*>(caixa)->setChecked(marcado);
  }
  int Pagina() { return w_->findChild<QTabWidget*>("pgcFramePrincipal")->currentIndex(); }

  testenv::TempDir dir_;
  std::unique_ptr<testenv::TargetDb> db_;
  guitest::DesktopGravador desktop_;
  std::unique_ptr<app::TelaImportacao> w_;
};

TEST_F(TelaImportacaoPgTest, ProdutoFillsTheGroupCodesFoundAndLeavesTheOthers) {
  db_->Exec(
      "INSERT INTO data.grupo (codigogrupo, descricaogrupo, tipogrupo, setorfc) VALUES "
      "(7, 'MATERIA PRIMA', 0, 'M'), (9, 'REVENDA', 2, 'R'), (12, 'OUTRO', 0, NULL)");
  Marcar("cb_Produto", true);
  EXPECT_EQ(Pagina(), 2);
  EXPECT_EQ(Texto("edt_MP"), "7");
  EXPECT_EQ(Texto("edt_EB"), "");
  EXPECT_EQ(Texto("edt_RE"), "9");
  EXPECT_TRUE(desktop_.mensagens.empty());
  // Unticking looks nothing up again.
  db_->Exec("UPDATE data.grupo SET setorfc = 'E' WHERE codigogrupo = 12");
  Marcar("cb_Produto", false);
  EXPECT_EQ(Texto("edt_EB"), "");
  Marcar("cb_Produto", true);
  EXPECT_EQ(Texto("edt_EB"), "12");
}

TEST_F(TelaImportacaoPgTest, FormulaOptionsFillTheirGroupsAndKeepTheDefaultsWhereNoneIsFound) {
  db_->Exec(
      "INSERT INTO data.grupo (codigogrupo, descricaogrupo, tipogrupo) VALUES "
      "(21, 'SEMI ACABADOS', 1), (30, 'BASES', 0), (14, 'ESSENCIAS', 0)");
  Marcar("cb_FormulaPadrao", true);
  EXPECT_EQ(Pagina(), 5);
  EXPECT_EQ(Texto("ed_GrupoMateriaPrima"), "14");
  EXPECT_EQ(Texto("ed_GrupoSemiAcabado"), "21");
  EXPECT_EQ(Texto("ed_GrupoBaseExcipiente"), "3");
  // A second formula option runs the look-ups again and overwrites.
  db_->Exec(
      "INSERT INTO data.grupo (codigogrupo, descricaogrupo, tipogrupo) VALUES (40, 'Excipientes', "
      "0)");
  w_->findChild<QLineEdit*>("ed_GrupoSemiAcabado")->setText("99");
  w_->findChild<QTabWidget*>("pgcFramePrincipal")->setCurrentIndex(0);
  Marcar("cb_FormulaPadraoConjugada", true);
  EXPECT_EQ(Pagina(), 5);
  EXPECT_EQ(Texto("ed_GrupoSemiAcabado"), "21");
  EXPECT_EQ(Texto("ed_GrupoBaseExcipiente"), "40");
  EXPECT_TRUE(desktop_.mensagens.empty());
}

}  // namespace

namespace {

// Config.Ini naming the sample source and `alvo` on the test server's host,
// at `porta`.
void EscreverConfig(const testenv::TempDir& dir, const testenv::TargetDb& alvo,
                    const std::string& porta) {
  services::IniFile ini;
  ini.Set("Origem", "Host", "embedded");
  ini.Set("Origem", "Banco", testenv::RequireEnv("PROJETOIMP_SOURCE_FDB"));
  ini.Set("Destino", "Host", testenv::RequireEnv("PGHOST"));
  ini.Set("Destino", "Banco", alvo.name());
  ini.Set("Destino", "Porta", porta);
  ini.Set("Destino", "Usuario", testenv::RequireEnv("PGUSER"));
  ini.Set("Destino", "Senha", testenv::RequireEnv("PGPASSWORD"));
  ini.Save(dir.path() / "Config.Ini");
}

// The window's connections follow Config.Ini: a target named anew there is
// the one the next start writes into, and a connection cut since it was
// opened is opened again when the start button is pressed.
TEST(TelaImportacaoConexoes, StartUsesTheDatabasesConfigIniNamesAndReconnects) {
  if (std::getenv("PROJETOIMP_TARGET_TEMPLATE") == nullptr) {
    GTEST_SKIP() << "needs the test servers; run through scripts/test";
  }
  testenv::TempDir dir;
  testenv::TargetDb primeiro;
  testenv::TargetDb segundo;
  const auto configurar = [&](const testenv::TargetDb& alvo) {
    EscreverConfig(dir, alvo, testenv::RequireEnv("PGPORT"));
  };
  configurar(primeiro);
  guitest::DesktopGravador desktop;
  app::TelaImportacao w(dir.path() / "Config.Ini", desktop, dir.path() / "InfoMigracao.log");
  w.show();
  ASSERT_TRUE(w.destino().connected());
  const auto execucoes = [](const testenv::TargetDb& alvo) {
    return alvo.Scalar(
               "select count(*) from pg_tables where schemaname = 'data' and tablename = "
               "'controleexecucao'") == "1"
               ? alvo.Scalar("select count(*) from data.controleexecucao where fim is not null")
               : "0";
  };

  configurar(segundo);
  w.findChild<QCheckBox*>("cb_formafarmaceutica")->setChecked(true);
  w.btnIniciarClick();
  EXPECT_EQ(execucoes(primeiro), "0");
  EXPECT_EQ(execucoes(segundo), "1");

  segundo.Exec(
      "select pg_terminate_backend(pid) from pg_stat_activity where datname = current_database() "
      "and application_name = 'projetoimp' and pid <> pg_backend_pid()");
  w.btnIniciarClick();
  EXPECT_EQ(execucoes(segundo), "2") << (desktop.mensagens.empty() ? "" : desktop.mensagens.back());
}

// The header says whether each connection is open and, when one is not,
// why: as the window is first shown, and again at each start, which opens
// anew what Config.Ini now names.
TEST(TelaImportacaoConexoes, HeaderShowsEachConnectionAndWhyOneIsMissing) {
  if (std::getenv("PROJETOIMP_TARGET_TEMPLATE") == nullptr) {
    GTEST_SKIP() << "needs the test servers; run through scripts/test";
  }
  testenv::TempDir dir;
  testenv::TargetDb alvo;
  EscreverConfig(dir, alvo, "1");  // no server listens there
  guitest::DesktopGravador desktop;
  app::TelaImportacao w(dir.path() / "Config.Ini", desktop, dir.path() / "InfoMigracao.log");
  auto* origem = w.findChild<QLabel*>("lblConexaoOrigem");
  auto* destino = w.findChild<QLabel*>("lblConexaoDestino");
  ASSERT_NE(origem, nullptr);
  ASSERT_NE(destino, nullptr);
  w.show();
  EXPECT_EQ(origem->text().toStdString(), "conectada");
  EXPECT_EQ(origem->toolTip(), "");
  EXPECT_EQ(destino->text().toStdString().rfind("sem conexão: servidor não respondeu", 0), 0U)
      << destino->text().toStdString();
  const std::string dica = destino->toolTip().toStdString();
  EXPECT_NE(dica.find("O servidor não respondeu (desligado, ou Host e Porta errados)."),
            std::string::npos)
      << dica;
  EXPECT_NE(dica.find("Connection refused"), std::string::npos) << dica;
  // The connection box told the same, as an error, before the client's text.
  ASSERT_EQ(desktop.erros.size(), 1U);
  EXPECT_EQ(desktop.erros[0].rfind(
                std::string(services::kMsgConexaoFalhou) + "O servidor não respondeu", 0),
            0U)
      << desktop.erros[0];

  // The start refuses, naming the missing connection, as an error.
  w.btnIniciarClick();
  ASSERT_EQ(desktop.erros.size(), 3U);  // the connection tried again, then the refusal
  EXPECT_EQ(desktop.erros[2].rfind("Não há conexão com a base de destino.", 0), 0U);
  EXPECT_EQ(destino->text().toStdString().rfind("sem conexão:", 0), 0U);

  EscreverConfig(dir, alvo, testenv::RequireEnv("PGPORT"));
  w.btnIniciarClick();
  EXPECT_TRUE(w.destino().connected());
  EXPECT_EQ(destino->text().toStdString(), "conectada");
  EXPECT_EQ(destino->toolTip(), "");
  EXPECT_EQ(desktop.erros.size(), 3U);
  EXPECT_EQ(desktop.mensagens.back(), "Selecione ao menos uma opção para migrar os dados");
}

}  // namespace
