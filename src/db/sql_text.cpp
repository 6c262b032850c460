#include "db/sql_text.h"

#include <cctype>
#include <string>

#include "db/named_params.h"

namespace db {

TxControl ClassifyTransaction(std::string_view sql) {
  if (sql.size() > 40) return TxControl::kNone;
  std::string t = UpperAscii(sql);
  while (!t.empty() && (t.back() == ';' || t.back() == ' ' || t.back() == '\n' ||
                        t.back() == '\r' || t.back() == '\t')) {
    t.pop_back();
  }
  const auto first = t.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return TxControl::kNone;
  t.erase(0, first);
  for (const char* w : {"BEGIN", "BEGIN WORK", "BEGIN TRANSACTION", "START TRANSACTION"}) {
    if (t == w) return TxControl::kBegin;
  }
  for (const char* w : {"COMMIT", "COMMIT WORK", "COMMIT TRANSACTION", "END", "END WORK"}) {
    if (t == w) return TxControl::kCommit;
  }
  for (const char* w : {"ROLLBACK", "ROLLBACK WORK", "ROLLBACK TRANSACTION", "ABORT"}) {
    if (t == w) return TxControl::kRollback;
  }
  return TxControl::kNone;
}

bool ReadsOnly(std::string_view sql) {
  // Sequences and advisory locks are outside transactions anyway.
  const auto first = sql.find_first_not_of(" \t\r\n(");
  if (first == std::string_view::npos || sql.size() - first < 7) return false;
  const std::string upper = UpperAscii(sql.substr(first));
  if (!upper.starts_with("SELECT") || !std::isspace(static_cast<unsigned char>(upper[6]))) {
    return false;
  }
  for (const char* write : {"CREATE_ATTRIBUTE_IF_NOT_EXISTS", " INTO ", "\nINTO ", "\tINTO "}) {
    if (upper.find(write) != std::string::npos) return false;
  }
  return true;
}

bool ChangesSchema(std::string_view sql) {
  const std::string upper = UpperAscii(sql);
  const auto first = upper.find_first_not_of(" \t\r\n(");
  if (first == std::string::npos) return false;
  const std::string_view head = std::string_view(upper).substr(first);
  return head.starts_with("ALTER") || head.starts_with("CREATE") || head.starts_with("DROP") ||
         upper.find("CREATE_ATTRIBUTE_IF_NOT_EXISTS") != std::string::npos;
}

namespace {

bool WordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

// Where the text's last ORDER BY outside parentheses, quotes and comments
// begins; npos when there is none or the text cannot be read through.
std::size_t LastTopLevelOrderBy(std::string_view sql) {
  constexpr auto npos = std::string_view::npos;
  std::size_t found = npos;
  int depth = 0;
  std::size_t last_word = npos;  // where the word before the current one began
  for (std::size_t i = 0; i < sql.size();) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      std::size_t j = i + 1;
      for (;; j += 2) {
        j = sql.find(c, j);
        if (j == npos) return npos;
        if (j + 1 >= sql.size() || sql[j + 1] != c) break;
      }
      i = j + 1;
      last_word = npos;
      continue;
    }
    if (sql.substr(i, 2) == "--") {
      i = sql.find('\n', i);
      if (i == npos) break;
      continue;
    }
    if (sql.substr(i, 2) == "/*") {
      const std::size_t j = sql.find("*/", i + 2);
      if (j == npos) return npos;
      i = j + 2;
      continue;
    }
    if (c == '(' || c == ')') {
      depth += c == '(' ? 1 : -1;
      last_word = npos;
      ++i;
      continue;
    }
    if (!WordChar(c)) {
      if (std::isspace(static_cast<unsigned char>(c)) == 0) last_word = npos;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < sql.size() && WordChar(sql[end])) ++end;
    const std::string word = UpperAscii(sql.substr(i, end - i));
    if (depth == 0 && word == "BY" && last_word != npos &&
        UpperAscii(sql.substr(last_word, 5)) == "ORDER" &&
        (last_word + 5 == sql.size() || !WordChar(sql[last_word + 5]))) {
      found = last_word;
    }
    last_word = i;
    i = end;
  }
  return found;
}

}  // namespace

std::string_view WithoutFinalOrderBy(std::string_view sql) {
  const std::size_t order = LastTopLevelOrderBy(sql);
  if (order == std::string_view::npos) return sql;
  const std::string rest = UpperAscii(sql.substr(order + 5));
  std::size_t i = rest.find("BY") + 2;
  for (; i < rest.size();) {
    const char c = rest[i];
    if (!WordChar(c)) {
      if (c != '.' && c != ',' && c != ';' && std::isspace(static_cast<unsigned char>(c)) == 0) {
        return sql;
      }
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < rest.size() && WordChar(rest[end])) ++end;
    const std::string_view word = std::string_view(rest).substr(i, end - i);
    // What may follow the order and changes which rows come.
    for (const char* other : {"ROWS", "FETCH", "OFFSET", "LIMIT", "FOR", "WITH", "UNION", "INTO",
                              "PLAN", "SELECT", "FROM", "WHERE"}) {
      if (word == other) return sql;
    }
    i = end;
  }
  return sql.substr(0, order);
}

}  // namespace db
