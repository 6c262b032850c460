/*
 * Turns exceptions into messages so that the program can go on. Protegido guards one action and
 * shows its error through Interacao, while Aplicacao::notify guards event delivery and passes the
 * text to tratador_. Standard error is the fallback when showing the message fails, or when no
 * tratador_ is set.
 */
#include "app/tratador_erros.h"

#include <iostream>

#include "platform/explicacao_erro.h"

namespace app {
namespace {

void Mostrar(services::Interacao& ui, const std::string& texto) noexcept {
  try {
    ui.Erro(texto);
  } catch (...) {
    std::cerr << texto << "\n";
  }
}

}  // namespace

bool Protegido(services::Interacao& ui, const std::function<void()>& acao) noexcept {
  try {
    acao();
    return true;
  } catch (const std::exception& e) {
    std::string texto;
    try {
      // Building the explanation can itself throw; the plain what() text is then shown instead.
      texto = services::ComExplicacao(e);
    } catch (...) {
      texto = e.what();
    }
    Mostrar(ui, texto);
  } catch (...) {
    Mostrar(ui, kErroDesconhecido);
  }
  return false;
}

Aplicacao::Aplicacao(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("projetoimp"));
}

bool Aplicacao::notify(QObject* receptor, QEvent* evento) {
  std::string texto;
  try {
    return QApplication::notify(receptor, evento);
  } catch (const std::exception& e) {
    texto = e.what();
  } catch (...) {
    texto = kErroDesconhecido;
  }
  try {
    if (tratador_) {
      tratador_(texto);
      // The event counts as handled, although its receiver stopped midway.
      return true;
    }
  } catch (...) {
  }
  std::cerr << texto << "\n";
  return true;
}

}  // namespace app
