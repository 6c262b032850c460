// The progress window's labels and bar, and the wait window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "app/janela_interacao.h"
#include "db/error.h"
#include "desktop_gravador.h"

namespace {

class TelaProgressoTest : public ::testing::Test {
 protected:
  // Reads a label by object name without a null check, so the name must exist in the window.
  QString Texto(const char* nome) {
    return tela_.findChild<QLabel*>(QString::fromLatin1(nome))->text();
  }
  int Barra() { return tela_.findChild<QProgressBar*>("gauge")->value(); }
  // Looks through the application's top-level widgets instead of asking ui_, so it would also
  // count a wait window that ui_ no longer holds. Only visible ones count.
  int AvisosNaTela() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == "AvisoEspera" && w->isVisible()) ++n;
    }
    return n;
  }

  // The order of the members matters: destruction runs backwards, so ui_ goes before the objects
  // it uses, and tela_ leaves its parent principal_ first. The other way round, the parent would
  // delete a child that is not on the heap.
  QWidget principal_;
  app::TelaProgresso tela_{&principal_};
  guitest::DesktopGravador desktop_;
  app::JanelaInteracao ui_{desktop_, principal_, tela_};
};

TEST_F(TelaProgressoTest, LayoutAndClosingItOnlyAsksToStop) {
  int pedidos = 0;
  tela_.AoPedirInterrupcao([&] { ++pedidos; });
  EXPECT_EQ(tela_.windowTitle(), "Progresso Migração");
  EXPECT_EQ(tela_.size(), QSize(388, 123));
  EXPECT_FALSE(tela_.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(tela_.findChild<QProgressBar*>("gauge")->geometry(), QRect(20, 50, 345, 25));
  EXPECT_EQ(tela_.findChild<QLabel*>("lblFuncionalidade")->width(), 283);
  auto* interromper = tela_.findChild<QPushButton*>("btnInterromper");
  ASSERT_NE(interromper, nullptr);
  EXPECT_EQ(interromper->text(), "Interromper");
  EXPECT_TRUE(tela_.rect().contains(interromper->geometry()));
  ui_.ExibirProgresso();
  EXPECT_TRUE(tela_.isVisible());
  // close() returns false because the window refuses the event. The refusal still counts as a
  // request to stop, the same as a click on the button.
  EXPECT_FALSE(tela_.close());  // Alt+F4 asks, the window stays
  EXPECT_TRUE(tela_.isVisible());
  EXPECT_EQ(pedidos, 1);
  interromper->click();
  EXPECT_EQ(pedidos, 2);
  ui_.FecharProgresso();
  EXPECT_FALSE(tela_.isVisible());
  EXPECT_EQ(pedidos, 2);  // the run closing it asks nothing
}

TEST_F(TelaProgressoTest, StepLabelsFromStartToEnd) {
  // A total of 0 leaves the bar at 0, and the current record starts at 1.
  ui_.IniciarEtapa("Carregando...", "0");
  EXPECT_EQ(Texto("lblFuncionalidade"), "Carregando...");
  EXPECT_EQ(Texto("lblNrTotalRegistros"), "0");
  EXPECT_EQ(Texto("lblRegistroAtual"), "1");
  EXPECT_EQ(Barra(), 0);
  EXPECT_EQ(Texto("lblTempoMigracao"), "00:00:00");
  EXPECT_FALSE(Texto("lblInicio").isEmpty());

  ui_.IniciarEtapa("Migrar Fornecedor", "3");
  ui_.AtualizarRegistro(1);
  EXPECT_EQ(Texto("lblRegistroAtual"), "1");
  // One of three records is 33.3 percent, shown as 33.
  EXPECT_EQ(Barra(), 33);
  ui_.AtualizarRegistro(2);
  ui_.AtualizarRegistro(3);  // reaching the total is always painted
  EXPECT_EQ(Texto("lblRegistroAtual"), "3");
  EXPECT_EQ(Barra(), 100);
  // Finishing empties the bar and changes the heading, while the two record counts keep their last
  // values.
  ui_.ConcluirEtapa();
  EXPECT_EQ(Texto("lblFuncionalidade"), "Processo Concluído");
  EXPECT_EQ(Barra(), 0);
  EXPECT_EQ(Texto("lblNrTotalRegistros"), "3");
  EXPECT_EQ(Texto("lblRegistroAtual"), "3");

  ui_.IniciarEtapa("Migrar Grupo", "4");
  ui_.AtualizarRegistro(9);  // above the total: a full bar
  EXPECT_EQ(Barra(), 100);
  EXPECT_EQ(Texto("lblRegistroAtual"), "9");
  // The total arrives as text and must be a number; anything else throws instead of starting the
  // step.
  EXPECT_THROW(ui_.IniciarEtapa("Migrar Grupo", "quatro"), db::ConversionError);
}

TEST_F(TelaProgressoTest, ASecondWaitWindowReplacesTheFirstAndClosingTwiceIsHarmless) {
  // Closing with no wait window open must do nothing.
  ui_.FecharAviso();
  EXPECT_EQ(AvisosNaTela(), 0);
  ui_.ExibirAviso("Validando Importação...");
  ASSERT_NE(ui_.aviso(), nullptr);
  EXPECT_EQ(ui_.aviso()->size(), QSize(392, 40));
  EXPECT_TRUE(ui_.aviso()->windowFlags() & Qt::FramelessWindowHint);
  ui_.ExibirAviso("Removendo dados...");
  EXPECT_EQ(AvisosNaTela(), 1);
  EXPECT_EQ(ui_.aviso()->texto(), "Removendo dados...");
  // aviso() gives a pointer to const, but grab() is not a const method, hence the cast. The two
  // pixels sampled are the corner, on the outline, and a point inside it.
  const QImage img = const_cast<app::AvisoEspera*>(ui_.aviso())->grab().toImage();
  EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::black)) << "thin outline";
  EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::white));
  ui_.FecharAviso();
  ui_.FecharAviso();
  EXPECT_EQ(AvisosNaTela(), 0);
  EXPECT_EQ(ui_.aviso(), nullptr);
}

TEST_F(TelaProgressoTest, BoxesGoToTheDesktopWithTheirTitles) {
  // No answer is queued, so the recording desktop says no; the queued true answers the second
  // question.
  EXPECT_FALSE(ui_.Pergunta("Aviso", "Deseja visualizar o arquivo de log?"));
  desktop_.respostas.push_back(true);
  EXPECT_TRUE(ui_.Pergunta("Aviso", "Outra?"));
  EXPECT_EQ(desktop_.perguntas, (std::vector<std::string>{
                                    "Aviso|Deseja visualizar o arquivo de log?", "Aviso|Outra?"}));
  // With no answer prepared, the input box gives back its initial value.
  EXPECT_EQ(ui_.Entrada("Fórmula", "Código da forma:", "1"), "1");
  ui_.Mensagem("texto");
  EXPECT_EQ(desktop_.pais.back(), &principal_);
  principal_.setEnabled(false);  // during a run the box cannot belong to it
  ui_.Mensagem("texto");
  EXPECT_EQ(desktop_.pais.back(), nullptr);
}

}  // namespace
