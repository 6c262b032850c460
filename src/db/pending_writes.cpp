/*
 * Holds statement executions in rows_ and sends them together. Apply runs Send as one atomic unit
 * and repeats it after a lock conflict; Send pipelines the rows as held or, when an order of
 * statements was given, groups them into COPY loads and multi-row inserts. When the batch is
 * refused for another reason, ApplyOrReplay has Replay execute the rows one at a time, which finds
 * the row at fault. Rows leave rows_ only once Apply succeeds or Replay ends, so a failed Apply
 * can be followed by a Replay.
 */
#include "db/pending_writes.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <iterator>
#include <map>
#include <thread>

#include "db/named_params.h"
#include "db/pg_values.h"

namespace db {
bool IsLockConflict(const Error& e) {
  // PostgreSQL reports a lock it could not take in time as 55P03 and a
  // deadlock as 40P01; other servers say "lock conflict".
  return UpperAscii(e.what()).find("LOCK CONFLICT") != std::string::npos ||
         e.sqlstate() == "55P03" || e.sqlstate() == "40P01";
}

// 57014 is PostgreSQL's own state for a cancelled query, so callers see the same state whether the
// server or this check stopped the work.
void PendingWrites::StopIfCancelled() const {
  if (!connection_.cancel_requested()) return;
  throw Error(std::to_string(rows_.size()) +
                  " held rows were not sent: the program cancelled its statements",
              "57014");
}

// Only the statement's address is kept, so the statement must live until the rows are sent or
// dropped. Replay reports a refused row under `key`.
void PendingWrites::Hold(Statement& statement, std::vector<Value> params, std::string key) {
  rows_.push_back(Row{&statement, std::move(params), std::move(key)});
}

// The other's rows go after the ones held here, keeping both orders. Its grouping order is not
// taken over.
void PendingWrites::TakeFrom(PendingWrites& other) {
  if (rows_.empty()) {
    rows_.swap(other.rows_);
  } else {
    rows_.insert(rows_.end(), std::make_move_iterator(other.rows_.begin()),
                 std::make_move_iterator(other.rows_.end()));
  }
  other.rows_.clear();
}

void PendingWrites::DropFrom(std::size_t first) {
  if (first < rows_.size()) rows_.resize(first);
}

// With an empty order the rows go as they were held. Otherwise rows of unlisted statements are
// queued first, then each listed statement's rows in this order. List a statement once: Send walks
// this list, and a repeat would send its rows again.
void PendingWrites::GroupOnSend(std::vector<const Statement*> order) {
  group_order_ = std::move(order);
}

// Null when the statement is not a plain single-row insert. That answer is cached too, so the text
// is parsed once for each size.
Statement* PendingWrites::MultiRow(const Statement& statement, std::size_t rows) {
  auto [it, inserted] = multi_row_.try_emplace({&statement, rows});
  if (inserted) {
    const std::string text =
        MultiRowInsert(ParseNamedParams(statement.sql(), ParamStyle::kDollar), rows);
    if (!text.empty()) it->second = connection_.Prepare(text);
  }
  return it->second.get();
}

namespace {

// Whether no sequence gives two of an insert's values: the insert would
// take that sequence's numbers alternately for the columns of each row,
// which numbers taken a column at a time do not give.
bool OneNumberPerSequence(const CopyInsert& insert) {
  std::vector<std::string_view> sequences;
  for (const CopyInsert::Item& item : insert.items) {
    if (item.sequence.empty()) continue;
    if (std::find(sequences.begin(), sequences.end(), item.sequence) != sequences.end()) {
      return false;
    }
    sequences.push_back(item.sequence);
  }
  return true;
}

}  // namespace

// Null when COPY cannot stand in for the insert; like the form itself, this is worked out once for
// a statement.
const PendingWrites::CopyForm* PendingWrites::CopyOf(const Statement& statement) {
  auto [it, inserted] = copy_forms_.try_emplace(&statement);
  if (inserted) {
    CopyInsert insert;
    if (ParseCopyInsert(ParseNamedParams(statement.sql(), ParamStyle::kDollar), insert) &&
        OneNumberPerSequence(insert) && connection_.CopyAccepted(insert.table)) {
      auto form = std::make_unique<CopyForm>();
      form->sql = insert.CopySql();
      for (const CopyInsert::Item& item : insert.items) {
        if (!item.sequence.empty()) {
          // The text beside kSequenceColumn is the sequence's name, not a value. The marker has to
          // be negative and differ from the -1 of a constant, as SendByCopy tells the three kinds
          // apart by this number.
          form->columns.emplace_back(kSequenceColumn, item.sequence);
          continue;
        }
        std::string fixed;
        // A constant is the same in each row, so its COPY text is made once here.
        if (item.param < 0) AppendCopyText(fixed, item.null ? Value() : Value(item.constant));
        form->columns.emplace_back(item.param, std::move(fixed));
      }
      it->second = std::move(form);
    }
  }
  return it->second.get();
}

// PostgreSQL does not take sequence numbers back on a rollback, so a repeated send leaves gaps.
std::vector<std::int64_t> PendingWrites::NextNumbers(const std::string& sequence,
                                                     std::size_t count) {
  if (!next_numbers_) {
    // Taken in the rows' order, as the insert takes one for each row it
    // writes.
    next_numbers_ = connection_.Prepare(
        "select nextval(cast(:SEQUENCIA as regclass)) "
        "from generate_series(1, cast(:LINHAS as integer)) as linha order by linha");
  }
  std::vector<std::int64_t> numbers;
  numbers.reserve(count);
  auto cursor = next_numbers_->Open({Value(sequence), Value(static_cast<std::int64_t>(count))});
  for (std::vector<Value> row; cursor->Fetch(row);) numbers.push_back(row[0].AsInteger());
  if (numbers.size() != count) {
    throw Error("the sequence " + sequence + " gave " + std::to_string(numbers.size()) +
                " numbers for " + std::to_string(count) + " rows");
  }
  return numbers;
}

void PendingWrites::SendByCopy(const CopyForm& form, const std::vector<const Row*>& rows) {
  // Each sequence's numbers for the rows, in the columns' order.
  std::vector<std::vector<std::int64_t>> numbers;
  // All numbers are fetched before CopyIn starts, because the connection can run no query while a
  // COPY is under way.
  for (const auto& [param, name] : form.columns) {
    if (param == kSequenceColumn) numbers.push_back(NextNumbers(name, rows.size()));
  }
  std::size_t next = 0;
  connection_.CopyIn(form.sql, [&](std::string& buffer) {
    // Each call adds rows until the buffer reaches 256 KiB, and `next` carries the place over to
    // the following call. The result tells whether rows are left.
    while (next < rows.size() && buffer.size() < 256 * 1024) {
      const std::vector<Value>& params = rows[next]->params;
      bool first = true;
      std::size_t sequence = 0;
      for (const auto& [param, fixed] : form.columns) {
        if (!first) buffer += '\t';
        first = false;
        if (param >= 0) {
          AppendCopyText(buffer, params[static_cast<std::size_t>(param)]);
        } else if (param == kSequenceColumn) {
          // `sequence` restarts at 0 for each row and counts only sequence columns, the same order
          // in which `numbers` was filled.
          buffer += std::to_string(numbers[sequence++][next]);
        } else {
          buffer += fixed;
        }
      }
      buffer += '\n';
      ++next;
    }
    return next < rows.size();
  });
}

void PendingWrites::Send() {
  std::vector<PgConnection::PipelineEntry> entries;
  entries.reserve(rows_.size());
  const auto single = [&](const Row& row) {
    entries.push_back(
        PgConnection::PipelineEntry{&connection_.PreparedOf(*row.statement), &row.params});
  };
  if (group_order_.empty()) {
    for (const Row& row : rows_) single(row);
    connection_.RunPipeline(entries);
    return;
  }
  std::map<const Statement*, std::vector<const Row*>> groups;
  // Gives each listed statement a group, even an empty one, so that a failed find below means the
  // statement is not listed.
  for (const Statement* s : group_order_) groups[s];
  for (const Row& row : rows_) {
    const auto it = groups.find(row.statement);
    if (it == groups.end()) {
      single(row);
    } else {
      it->second.push_back(&row);
    }
  }
  // A statement of another connection is refused before anything is sent.
  for (const auto& [s, rows] : groups) {
    if (!rows.empty()) connection_.PreparedOf(*rows.front()->statement);
  }
  // With COPY the send falls into several exchanges. Outside a transaction the server would commit
  // each by itself, and a later refusal could not undo the earlier ones.
  const bool copy = connection_.ServerInTransaction();
  // The parameters of each multi-row execution, kept while it is sent.
  std::deque<std::vector<Value>> joined;
  for (const Statement* s : group_order_) {
    const std::vector<const Row*>& rows = groups[s];
    const std::size_t per_row = s->param_names().size();
    if (copy && rows.size() > 1 && std::all_of(rows.begin(), rows.end(), [&](const Row* r) {
          return r->params.size() == per_row;
        })) {
      if (const CopyForm* form = CopyOf(*s)) {
        // What comes before it goes first.
        connection_.RunPipeline(entries);
        // These entries have been run and would be sent again by the next RunPipeline.
        entries.clear();
        SendByCopy(*form, rows);
        continue;
      }
    }
    // At most 1000 rows, and within the protocol's 65535 parameters.
    const std::size_t most = std::max<std::size_t>(
        1, std::min<std::size_t>(1000, per_row == 0 ? 1000 : 65535 / per_row));
    for (std::size_t i = 0; i < rows.size();) {
      std::size_t n = std::min(most, rows.size() - i);
      // A few sizes only, each prepared once: the full one, then powers of
      // two.
      if (n < most) n = std::bit_floor(n);
      Statement* multi = n > 1 ? MultiRow(*s, n) : nullptr;
      // Either one row is left or the insert cannot be repeated; the row goes by itself.
      if (multi == nullptr) {
        single(*rows[i++]);
        continue;
      }
      // `entries` keeps a pointer to this vector; a deque does not move its elements when it grows
      // at the end.
      auto& params = joined.emplace_back();
      params.reserve(n * per_row);
      for (std::size_t r = 0; r < n; ++r) {
        const auto& p = rows[i + r]->params;
        // Copied and not moved: the rows are needed whole for another attempt or a Replay.
        params.insert(params.end(), p.begin(), p.end());
      }
      entries.push_back(PgConnection::PipelineEntry{&connection_.PreparedOf(*multi), &params});
      i += n;
    }
  }
  connection_.RunPipeline(entries);
}

// A failure leaves the rows held and written_ at 0. Each attempt sends them all again, which
// relies on Atomically having undone the one before.
void PendingWrites::Apply() {
  written_ = 0;
  if (rows_.empty()) return;
  for (int attempt = 0;; ++attempt) {
    try {
      StopIfCancelled();
      connection_.Atomically([this] { Send(); });
      if (attempt > 0) connection_.NotifyLockWait(0);
      written_ = rows_.size();
      rows_.clear();
      return;
    } catch (const Error& e) {
      const bool lock = IsLockConflict(e) && !connection_.cancel_requested();
      // A wait was announced only after a first failure, so only then is its end reported with 0.
      if (attempt > 0 && (!lock || attempt >= PgConnection::kLockRetries)) {
        connection_.NotifyLockWait(0);
      }
      if (!lock) throw;
      // Attempts count from 0, so the rows are sent at most kLockRetries + 1 times.
      if (attempt >= PgConnection::kLockRetries) {
        Rethrow(e, "sending " + std::to_string(rows_.size()) +
                       " held rows was refused for a lock conflict " +
                       std::to_string(PgConnection::kLockRetries) +
                       " times; nothing of them was written");
      }
      connection_.NotifyLockWait(attempt + 1);
      std::this_thread::sleep_for(PgConnection::kLockWait);
    }
  }
}

// Each row is its own atomic unit, so rows written before a refusal stay written and counted in
// written_. However it ends, no rows stay held.
std::size_t PendingWrites::Replay(OnRefusal on_refusal,
                                  const std::function<void(std::size_t)>& before) {
  written_ = 0;
  try {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      // Outside the inner try, so that kSkip does not swallow a cancel as one more refused row.
      StopIfCancelled();
      if (before) before(i);
      Row& row = rows_[i];
      try {
        connection_.Atomically([&row] { row.statement->Execute(row.params); }, true);
        ++written_;
      } catch (const Error& e) {
        if (on_refusal == OnRefusal::kSkip) continue;
        if (row.key.empty()) throw;
        Rethrow(e, row.key);
      }
    }
  } catch (...) {
    rows_.clear();
    throw;
  }
  rows_.clear();
  return written_;
}

// After a lock conflict or a cancel the rows are still held and the caller may try again; after a
// Replay they are gone, even when it throws.
std::size_t PendingWrites::ApplyOrReplay(OnRefusal on_refusal) {
  try {
    Apply();
    return written_;
  } catch (const Error& e) {
    // Another session's lock is no fault of any one row, nor is a cancel:
    // replaying them would only wait again for each.
    if (IsLockConflict(e) || connection_.cancel_requested()) throw;
  }
  return Replay(on_refusal);
}

}  // namespace db
