#pragma once
// Failures of the access layer. The database's own text is kept intact;
// context (statement, routine, record key) is added as the error travels up.
#include <stdexcept>
#include <string>

namespace db {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, std::string sqlstate = {}, std::string statement = {})
      : std::runtime_error(message),
        sqlstate_(std::move(sqlstate)),
        statement_(std::move(statement)) {}
  // SQLSTATE of PostgreSQL, or the Firebird SQLSTATE/GDS code as text.
  const std::string& sqlstate() const { return sqlstate_; }
  const std::string& statement() const { return statement_; }

 private:
  std::string sqlstate_;
  std::string statement_;
};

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
