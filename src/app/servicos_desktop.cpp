/*
 * Each call opens a modal Qt box over the given parent and returns once it is answered, turning
 * UTF-8 strings into QString on the way in and back on the way out.
 */
#include "app/servicos_desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace app {
namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

void DesktopQt::Mensagem(QWidget* pai, const std::string& texto) {
  QMessageBox::information(pai, QCoreApplication::applicationName(), Q(texto));
}

void DesktopQt::Erro(QWidget* pai, const std::string& texto) {
  QMessageBox::critical(pai, QCoreApplication::applicationName(), Q(texto));
}

bool DesktopQt::Pergunta(QWidget* pai, const std::string& titulo, const std::string& texto) {
  // Yes is the default button, so Enter accepts; every result other than Yes counts as a no.
  return QMessageBox::question(pai, Q(titulo), Q(texto), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes) == QMessageBox::Yes;
}

std::string DesktopQt::Entrada(QWidget* pai, const std::string& titulo, const std::string& prompt,
                               const std::string& padrao) {
  bool ok = false;
  const QString r =
      QInputDialog::getText(pai, Q(titulo), Q(prompt), QLineEdit::Normal, Q(padrao), &ok);
  return ok ? r.toStdString() : padrao;
}

bool DesktopQt::AbrirArquivo(const std::string& caminho) {
  const QString arquivo = Q(caminho);
  // A false here means Qt could not hand the file over; xdg-open then gets it as one argument, so
  // spaces in the path need no quoting.
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo))) return true;
  return QProcess::startDetached(QStringLiteral("xdg-open"), {arquivo});
}

}  // namespace app
