#pragma once
#include "run/contexto.h"

namespace migrations {

// Source product groups become target groups (the source code kept in
// SETORFC), plus the four fixed groups the target system needs.
void MigrarGrupo(run::ContextoExecucao& ctx);
// Finished-product groups of the other source layout, with their own codes.
void MigrarGrupoAcabado(run::ContextoExecucao& ctx);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasMigrarGrupo();
run::SentencasRotina SentencasMigrarGrupoAcabado();

}  // namespace migrations
