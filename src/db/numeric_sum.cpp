/*
 * Keeps an exact decimal sum as a whole number of units at a scale that only grows, in 128 bits.
 * Add turns each double into its shortest text, reads that back as digits and a scale, brings sum
 * and term to the larger scale and adds them. The first failure clears known_ for good, and units_
 * may then hold a meaningless value.
 */
#include "db/numeric_sum.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace db {
namespace {

// The largest scale a term may have; there, the limit of 10^37 units still leaves room for sums up
// to 10.
constexpr int kMostDigits = 36;

}  // namespace

bool NumericSum::TimesPowerOfTen(Int128& v, int n) {
  for (; n > 0; --n) {
    // On overflow v is left holding the wrapped product, so after false it must not be used.
    if (__builtin_mul_overflow(v, 10, &v)) return false;
  }
  return true;
}

bool NumericSum::Rescale(int scale) {
  if (scale <= scale_) return true;
  if (!TimesPowerOfTen(units_, scale - scale_)) return known_ = false;
  scale_ = scale;
  return true;
}

bool NumericSum::Add(double term) {
  if (!known_) return false;
  if (!std::isfinite(term)) return known_ = false;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, term);
  const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  // The text's digits as a whole number, the digits after its point and
  // its exponent: the term is digits * 10^(exponent - after_point).
  Int128 digits = 0;
  int after_point = 0;
  int exponent = 0;
  bool negative = false;
  bool in_fraction = false;
  std::size_t i = 0;
  if (text[i] == '-') {
    negative = true;
    ++i;
  }
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] == '.') {
      in_fraction = true;
      continue;
    }
    digits = digits * 10 + (text[i] - '0');  // at most 17 digits
    if (in_fraction) ++after_point;
  }
  if (i < text.size()) {
    const char* from = text.data() + i + 1;
    if (*from == '+') ++from;
    std::from_chars(from, text.data() + text.size(), exponent);
  }
  // The server's display scale of the term's text: never below 0.
  const int scale = after_point - exponent > 0 ? after_point - exponent : 0;
  if (scale > kMostDigits) return known_ = false;
  if (!TimesPowerOfTen(digits, exponent - after_point)) return known_ = false;
  // After 12.5, held as 125 at scale 1, a term of 0.25 makes the sum 1250 + 25 = 1275 at scale 2.
  if (!Rescale(scale)) return false;
  if (!TimesPowerOfTen(digits, scale_ - scale)) return known_ = false;
  if (negative) digits = -digits;
  if (__builtin_add_overflow(units_, digits, &units_)) return known_ = false;
  // Past 10^37 the next term could overflow unseen by its own checks.
  constexpr Int128 kLargest = static_cast<Int128>(1000000000000000000) * 10000000000000000000u;
  if (units_ > kLargest || units_ < -kLargest) return known_ = false;
  return true;
}

std::string NumericSum::Text() const {
  Int128 rest = units_ < 0 ? -units_ : units_;
  std::string reversed;
  // Digits come lowest first. The size test forces one before the point: 5 units at scale 2 end as
  // 0.05.
  for (int k = 0; k < scale_ || rest > 0 || reversed.size() <= static_cast<std::size_t>(scale_);
       ++k) {
    if (k == scale_ && scale_ > 0) reversed.push_back('.');
    reversed.push_back(static_cast<char>('0' + static_cast<int>(rest % 10)));
    rest /= 10;
  }
  if (units_ < 0) reversed.push_back('-');
  return {reversed.rbegin(), reversed.rend()};
}

}  // namespace db
