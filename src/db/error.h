#pragma once
// Failures of the access layer. The database's own text is kept intact;
// context (statement, routine, record key) is added as the error travels up.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace db {

// A row of a reading that could not be read (an expression of the query
// failed on it): its key, as the reading's owner named it, and the column
// whose value failed.
struct FailedRow {
  std::string label;                                     // e.g. "Produto"
  std::vector<std::pair<std::string, std::string>> key;  // field, value as text
  std::string column;                                    // empty when not found
};

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, std::string sqlstate = {}, std::string statement = {})
      : std::runtime_error(message),
        sqlstate_(std::move(sqlstate)),
        statement_(std::move(statement)) {}
  // SQLSTATE of PostgreSQL, or the Firebird SQLSTATE/GDS code as text.
  const std::string& sqlstate() const { return sqlstate_; }
  // Firebird's error codes (gds), from the most general to the most
  // specific, as its status vector lists them; empty for PostgreSQL.
  const std::vector<std::int64_t>& gds() const { return gds_; }
  void set_gds(std::vector<std::int64_t> codes) { gds_ = std::move(codes); }
  const std::string& statement() const { return statement_; }
  // The source row the failure lies in, when it could be found.
  const std::shared_ptr<const FailedRow>& failed_row() const { return failed_row_; }
  void set_failed_row(std::shared_ptr<const FailedRow> row) { failed_row_ = std::move(row); }

 private:
  std::string sqlstate_;
  std::string statement_;
  std::vector<std::int64_t> gds_;
  std::shared_ptr<const FailedRow> failed_row_;
};

// A statement sent where no connection is open: its SQLSTATE and texts.
inline constexpr const char* kSqlStateNotConnected = "08003";
inline constexpr const char* kTargetNotConnected = "the target database is not connected";
inline constexpr const char* kSourceNotConnected = "the source database is not connected";
// A connection that broke under a statement.
inline constexpr const char* kSqlStateConnectionLost = "08006";

// A connection could not be opened.
class ConnectionError : public Error {
 public:
  using Error::Error;
};

// A value could not be converted to the type asked for.
class ConversionError : public Error {
 public:
  using Error::Error;
};

// Wraps an error with context in front of its text, keeping its kind's data.
[[noreturn]] void Rethrow(const Error& e, const std::string& context);

}  // namespace db
