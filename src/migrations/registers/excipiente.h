#pragma once
#include "run/contexto.h"

namespace migrations {

// The source's raw material / excipient pairs become EXCIPIENTE rows between
// the target products that carry the two source product codes.
void MigrarExcipiente(run::ContextoExecucao& ctx);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasMigrarExcipiente();

}  // namespace migrations
