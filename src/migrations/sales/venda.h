#pragma once
#include <memory>

#include "run/antecipacao.h"
#include "run/contexto.h"

namespace migrations {

// The sales of the period on the tab (ed_DataInicial, ed_DataFinal, day/
// month/year) become target sales under new numbers, each with its
// formulas, their ingredients and packaging; the physicians, patients,
// posologies, units and methods they name are created when missing. There
// is no duplicate test: a second run over a period writes its sales again.
void MigrarVenda(run::ContextoExecucao& ctx);

// Started when the run starts: the source begins sorting the period's
// formulas and their rows on attachments of its own; null where it refuses
// them.
std::unique_ptr<run::Antecipacao> AnteciparVenda(run::ContextoExecucao& ctx);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasMigrarVenda();

}  // namespace migrations
