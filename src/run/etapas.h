#pragma once
// The fixed order of a run: one row per option, kinds that others refer to
// first.
#include <memory>
#include <string>
#include <vector>

#include "run/contexto.h"

namespace run {

struct RotinaEtapa {
  const char* nome;
  Rotina funcao;  // null while the kind is not migrated yet
  // What the routine runs, for the check before a run; null: nothing to
  // check.
  ListaSentencas sentencas = nullptr;
  // Started when the run starts, when the step is to run (see
  // antecipacao.h); null: nothing is. It may give nothing, and the routine
  // then does that work at its turn.
  std::unique_ptr<Antecipacao> (*antecipar)(ContextoExecucao&) = nullptr;
};

struct Etapa {
  const char* caixa;           // option box
  int codigo;                  // migration code given to the control
  const char* funcionalidade;  // caption given to the control
  std::vector<RotinaEtapa> rotinas;

  bool Disponivel() const {
    for (const auto& r : rotinas) {
      if (r.funcao == nullptr) return false;
    }
    return true;
  }
};

}  // namespace run
