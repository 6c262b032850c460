/*
 * Classifies SQL by its leading words and a few marker words, without parsing it. Each function
 * works on an upper-cased copy, so case does not matter, and text that matches nothing falls to
 * kNone or false.
 */
#include "db/sql_text.h"

#include <cctype>
#include <string>

#include "db/named_params.h"

namespace db {

TxControl ClassifyTransaction(std::string_view sql) {
  // The longest form listed has 20 characters; this spares copying long statements.
  if (sql.size() > 40) return TxControl::kNone;
  std::string t = UpperAscii(sql);
  while (!t.empty() && (t.back() == ';' || t.back() == ' ' || t.back() == '\n' ||
                        t.back() == '\r' || t.back() == '\t')) {
    t.pop_back();
  }
  const auto first = t.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return TxControl::kNone;
  t.erase(0, first);
  // The whole text must match: " commit ;" is a commit, while "ROLLBACK TO X" is kNone.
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
  // Seven characters are SELECT and the blank after it, so upper[6] exists below.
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

// The function name is sought anywhere in the text, since it is called from inside a select; the
// other words count only at the start.
bool ChangesSchema(std::string_view sql) {
  const std::string upper = UpperAscii(sql);
  const auto first = upper.find_first_not_of(" \t\r\n(");
  if (first == std::string::npos) return false;
  const std::string_view head = std::string_view(upper).substr(first);
  return head.starts_with("ALTER") || head.starts_with("CREATE") || head.starts_with("DROP") ||
         upper.find("CREATE_ATTRIBUTE_IF_NOT_EXISTS") != std::string::npos;
}

}  // namespace db
