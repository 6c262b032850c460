#pragma once
#include "run/contexto.h"

namespace migrations {

// Every agreement company of the source becomes a CONVENIO row under its own
// code. The rows are held while the source is walked and sent together at
// the end; neighbourhoods and cities are found by their trimmed names or
// created.
void MigrarConvenio(run::ContextoExecucao& ctx);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasMigrarConvenio();

}  // namespace migrations
