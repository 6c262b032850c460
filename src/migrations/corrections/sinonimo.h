#pragma once
#include "run/contexto.h"

namespace migrations {

// The synonyms of every source product become SINONIMO rows of the target
// product that carries its code.
void AcertarSinonimos(run::ContextoExecucao& ctx);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasAcertarSinonimos();

}  // namespace migrations
