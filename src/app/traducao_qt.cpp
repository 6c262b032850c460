/*
 * Loads Qt's Brazilian Portuguese texts and installs them in the application; a translator that
 * fails either step is deleted and null is returned.
 */
#include "app/traducao_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

QTranslator* TraduzirQt(QCoreApplication& aplicacao) {
  auto* traducao = new QTranslator(&aplicacao);
  if (!traducao->load(QStringLiteral("qtbase_pt_BR"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(traducao)) {
    delete traducao;
    return nullptr;
  }
  return traducao;
}

}  // namespace app
