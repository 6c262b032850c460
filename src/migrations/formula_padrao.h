#pragma once
#include "run/contexto.h"

namespace migrations {

// Standard formulas: every source formula whose raw materials the target
// knows becomes a FORMULAPADRAO header carrying the source number in
// CODIGOFORMULAPADRAOFC, then its raw materials become ITEMFORMULAPADRAO
// rows.
void MigrarFormulaPadrao(run::ContextoExecucao& ctx);

}  // namespace migrations
