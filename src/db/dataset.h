#pragma once
// A target query joined to an update object: rows are appended or edited
// field by field and posted through the object's insert or modify
// statement, every parameter bound by name (a field never set binds null).
// With cached updates, posted rows are held until applied (as PendingWrites),
// and the apply sends them together.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/error.h"
#include "db/named_params.h"
#include "db/pending_writes.h"
#include "db/pg_connection.h"
#include "db/query.h"

namespace db {

// The declared widths of a result's text columns, by name.
NameMap<std::size_t> TextWidths(const std::vector<Column>& columns);
// `v` as a text field of `width` characters holds it: a longer text is cut.
Value CutToWidth(Value v, std::size_t width);

struct UpdateSql {
  std::string insert_sql;
  std::string modify_sql;
  std::string delete_sql;
};

class Dataset {
 public:
  Dataset(PgConnection& connection, std::string select_sql, UpdateSql update = {},
          bool cached_updates = false);

  Query& query() { return query_; }
  void SetParam(std::string_view name, Value v) { query_.SetParam(name, std::move(v)); }
  void Open();
  void Close();
  bool Eof() const { return query_.Eof(); }
  void Next() { query_.Next(); }
  std::int64_t RecordCount() { return query_.RecordCount(); }

  void Append();
  void Edit();  // the current row of the open result
  void Cancel();
  // Sets a field of the row being appended or edited. Texts are cut to the
  // target column's declared width, when it has one.
  void Set(std::string_view field, Value v);
  const Value& Get(std::string_view field) const;
  void Post();
  // Posts a row still being edited, then sends the held statements (see
  // PendingWrites::Apply: atomic, lock conflicts waited for and retried; on
  // an error nothing of it stays written and the rows stay held).
  void ApplyUpdates();
  std::size_t PendingCount() const { return pending_.size(); }
  // The rows held by cached updates, for a caller that replays them.
  PendingWrites& pending() { return pending_; }

 private:
  enum class State { kBrowse, kInsert, kEdit };
  std::vector<Value> Bind(const Statement& st) const;

  PgConnection& connection_;
  Query query_;
  UpdateSql update_;
  bool cached_;
  std::unique_ptr<Statement> insert_;
  std::unique_ptr<Statement> modify_;
  NameMap<std::size_t> widths_;  // from the columns
  std::unordered_map<std::string, Value> current_;
  std::unordered_map<std::string, Value> old_;
  State state_ = State::kBrowse;
  PendingWrites pending_;
};

}  // namespace db
