/*
 * Runs one SQL text with named parameters on a connection and walks its rows one at a time. The
 * statement is prepared on first use and kept until the text changes; each opening binds the
 * parameters afresh, takes a cursor and loads the first row at once. When a fetch fails and key
 * fields are set, the row is queried again by position, so that the error can carry its key and
 * the column at fault.
 */
#include "db/query.h"

#include "db/error.h"
#include "db/named_params.h"
#include "db/read_ahead.h"

namespace db {

Query::Query(Connection& connection, std::string sql)
    : connection_(connection), sql_(std::move(sql)) {}

std::string CountingSql(const std::string& sql) {
  return "SELECT COUNT(*) FROM (" + std::string(WithoutFinalOrderBy(sql)) + ") CONTAGEM";
}

void Query::SetSql(std::string sql) {
  Close();
  sql_ = std::move(sql);
  statement_.reset();
  count_statement_.reset();
}

void Query::SetParam(std::string_view name, Value value) {
  params_[UpperAscii(name)] = std::move(value);
}

void Query::ClearParams() {
  params_.clear();
}

Statement& Query::Prepared() {
  if (!statement_) statement_ = connection_.Prepare(sql_);
  return *statement_;
}

// Values follow the statement's own parameter order, and a name never set gets a default Value
// instead of an error. SetParam stores names in upper case, so this lookup relies on the statement
// listing them that way.
std::vector<Value> Query::BoundParams(const Statement& st) const {
  std::vector<Value> values;
  values.reserve(st.param_names().size());
  for (const auto& name : st.param_names()) {
    auto it = params_.find(name);
    values.push_back(it == params_.end() ? Value() : it->second);
  }
  return values;
}

void Query::Open() {
  Close();
  Statement& st = Prepared();
  std::unique_ptr<Cursor> cursor = st.Open(BoundParams(st));
  if (read_ahead_) cursor = ReadAhead(std::move(cursor));
  OpenCursor(std::move(cursor));
}

void Query::OpenCursor(std::unique_ptr<Cursor> cursor) {
  Close();
  cursor_ = std::move(cursor);
  field_index_.Clear();
  const auto& cols = cursor_->columns();
  for (std::size_t i = 0; i < cols.size(); ++i) field_index_.Add(cols[i].name, i);
  position_ = 0;
  Fetch();
}

void Query::ReadAheadFromHere() {
  read_ahead_ = true;
  // The current row stays in row_; only later fetches go through the wrapper. The type check keeps
  // a second call from wrapping the cursor twice.
  if (!cursor_ || eof_ || dynamic_cast<ReadAheadCursor*>(cursor_.get()) != nullptr) return;
  cursor_ = ReadAhead(std::move(cursor_));
}

std::unique_ptr<Cursor> Query::ReadAhead(std::unique_ptr<Cursor> cursor) const {
  auto adiante = std::make_unique<ReadAheadCursor>(std::move(cursor));
  if (espera_) adiante->AoEsperar(espera_apos_, espera_);
  return adiante;
}

void Query::Close() {
  cursor_.reset();
  row_.clear();
  eof_ = true;
}

std::int64_t Query::ExecSql() {
  Close();
  Statement& st = Prepared();
  return st.Execute(BoundParams(st));
}

void Query::Fetch() {
  try {
    eof_ = !cursor_->Fetch(row_);
  } catch (Error& e) {
    if (key_fields_.empty() || e.failed_row()) throw;
    // Copied because Close destroys the cursor that owns the columns. Close leaves position_
    // alone, so after 4 rows read the search looks at row 5.
    const std::vector<Column> colunas = cursor_->columns();
    Close();
    e.set_failed_row(LocateFailedRow(position_ + 1, colunas));
    throw;
  }
  if (!eof_) ++position_;
}

namespace {

std::string Quoted(const std::string& name) {
  std::string r = "\"";
  for (const char c : name) {
    r += c;
    if (c == '"') r += '"';
  }
  return r + "\"";
}

}  // namespace

// False means either no row at that position or a failed read; callers cannot tell which.
bool Query::RowReads(std::int64_t position, const std::vector<std::string>& columns,
                     std::vector<Value>* values) {
  std::string lista;
  for (const auto& c : columns) lista += (lista.empty() ? "" : ", ") + Quoted(c);
  try {
    auto st = connection_.Prepare(connection_.RowAtText(sql_, lista, position));
    auto cursor = st->Open(BoundParams(*st));
    std::vector<Value> row;
    if (!cursor->Fetch(row)) return false;
    if (values != nullptr) *values = std::move(row);
    return true;
  } catch (const Error&) {
    return false;
  }
}

std::shared_ptr<const FailedRow> Query::LocateFailedRow(std::int64_t position,
                                                        const std::vector<Column>& columns) {
  std::vector<Value> chave;
  if (!RowReads(position, key_fields_, &chave)) return nullptr;
  auto r = std::make_shared<FailedRow>();
  r->label = key_label_;
  for (std::size_t i = 0; i < key_fields_.size() && i < chave.size(); ++i) {
    r->key.emplace_back(key_fields_[i], chave[i].AsString());
  }
  // Halving the columns still suspect finds the first that fails.
  std::vector<std::string> suspeitas;
  for (const auto& c : columns) suspeitas.push_back(c.name);
  // With columns A to E and D failing: A, B read, leaving C, D, E; C reads, leaving D, E; D fails
  // and remains alone.
  while (suspeitas.size() > 1) {
    const auto meio = suspeitas.begin() + static_cast<std::ptrdiff_t>(suspeitas.size() / 2);
    std::vector<std::string> primeira(suspeitas.begin(), meio);
    if (RowReads(position, primeira, nullptr)) {
      suspeitas.erase(suspeitas.begin(), meio);
    } else {
      suspeitas = std::move(primeira);
    }
  }
  // The halving ends on one column even if none fails by itself, so it is named only after failing
  // alone.
  if (suspeitas.size() == 1 && !RowReads(position, suspeitas, nullptr)) {
    r->column = suspeitas.front();
  }
  return r;
}

void Query::Next() {
  if (!cursor_ || eof_) return;
  Fetch();
}

void Query::First() {
  if (!cursor_) throw Error("query is not open: " + sql_);
  // On the first row, or with an empty result, nothing needs rerunning. A single row already
  // passed (position 1, at the end) does reopen, which executes the statement again with the
  // current parameters.
  if (position_ > 1 || (eof_ && position_ > 0)) Open();
}

std::int64_t Query::RecordCount() {
  if (!cursor_) throw Error("query is not open: " + sql_);
  if (auto n = cursor_->KnownRowCount()) return *n;
  if (read_ahead_) throw Error("rows read ahead are not counted: " + sql_);
  if (!count_statement_) {
    count_statement_ = connection_.Prepare(CountingSql(sql_));
  }
  auto c = count_statement_->Open(BoundParams(*count_statement_));
  std::vector<Value> r;
  return c->Fetch(r) ? r.at(0).AsInteger() : 0;
}

const Value& Query::Field(std::string_view name) const {
  const auto index = field_index_.Find(name);
  if (!index) throw Error("field '" + std::string(name) + "' not found");
  return FieldAt(*index);
}

const Value& Query::FieldAt(std::size_t index) const {
  // Static, so the returned reference stays valid after the call.
  static const Value kNull;
  if (eof_ || index >= row_.size()) return kNull;
  return row_[index];
}

const std::vector<Column>& Query::columns() const {
  if (!cursor_) throw Error("query is not open: " + sql_);
  return cursor_->columns();
}

}  // namespace db
