#pragma once
#include <cstdint>
#include <string>

#include "db/pg_connection.h"
#include "db/value.h"
#include "run/contexto.h"

namespace migrations {

// Active source patients become target patients under their own codes,
// each attached to the customer migrated from its source customer. Patients
// of customers that were not migrated, and patients already present, are
// skipped. Runs right after MigrarCliente under the same option.
void MigrarPaciente(run::ContextoExecucao& ctx);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasMigrarPaciente();

}  // namespace migrations
