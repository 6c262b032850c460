#pragma once
// The shape every backend gives the access layer: prepared statements that
// are executed many times, and cursors that hand out rows one at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/value.h"

namespace db {

struct Column {
  std::string name;  // upper case
  // Declared width in characters of a text column; nullopt when the column
  // declares none (text, or not a text column).
  std::optional<std::size_t> width;
};

class Cursor {
 public:
  virtual ~Cursor() = default;
  virtual const std::vector<Column>& columns() const = 0;
  // Fills `row` with the next row; false when there is none.
  virtual bool Fetch(std::vector<Value>& row) = 0;
  // The row count when the cursor already knows it (held results).
  virtual std::optional<std::int64_t> KnownRowCount() const { return std::nullopt; }
};

class Statement {
 public:
  virtual ~Statement() = default;
  // Upper-cased parameter names in binding order.
  virtual const std::vector<std::string>& param_names() const = 0;
  virtual std::unique_ptr<Cursor> Open(const std::vector<Value>& params) = 0;
  // Runs the statement; returns the rows it affected.
  virtual std::int64_t Execute(const std::vector<Value>& params) = 0;
  virtual const std::string& sql() const = 0;
};

class Connection {
 public:
  virtual ~Connection() = default;
  // Prepares a text with `:NAME` parameters once, for many executions.
  virtual std::unique_ptr<Statement> Prepare(std::string_view sql) = 0;
  virtual bool connected() const = 0;
  // A reading of `columns` (a select list) of the row at `position` (from
  // 1) of the reading `sql`, in its order and with its parameters.
  virtual std::string RowAtText(const std::string& sql, const std::string& columns,
                                std::int64_t position) const {
    return "SELECT " + columns + " FROM (" + sql + ") LINHA OFFSET " +
           std::to_string(position - 1) + " LIMIT 1";
  }
};

}  // namespace db
