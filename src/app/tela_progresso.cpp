/*
 * Shows the progress of one step at a time. The start of a step, a new record and its end each
 * change estado_ first, and MostrarEstado then copies that state into the labels and the bar.
 * Record updates pass through the throttle pintura_, while start and end paint at once. The button
 * and a close request only call pedido_; the window disappears through FecharProgresso.
 */
#include "app/tela_progresso.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "app/fonte.h"
#include "platform/sistema.h"
#include "run/log_migracao.h"

namespace app {
namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

// With no parent, the dialog must be destroyed by whoever creates it. The title hint alone beside
// CustomizeWindowHint leaves the title bar without a close button.
TelaProgresso::TelaProgresso(QWidget* centro)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      centro_(centro) {
  setObjectName(QStringLiteral("TelaProgresso"));
  setWindowTitle(QStringLiteral("Progresso Migração"));
  setFont(FonteJanela());
  setFixedSize(388, 123);
  Rotulo({}, QStringLiteral("Migrando:"), 20, 17);
  lblFuncionalidade_ = Rotulo(QStringLiteral("lblFuncionalidade"), {}, 80, 17);
  lblFuncionalidade_->setFixedWidth(283);  // longer names are cut
  Rotulo({}, QStringLiteral("Total Registros: "), 20, 34);
  lblNrTotalRegistros_ = Rotulo(QStringLiteral("lblNrTotalRegistros"), {}, 104, 34);
  Rotulo({}, QStringLiteral("Registro Atual:"), 208, 34);
  lblRegistroAtual_ = Rotulo(QStringLiteral("lblRegistroAtual"), {}, 287, 34);
  Rotulo({}, QStringLiteral("Horário Inicio:"), 20, 78);
  lblInicio_ = Rotulo(QStringLiteral("lblInicio"), {}, 89, 78);
  Rotulo({}, QStringLiteral("Tempo Migração:"), 237, 78);
  lblTempoMigracao_ = Rotulo(QStringLiteral("lblTempoMigracao"), {}, 321, 78);

  gauge_ = new QProgressBar(this);
  gauge_->setObjectName(QStringLiteral("gauge"));
  gauge_->setGeometry(20, 50, 345, 25);
  gauge_->setRange(0, 100);
  gauge_->setValue(0);
  gauge_->setTextVisible(true);
  gauge_->setFormat(QStringLiteral("%p%"));
  gauge_->setAlignment(Qt::AlignCenter);
  gauge_->setStyleSheet(
      QStringLiteral("QProgressBar { border: 1px solid #808080; background: white; color: black; }"
                     "QProgressBar::chunk { background: #00a000; }"));

  btnInterromper_ = new QPushButton(QStringLiteral("Interromper"), this);
  btnInterromper_->setObjectName(QStringLiteral("btnInterromper"));
  btnInterromper_->setGeometry(285, 97, 80, 22);
  // Push buttons in a dialog react to Enter by default; turning that off keeps a stray Enter from
  // asking the run to stop.
  btnInterromper_->setAutoDefault(false);
  connect(btnInterromper_, &QPushButton::clicked, this, [this] {
    // Looked up at each click, so the callback may be set after construction; until then a click
    // does nothing.
    if (pedido_) pedido_();
  });
}

QLabel* TelaProgresso::Rotulo(const QString& nome, const QString& texto, int esquerda, int topo) {
  auto* l = new QLabel(texto, this);
  if (!nome.isEmpty()) l->setObjectName(nome);
  l->move(esquerda, topo);
  // The size fits the text given now. Value labels start empty, so whoever sets their text must
  // resize them again or it stays cut off; lblFuncionalidade_ has a fixed width instead.
  l->resize(l->sizeHint());
  return l;
}

void TelaProgresso::IniciarEtapa(const std::string& funcionalidade, const std::string& total) {
  // The state goes first: if it throws on a bad total, the labels still show the previous step.
  estado_.IniciarEtapa(funcionalidade, total);
  lblInicio_->setText(Q(services::FormatarHoraLonga(services::HoraLocal(estado_.inicio()))));
  lblInicio_->resize(lblInicio_->sizeHint());
  pintura_.Reiniciar();
  MostrarEstado();
}

void TelaProgresso::AtualizarRegistro(std::int64_t atual) {
  estado_.AtualizarRegistro(atual);
  // Reaching the total is always painted, whatever the throttle says.
  if (atual >= estado_.total() && gauge_->value() != estado_.percentual()) pintura_.Reiniciar();
  // A skipped update is not lost, since estado_ already holds it and the next paint shows it. With
  // a record every millisecond, about one in 250 is painted.
  if (pintura_.Liberado()) MostrarEstado();
}

void TelaProgresso::ConcluirEtapa() {
  estado_.ConcluirEtapa();
  MostrarEstado();
}

// Moves the elapsed time on even while no record arrives.
void TelaProgresso::Tique() {
  lblTempoMigracao_->setText(Q(run::FormatarDuracao(estado_.decorrido())));
  lblTempoMigracao_->resize(lblTempoMigracao_->sizeHint());
  update();
}

void TelaProgresso::ExibirProgresso() {
  if (centro_ != nullptr) {
    const QRect g = centro_->frameGeometry();
    // For a main window centred at (500, 400), this 388 by 123 window goes to (306, 339).
    move(g.center() - QPoint(width() / 2, height() / 2));
  }
  show();
}

void TelaProgresso::FecharProgresso() {
  // Hidden rather than closed, because closeEvent refuses every close.
  hide();
}

void TelaProgresso::MostrarEstado() {
  lblFuncionalidade_->setText(Q(estado_.funcionalidade()));
  lblNrTotalRegistros_->setText(Q(estado_.total_texto()));
  lblNrTotalRegistros_->resize(lblNrTotalRegistros_->sizeHint());
  lblRegistroAtual_->setText(Q(estado_.registro_atual()));
  lblRegistroAtual_->resize(lblRegistroAtual_->sizeHint());
  lblTempoMigracao_->setText(Q(run::FormatarDuracao(estado_.decorrido())));
  lblTempoMigracao_->resize(lblTempoMigracao_->sizeHint());
  gauge_->setValue(estado_.percentual());
}

void TelaProgresso::closeEvent(QCloseEvent* evento) {
  // The window goes only when the run closes it; closing it asks to stop.
  evento->ignore();
  // Once the window is hidden, a late close request no longer asks for a stop.
  if (pedido_ && isVisible()) pedido_();
}

void TelaProgresso::changeEvent(QEvent* evento) {
  // ActivationChange comes on gaining and on losing activation; isActiveWindow() picks out the
  // gain.
  if (evento->type() == QEvent::ActivationChange && isActiveWindow()) gauge_->setVisible(true);
  QDialog::changeEvent(evento);
}

}  // namespace app
