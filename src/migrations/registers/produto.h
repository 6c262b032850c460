#pragma once
#include "run/contexto.h"

namespace migrations {

// The check list the product migrations write in the working folder.

// Every source product becomes a target product in the group that carries
// its source group code in SETORFC; products with a dilution factor are
// listed in VERIFICAR.TXT. Raises, without touching anything, when no target
// group has a SETORFC.
void MigrarProduto(run::ContextoExecucao& ctx);

// The finished products of a source of another layout, all into one group
// of type 2, by the same rules.
void MigrarProdutoAcabado(run::ContextoExecucao& ctx);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasMigrarProduto();
run::SentencasRotina SentencasMigrarProdutoAcabado();

}  // namespace migrations
