/*
 * Rethrows an error as a plain Error, context in front, other details copied.
 */
#include "db/error.h"

namespace db {

void Rethrow(const Error& e, const std::string& context) {
  Error wrapped(context + ": " + e.what(), e.sqlstate(), e.statement());
  wrapped.set_failed_row(e.failed_row());
  wrapped.set_gds(e.gds());
  throw wrapped;
}

}  // namespace db
