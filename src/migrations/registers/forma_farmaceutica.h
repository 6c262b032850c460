#pragma once
#include "run/contexto.h"

namespace migrations {

// Replaces the target's pharmaceutical forms with the active source forms,
// keeping the source order number as code and its short identifier.
void MigrarFormaFarmaceutica(run::ContextoExecucao& ctx);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasMigrarFormaFarmaceutica();

}  // namespace migrations
