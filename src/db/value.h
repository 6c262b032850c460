#pragma once
// A database value as the program sees it: null, integer, float, text
// (UTF-8), date-time or boolean, with the conversions a field offers.
#include <cstdint>
#include <string>
#include <variant>

namespace db {

struct DateTime {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, microsecond = 0;

  friend bool operator==(const DateTime&, const DateTime&) = default;
  // "YYYY-MM-DD HH:MM:SS[.ffffff]", the form both servers accept.
  std::string ToIso() const;
  // The same text written to `out`, which has room for kIsoMax characters;
  // returns how many it wrote.
  static constexpr std::size_t kIsoMax = 48;
  std::size_t WriteIso(char* out) const;
  static DateTime FromIso(const std::string& text);  // throws on bad text
};

// The date a null source date is written as where a rule asks for it.
inline constexpr DateTime kDataZero{1899, 12, 30, 0, 0, 0, 0};

class Value {
 public:
  using Storage = std::variant<std::monostate, std::int64_t, double, std::string, DateTime, bool>;

  Value() = default;
  Value(std::int64_t v) : v_(v) {}                    // NOLINT(google-explicit-constructor)
  Value(int v) : v_(static_cast<std::int64_t>(v)) {}  // NOLINT
  Value(double v) : v_(v) {}                          // NOLINT
  Value(std::string v) : v_(std::move(v)) {}          // NOLINT
  Value(const char* v) : v_(std::string(v)) {}        // NOLINT
  Value(DateTime v) : v_(v) {}                        // NOLINT
  Value(bool v) : v_(v) {}                            // NOLINT

  bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
  // Conversions: null gives 0, "", false and the zero date; a text that
  // does not convert raises ConversionError.
  std::string AsString() const;
  std::int64_t AsInteger() const;
  double AsFloat() const;
  bool AsBoolean() const;
  DateTime AsDateTime() const;

  const Storage& storage() const { return v_; }
  friend bool operator==(const Value&, const Value&) = default;

 private:
  Storage v_;
};

// A null date becomes 30 December 1899; any other value is kept.
Value DateOrZero(const Value& v);

}  // namespace db
