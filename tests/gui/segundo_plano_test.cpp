// Database work away from the window thread: the windows keep painting and
// answering while it waits, and what it shows arrives in the order it did.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/janela_interacao.h"
#include "app/segundo_plano.h"
#include "app/tela_importacao.h"
#include "db/error.h"
#include "desktop_gravador.h"
#include "platform/interrupcao.h"
#include "support/test_env.h"

namespace {

using namespace std::chrono_literals;

class SegundoPlanoTest : public ::testing::Test {
 protected:
  QString Texto(const char* nome) {
    return tela_.findChild<QLabel*>(QString::fromLatin1(nome))->text();
  }

  QWidget principal_;
  app::TelaProgresso tela_{&principal_};
  guitest::DesktopGravador desktop_;
  app::JanelaInteracao janela_{desktop_, principal_, tela_};
};

TEST_F(SegundoPlanoTest, TheWindowThreadPaintsAndShowsTheBoxesWhileTheWorkRuns) {
  QThread* const janela = QThread::currentThread();
  std::vector<QThread*> onde;
  desktop_.ao_mostrar = [&](const std::string&) { onde.push_back(QThread::currentThread()); };
  desktop_.respostas.push_back(true);
  int tiques = 0;
  QTimer relogio;
  QObject::connect(&relogio, &QTimer::timeout, [&] { ++tiques; });
  relogio.start(20);
  QString registro_ao_concluir;
  bool sim = false;
  {
    app::InteracaoEntreLinhas ui(janela_);
    app::EmSegundoPlano([&] {
      EXPECT_NE(QThread::currentThread(), janela);
      ui.ExibirProgresso();
      ui.IniciarEtapa("Migrar Fornecedor", "10");
      for (int i = 1; i <= 7; ++i) ui.AtualizarRegistro(i);
      std::this_thread::sleep_for(400ms);  // a statement that takes its time
      ui.Mensagem("no meio");
      sim = ui.Pergunta("Aviso", "Continua?");
      ui.AtualizarRegistro(10);
      ui.ConcluirEtapa();
      registro_ao_concluir = Texto("lblRegistroAtual");
      ui.FecharProgresso();
    });
  }
  EXPECT_GE(tiques, 10) << "the window thread went on while the work slept";
  EXPECT_EQ(onde, (std::vector<QThread*>{janela}));
  EXPECT_EQ(desktop_.mensagens, (std::vector<std::string>{"no meio"}));
  EXPECT_TRUE(sim);
  // The count noted before the step ended is on screen when it ends.
  EXPECT_EQ(registro_ao_concluir, "10");
  EXPECT_EQ(Texto("lblFuncionalidade"), "Processo Concluído");
  EXPECT_FALSE(tela_.isVisible());
}

TEST_F(SegundoPlanoTest, WhatTheWorkOrTheWindowRaisesIsRaisedToTheCaller) {
  app::InteracaoEntreLinhas ui(janela_);
  // Raised on the window thread (a total that is not a number), seen by the work.
  EXPECT_THROW(app::EmSegundoPlano([&] { ui.IniciarEtapa("Migrar Grupo", "quatro"); }),
               db::ConversionError);
  EXPECT_THROW(app::EmSegundoPlano([] { throw std::runtime_error("falhou"); }), std::runtime_error);
  int feito = 0;
  app::EmSegundoPlano([&] { ++feito; });
  EXPECT_EQ(feito, 1);
}

TEST_F(SegundoPlanoTest, TheWaitWindowShowsTheElapsedTimeFromTheFirstSecond) {
  app::InteracaoEntreLinhas ui(janela_);
  app::EmSegundoPlano([&] {
    ui.ExibirAviso("Carregando dados...");
    std::this_thread::sleep_for(300ms);
    ui.NaJanela([&] { EXPECT_EQ(janela_.aviso()->tempo(), ""); });
    std::this_thread::sleep_for(1200ms);
    ui.NaJanela([&] { EXPECT_EQ(janela_.aviso()->tempo(), "00:00:01"); });
    ui.FecharAviso();
  });
  EXPECT_EQ(janela_.aviso(), nullptr);
}

// A run through the window whose statement waits on a lock held by another
// session: the progress window is up and painted, its elapsed time runs, and
// "Interromper" stops the run there.
TEST(SegundoPlanoJanela, InterromperAnswersWhileTheRunWaitsOnTheTarget) {
  if (std::getenv("PROJETOIMP_TARGET_TEMPLATE") == nullptr) {
    GTEST_SKIP() << "needs the test servers; run through scripts/test";
  }
  testenv::TempDir dir;
  testenv::TargetDb alvo;
  testenv::GravarConfigIni(dir.path() / "Config.Ini", alvo.name());
  // Should "Interromper" not cancel the wait, the run ends on this instead.
  alvo.Exec("alter database " + alvo.name() + " set lock_timeout = '20s'");
  guitest::DesktopGravador desktop;
  app::TelaImportacao w(dir.path() / "Config.Ini", desktop, dir.path() / "InfoMigracao.log");
  w.show();
  ASSERT_TRUE(w.destino().connected());
  // A first run prepares the target; the second waits in its routine.
  w.findChild<QCheckBox*>("cb_Grupo")->setChecked(true);
  w.btnIniciarClick();
  w.findChild<QCheckBox*>("cb_Grupo")->setChecked(false);

  db::PgConnection trava;
  trava.Connect(alvo.settings());
  trava.StartTransaction();
  trava.ExecuteDirect("LOCK TABLE data.fornecedor");
  w.findChild<QCheckBox*>("cb_Fornecedor")->setChecked(true);

  QString tempo_antes;
  QString tempo_depois;
  bool visivel = false;
  QTimer::singleShot(1500, [&] {
    visivel = w.progresso().isVisible();
    tempo_antes = w.progresso().findChild<QLabel*>("lblTempoMigracao")->text();
  });
  QTimer::singleShot(2700, [&] {
    tempo_depois = w.progresso().findChild<QLabel*>("lblTempoMigracao")->text();
    desktop.respostas = {true};  // "Deseja interromper a migração?"
    w.progresso().findChild<QPushButton*>("btnInterromper")->click();
  });
  w.btnIniciarClick();
  trava.Rollback();
  services::LimparInterrupcaoDoTecnico();

  EXPECT_TRUE(visivel);
  EXPECT_NE(tempo_antes, tempo_depois) << "the elapsed time runs while the run waits";
  ASSERT_FALSE(desktop.perguntas.empty());
  EXPECT_EQ(desktop.perguntas.back(), "Aviso|Deseja interromper a migração?");
  ASSERT_FALSE(desktop.mensagens.empty());
  EXPECT_NE(desktop.mensagens.back().find("interrompida pelo técnico"), std::string::npos)
      << desktop.mensagens.back();
  EXPECT_EQ(alvo.Scalar("select count(*) from data.fornecedor"), "0");
  EXPECT_TRUE(w.isEnabled());
}

}  // namespace
