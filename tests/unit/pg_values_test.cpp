#include "db/pg_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using db::DateTime;
using db::Value;

// A field's text as the server sends it (Windows-1252), read by its type.
TEST(PgValues, FieldsAreReadByTheirColumnType) {
  struct Caso {
    const char* texto;
    unsigned tipo;
    Value esperado;
  };
  const std::vector<Caso> casos = {
      {.texto = "t", .tipo = db::kPgBool, .esperado = Value(true)},
      {.texto = "f", .tipo = db::kPgBool, .esperado = Value(false)},
      {.texto = "-32768", .tipo = db::kPgInt2, .esperado = Value(std::int64_t{-32768})},
      {.texto = "9007199254740993",
       .tipo = db::kPgInt8,
       .esperado = Value(std::int64_t{9007199254740993})},
      {.texto = "12.250", .tipo = db::kPgNumeric, .esperado = Value(12.25)},
      {.texto = "1e-3", .tipo = db::kPgFloat8, .esperado = Value(0.001)},
      {.texto = "-Infinity",
       .tipo = db::kPgFloat8,
       .esperado = Value(-std::numeric_limits<double>::infinity())},
      // What a double cannot hold stays the server's text.
      {.texto = "1e999", .tipo = db::kPgNumeric, .esperado = Value("1e999")},
      {.texto = "2024-02-29", .tipo = db::kPgDate, .esperado = Value(DateTime{2024, 2, 29})},
      {.texto = "2024-02-29 13:45:10.5",
       .tipo = db::kPgTimestamp,
       .esperado = Value(DateTime{2024, 2, 29, 13, 45, 10, 500000})},
      {.texto = "infinity", .tipo = db::kPgDate, .esperado = Value("infinity")},
      // Texts arrive in Windows-1252 and are read as UTF-8.
      {.texto = "A\xc7\xc3O", .tipo = db::kPgVarchar, .esperado = Value("AÇÃO")},
      {.texto = "\x80 5", .tipo = 25, .esperado = Value("€ 5")},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(db::FromPgText(c.texto, c.tipo), c.esperado) << c.texto << " / " << c.tipo;
  }
  EXPECT_TRUE(std::isnan(db::FromPgText("NaN", db::kPgNumeric).AsFloat()));
}

TEST(PgValues, ParametersCarryTheServersTextAndNullCarriesNone) {
  struct Caso {
    Value valor;
    std::optional<std::string> esperado;
  };
  const std::vector<Caso> casos = {
      {.valor = Value(), .esperado = std::nullopt},
      {.valor = Value(""), .esperado = ""},
      {.valor = Value(true), .esperado = "true"},
      {.valor = Value(false), .esperado = "false"},
      {.valor = Value(std::int64_t{-7}), .esperado = "-7"},
      {.valor = Value(2.5), .esperado = "2.5"},
      {.valor = Value(DateTime{2024, 2, 29, 13, 45, 10}), .esperado = "2024-02-29 13:45:10"},
      {.valor = Value("AÇÃO €"), .esperado = "A\xc7\xc3O \x80"},
      // A text cannot hold NUL: it is written as "?" instead of cutting the
      // value there.
      {.valor = Value(std::string("a\0b", 3)), .esperado = "a?b"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(db::PgParamText(c.valor), c.esperado) << c.valor.AsString();
  }
}

// A COPY field is the parameter's text, escaped so that a tab, a line
// break or a backslash inside a value cannot end the field or the row.
TEST(PgValues, CopyFieldsAreEscapedParameterTexts) {
  struct Caso {
    Value valor;
    const char* esperado;
  };
  const std::vector<Caso> casos = {
      {.valor = Value(), .esperado = "\\N"},
      {.valor = Value("\\N"), .esperado = "\\\\N"},
      {.valor = Value("a\tb\nc\rd\\e"), .esperado = "a\\tb\\nc\\rd\\\\e"},
      {.valor = Value(std::string("x\0y", 3)), .esperado = "x?y"},
      {.valor = Value("São\tJoão"), .esperado = "S\xe3o\\tJo\xe3o"},
      {.valor = Value(false), .esperado = "false"},
      {.valor = Value(std::int64_t{42}), .esperado = "42"},
      {.valor = Value(std::numeric_limits<std::int64_t>::min()),
       .esperado = "-9223372036854775808"},
      {.valor = Value(0.1), .esperado = "0.1"},
      {.valor = Value(-2.5e300), .esperado = "-2.5e+300"},
      {.valor = Value(DateTime{2024, 2, 29, 13, 45, 10}), .esperado = "2024-02-29 13:45:10"},
      {.valor = Value(DateTime{5, 1, 2, 3, 4, 5, 60}), .esperado = "0005-01-02 03:04:05.000060"},
  };
  for (const Caso& c : casos) {
    std::string campo = "antes|";
    db::AppendCopyText(campo, c.valor);
    EXPECT_EQ(campo, std::string("antes|") + c.esperado) << c.valor.AsString();
  }
}

}  // namespace
