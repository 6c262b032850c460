#pragma once
// The one place the access layer touches SQL text: `:NAME` parameters are
// rewritten to the backend's placeholders. Casts (`::`), quoted texts,
// quoted identifiers, dollar-quoted bodies and comments are left untouched.
#include <string>
#include <string_view>
#include <vector>

namespace db {

enum class ParamStyle {
  kDollar,    // PostgreSQL: $1, $2, ...; a repeated name reuses its number
  kQuestion,  // Firebird: one ? per occurrence
};

struct ParsedSql {
  std::string text;
  // Upper-cased parameter names: for kDollar the distinct names in number
  // order, for kQuestion one per placeholder in text order.
  std::vector<std::string> params;
  // More than one statement separated by ";" (only PostgreSQL runs those).
  bool multiple_statements = false;
};

ParsedSql ParseNamedParams(std::string_view sql, ParamStyle style);

// ASCII upper case, as parameter and field names are matched.
std::string UpperAscii(std::string_view s);

}  // namespace db
