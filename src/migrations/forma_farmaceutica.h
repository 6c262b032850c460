#pragma once
#include "run/contexto.h"

namespace migrations {

// Replaces the target's pharmaceutical forms with the active source forms,
// keeping the source order number as code and its short identifier.
void MigrarFormaFarmaceutica(run::ContextoExecucao& ctx);

}  // namespace migrations
