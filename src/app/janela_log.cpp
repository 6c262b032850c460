/*
 * Shows a text file in a window of its own. The constructor builds the widgets once, and each call
 * to Mostrar replaces title, path and text and brings the window forward, so one object can serve
 * repeated calls.
 */
#include "app/janela_log.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/fonte.h"
#include "run/log_migracao.h"

namespace app {

JanelaLog::JanelaLog(QWidget* pai) : QWidget(pai, Qt::Window) {
  setObjectName(QStringLiteral("frm_Log"));
  setFont(FonteJanela());
  resize(760, 520);
  auto* layout = new QVBoxLayout(this);
  caminho_ = new QLabel(this);
  caminho_->setObjectName(QStringLiteral("lblCaminhoLog"));
  caminho_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  texto_ = new QPlainTextEdit(this);
  texto_->setObjectName(QStringLiteral("txtLog"));
  texto_->setReadOnly(true);
  texto_->setLineWrapMode(QPlainTextEdit::NoWrap);
  texto_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  layout->addWidget(caminho_);
  layout->addWidget(texto_);
}

void JanelaLog::Mostrar(const std::filesystem::path& arquivo) {
  QStringList linhas;
  // Reading comes before any widget is touched, so a read that throws leaves the earlier content
  // in place.
  for (const auto& l : run::LerLinhasLog(arquivo)) linhas << QString::fromStdString(l);
  const QString caminho = QString::fromStdString(arquivo.string());
  setWindowTitle(QString::fromStdString(arquivo.filename().string()) + QStringLiteral(" - ") +
                 caminho);
  caminho_->setText(caminho);
  texto_->setPlainText(linhas.join(QLatin1Char('\n')));
  show();
  raise();
  activateWindow();
  // Comes after the text is set and the window shown, because the scroll range depends on both the
  // text and the height of the box.
  texto_->verticalScrollBar()->setValue(texto_->verticalScrollBar()->maximum());
}

QString JanelaLog::Texto() const {
  return texto_->toPlainText();
}

QString JanelaLog::Caminho() const {
  return caminho_->text();
}

}  // namespace app
