#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "routine/insercoes_pendentes.h"
#include "run/contexto.h"

namespace migrations {

// Source customers become target customers under new codes (the highest
// code plus one each); the source code is kept in CODIGOCLIENTEFC, by which
// patients and sales find them. A customer already migrated is left as it
// is, so the routine can run again.
void MigrarCliente(run::ContextoExecucao& ctx);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasMigrarCliente();

}  // namespace migrations
