#pragma once
#include "run/contexto.h"

namespace migrations {

// Stock batches: every source batch that still holds stock and has not
// expired becomes a LOTE row under a new internal number from
// proximo_lote, with the supplier's batch number beside it. The tab "Lote"
// chooses the branches, the internal supplier, whether quantities are
// copied and whether batches of controlled products are.
void MigrarLote(run::ContextoExecucao& ctx);

// The same for the batches of semi-finished products, of packaging and of
// homeopathic stock, each from one source branch and with its own tab.
void MigrarLoteSemiAcabado(run::ContextoExecucao& ctx);
void MigrarLoteEmbalagem(run::ContextoExecucao& ctx);
void MigrarLoteHomeopatia(run::ContextoExecucao& ctx);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasMigrarLote();
run::SentencasRotina SentencasMigrarLoteSemiAcabado();
run::SentencasRotina SentencasMigrarLoteEmbalagem();
run::SentencasRotina SentencasMigrarLoteHomeopatia();

}  // namespace migrations
