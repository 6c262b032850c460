#include "db/encoding.h"

#include <gtest/gtest.h>

namespace {

TEST(Encoding, EveryDefinedByteRoundTrips) {
  for (int b = 1; b < 256; ++b) {
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(db::Utf8ToCp1252(db::Cp1252ToUtf8(byte)), byte) << "byte " << b;
  }
}

TEST(Encoding, KnownCharacters) {
  EXPECT_EQ(db::Cp1252ToUtf8("A\xE7\xE3o"), "Ação");
  EXPECT_EQ(db::Cp1252ToUtf8("\x80\x9F"), "€Ÿ");
  EXPECT_EQ(db::Utf8ToCp1252("€ Ÿ é"), "\x80 \x9F \xE9");
}

TEST(Encoding, UndefinedBytesBecomeQuestionMarks) {
  EXPECT_EQ(db::Cp1252ToUtf8("a\x81\x8D\x8F\x90\x9Dz"), "a?????z");
}

TEST(Encoding, CharactersOutsideTheCodePageAndBrokenUtf8BecomeQuestionMarks) {
  EXPECT_EQ(db::Utf8ToCp1252("x→y"), "x?y");
  EXPECT_EQ(db::Utf8ToCp1252("a\xC3"), "a?");
  EXPECT_EQ(db::Utf8ToCp1252("a\xC3(b"), "a?(b");
}

TEST(Encoding, WidthsCountCharactersNotBytes) {
  EXPECT_EQ(db::Utf8Length("ÁÉÍÓÚ"), 5u);
  EXPECT_EQ(db::Utf8Left("ÁÉÍÓÚ", 3), "ÁÉÍ");
  EXPECT_EQ(db::Utf8Left("ab", 5), "ab");
  EXPECT_EQ(db::Utf8Left("ação", 0), "");
}

}  // namespace
