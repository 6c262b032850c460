#pragma once
// The one place the access layer touches SQL text: `:NAME` parameters are
// rewritten to the backend's placeholders. Casts (`::`), quoted texts,
// quoted identifiers, dollar-quoted bodies and comments are left untouched.
#include <cstddef>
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

// The text of a single-row insert in $n form, "INSERT ... VALUES (...)"
// ending with its values tuple, with the tuple repeated `rows` times: copy r
// (from 0) numbers its placeholders after those of copy r - 1, so the
// parameters are the rows' parameters one after the other. Empty when the
// text is not such an insert.
std::string MultiRowInsert(const ParsedSql& parsed, std::size_t rows);

// ASCII upper case, as parameter and field names are matched.
std::string UpperAscii(std::string_view s);

}  // namespace db
