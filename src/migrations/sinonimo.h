#pragma once
#include "run/contexto.h"

namespace migrations {

// The synonyms of every source product become SINONIMO rows of the target
// product that carries its code.
void AcertarSinonimos(run::ContextoExecucao& ctx);

}  // namespace migrations
