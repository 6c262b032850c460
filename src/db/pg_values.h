#pragma once
// Values as the target connection's text protocol carries them, in the
// connection's encoding (Windows-1252): a result's field read back into a
// Value by its column type, a parameter's text, and a field of COPY's text
// format. Pure conversions, no server.
#include <optional>
#include <string>
#include <string_view>

#include "db/value.h"

namespace db {

// Type OIDs of the built-in types the program reads.
enum PgType : unsigned {
  kPgBool = 16,
  kPgInt8 = 20,
  kPgInt2 = 21,
  kPgInt4 = 23,
  kPgOid = 26,
  kPgFloat4 = 700,
  kPgFloat8 = 701,
  kPgBpchar = 1042,
  kPgVarchar = 1043,
  kPgDate = 1082,
  kPgTimestamp = 1114,
  kPgTimestamptz = 1184,
  kPgNumeric = 1700,
};

// A field's text as the server sent it, read by its column's type: numbers
// and dates as such (a number or date the program cannot hold, such as NaN
// or infinity, stays text), any other type as text converted to UTF-8.
Value FromPgText(std::string_view text, unsigned type);

// The text a parameter carries, nullopt for NULL: texts in the server's
// encoding with NUL written as "?" (a text cannot hold it), booleans as
// true/false.
std::optional<std::string> PgParamText(const Value& v);

// Appends `v` as a field of COPY's text format: the text its parameter
// would carry (a text in the server's encoding, NUL written as "?"),
// escaped; NULL as \N.
void AppendCopyText(std::string& out, const Value& v);

}  // namespace db
