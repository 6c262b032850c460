#pragma once
// A query with named parameters on a connection: prepared on first use,
// re-executed with new parameter values without being parsed again.
// Rows are read one at a time from the backend's cursor, so a large source
// query is never held in memory whole.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/connection.h"
#include "db/error.h"
#include "db/named_params.h"

namespace db {

// The statement that counts the rows `sql` gives, with the same parameters
// (and without a closing order, which the count does not need).
std::string CountingSql(const std::string& sql);

class Query {
 public:
  Query(Connection& connection, std::string sql);

  const std::string& sql() const { return sql_; }
  // Changes the text; the next use prepares it again.
  void SetSql(std::string sql);

  // Parameters are matched by name without regard to case. A parameter
  // never set is bound as null.
  void SetParam(std::string_view name, Value value);
  void ClearParams();
  // The parameters set, by their names in capitals.
  const std::unordered_map<std::string, Value>& params() const { return params_; }

  // Rows read ahead on a thread of their own (ReadAheadCursor), from the
  // next Open on: only for a query whose connection nothing else uses
  // while it is open (RecordCount is refused).
  void SetReadAhead(bool on) { read_ahead_ = on; }
  // The same for the rows after the current one of an open query: the
  // thread that reads them is started by the caller's (with its priority),
  // not by the one that opened the query.
  void ReadAheadFromHere();
  // For rows read ahead from the next Open or ReadAheadFromHere on: see
  // ReadAheadCursor::AoEsperar.
  void SetReadAheadWait(std::chrono::milliseconds after, std::function<void(bool)> espera) {
    espera_apos_ = after;
    espera_ = std::move(espera);
  }
  // Names the rows of this reading ("Produto" and its key fields): a row
  // that cannot be read (an expression failing on its values) is then
  // found again, by its position, reading only its key and then one
  // column set at a time (the engine computes only what is read), and the
  // error carries it (Error::failed_row).
  void SetRecordKey(std::string label, std::vector<std::string> fields) {
    key_label_ = std::move(label);
    key_fields_ = std::move(fields);
  }

  void Open();
  // Reads the rows of `cursor` as the query's own (a reading the caller put
  // together); the query's text is not run.
  void OpenCursor(std::unique_ptr<Cursor> cursor);
  void Close();
  bool Active() const { return cursor_ != nullptr; }
  // Runs a statement that returns no rows; returns the rows it affected.
  std::int64_t ExecSql();

  bool Eof() const { return eof_; }
  void Next();
  // Back to the first row (opens the query again when it has moved on).
  void First();
  // Rows of the open result; when the backend streams, a count query over
  // the same text and parameters.
  std::int64_t RecordCount();

  const Value& Field(std::string_view name) const;
  const Value& FieldAt(std::size_t index) const;
  const std::vector<Column>& columns() const;

 private:
  Statement& Prepared();
  std::unique_ptr<Cursor> ReadAhead(std::unique_ptr<Cursor> cursor) const;
  std::vector<Value> BoundParams(const Statement& st) const;
  void Fetch();
  std::shared_ptr<const FailedRow> LocateFailedRow(std::int64_t position,
                                                   const std::vector<Column>& columns);
  bool RowReads(std::int64_t position, const std::vector<std::string>& columns,
                std::vector<Value>* values);

  Connection& connection_;
  std::string sql_;
  std::unique_ptr<Statement> statement_;
  std::unique_ptr<Statement> count_statement_;
  std::unordered_map<std::string, Value> params_;
  std::chrono::milliseconds espera_apos_{0};
  std::function<void(bool)> espera_;
  std::unique_ptr<Cursor> cursor_;
  NameIndex field_index_;
  std::vector<Value> row_;
  bool eof_ = true;
  std::int64_t position_ = 0;
  bool read_ahead_ = false;
  std::string key_label_;
  std::vector<std::string> key_fields_;
};

}  // namespace db
