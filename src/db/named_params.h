#pragma once
// The one place the access layer touches SQL text: `:NAME` parameters are
// rewritten to the backend's placeholders. Casts (`::`), quoted texts,
// quoted identifiers, dollar-quoted bodies and comments are left untouched.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/ascii.h"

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

// A single-row insert "INSERT INTO table (columns) VALUES (tuple)" whose
// tuple holds only placeholders ($n), integer constants, quoted texts, NULL
// and a sequence's next number (NEXTVAL('name'), alone or as a sub-select):
// the rows it writes can be loaded by COPY into those columns, each value
// given as the text the parameter or the constant would give, a sequence's
// numbers taken for the rows before they are loaded.
struct CopyInsert {
  struct Item {
    int param = -1;        // from 0; -1 for a constant or a sequence
    bool null = false;     // the constant NULL
    std::string constant;  // a constant's text (quotes removed)
    std::string sequence;  // the sequence whose next number the value is
  };
  std::string table;  // as written
  std::vector<std::string> columns;
  std::vector<Item> items;  // one per column
  // "COPY table (columns) FROM STDIN"
  std::string CopySql() const;
};
// False when the text is not such an insert (a tuple holding an
// expression, a quoted name, anything after the tuple, ...).
bool ParseCopyInsert(const ParsedSql& parsed, CopyInsert& out);

// The text without its closing ORDER BY when that clause stands outside
// parentheses and quotes and only names the order (columns or positions,
// ASC, DESC, NULLS FIRST or LAST): the rows are the same, and a count of
// them need not be sorted. Any other text (one with comments among them)
// is given back whole.
std::string_view WithoutFinalOrderBy(std::string_view sql);

// A map by parameter or field name, matched as UpperAscii matches them:
// looked up by any spelling without building its upper-case copy.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept;
};
struct NameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept;
};
template <typename T>
using NameMap = std::unordered_map<std::string, T, NameHash, NameEqual>;

// Where each name stands (a field in a row, a parameter in a statement),
// found by any spelling. The names last asked are remembered by the
// address and bytes of the asked text: a routine asks for the same names
// row after row.
class NameIndex {
 public:
  void Clear();
  // The first position given for a name stands.
  void Add(const std::string& name, std::size_t index) { map_.emplace(name, index); }
  std::optional<std::size_t> Find(std::string_view name) const {
    const std::size_t i = Position(name);
    if (i == kAbsent) return std::nullopt;
    return i;
  }

 private:
  // Out of line, the position is answered as a plain number: an optional
  // returned from a call is built in memory a byte at a time and read back
  // whole, a stall on every name asked.
  static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);
  std::size_t Position(std::string_view name) const;

  NameMap<std::size_t> map_;
  // A name asked, by the address of the asked text; its bytes tell a
  // buffer reused for another name from the one it held.
  struct Recent {
    const char* address = nullptr;
    std::uint32_t size = 0;
    std::uint32_t index = 0;
    char text[48];
  };
  static constexpr std::size_t kSets = 64;
  static constexpr std::size_t kWays = 4;
  // Made on the first Find: many indexes are never asked by name.
  mutable std::unique_ptr<std::array<Recent, kSets * kWays>> recent_;
  mutable std::array<std::uint8_t, kSets> next_way_{};
};

}  // namespace db
