#include "db/pg_values.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "db/encoding.h"
#include "db/error.h"

namespace db {

Value FromPgText(std::string_view text, unsigned type) {
  const char* s = text.data();
  const char* end = s + text.size();
  switch (type) {
    case kPgBool:
      return Value(text == "t");
    case kPgInt2:
    case kPgInt4:
    case kPgInt8:
    case kPgOid: {
      std::int64_t v = 0;
      std::from_chars(s, end, v);
      return Value(v);
    }
    case kPgFloat4:
    case kPgFloat8:
    case kPgNumeric: {
      double v = 0;
      auto [p, ec] = std::from_chars(s, end, v);
      if (ec != std::errc()) return Value(std::string(text));  // beyond a double's range
      return Value(v);
    }
    case kPgDate:
    case kPgTimestamp:
    case kPgTimestamptz:
      try {
        return Value(DateTime::FromIso(std::string(text)));
      } catch (const ConversionError&) {
        return Value(std::string(text));  // infinity, BC dates
      }
    default:
      return Value(Cp1252ToUtf8(text));
  }
}

std::optional<std::string> PgParamText(const Value& v) {
  if (v.IsNull()) return std::nullopt;
  if (const auto* s = std::get_if<std::string>(&v.storage())) {
    std::string text = Utf8ToCp1252(*s);
    // PostgreSQL text cannot hold NUL; like any character the target
    // cannot store, it is written as "?" (else the value would be cut).
    std::replace(text.begin(), text.end(), '\0', '?');
    return text;
  }
  if (const auto* b = std::get_if<bool>(&v.storage())) return *b ? "true" : "false";
  return v.AsString();
}

namespace {

// `text` in COPY's text format: backslash, tab and line breaks escaped; a
// NUL, which no text column holds, as "?". Runs without a character to
// escape are copied whole.
void AppendEscaped(std::string& out, std::string_view text) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char* escaped = c == '\0'   ? "?"
                          : c == '\\' ? "\\\\"
                          : c == '\n' ? "\\n"
                          : c == '\r' ? "\\r"
                          : c == '\t' ? "\\t"
                                      : nullptr;
    if (escaped == nullptr) continue;
    out.append(text, from, i - from);
    out += escaped;
    from = i + 1;
  }
  out.append(text, from, std::string_view::npos);
}

}  // namespace

void AppendCopyText(std::string& out, const Value& v) {
  if (v.IsNull()) {
    out += "\\N";
  } else if (const auto* s = std::get_if<std::string>(&v.storage())) {
    // The connection speaks Windows-1252; ASCII reads the same in both.
    if (IsAscii(*s)) {
      AppendEscaped(out, *s);
    } else {
      AppendEscaped(out, Utf8ToCp1252(*s));
    }
  } else if (const auto* b = std::get_if<bool>(&v.storage())) {
    out += *b ? "true" : "false";
  } else if (const auto* i = std::get_if<std::int64_t>(&v.storage())) {
    // Numbers and dates have nothing to escape: written straight in.
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, *i).ptr);
  } else if (const auto* d = std::get_if<double>(&v.storage())) {
    char buf[64];  // room for any double's shortest form
    out.append(buf, std::to_chars(buf, buf + sizeof buf, *d).ptr);
  } else if (const auto* t = std::get_if<DateTime>(&v.storage())) {
    char buf[DateTime::kIsoMax];
    out.append(buf, t->WriteIso(buf));
  } else {
    AppendEscaped(out, v.AsString());
  }
}

}  // namespace db
