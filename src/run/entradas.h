#pragma once
// Fields of the tabs that a start checks before anything is written, so a
// run is never refused half-way by what the technician typed.
#include <optional>
#include <string>

#include "run/parametros.h"

namespace run {

// The period of "Venda" (ed_DataInicial, ed_DataFinal, day/month/year),
// checked when that option is ticked. The text refusing the start, naming
// each field as its tab labels it, or nullopt when the fields will do.
std::optional<std::string> ConferirEntradas(const ParametrosExecucao& p);

}  // namespace run
