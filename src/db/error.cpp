#include "db/error.h"

namespace db {

void Rethrow(const Error& e, const std::string& context) {
  throw Error(context + ": " + e.what(), e.sqlstate(), e.statement());
}

}  // namespace db
