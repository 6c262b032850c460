// The look-ups of "Produto" and the formula options on a real target.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "app/tela_importacao.h"
#include "desktop_gravador.h"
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
    testenv::GravarConfigIni(dir.path() / "Config.Ini", alvo.name());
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
  testenv::GravarConfigIni(dir.path() / "Config.Ini", alvo.name(), "1");  // no server there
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

  testenv::GravarConfigIni(dir.path() / "Config.Ini", alvo.name());
  w.btnIniciarClick();
  EXPECT_TRUE(w.destino().connected());
  EXPECT_EQ(destino->text().toStdString(), "conectada");
  EXPECT_EQ(destino->toolTip(), "");
  EXPECT_EQ(desktop.erros.size(), 3U);
  EXPECT_EQ(desktop.mensagens.back(), "Selecione ao menos uma opção para migrar os dados");
}

}  // namespace

namespace {

// Runs through the window on a fresh target and the sample source.
class TelaImportacaoExecucaoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("PROJETOIMP_TARGET_TEMPLATE") == nullptr) {
      GTEST_SKIP() << "needs the test servers; run through scripts/test";
    }
    alvo_ = std::make_unique<testenv::TargetDb>();
    testenv::GravarConfigIni(dir_.path() / "Config.Ini", alvo_->name());
    w_ = std::make_unique<app::TelaImportacao>(dir_.path() / "Config.Ini", desktop_, Log());
    w_->show();
    ASSERT_TRUE(w_->destino().connected());
    desktop_.mensagens.clear();
  }
  std::filesystem::path Log() const {
    return std::filesystem::absolute(dir_.path() / "InfoMigracao.log");
  }
  void Marcar(const char* caixa) { w_->findChild<QCheckBox*>(caixa)->setChecked(true); }
  bool Preparado() const {
    return alvo_->Scalar("select count(*) from pg_tables where tablename = 'controlemigracao'") ==
           "1";
  }

  testenv::TempDir dir_;
  std::unique_ptr<testenv::TargetDb> alvo_;
  guitest::DesktopGravador desktop_;
  std::unique_ptr<app::TelaImportacao> w_;
};

// A run with a clean step and a failed one ends with a box that says so,
// step by step; answered Yes on a desktop that cannot open the log, the
// log question shows it in the program's own window.
TEST_F(TelaImportacaoExecucaoTest, TheEndOfARunSaysWhatEachStepDidAndShowsTheLog) {
  alvo_->Exec("ALTER TABLE data.formafarmaceutica ADD CONSTRAINT nenhuma CHECK (false) NOT VALID");
  desktop_.abre = false;
  desktop_.respostas = {true};
  Marcar("cb_formafarmaceutica");
  Marcar("cb_Grupo");
  w_->btnIniciarClick();

  // The source's groups, each written with its code as SETORFC.
  const std::string grupos = alvo_->Scalar("select count(*) from data.grupo where setorfc <> ''");
  ASSERT_NE(grupos, "0");
  ASSERT_FALSE(desktop_.mensagens.empty());
  EXPECT_EQ(desktop_.mensagens.back(),
            "Processo concluído\n"
            "\n"
            "Importar Grupo\n"
            "  Migrar Grupos: Grupos Encontrados: " +
                grupos + " | Gravados: " + grupos +
                "\n"
                "Importar Forma Farmaceutica\n"
                "  Migrar Forma Farmaceutica: Erro ao executar");
  EXPECT_EQ(desktop_.perguntas.back(), "Aviso|Deseja visualizar o arquivo de log?");
  EXPECT_EQ(desktop_.abertos, std::vector<std::string>{Log().string()});
  app::JanelaLog* janela = w_->janela_log();
  ASSERT_NE(janela, nullptr);
  EXPECT_TRUE(janela->isVisible());
  EXPECT_EQ(janela->Caminho().toStdString(), Log().string());
  EXPECT_NE(
      janela->Texto().toStdString().find("Funcionalidade: Migrar Grupos\nGrupos Encontrados: " +
                                         grupos + " | Gravados: " + grupos + "\n"),
      std::string::npos)
      << janela->Texto().toStdString();
}

// With "Venda" ticked, a missing or invalid date refuses the start before
// the target is prepared; the box names the field.
TEST_F(TelaImportacaoExecucaoTest, AnInvalidSalesDateRefusesTheStartBeforeTheTargetIsTouched) {
  Marcar("cb_venda");
  w_->findChild<QLineEdit*>("ed_DataInicial")->setText("01/01/2024");
  w_->btnIniciarClick();
  ASSERT_EQ(desktop_.mensagens.size(), 1u);
  EXPECT_EQ(desktop_.mensagens[0],
            "Informe as datas da aba Venda no formato dd/mm/aaaa; nada foi executado:\n"
            "Data Final: não informada");
  EXPECT_FALSE(Preparado());
  EXPECT_TRUE(w_->findChild<QCheckBox*>("cb_venda")->isChecked());
  EXPECT_TRUE(w_->isEnabled());
  EXPECT_TRUE(desktop_.perguntas.empty());
}

}  // namespace
