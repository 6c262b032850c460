/*
 * Keeps one row in edit beside an open query and writes it through an insert or modify statement.
 * Append starts an empty row, Edit copies the current one, Set changes fields, and Post binds the
 * row by parameter name. Post then either executes at once or leaves the values with pending_,
 * which ApplyUpdates sends. Set throws unless Append or Edit came first.
 */
#include "db/dataset.h"

#include "db/encoding.h"
#include "db/error.h"
#include "db/named_params.h"

namespace db {

Dataset::Dataset(PgConnection& connection, std::string select_sql, UpdateSql update,
                 bool cached_updates)
    : connection_(connection),
      query_(connection, std::move(select_sql)),
      update_(std::move(update)),
      cached_(cached_updates),
      pending_(connection) {}

void Dataset::Open() {
  query_.Open();
  widths_ = TextWidths(query_.columns());
  state_ = State::kBrowse;
}

void Dataset::Close() {
  query_.Close();
  state_ = State::kBrowse;
}

NameMap<std::size_t> TextWidths(const std::vector<Column>& columns) {
  NameMap<std::size_t> widths;
  for (const auto& c : columns) {
    if (c.width) widths[c.name] = *c.width;
  }
  return widths;
}

Value CutToWidth(Value v, std::size_t width) {
  // Width counts characters, not bytes, so accented text is not cut early; values that are not
  // text pass unchanged.
  if (const auto* s = std::get_if<std::string>(&v.storage()); s && Utf8Length(*s) > width) {
    return Value(Utf8Left(*s, width));
  }
  return v;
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
    // The second copy keeps the values as read, for parameters that must find the row after Set
    // has changed it.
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
  if (auto it = widths_.find(field); it != widths_.end()) v = CutToWidth(std::move(v), it->second);
  current_[UpperAscii(field)] = std::move(v);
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
    // OLD_CODIGO, for example, is looked up as CODIGO in old_. During an insert old_ is empty, so
    // such parameters bind null.
    const bool old = name.rfind("OLD_", 0) == 0;
    const auto& source = old ? old_ : current_;
    auto it = source.find(old ? name.substr(4) : name);
    values.push_back(it == source.end() ? Value() : it->second);
  }
  return values;
}

void Dataset::Post() {
  // Makes Post harmless with no row in edit, which lets ApplyUpdates call it every time.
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
    pending_.Hold(*st, std::move(params));
  } else {
    st->Execute(params);
  }
  // Reached only on success: if the statement throws, the row stays in edit.
  Cancel();
}

void Dataset::ApplyUpdates() {
  Post();
  pending_.Apply();
}

}  // namespace db
