#pragma once
// Qt's own texts (the "Sim"/"Não" buttons of the question boxes, the
// standard buttons and menus) in Portuguese, from the translations the
// system's Qt installs (qtbase_pt_BR.qm).

class QCoreApplication;
class QTranslator;

namespace app {

// Installs them in `aplicacao`, which owns them; null when the system has
// none (the boxes then keep Qt's English texts).
QTranslator* TraduzirQt(QCoreApplication& aplicacao);

}  // namespace app
