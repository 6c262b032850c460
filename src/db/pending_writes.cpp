#include "db/pending_writes.h"

#include <thread>

#include "db/named_params.h"

namespace db {
bool IsLockConflict(const Error& e) {
  // PostgreSQL reports a lock it could not take in time as 55P03 and a
  // deadlock as 40P01; other servers say "lock conflict".
  return UpperAscii(e.what()).find("LOCK CONFLICT") != std::string::npos ||
         e.sqlstate() == "55P03" || e.sqlstate() == "40P01";
}

void PendingWrites::Hold(Statement& statement, std::vector<Value> params, std::string key) {
  rows_.push_back(Row{&statement, std::move(params), std::move(key)});
}

void PendingWrites::DropFrom(std::size_t first) {
  if (first < rows_.size()) rows_.resize(first);
}

void PendingWrites::Send() {
  std::vector<PgConnection::PipelineEntry> entries;
  entries.reserve(rows_.size());
  const Statement* last = nullptr;
  PgConnection::Prepared* prepared = nullptr;
  for (const Row& row : rows_) {
    if (row.statement != last) {
      prepared = &connection_.PreparedOf(*row.statement);
      last = row.statement;
    }
    entries.push_back(PgConnection::PipelineEntry{prepared, &row.params});
  }
  connection_.RunPipeline(entries);
}

void PendingWrites::Apply() {
  written_ = 0;
  if (rows_.empty()) return;
  for (int attempt = 0;; ++attempt) {
    try {
      connection_.Atomically([this] { Send(); });
      if (attempt > 0) connection_.NotifyLockWait(0);
      written_ = rows_.size();
      rows_.clear();
      return;
    } catch (const Error& e) {
      const bool lock = IsLockConflict(e);
      if (attempt > 0 && (!lock || attempt >= PgConnection::kLockRetries)) {
        connection_.NotifyLockWait(0);
      }
      if (!lock) throw;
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

std::size_t PendingWrites::Replay(OnRefusal on_refusal,
                                  const std::function<void(std::size_t)>& before) {
  written_ = 0;
  try {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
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

std::size_t PendingWrites::ApplyOrReplay(OnRefusal on_refusal) {
  try {
    Apply();
    return written_;
  } catch (const Error& e) {
    // Another session's lock is no fault of any one row: replaying them
    // would only wait again for each.
    if (IsLockConflict(e)) throw;
  }
  return Replay(on_refusal);
}

}  // namespace db
