#pragma once
// What the target connection reads from a statement's text before sending
// it: transaction control (which a unit of work answers itself), whether
// the statement only reads, and whether plans prepared before it may no
// longer fit. Pure text work, no server.
#include <string_view>

namespace db {

enum class TxControl { kNone, kBegin, kCommit, kRollback };

// The transaction control a text is ("begin", "commit work", "end",
// "rollback", "abort"...: any case, a closing ';' or blanks aside), or kNone
// for any other statement.
TxControl ClassifyTransaction(std::string_view sql);

// Whether a statement only reads: a query of the program's tables, or of
// the target's function that only cleans a text (its failure leaves nothing
// to undo and its success nothing to keep). A select that writes INTO a
// table, or calls the target's function that adds columns, is a write; so is
// anything else.
bool ReadsOnly(std::string_view sql);

// Whether a statement changes the schema (ALTER, CREATE, DROP, or the
// target's function that adds columns).
bool ChangesSchema(std::string_view sql);

}  // namespace db
