#pragma once
#include "run/contexto.h"

namespace migrations {

// Completes the migrated products from tables of another source layout:
// the maximum daily dose and the minimum stock of branch 8.
void AcertarEstoqueMinimo(run::ContextoExecucao& ctx);

// The products incompatible with each product, one INCOMPATIBILIDADE row
// per pair not there yet.
void MigrarIncompatibilidade(run::ContextoExecucao& ctx);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasAcertarEstoqueMinimo();
run::SentencasRotina SentencasMigrarIncompatibilidade();

}  // namespace migrations
