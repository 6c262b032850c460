#pragma once
// The default error handler: an exception that escapes a window handler is
// shown in an error box, explained where its kind is known, and the program
// goes on. Every handler runs inside
// Protegido; Aplicacao catches whatever still escapes an event.
#include <QApplication>
#include <exception>
#include <functional>
#include <string>

#include "platform/interacao.h"

namespace app {

inline constexpr const char* kErroDesconhecido = "Erro desconhecido";

// Runs `acao`; an exception it raises is shown through `ui` instead.
// Returns false when one was raised.
bool Protegido(services::Interacao& ui, const std::function<void()>& acao) noexcept;

class Aplicacao final : public QApplication {
 public:
  Aplicacao(int& argc, char** argv);
  // Where an error escaping an event goes; without one it is written to
  // standard error.
  void DefinirTratador(std::function<void(const std::string&)> tratador) {
    tratador_ = std::move(tratador);
  }
  bool notify(QObject* receptor, QEvent* evento) override;

 private:
  std::function<void(const std::string&)> tratador_;
};

}  // namespace app
