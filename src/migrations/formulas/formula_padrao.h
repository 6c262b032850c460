#pragma once
#include "run/contexto.h"

namespace migrations {

// Standard formulas: every source formula whose raw materials the target
// knows becomes a FORMULAPADRAO header carrying the source number in
// CODIGOFORMULAPADRAOFC, then its raw materials become ITEMFORMULAPADRAO
// rows. Official preparations (a product with a composition) and combined
// products (a product with components, split when sold) become formulas
// the same way, keyed by the source product code.
void MigrarFormulaPadrao(run::ContextoExecucao& ctx);
void MigrarFormulaPadraoOficinais(run::ContextoExecucao& ctx);
void MigrarFormulaPadraoConjugada(run::ContextoExecucao& ctx);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasMigrarFormulaPadrao();
run::SentencasRotina SentencasMigrarFormulaPadraoOficinais();
run::SentencasRotina SentencasMigrarFormulaPadraoConjugada();

}  // namespace migrations
