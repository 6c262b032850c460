/*
 * Tests the conversion between Windows-1252 and UTF-8 in both directions, and the helpers that
 * measure and cut UTF-8 text by characters. What one side cannot represent must become a question
 * mark rather than raise.
 */
#include "db/encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Encoding, EveryDefinedByteRoundTrips) {
  for (int b = 1; b < 256; ++b) {
    // These five bytes have no character in Windows-1252; they turn into "?" and so cannot come
    // back.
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
  // C3 announces a second byte, but "(" cannot be one: only C3 is replaced, and "(" is kept as a
  // character of its own.
  EXPECT_EQ(db::Utf8ToCp1252("a\xC3(b"), "a?(b");
}

// Long ASCII runs are taken a word at a time: a character outside ASCII
// is met wherever it stands.
TEST(Encoding, ACharacterOutsideAsciiAnywhereInALongText) {
  // Twenty characters fill two eight-byte words and leave four over, so the loop below puts the
  // character in whole words and in the remainder.
  const std::string ascii(20, 'a');
  EXPECT_TRUE(db::IsAscii(ascii));
  EXPECT_EQ(db::Cp1252ToUtf8(ascii), ascii);
  EXPECT_EQ(db::Utf8ToCp1252(ascii), ascii);
  for (std::size_t pos = 0; pos < ascii.size(); ++pos) {
    std::string bytes = ascii;
    bytes[pos] = '\xE9';
    const std::string utf8 = ascii.substr(0, pos) + "é" + ascii.substr(pos + 1);
    EXPECT_FALSE(db::IsAscii(bytes)) << pos;
    EXPECT_EQ(db::Cp1252ToUtf8(bytes), utf8) << pos;
    EXPECT_FALSE(db::IsAscii(utf8)) << pos;
    EXPECT_EQ(db::Utf8ToCp1252(utf8), bytes) << pos;
  }
}

TEST(Encoding, WidthsCountCharactersNotBytes) {
  // Each of these letters takes two bytes, so the text has ten bytes but a length of five.
  EXPECT_EQ(db::Utf8Length("ÁÉÍÓÚ"), 5u);
  EXPECT_EQ(db::Utf8Left("ÁÉÍÓÚ", 3), "ÁÉÍ");
  EXPECT_EQ(db::Utf8Left("ab", 5), "ab");
  EXPECT_EQ(db::Utf8Left("ação", 0), "");
}

}  // namespace
