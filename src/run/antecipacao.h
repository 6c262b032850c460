#pragma once
// Work a routine begins when the run starts, on source attachments of its
// own, so that it is ready by the routine's turn: the sales' sorted
// readings, which the source sorts for seconds (minutes, with ten years of
// history) while the steps before them write.
#include <map>
#include <memory>

namespace run {

struct ContextoExecucao;

class Antecipacao {
 public:
  virtual ~Antecipacao() = default;
};

// What the run started ahead, by routine (the function the step table
// names, which takes its own at its turn); what no routine took (a step
// declined, a run stopped before it) is dropped, and dropping stops what is
// still running.
class Antecipacoes {
 public:
  using Rotina = void (*)(ContextoExecucao&);

  void Guardar(Rotina rotina, std::unique_ptr<Antecipacao> a) {
    if (a) por_rotina_[rotina] = std::move(a);
  }
  std::unique_ptr<Antecipacao> Tomar(Rotina rotina) {
    auto i = por_rotina_.find(rotina);
    if (i == por_rotina_.end()) return nullptr;
    auto a = std::move(i->second);
    por_rotina_.erase(i);
    return a;
  }
  void Descartar() { por_rotina_.clear(); }

 private:
  std::map<Rotina, std::unique_ptr<Antecipacao>> por_rotina_;
};

}  // namespace run
