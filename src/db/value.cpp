/*
 * Converts database values between their stored type and the type a caller asks for, and
 * date-times to and from ISO text. Each Value conversion picks its rule by the type held in the
 * variant. Texts are trimmed before they are read as numbers, booleans or dates and must then
 * match, or ConversionError is raised.
 */
#include "db/value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "db/error.h"

namespace db {
namespace {

// to_chars gives the shortest text that reads back as the same double, with a point in any locale:
// 0.1 gives "0.1".
std::string FormatDouble(double d) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  if (ec != std::errc()) return std::to_string(d);
  return std::string(buf, end);
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// `v`, from 0 to 10^digits - 1, in `digits` digits with leading zeros.
char* Digits(char* out, int v, int digits) {
  // Filled from the right: 7 in two digits gives "07".
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return out + digits;
}

}  // namespace

// Writes no terminating NUL on the usual path, so callers must use the returned length. The
// fixed-width path skips printf's format parsing and needs each part to fit its width, because
// Digits would drop higher digits and cannot write a sign.
std::size_t DateTime::WriteIso(char* out) const {
  const auto within = [](int v, int most) { return v >= 0 && v <= most; };
  if (!within(year, 9999) || !within(month, 99) || !within(day, 99) || !within(hour, 99) ||
      !within(minute, 99) || !within(second, 99) || !within(microsecond, 999999)) {
    // Beyond the fixed widths: as printf writes them.
    const int n = microsecond != 0
                      ? std::snprintf(out, kIsoMax, "%04d-%02d-%02d %02d:%02d:%02d.%06d", year,
                                      month, day, hour, minute, second, microsecond)
                      : std::snprintf(out, kIsoMax, "%04d-%02d-%02d %02d:%02d:%02d", year, month,
                                      day, hour, minute, second);
    // snprintf returns the length the full text would have had, or a negative number on error; the
    // clamp keeps the result to what is really in the buffer.
    return static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(kIsoMax) - 1));
  }
  char* p = Digits(out, year, 4);
  *p++ = '-';
  p = Digits(p, month, 2);
  *p++ = '-';
  p = Digits(p, day, 2);
  *p++ = ' ';
  p = Digits(p, hour, 2);
  *p++ = ':';
  p = Digits(p, minute, 2);
  *p++ = ':';
  p = Digits(p, second, 2);
  // The fraction appears only when it is not zero, always with six digits: 5000 microseconds give
  // ".005000".
  if (microsecond != 0) {
    *p++ = '.';
    p = Digits(p, microsecond, 6);
  }
  return static_cast<std::size_t>(p - out);
}

std::string DateTime::ToIso() const {
  char buf[kIsoMax];
  return std::string(buf, WriteIso(buf));
}

// A date alone is enough; time parts that are not in the text stay zero.
DateTime DateTime::FromIso(const std::string& text) {
  DateTime d{};
  d.hour = d.minute = d.second = d.microsecond = 0;
  char frac[16] = {0};
  const int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d.%15[0-9]", &d.year, &d.month, &d.day,
                            &d.hour, &d.minute, &d.second, frac);
  if (n < 3 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) {
    throw ConversionError("'" + text + "' is not a valid date-time");
  }
  // All seven fields were read, so there is a fraction. It is padded or cut to six digits: ".5"
  // becomes "500000", and ".1234567" becomes "123456".
  if (n == 7) {
    std::string f(frac);
    f.resize(6, '0');
    d.microsecond = std::stoi(f);
  }
  return d;
}

std::string Value::AsString() const {
  struct V {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return FormatDouble(d); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const DateTime& t) const { return t.ToIso(); }
    // AsBoolean reads both words back.
    std::string operator()(bool b) const { return b ? "True" : "False"; }
  };
  return std::visit(V{}, v_);
}

std::int64_t Value::AsInteger() const {
  struct V {
    std::int64_t operator()(std::monostate) const { return 0; }
    std::int64_t operator()(std::int64_t i) const { return i; }
    std::int64_t operator()(double d) const {
      // Checked first because llround has no defined result for infinity or NaN.
      if (!std::isfinite(d)) throw ConversionError("non-finite number cannot be an integer");
      // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
      return static_cast<std::int64_t>(std::llround(d));
    }
    std::int64_t operator()(const std::string& s) const {
      const std::string t = Trim(s);
      std::int64_t out = 0;
      auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
      // from_chars stops at the first character it cannot use, so the end is compared too: "12a"
      // and "3.5" are refused, as is a number beyond 64 bits.
      if (ec != std::errc() || p != t.data() + t.size() || t.empty()) {
        throw ConversionError("'" + s + "' is not a valid integer value");
      }
      return out;
    }
    std::int64_t operator()(const DateTime&) const {
      throw ConversionError("a date-time is not an integer");
    }
    std::int64_t operator()(bool b) const { return b ? 1 : 0; }
  };
  return std::visit(V{}, v_);
}

double Value::AsFloat() const {
  struct V {
    double operator()(std::monostate) const { return 0.0; }
    double operator()(std::int64_t i) const { return static_cast<double>(i); }
    double operator()(double d) const { return d; }
    double operator()(const std::string& s) const {
      const std::string t = Trim(s);
      double out = 0;
      // The decimal sign is a point whatever the locale, so "1,5" stops at the comma and is
      // refused.
      auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
      if (ec != std::errc() || p != t.data() + t.size() || t.empty()) {
        throw ConversionError("'" + s + "' is not a valid floating point value");
      }
      return out;
    }
    double operator()(const DateTime&) const {
      throw ConversionError("a date-time is not a number");
    }
    double operator()(bool b) const { return b ? 1.0 : 0.0; }
  };
  return std::visit(V{}, v_);
}

bool Value::AsBoolean() const {
  struct V {
    bool operator()(std::monostate) const { return false; }
    bool operator()(std::int64_t i) const { return i != 0; }
    bool operator()(double d) const { return d != 0.0; }
    // Only the listed spellings are accepted. A blank text is false, like null, but "2" or "yes"
    // raises an error, although the integer 2 is true.
    bool operator()(const std::string& s) const {
      const std::string t = Trim(s);
      if (t == "t" || t == "T" || t == "true" || t == "True" || t == "TRUE" || t == "1" ||
          t == "S" || t == "s") {
        return true;
      }
      if (t == "f" || t == "F" || t == "false" || t == "False" || t == "FALSE" || t == "0" ||
          t == "N" || t == "n" || t.empty()) {
        return false;
      }
      throw ConversionError("'" + s + "' is not a valid boolean value");
    }
    bool operator()(const DateTime&) const {
      throw ConversionError("a date-time is not a boolean");
    }
    bool operator()(bool b) const { return b; }
  };
  return std::visit(V{}, v_);
}

// Only null, date-times and texts convert; numbers and booleans raise ConversionError.
DateTime Value::AsDateTime() const {
  if (IsNull()) return kDataZero;
  if (const auto* t = std::get_if<DateTime>(&v_)) return *t;
  if (const auto* s = std::get_if<std::string>(&v_)) return DateTime::FromIso(Trim(*s));
  throw ConversionError("'" + AsString() + "' is not a valid date-time");
}

// Only null is replaced: an empty text is not null and passes through unchanged.
Value DateOrZero(const Value& v) {
  return v.IsNull() ? Value(kDataZero) : v;
}

}  // namespace db
