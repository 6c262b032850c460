#pragma once
// An environment variable set (or unset, for nullopt) for a scope: the old
// value is put back when the object goes.
#include <stdlib.h>

#include <optional>
#include <string>

namespace testenv {

class Ambiente {
 public:
  Ambiente(const char* nome, std::optional<std::string> valor) : nome_(nome) {
    if (const char* antes = ::getenv(nome)) antes_ = antes;
    if (valor) {
      ::setenv(nome, valor->c_str(), 1);
    } else {
      ::unsetenv(nome);
    }
  }
  ~Ambiente() {
    if (antes_) {
      ::setenv(nome_, antes_->c_str(), 1);
    } else {
      ::unsetenv(nome_);
    }
  }
  Ambiente(const Ambiente&) = delete;
  Ambiente& operator=(const Ambiente&) = delete;

 private:
  const char* nome_;
  std::optional<std::string> antes_;
};

}  // namespace testenv
