#pragma once
// Windows-1252 <-> UTF-8 at the database and file boundaries. Inside the
// program every text is UTF-8.
#include <string>
#include <string_view>

namespace db {

// Decodes Windows-1252 bytes. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become "?", as the platform's own
// conversion does, so old data never stops a migration.
std::string Cp1252ToUtf8(std::string_view bytes);

// Encodes UTF-8 text as Windows-1252. Characters the code page cannot hold
// become "?"; malformed UTF-8 sequences too.
std::string Utf8ToCp1252(std::string_view text);

// Whether every byte is ASCII: then the text reads the same in both
// encodings.
bool IsAscii(std::string_view text);

// Number of characters (code points) of a UTF-8 text.
std::size_t Utf8Length(std::string_view text);

// The first `max_chars` characters of a UTF-8 text.
std::string Utf8Left(std::string_view text, std::size_t max_chars);

}  // namespace db
