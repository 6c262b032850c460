/*
 * Rewrites SQL written with :NAME parameters and takes apart the few statement shapes that can be
 * rebuilt in another form. Scanner walks the input once, copies quoted texts and comments whole,
 * and yields a ParsedSql whose text the insert helpers read again. MultiRowInsert and
 * ParseCopyInsert both pass through FindValuesTuple first, which refuses a text outside its narrow
 * shape, so that the caller can keep the plain statement. NameIndex answers lookups from a small
 * cache in front of its map. The helpers work with views into the text they are given, so that
 * text has to outlive their results.
 */
#include "db/named_params.h"

#include <algorithm>
#include <cstring>

namespace db {
namespace {

// Tested by ranges and not by isalpha, so the answer does not depend on the locale; a byte beyond
// ASCII is no part of a name.
bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) {
  return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '$';
}

// One pass over one text: i_ is the next byte to read, and each branch of Step appends to out_ and
// moves i_ forward, which is what ends the loop in Run. Run moves out_ away, so a Scanner serves
// once.
class Scanner {
 public:
  Scanner(std::string_view sql, ParamStyle style) : sql_(sql), style_(style) {}

  ParsedSql Run() {
    out_.text.reserve(sql_.size() + 8);
    while (i_ < sql_.size()) Step();
    return std::move(out_);
  }

 private:
  // The order of the branches matters. Quotes and comments come before ':' so that a colon inside
  // them is not read as a parameter, and '::' comes before ':' because the second colon of X::DATE
  // would otherwise start one.
  void Step() {
    const char c = sql_[i_];
    const char next = i_ + 1 < sql_.size() ? sql_[i_ + 1] : '\0';
    if (c == '\'') {
      // PostgreSQL's E'...' texts let a backslash escape a quote. The E must stand alone: in
      // DATE'2020-01-01' a T comes before it, so the text is an ordinary one.
      const bool escapes = style_ == ParamStyle::kDollar && i_ > 0 &&
                           (sql_[i_ - 1] == 'E' || sql_[i_ - 1] == 'e') &&
                           (i_ < 2 || !IsIdentChar(sql_[i_ - 2]));
      CopyQuoted('\'', escapes);
    } else if (c == '"') {
      CopyQuoted('"', false);
    } else if (c == '-' && next == '-') {
      CopyUntil("\n");
    } else if (c == '/' && next == '*') {
      CopyUntil("*/");
    } else if (c == '$' && style_ == ParamStyle::kDollar && !PrevIsIdent() && CopyDollarQuoted()) {
      // copied
    } else if (c == ':' && next == ':') {
      out_.text.append("::");
      i_ += 2;
    } else if (c == ':' && IsIdentStart(next) && !PrevIsIdent()) {
      Parameter();
    } else {
      if (c == ';')
        pending_separator_ = true;
      else if (pending_separator_ && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
        out_.multiple_statements = true;
      }
      out_.text.push_back(c);
      ++i_;
    }
  }

  // Keeps a colon glued to a name or a digit, as in the slice A[1:N], from starting a parameter,
  // and a '$' inside a name from opening a dollar quote.
  bool PrevIsIdent() const { return i_ > 0 && IsIdentChar(sql_[i_ - 1]); }

  // A doubled quote stays inside, so 'it''s' is copied as one piece. A text left open runs to the
  // end of the input.
  void CopyQuoted(char quote, bool backslash_escapes) {
    std::size_t j = i_ + 1;
    while (j < sql_.size()) {
      if (backslash_escapes && sql_[j] == '\\') {
        // The escaped byte is passed over unseen. After a final backslash j stands beyond the end,
        // which the std::min below corrects.
        j += 2;
        continue;
      }
      if (sql_[j] == quote) {
        if (j + 1 < sql_.size() && sql_[j + 1] == quote) {
          j += 2;
          continue;
        }
        ++j;
        break;
      }
      ++j;
    }
    j = std::min(j, sql_.size());
    Copy(j);
  }

  // Comments: copied, and never count as a statement of their own.
  void CopyUntil(std::string_view end) {
    const auto pos = sql_.find(end, i_ + 2);
    Copy(pos == std::string_view::npos ? sql_.size() : pos + end.size(), false);
  }

  // Copies $tag$...$tag$ or $$...$$ whole, to the end of the input when the closing tag is absent.
  // False leaves i_ and out_ as they were, so Step goes on to its last branch and copies the '$'
  // as an ordinary byte.
  bool CopyDollarQuoted() {
    std::size_t j = i_ + 1;
    while (j < sql_.size() && sql_[j] != '$' && IsIdentChar(sql_[j])) ++j;
    if (j >= sql_.size() || sql_[j] != '$') return false;
    const std::string_view tag = sql_.substr(i_, j - i_ + 1);
    const auto close = sql_.find(tag, j + 1);
    Copy(close == std::string_view::npos ? sql_.size() : close + tag.size());
    return true;
  }

  // For ":A, :b, :a" the dollar style writes "$1, $2, $1" with params A, B; the question style
  // writes "?, ?, ?" with A, B, A.
  void Parameter() {
    // A parameter does not go through Copy, so it has to note for itself that content follows a
    // ';'.
    if (pending_separator_) out_.multiple_statements = true;
    std::size_t j = i_ + 1;
    while (j < sql_.size() && IsIdentChar(sql_[j]) && sql_[j] != '$') ++j;
    std::string name = UpperAscii(sql_.substr(i_ + 1, j - i_ - 1));
    if (style_ == ParamStyle::kQuestion) {
      out_.params.push_back(std::move(name));
      out_.text.push_back('?');
    } else {
      auto it = std::find(out_.params.begin(), out_.params.end(), name);
      // Worked out before the push_back below, which may move the vector's storage and leave `it`
      // dangling. For a new name `it` is end(), so the number is the one it is about to take.
      std::size_t number = static_cast<std::size_t>(it - out_.params.begin()) + 1;
      if (it == out_.params.end()) out_.params.push_back(std::move(name));
      out_.text.push_back('$');
      out_.text.append(std::to_string(number));
    }
    i_ = j;
  }

  // `until` is one past the last byte taken. With `content` false, "SELECT 1; -- done" still
  // counts as one statement.
  void Copy(std::size_t until, bool content = true) {
    if (content && pending_separator_) out_.multiple_statements = true;
    out_.text.append(sql_.substr(i_, until - i_));
    i_ = until;
  }

  std::string_view sql_;
  ParamStyle style_;
  std::size_t i_ = 0;
  // Set at a ';' and kept from then on. Content after it is what makes several statements, so
  // "SELECT 1;" stays a single one.
  bool pending_separator_ = false;
  ParsedSql out_;
};

}  // namespace

ParsedSql ParseNamedParams(std::string_view sql, ParamStyle style) {
  return Scanner(sql, style).Run();
}

// Folds case just as NameEqual does. The map needs this: names that compare equal must hash equal.
std::size_t NameHash::operator()(std::string_view s) const noexcept {
  // FNV-1a over the upper-case bytes.
  std::size_t h = 14695981039346656037ull;
  for (const char c : s) {
    h ^= static_cast<unsigned char>(UpperAsciiChar(c));
    h *= 1099511628211ull;
  }
  return h;
}

void NameIndex::Clear() {
  map_.clear();
  // The remembered positions came from the map just emptied and would otherwise still be answered.
  if (recent_) {
    for (Recent& r : *recent_) r.address = nullptr;
  }
}

// Looks first in a set of four remembered names, chosen by the address of the asked text, then in
// the map. Although const, it writes recent_ and next_way_, so one index must not be asked by two
// threads at once.
std::size_t NameIndex::Position(std::string_view name) const {
  // Too long for Recent::text, so the map is asked each time.
  if (name.size() > sizeof(Recent::text)) {
    const auto it = map_.find(name);
    if (it == map_.end()) return kAbsent;
    return it->second;
  }
  if (!recent_) recent_ = std::make_unique<std::array<Recent, kSets * kWays>>();
  const auto address = reinterpret_cast<std::uintptr_t>(name.data());
  // The top six bits of the product give a set from 0 to 63, which matches kSets; changing kSets
  // means changing this shift.
  const std::size_t set = (address * 0x9E3779B97F4A7C15ull) >> 58;
  Recent* const ways = recent_->data() + set * kWays;
  for (std::size_t w = 0; w < kWays; ++w) {
    const Recent& r = ways[w];
    // The bytes are compared exactly, case included: a buffer rewritten in another spelling misses
    // here and is found through the map.
    if (r.address == name.data() && r.size == name.size() &&
        std::memcmp(r.text, name.data(), name.size()) == 0) {
      return r.index;
    }
  }
  const auto it = map_.find(name);
  // An absent name is not remembered, so a later Add of it is seen. A found position can be, since
  // Add does not change one already there.
  if (it == map_.end()) return kAbsent;
  // The four places are overwritten in turn. The counter wraps from 255 to 0 without breaking the
  // turn, as 256 is a multiple of 4.
  Recent& r = ways[next_way_[set]++ % kWays];
  r.address = name.data();
  r.size = static_cast<std::uint32_t>(name.size());
  r.index = static_cast<std::uint32_t>(it->second);
  std::memcpy(r.text, name.data(), name.size());
  return it->second;
}

bool NameEqual::operator()(std::string_view a, std::string_view b) const noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAsciiChar(a[i]) != UpperAsciiChar(b[i])) return false;
  }
  return true;
}

namespace {

// End of the quoted text starting at `i` (one past its closing quote).
std::size_t SkipQuoted(std::string_view t, std::size_t i) {
  const char quote = t[i];
  for (++i; i < t.size(); ++i) {
    if (t[i] != quote) continue;
    // A doubled quote belongs to the text: for 'a''b' the scan steps over positions 2 and 3 and
    // returns 6.
    if (i + 1 < t.size() && t[i + 1] == quote) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return std::string_view::npos;
}

// `upper_word` must be in upper case, as only the text is folded. Both neighbours are checked, so
// VALUES is not found in MYVALUES or VALUES2.
bool IsWordAt(std::string_view t, std::size_t i, std::string_view upper_word) {
  if (i + upper_word.size() > t.size()) return false;
  if (i > 0 && IsIdentChar(t[i - 1])) return false;
  const std::size_t end = i + upper_word.size();
  if (end < t.size() && IsIdentChar(t[end])) return false;
  return UpperAscii(t.substr(i, upper_word.size())) == upper_word;
}

// Finds the values tuple of a single-row insert: `values` at the last
// VALUES outside quotes, `open` and `close` at its parentheses, nothing after
// it.
bool FindValuesTuple(const ParsedSql& parsed, std::size_t& first, std::size_t& values,
                     std::size_t& open, std::size_t& close) {
  const std::string_view t = parsed.text;
  if (parsed.multiple_statements) return false;
  first = t.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || !IsWordAt(t, first, "INSERT")) return false;
  values = std::string_view::npos;
  for (std::size_t i = first; i < t.size();) {
    if (t[i] == '\'' || t[i] == '"') {
      i = SkipQuoted(t, i);
      if (i == std::string_view::npos) return false;
      continue;
    }
    if (t[i] == '-' || t[i] == '/' || t[i] == '$') {
      // Comments and dollar quotes are not worth reading here.
      const char next = i + 1 < t.size() ? t[i + 1] : '\0';
      // A '$' before a digit is a placeholder; any other could open a dollar quote and refuses the
      // text.
      if ((t[i] == '-' && next == '-') || (t[i] == '/' && next == '*') ||
          (t[i] == '$' && !(next >= '0' && next <= '9'))) {
        return false;
      }
    }
    // The search goes on after a match, since only the last VALUES can own the tuple that ends the
    // text.
    if (IsWordAt(t, i, "VALUES")) values = i;
    ++i;
  }
  if (values == std::string_view::npos) return false;
  open = t.find_first_not_of(" \t\r\n", values + 6);
  if (open == std::string_view::npos || t[open] != '(') return false;
  close = std::string_view::npos;
  // Quoted texts are stepped over so that a parenthesis in them does not count: in (F($1), ')')
  // the depth goes 1, 2, 1, 0 and `close` is the last byte.
  int depth = 0;
  for (std::size_t i = open; i < t.size(); ++i) {
    if (t[i] == '\'') {
      i = SkipQuoted(t, i);
      if (i == std::string_view::npos) return false;
      // SkipQuoted is already past the text, and the loop's own ++i would lose a byte.
      --i;
      continue;
    }
    if (t[i] == '(') ++depth;
    if (t[i] == ')' && --depth == 0) {
      close = i;
      break;
    }
  }
  // RETURNING, ON CONFLICT, a second tuple or even a ';' after the tuple refuses the text.
  return close != std::string_view::npos &&
         t.find_first_not_of(" \t\r\n", close + 1) == std::string_view::npos;
}

std::string_view Trimmed(std::string_view s) {
  const std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") + 1 - a);
}

// The parts of a parenthesised list split at its top-level commas, trimmed.
std::vector<std::string_view> ListItems(std::string_view inside) {
  // An unclosed quote gives an empty list, while blank input gives one empty item. "F(A, B), C"
  // gives F(A, B) and C.
  std::vector<std::string_view> items;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < inside.size(); ++i) {
    const char c = inside[i];
    if (c == '\'' || c == '"') {
      const std::size_t end = SkipQuoted(inside, i);
      if (end == std::string_view::npos) return {};
      i = end - 1;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      items.push_back(Trimmed(inside.substr(start, i - start)));
      start = i + 1;
    }
  }
  items.push_back(Trimmed(inside.substr(start)));
  return items;
}

// With `dotted` a point may stand inside, as in SCHEMA.TABLE, but not first or last. A quoted name
// fails on its first byte.
bool IsName(std::string_view s, bool dotted) {
  if (s.empty() || !IsIdentStart(s[0])) return false;
  for (const char c : s) {
    if (!IsIdentChar(c) && !(dotted && c == '.')) return false;
  }
  return s.back() != '.';
}

// The sequence a value takes the next number of: "NEXTVAL('name')", or the
// same inside "(SELECT ...)", with a plain (dotted) name; empty for any
// other value.
std::string_view NextValueOf(std::string_view v) {
  // (SELECT NEXTVAL('S.SEQ')) is first reduced to NEXTVAL('S.SEQ'), and the result is S.SEQ, a
  // view into `v`.
  if (v.size() > 2 && v.front() == '(' && v.back() == ')') {
    const std::string_view inner = Trimmed(v.substr(1, v.size() - 2));
    if (!IsWordAt(inner, 0, "SELECT")) return {};
    v = Trimmed(inner.substr(6));
  }
  if (!IsWordAt(v, 0, "NEXTVAL")) return {};
  v = Trimmed(v.substr(7));
  if (v.size() < 4 || v.front() != '(' || v.back() != ')') return {};
  const std::string_view quoted = Trimmed(v.substr(1, v.size() - 2));
  if (quoted.size() < 3 || quoted.front() != '\'' || quoted.back() != '\'') return {};
  const std::string_view name = quoted.substr(1, quoted.size() - 2);
  // IsName also refuses a quote inside, so NEXTVAL('A' || 'B') is not taken for a sequence.
  return IsName(name, true) ? name : std::string_view();
}

// Whether `item`, one of an ORDER BY's, only names the order: a column or
// a position, then ASC, DESC, NULLS FIRST or LAST.
bool OnlyNamesTheOrder(std::string_view item) {
  bool first = true;
  for (std::size_t i = 0; i < item.size();) {
    const std::size_t end = std::min(item.find_first_of(" \t\r\n", i), item.size());
    const std::string_view word = item.substr(i, end - i);
    if (first) {
      if (!IsName(word, true) && word.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
      }
      first = false;
    } else {
      const std::string upper = UpperAscii(word);
      // LIMIT, FETCH or ROWS would change which rows come back, so a word outside this list keeps
      // the clause in place.
      if (upper != "ASC" && upper != "ASCENDING" && upper != "DESC" && upper != "DESCENDING" &&
          upper != "NULLS" && upper != "FIRST" && upper != "LAST") {
        return false;
      }
    }
    i = item.find_first_not_of(" \t\r\n", end);
  }
  // An empty item, as in ORDER BY A,, B, never reached a first word and is refused.
  return !first;
}

}  // namespace

// Remembers the last ORDER BY at depth 0, so one in a sub-select or an OVER (...) is passed by.
// The result is a view of the start of `sql`; a ';' after the clause is cut off with it.
std::string_view WithoutFinalOrderBy(std::string_view sql) {
  constexpr auto npos = std::string_view::npos;
  std::size_t order = npos;
  std::size_t list = npos;  // after its BY
  int depth = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
    if (c == '\'' || c == '"') {
      const std::size_t end = SkipQuoted(sql, i);
      if (end == npos) return sql;
      i = end - 1;
    } else if ((c == '-' && next == '-') || (c == '/' && next == '*')) {
      // Comments are not worth reading here.
      return sql;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0 && IsWordAt(sql, i, "ORDER")) {
      const std::size_t by = sql.find_first_not_of(" \t\r\n", i + 5);
      if (by != npos && IsWordAt(sql, by, "BY")) {
        order = i;
        list = by + 2;
      }
    }
  }
  if (order == npos) return sql;
  std::string_view items = Trimmed(sql.substr(list));
  while (!items.empty() && items.back() == ';') items = Trimmed(items.substr(0, items.size() - 1));
  const std::vector<std::string_view> listed = ListItems(items);
  if (listed.empty()) return sql;
  for (const std::string_view item : listed) {
    if (!OnlyNamesTheOrder(item)) return sql;
  }
  return sql.substr(0, order);
}

// Copies the text before the tuple once, then rewrites the tuple for each row. A name used twice
// has one number, so a row takes params.size() numbers however many placeholders it shows.
std::string MultiRowInsert(const ParsedSql& parsed, std::size_t rows) {
  const std::string_view t = parsed.text;
  std::size_t first = 0;
  std::size_t values = 0;
  std::size_t open = 0;
  std::size_t close = 0;
  if (rows == 0 || !FindValuesTuple(parsed, first, values, open, close)) return {};
  const std::string_view tuple = t.substr(open, close + 1 - open);
  const std::size_t count = parsed.params.size();
  std::string out(t.substr(0, open));
  out.reserve(out.size() + rows * (tuple.size() + 8));
  for (std::size_t r = 0; r < rows; ++r) {
    if (r > 0) out += ",\n";
    for (std::size_t i = 0; i < tuple.size(); ++i) {
      const char c = tuple[i];
      // A '$1' inside a quoted text is no placeholder. FindValuesTuple has already seen each of
      // these quotes closed, so `end` is a real position.
      if (c == '\'') {
        const std::size_t end = SkipQuoted(tuple, i);
        out.append(tuple.substr(i, end - i));
        i = end - 1;
      } else if (c == '$' && i + 1 < tuple.size() && tuple[i + 1] >= '0' && tuple[i + 1] <= '9') {
        std::size_t j = i + 1;
        std::size_t n = 0;
        for (; j < tuple.size() && tuple[j] >= '0' && tuple[j] <= '9'; ++j) {
          n = n * 10 + static_cast<std::size_t>(tuple[j] - '0');
        }
        out += '$';
        // With three parameters, $2 becomes $5 in the second copy (2 + 1 * 3).
        out += std::to_string(n + r * count);
        i = j - 1;
      } else {
        out.push_back(c);
      }
    }
  }
  return out;
}

bool ParseCopyInsert(const ParsedSql& parsed, CopyInsert& out) {
  const std::string_view t = parsed.text;
  std::size_t first = 0;
  std::size_t values = 0;
  std::size_t open = 0;
  std::size_t close = 0;
  if (!FindValuesTuple(parsed, first, values, open, close)) return false;
  // INSERT INTO name (columns) VALUES
  std::size_t i = t.find_first_not_of(" \t\r\n", first + 6);
  if (i == std::string_view::npos || !IsWordAt(t, i, "INTO")) return false;
  i = t.find_first_not_of(" \t\r\n", i + 4);
  const std::size_t paren = t.find('(', i);
  // Without a column list the first '(' is the tuple's own, which stands after VALUES.
  if (i == std::string_view::npos || paren == std::string_view::npos || paren > values) {
    return false;
  }
  const std::string_view table = Trimmed(t.substr(i, paren - i));
  const std::size_t paren_close = t.find(')', paren);
  // Only blanks may stand between the column list and VALUES, so an OVERRIDING clause there is
  // refused.
  if (!IsName(table, true) || paren_close == std::string_view::npos || paren_close > values ||
      !Trimmed(t.substr(paren_close + 1, values - paren_close - 1)).empty()) {
    return false;
  }
  // Filled aside and moved to `out` at the end, so a refusal leaves `out` as it was.
  CopyInsert r;
  r.table = std::string(table);
  for (const std::string_view c : ListItems(t.substr(paren + 1, paren_close - paren - 1))) {
    if (!IsName(c, false)) return false;
    r.columns.emplace_back(c);
  }
  for (const std::string_view v : ListItems(t.substr(open + 1, close - open - 1))) {
    CopyInsert::Item item;
    // $3 becomes param 2. $1 + 1 or $1::DATE holds other bytes, matches no branch and refuses the
    // insert.
    if (v.size() > 1 && v[0] == '$' &&
        v.find_first_not_of("0123456789", 1) == std::string_view::npos) {
      item.param = std::stoi(std::string(v.substr(1))) - 1;
      if (item.param < 0 || static_cast<std::size_t>(item.param) >= parsed.params.size()) {
        return false;
      }
    } else if (!v.empty() &&
               v.find_first_not_of("0123456789", v[0] == '-' ? 1 : 0) == std::string_view::npos &&
               v != "-") {
      item.constant = std::string(v);
    } else if (v.size() >= 2 && v[0] == '\'' && SkipQuoted(v, 0) == v.size()) {
      // Only a single text gets here: in 'A' || 'B' SkipQuoted stops short of the end. The loop
      // turns 'it''s' into it's.
      for (std::size_t k = 1; k + 1 < v.size(); ++k) {
        item.constant.push_back(v[k]);
        if (v[k] == '\'') ++k;  // '' stands for one quote
      }
    } else if (UpperAscii(v) == "NULL") {
      item.null = true;
    } else if (const std::string_view sequence = NextValueOf(v); !sequence.empty()) {
      item.sequence = std::string(sequence);
    } else {
      return false;
    }
    r.items.push_back(std::move(item));
  }
  // Items and columns are paired by position, so their counts have to agree.
  if (r.items.size() != r.columns.size()) return false;
  out = std::move(r);
  return true;
}

// The names go in unquoted, as ParseCopyInsert lets only plain ones through.
std::string CopyInsert::CopySql() const {
  std::string sql = "COPY " + table + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) sql += (i > 0 ? ", " : "") + columns[i];
  return sql + ") FROM STDIN";
}

}  // namespace db
