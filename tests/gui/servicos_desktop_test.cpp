// The real boxes, answered by a click once on screen: their buttons read
// in Portuguese and an error carries the error icon.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <string>
#include <vector>

#include "app/servicos_desktop.h"
#include "app/traducao_qt.h"

namespace {

// Filled from inside the box's own event loop, so it must outlive the call that shows the box.
struct CaixaVista {
  QMessageBox::Icon icone = QMessageBox::NoIcon;
  QString texto;
  std::vector<std::string> botoes;  // without their mnemonic marks
};

// Once the box is on screen, notes what it shows and presses the button
// that reads `clicar` (closes it when none does).
void ResponderQuandoAparecer(CaixaVista& vista, const std::string& clicar = "OK") {
  // On the heap because this function returns before the box exists; the timer then fires inside
  // the box's modal loop, every 10 ms until it finds one.
  auto* espera = new QTimer(qApp);
  QObject::connect(espera, &QTimer::timeout, [espera, &vista, clicar] {
    auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (caixa == nullptr) return;
    // Stopped first so that one box is answered once; deleteLater because the timer is still
    // emitting the signal that runs this code.
    espera->stop();
    espera->deleteLater();
    vista.icone = caixa->icon();
    vista.texto = caixa->text();
    QAbstractButton* alvo = nullptr;
    for (QAbstractButton* b : caixa->buttons()) {
      // A button labelled "&Sim" is noted and compared as "Sim".
      vista.botoes.push_back(b->text().remove('&').toStdString());
      if (vista.botoes.back() == clicar) alvo = b;
    }
    // Sorted so that the tests' expected lists do not depend on the button order.
    std::sort(vista.botoes.begin(), vista.botoes.end());
    if (alvo != nullptr) {
      alvo->click();
    } else {
      caixa->close();
    }
  });
  espera->start(10);
}

class ServicosDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    traducao_ = app::TraduzirQt(*qApp);
    ASSERT_NE(traducao_, nullptr) << "Qt's Portuguese translations (qt6-translations-l10n)";
  }
  void TearDown() override {
    // TearDown runs even when the assertion in SetUp failed, so the pointer may be null.
    if (traducao_ != nullptr) {
      QCoreApplication::removeTranslator(traducao_);
      delete traducao_;
    }
  }

  QTranslator* traducao_ = nullptr;
  app::DesktopQt desktop_;
};

TEST_F(ServicosDesktopTest, QuestionButtonsReadSimAndNao) {
  for (const auto& [botao, resposta] : {std::pair{"Sim", true}, std::pair{"Não", false}}) {
    SCOPED_TRACE(botao);
    CaixaVista vista;
    // Armed before the question, because Pergunta does not return until the box is answered.
    ResponderQuandoAparecer(vista, botao);
    EXPECT_EQ(desktop_.Pergunta(nullptr, "Aviso", "Deseja visualizar o arquivo de log?"), resposta);
    EXPECT_EQ(vista.botoes, (std::vector<std::string>{"Não", "Sim"}));
    EXPECT_EQ(vista.icone, QMessageBox::Question);
    EXPECT_EQ(vista.texto.toStdString(), "Deseja visualizar o arquivo de log?");
  }
}

TEST_F(ServicosDesktopTest, AnErrorCarriesTheErrorIconAndAMessageTheInformationOne) {
  CaixaVista erro;
  // No button name is given, so "OK" is pressed; a box without one is closed instead and the test
  // still goes on.
  ResponderQuandoAparecer(erro);
  desktop_.Erro(nullptr, "Não há conexão com a base de destino.");
  EXPECT_EQ(erro.icone, QMessageBox::Critical);
  EXPECT_EQ(erro.texto.toStdString(), "Não há conexão com a base de destino.");

  CaixaVista aviso;
  ResponderQuandoAparecer(aviso);
  desktop_.Mensagem(nullptr, "Processo concluído");
  EXPECT_EQ(aviso.icone, QMessageBox::Information);
}

}  // namespace
