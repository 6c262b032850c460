#pragma once
#include "run/contexto.h"

namespace migrations {

// Every source supplier becomes a FORNECEDOR row under its own code; the
// neighbourhoods and cities of the addresses are found or created.
void MigrarFornecedor(run::ContextoExecucao& ctx);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasMigrarFornecedor();

}  // namespace migrations
