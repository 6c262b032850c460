/*
 * Trims, changes case and compares text byte by byte, whatever the locale. Bytes outside the ASCII
 * letters pass unchanged, so in UTF-8 "São" becomes "SãO", and "ã" and "Ã" compare as different.
 */
#pragma once
// ASCII-only helpers for names, keys and codes.
#include <string>
#include <string_view>

namespace services {

inline std::string TrimAscii(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  // Empty or all-blank text ends here; substr would throw std::out_of_range if given npos as its
  // start.
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

inline std::string LowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return r;
}

inline char UpperAsciiChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

inline std::string UpperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = UpperAsciiChar(c);
  return r;
}

inline bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAsciiChar(a[i]) != UpperAsciiChar(b[i])) return false;
  }
  return true;
}

}  // namespace services
