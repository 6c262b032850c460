#pragma once
// What the run and the routines ask of the technician's screen: the window
// and the console each implement it.
#include <cstdint>
#include <string>

namespace services {

class Interacao {
 public:
  virtual ~Interacao() = default;
  virtual void Mensagem(const std::string& texto) = 0;
};

}  // namespace services
