#pragma once
// The steps of a run, in their fixed order: every option's routines, as the
// driver receives them.
#include <vector>

#include "run/etapas.h"

namespace migrations {

const std::vector<run::Etapa>& TabelaEtapas();

}  // namespace migrations
