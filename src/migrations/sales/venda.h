#pragma once
#include "run/contexto.h"

namespace migrations {

// The sales of the period on the tab (ed_DataInicial, ed_DataFinal, day/
// month/year) become target sales under new numbers, each with its
// formulas, their ingredients and packaging; the physicians, patients,
// posologies, units and methods they name are created when missing. There
// is no duplicate test: a second run over a period writes its sales again.
void MigrarVenda(run::ContextoExecucao& ctx);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasMigrarVenda();

}  // namespace migrations
