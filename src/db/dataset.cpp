#include "db/dataset.h"

#include <thread>

#include "db/encoding.h"
#include "db/error.h"
#include "db/named_params.h"

namespace db {

bool IsLockConflict(const Error& e) {
  // PostgreSQL reports a lock it could not take in time as 55P03 and a
  // deadlock as 40P01; other servers say "lock conflict".
  return UpperAscii(e.what()).find("LOCK CONFLICT") != std::string::npos ||
         e.sqlstate() == "55P03" || e.sqlstate() == "40P01";
}

Dataset::Dataset(PgConnection& connection, std::string select_sql, UpdateSql update,
                 bool cached_updates)
    : connection_(connection),
      query_(connection, std::move(select_sql)),
      update_(std::move(update)),
      cached_(cached_updates) {}

void Dataset::Open() {
  query_.Open();
  LoadWidths();
  state_ = State::kBrowse;
}

void Dataset::Close() {
  query_.Close();
  state_ = State::kBrowse;
}

void Dataset::LoadWidths() {
  widths_.clear();
  for (const auto& c : query_.columns()) {
    if (c.width) widths_[c.name] = *c.width;
  }
}

void Dataset::SetFieldWidth(std::string_view field, std::size_t width) {
  set_widths_[UpperAscii(field)] = width;
}

void Dataset::Append() {
  if (!query_.Active()) throw Error("dataset is not open: " + query_.sql());
  current_.clear();
  old_.clear();
  state_ = State::kInsert;
}

void Dataset::Edit() {
  if (!query_.Active() || query_.Eof()) throw Error("no current row to edit: " + query_.sql());
  current_.clear();
  old_.clear();
  const auto& cols = query_.columns();
  for (std::size_t i = 0; i < cols.size(); ++i) {
    current_[cols[i].name] = query_.FieldAt(i);
    old_[cols[i].name] = query_.FieldAt(i);
  }
  state_ = State::kEdit;
}

void Dataset::Cancel() {
  current_.clear();
  old_.clear();
  state_ = State::kBrowse;
}

void Dataset::Set(std::string_view field, Value v) {
  if (state_ == State::kBrowse)
    throw Error("dataset is not in insert or edit mode: " + query_.sql());
  std::string name = UpperAscii(field);
  if (const auto* s = std::get_if<std::string>(&v.storage())) {
    std::optional<std::size_t> width;
    if (auto it = set_widths_.find(name); it != set_widths_.end()) {
      width = it->second;
    } else if (auto jt = widths_.find(name); jt != widths_.end()) {
      width = jt->second;
    }
    if (width && Utf8Length(*s) > *width) v = Value(Utf8Left(*s, *width));
  }
  current_[std::move(name)] = std::move(v);
}

const Value& Dataset::Get(std::string_view field) const {
  static const Value kNull;
  auto it = current_.find(UpperAscii(field));
  return it == current_.end() ? kNull : it->second;
}

std::vector<Value> Dataset::Bind(const Statement& st) const {
  std::vector<Value> values;
  values.reserve(st.param_names().size());
  for (const auto& name : st.param_names()) {
    const bool old = name.rfind("OLD_", 0) == 0;
    const auto& source = old ? old_ : current_;
    auto it = source.find(old ? name.substr(4) : name);
    values.push_back(it == source.end() ? Value() : it->second);
  }
  return values;
}

void Dataset::Post() {
  if (state_ == State::kBrowse) return;
  const bool insert = state_ == State::kInsert;
  const std::string& sql = insert ? update_.insert_sql : update_.modify_sql;
  if (sql.empty())
    throw Error(std::string("no ") + (insert ? "insert" : "modify") + " statement for " +
                query_.sql());
  auto& st = insert ? insert_ : modify_;
  if (!st) st = connection_.Prepare(sql);
  std::vector<Value> params = Bind(*st);
  if (cached_) {
    held_.push_back(Held{insert, std::move(params)});
  } else {
    st->Execute(params);
  }
  Cancel();
}

void Dataset::ApplyUpdates() {
  Post();
  if (held_.empty()) return;
  // Consecutive rows of the same kind go to the server as one batch.
  auto send = [this] {
    std::size_t i = 0;
    while (i < held_.size()) {
      const bool insert = held_[i].insert;
      std::vector<std::vector<Value>> batch;
      for (; i < held_.size() && held_[i].insert == insert; ++i) batch.push_back(held_[i].params);
      auto& st = insert ? insert_ : modify_;
      st->ExecuteMany(batch);
    }
  };
  for (int attempt = 0;; ++attempt) {
    try {
      connection_.Atomically(send);
      if (attempt > 0) connection_.NotifyLockWait(0);
      held_.clear();
      return;
    } catch (const Error& e) {
      if (attempt > 0 && (!IsLockConflict(e) || attempt >= kLockRetries)) {
        connection_.NotifyLockWait(0);
      }
      if (!IsLockConflict(e)) throw;
      if (attempt >= kLockRetries) {
        Rethrow(e, "applying " + std::to_string(held_.size()) +
                       " pending rows was refused for a lock conflict " +
                       std::to_string(kLockRetries) + " times; nothing of them was written");
      }
      connection_.NotifyLockWait(attempt + 1);
      std::this_thread::sleep_for(kLockWait);
    }
  }
}

}  // namespace db
