#pragma once
#include "run/contexto.h"

namespace migrations {

// Source specialities and physicians, with each physician's specialities,
// under their source codes. A physician already present is left as it is,
// so the routine can run again; sales find physicians by the same code.
void MigrarMedico(run::ContextoExecucao& ctx);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasMigrarMedico();

}  // namespace migrations
