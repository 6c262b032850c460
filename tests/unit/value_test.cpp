#include "db/value.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(Value(0.1).AsString(), "0.1");
  EXPECT_DOUBLE_EQ(Value("12.25").AsFloat(), 12.25);
  EXPECT_EQ(Value(std::int64_t{7}).AsString(), "7");
  EXPECT_EQ(Value("2024-02-29 13:45:10").AsDateTime(), (DateTime{2024, 2, 29, 13, 45, 10}));
  EXPECT_EQ((DateTime{2024, 2, 29, 13, 45, 10, 500}).ToIso(), "2024-02-29 13:45:10.000500");
}

TEST(Value, BadTextRaisesAConversionError) {
  EXPECT_THROW(Value("12a").AsInteger(), db::ConversionError);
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
