/*
 * Builds a fixed-size wait box and paints its background by hand beneath two transparent labels.
 * The constructor places the message and a still empty time label; each outside call to Tique
 * measures the time since inicio_ and requests a repaint, which paintEvent serves.
 */
#include "app/aviso_espera.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include "run/progresso.h"

namespace app {

AvisoEspera::AvisoEspera(const std::string& mensagem)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("AvisoEspera"));
  // Showing the box leaves the active window active, so keyboard focus stays where it was.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(392, 40);
  lbl_ = new QLabel(QString::fromStdString(mensagem), this);
  lbl_->setObjectName(QStringLiteral("lblAviso"));
  lbl_->setAttribute(Qt::WA_TranslucentBackground);
  QFont fonte = lbl_->font();
  fonte.setPointSize(15);
  lbl_->setFont(fonte);
  lbl_->move(110, 7);
  lbl_->resize(lbl_->sizeHint());
  lblTempo_ = new QLabel(this);
  lblTempo_->setObjectName(QStringLiteral("lblTempoAviso"));
  lblTempo_->setAttribute(Qt::WA_TranslucentBackground);
  lblTempo_->setGeometry(322, 12, 64, 16);
  lblTempo_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (const QScreen* tela = QGuiApplication::primaryScreen()) {
    move(tela->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  }
}

QString AvisoEspera::texto() const {
  return lbl_->text();
}

QString AvisoEspera::tempo() const {
  return lblTempo_->text();
}

void AvisoEspera::Tique() {
  const auto decorrido = std::chrono::system_clock::now() - inicio_;
  // At 0.9 seconds the label stays empty; from 1 second on each call rewrites it.
  if (decorrido >= std::chrono::seconds(1)) {
    lblTempo_->setText(QString::fromStdString(run::FormatarDuracao(decorrido)));
  }
  update();
}

void AvisoEspera::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setPen(Qt::black);
  // A one-pixel outline falls one pixel beyond the rectangle's width and height, so 392 by 40 is
  // drawn as 391 by 39 to keep the right and bottom edges visible.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace app
