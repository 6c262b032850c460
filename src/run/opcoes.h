#pragma once
// What ticking an option does besides ticking it: "Produto" and the three
// formula options look up group codes on the target and fill their fields.
// Bringing a tab to the front is the window's business.
#include <string>

#include "db/pg_connection.h"
#include "run/parametros.h"

namespace run {

// Ticks (or unticks) `caixa` and runs its reaction. Unticking changes
// nothing else. Database errors reach the caller; the box stays ticked.
void MarcarOpcao(ParametrosExecucao& p, const std::string& caixa, bool marcado,
                 db::PgConnection& destino);

// The look-ups themselves.
void PreencherGruposProduto(ParametrosExecucao& p, db::PgConnection& destino);
void PreencherGruposFormula(ParametrosExecucao& p, db::PgConnection& destino);

// The tab a ticked option brings to the front, or -1.
int PaginaDaOpcao(const std::string& caixa, const ParametrosExecucao& p);

}  // namespace run
