#pragma once
// Rows held until a commit point: executions of prepared statements kept in
// memory as the records are read and sent together when the routine reaches
// its next commit point. This is the one way the program holds rows: the
// cached updates of a dataset and the routines' own held inserts are made
// of it.
//
// Sending is atomic and pipelined: the rows travel in their order in one
// pipeline, whatever statements they alternate between (a sale, its
// formulas, their ingredients, the next sale), one round trip per 1000
// rows, and on any error nothing of them stays. Grouped rows of a plain
// insert are loaded by COPY instead, one round trip per statement (two
// where a sequence numbers them). When the server refuses the batch, the
// rows can be replayed one at a time, so that exactly what one statement
// per record would have left is written and the error names the refused
// row.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/error.h"
#include "db/pg_connection.h"

namespace db {

class PendingWrites {
 public:
  explicit PendingWrites(PgConnection& connection) : connection_(connection) {}

  // Holds one execution of `statement` (which must outlive the held row and
  // be prepared on this connection); `key` names its record in an error
  // ("Cliente 15"), or is empty.
  void Hold(Statement& statement, std::vector<Value> params, std::string key = {});
  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  // The parameters of a held row, to be completed or changed before sending.
  std::vector<Value>& params(std::size_t i) { return rows_[i].params; }
  void Clear() { rows_.clear(); }
  // Takes over the rows `other` holds, after its own; `other` is left empty.
  void TakeFrom(PendingWrites& other);
  // Drops the held rows from position `first` on.
  void DropFrom(std::size_t first);

  // Sends every held row, atomically. A refusal for another session's lock
  // waits and starts again, at most PgConnection::kLockRetries times (the
  // connection's lock-wait hook sees each wait). On success the rows are
  // dropped; on an error none of them is written and all stay held. Once
  // the connection's statements were cancelled (a signal) nothing is sent
  // or retried: an error with SQLSTATE 57014 is raised.
  void Apply();

  enum class OnRefusal {
    kStop,  // the refused row ends the replay: it and the rows after it are dropped
    kSkip,  // a refused row is dropped without a word; the others are written
  };
  // Sends the held rows one at a time, each atomically, and drops them.
  // `before(i)` runs before row i is sent and may change its parameters.
  // With kStop the refused row's error is raised, its key in front when it
  // has one. A cancel of the connection's statements ends the replay
  // whatever `on_refusal` says. Returns the rows written.
  std::size_t Replay(OnRefusal on_refusal, const std::function<void(std::size_t)>& before = {});

  // Apply, and when the server refuses the batch for anything but a lock or
  // a cancel, Replay. Returns the rows written.
  std::size_t ApplyOrReplay(OnRefusal on_refusal);
  // Rows the last Apply, Replay or ApplyOrReplay wrote, also when it raised.
  std::size_t written() const { return written_; }

  // From now on Apply sends the rows of these statements grouped, one
  // statement after the other in this order (rows of statements not named
  // go first, in their order), and the rows of a single-row
  // "INSERT ... VALUES (...)" as multi-row inserts; inside a transaction,
  // when the insert's values are only parameters, constants and sequences'
  // next numbers and its table takes COPY as it takes an insert, by one
  // COPY per statement (each value the text its parameter would carry; a
  // sequence's numbers for the rows taken in one statement before it, in
  // the rows' order). Only for rows whose effect does not depend on the
  // order of other statements' rows beyond this one: name parents before
  // children. The statements must outlive these writes. A replay still
  // sends every row alone, in the order held.
  void GroupOnSend(std::vector<const Statement*> order);

 private:
  struct Row {
    Statement* statement;
    std::vector<Value> params;
    std::string key;
  };
  void Send();
  void StopIfCancelled() const;
  // The multi-row form of `statement` for `rows` rows, null when it has
  // none.
  Statement* MultiRow(const Statement& statement, std::size_t rows);
  // How the rows of an insert are loaded by COPY: its text, and each
  // column's parameter (from 0), or, for -1, its constant's field text, or,
  // for kSequenceColumn, the name of the sequence that numbers it.
  static constexpr int kSequenceColumn = -2;
  struct CopyForm {
    std::string sql;
    std::vector<std::pair<int, std::string>> columns;
  };
  // The COPY form of `statement`, null when it has none.
  const CopyForm* CopyOf(const Statement& statement);
  void SendByCopy(const CopyForm& form, const std::vector<const Row*>& rows);
  // The next `count` numbers of the sequence, in one statement.
  std::vector<std::int64_t> NextNumbers(const std::string& sequence, std::size_t count);

  PgConnection& connection_;
  std::vector<Row> rows_;
  std::size_t written_ = 0;
  std::vector<const Statement*> group_order_;
  std::map<std::pair<const Statement*, std::size_t>, std::unique_ptr<Statement>> multi_row_;
  std::map<const Statement*, std::unique_ptr<CopyForm>> copy_forms_;
  std::unique_ptr<Statement> next_numbers_;
};

// Whether a database error is a lock conflict that a retry may overcome.
bool IsLockConflict(const Error& e);

}  // namespace db
