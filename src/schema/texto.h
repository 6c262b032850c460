#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
// Text services of the migrations: the target's own cleaning function,
// called in its two ways, and the platform's trim.
#include <string>
#include <string_view>

#include "db/pg_connection.h"
#include "db/value.h"

namespace services {

// Removes leading and trailing characters up to the blank (U+0000 to
// U+0020: blanks, tabs, line breaks and other control characters), as the
// routines mean by "trimmed".
std::string Aparar(std::string_view texto);

// The column-width helpers (widths in schema/larguras.h; a null value
// reads as ""): the first `largura` characters; the text trimmed, then cut;
// the text cut, then trimmed (a blank at the cut goes too).
std::string Cortado(const db::Value& v, std::size_t largura);
std::string AparadoECortado(const db::Value& v, std::size_t largura);
std::string CortadoEAparado(const db::Value& v, std::size_t largura);

// The whole text, trimmed, as a decimal integer; nullopt when it is not one.
std::optional<std::int64_t> LerInteiro(std::string_view texto);

// The whole text, trimmed, as a calendar date written day/month/year (day
// and month of one or two digits, the year of up to four); nullopt when it
// is not one ("31/02/2024", "  /  /    ").
std::optional<db::DateTime> LerDataDMA(std::string_view texto);

// The text as the target receives it through the session's code page:
// characters Windows-1252 cannot hold, and NUL, arrive as "?". Two texts
// the database compares as equal have the same form here.
std::string FormaNoDestino(std::string_view texto);

// The text reduced by data.somente_caracteres_normais(texto, 0) with the
// escaped line breaks it renders ("\\015" and "\\012") removed. A text that
// is blank once trimmed is returned unchanged without asking the database.
// One round trip otherwise; database errors reach the caller.
std::string SomenteCaracteresNormais(db::PgConnection& destino, const std::string& texto);

// The function's answer without the escaped line breaks it renders (what
// SomenteCaracteresNormais makes of it).
std::string SemQuebrasEscapadas(std::string resposta);

// The text as data.somente_caracteres_normais(texto, modo) returns it, the
// empty text included (a null result reads as the empty text). One round
// trip; database errors reach the caller.
std::string NormalizarTexto(db::PgConnection& destino, const std::string& texto, int modo);

}  // namespace services
