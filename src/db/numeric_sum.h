#pragma once
// The sum the target's numeric type gives of doubles, each sent as its
// shortest text (as every double parameter and COPY value is): exact, and
// at the largest display scale of the terms, as the server's sum() of a
// numeric column prints it. A term beyond what it can hold exactly makes
// the sum unknown, never wrong.
#include <string>

namespace db {

class NumericSum {
 public:
  // False, and the sum unknown from then on, when `term` (or the sum) is
  // not finite or beyond 36 digits.
  bool Add(double term);
  bool known() const { return known_; }
  // The sum's text as the server writes it ("0" before any term). Only
  // while known().
  std::string Text() const;

 private:
  __extension__ using Int128 = __int128;
  bool Rescale(int scale);
  // `v` times 10^n (n >= 0); false when it does not fit.
  static bool TimesPowerOfTen(Int128& v, int n);

  Int128 units_ = 0;  // the sum times 10^scale_
  int scale_ = 0;
  bool known_ = true;
};

}  // namespace db
