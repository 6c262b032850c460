#pragma once
// Checks that the target is a database of the system the data goes to:
// the schema "data", the rights of the connected user on it, and the two
// stored functions the run calls.
#include <optional>
#include <string>

#include "db/pg_connection.h"

namespace run {

// A message naming what is missing, or nothing when the target will do.
std::optional<std::string> ProblemaBaseDestino(db::PgConnection& destino);

}  // namespace run
