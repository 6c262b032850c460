#include "app/aviso_espera.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace app {

AvisoEspera::AvisoEspera(const std::string& mensagem)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("AvisoEspera"));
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
  if (const QScreen* tela = QGuiApplication::primaryScreen()) {
    move(tela->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  }
}

QString AvisoEspera::texto() const {
  return lbl_->text();
}

void AvisoEspera::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setPen(Qt::black);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace app
