#pragma once
#include "run/contexto.h"

namespace migrations {

// For every product and branch with batches, flags the one batch to use
// first (free stock, earliest validity, then earliest entry) and clears
// the flag on the others.
void DefinirLoteEmUso(run::ContextoExecucao& ctx);

// Gives every item of every production order a batch, reserves the item's
// quantity on it and lowers the order's validity to the earliest validity
// of the batches chosen.
void DefinirLoteEmOrdem(run::ContextoExecucao& ctx);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasDefinirLoteEmUso();
run::SentencasRotina SentencasDefinirLoteEmOrdem();

}  // namespace migrations
