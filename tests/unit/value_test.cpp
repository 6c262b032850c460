/*
 * Pins how a database value converts between text, numbers and dates, what a null reads as, and
 * which texts throw db::ConversionError instead of yielding a default.
 */
#include "db/value.h"

#include <gtest/gtest.h>

#include <vector>

#include "db/error.h"

namespace {

using db::DateTime;
using db::Value;

TEST(Value, NullReadsAsEmptyZeroFalseAndTheZeroDate) {
  const Value v;
  EXPECT_TRUE(v.IsNull());
  EXPECT_EQ(v.AsString(), "");
  EXPECT_EQ(v.AsInteger(), 0);
  EXPECT_EQ(v.AsFloat(), 0.0);
  EXPECT_FALSE(v.AsBoolean());
  EXPECT_EQ(v.AsDateTime(), (DateTime{1899, 12, 30}));
}

TEST(Value, ConvertsBetweenTypes) {
  EXPECT_EQ(Value(" 42 ").AsInteger(), 42);
  EXPECT_EQ(Value(2.5).AsString(), "2.5");
  // 0.1 has no exact binary form, so the expected text is the short one, not the stored digits in
  // full.
  EXPECT_EQ(Value(0.1).AsString(), "0.1");
  EXPECT_DOUBLE_EQ(Value("12.25").AsFloat(), 12.25);
  EXPECT_EQ(Value(std::int64_t{7}).AsString(), "7");
  EXPECT_EQ(Value("2024-02-29 13:45:10").AsDateTime(), (DateTime{2024, 2, 29, 13, 45, 10}));
}

// Fixed widths with leading zeros; what does not fit them (a year beyond
// 9999, a negative field) as printf writes it.
TEST(Value, DatesAsIsoText) {
  struct Caso {
    DateTime data;
    const char* esperado;
  };
  // The seventh field counts microseconds: 500 prints as .000500, and zero leaves the fraction
  // out. The year is padded to four characters with the sign included, so -1 becomes -001.
  const std::vector<Caso> casos = {
      {.data = {2024, 2, 29, 13, 45, 10, 500}, .esperado = "2024-02-29 13:45:10.000500"},
      {.data = {1899, 12, 30}, .esperado = "1899-12-30 00:00:00"},
      {.data = {7, 1, 2, 3, 4, 5, 999999}, .esperado = "0007-01-02 03:04:05.999999"},
      {.data = {12000, 1, 1}, .esperado = "12000-01-01 00:00:00"},
      {.data = {-1, 1, 1, 0, 0, 0, 1}, .esperado = "-001-01-01 00:00:00.000001"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(c.data.ToIso(), c.esperado);
    // Reading the text back must restore the same date, even with a five-digit or negative year.
    EXPECT_EQ(c.data, DateTime::FromIso(c.data.ToIso())) << c.esperado;
  }
}

TEST(Value, BadTextRaisesAConversionError) {
  EXPECT_THROW(Value("12a").AsInteger(), db::ConversionError);
  // Empty text is not null: it throws, while a null reads as 0.
  EXPECT_THROW(Value("").AsInteger(), db::ConversionError);
  EXPECT_THROW(Value("x").AsFloat(), db::ConversionError);
  EXPECT_THROW(Value("31/12/2024").AsDateTime(), db::ConversionError);
}

TEST(Value, NullDatesBecomeTheZeroDateOnlyWhenAsked) {
  EXPECT_EQ(db::DateOrZero(Value()), Value(DateTime{1899, 12, 30}));
  const Value d(DateTime{2020, 1, 2});
  EXPECT_EQ(db::DateOrZero(d), d);
}

}  // namespace
