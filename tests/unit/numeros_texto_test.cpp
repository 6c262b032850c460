#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "db/error.h"
#include "schema/buscas.h"
#include "schema/numeros.h"
#include "schema/texto.h"

namespace {

using services::Arredondar;

struct CasoArredondar {
  int modo;
  int casas;
  double valor;
  double esperado;
};

// Expected values worked out by hand: the scaled value is taken to 15
// significant digits before its fraction is judged.
TEST(Arredondar, GivesTheDecimalResult) {
  const CasoArredondar casos[] = {
      {0, 2, 2.675, 2.68},    // 267.4999... in binary, 267.5 in 15 digits
      {0, 2, -2.675, -2.68},  // half away from zero, both signs
      {1, 2, 2.679, 2.67},    // truncation
      {1, 2, -2.679, -2.67},  // truncation towards zero
      {0, 0, 0.5, 1.0},
      {0, 0, -0.5, -1.0},
      {0, 5, 12.345678, 12.34568},
      {0, 0, 2.5, 3.0},  // not to even
      {0, 0, -2.5, -3.0},
      {0, 2, 1.005, 1.01},  // 100.49999999999999 in binary
      {0, 2, 0.285, 0.29},
      {0, 4, 1.00005, 1.0001},
      {1, 2, 0.29, 0.29},                // 28.999999999999996 in binary truncates to 28 naively
      {0, 2, 0.4449, 0.44},              // rounded once, not digit by digit
      {0, 5, 0.000005, 0.00001},         // 0.49999999999999998 scaled
      {0, 0, 0.49999999999999994, 1.0},  // 15 digits make it 0.5
      {0, 0, 0.4999999999999, 0.0},      // a fraction below the half in 15 digits
      {0, 5, 123456789.123456789, 123456789.12346},  // 15 digits: 12345678912345.7
      {1, 4, 7.0, 7.0},
      {0, 5, 0.0, 0.0},
      {0, -1, 15.0, 20.0},   // negative places round to tens
      {0, 0, 1e300, 1e300},  // beyond 15 digits nothing is left to round
  };
  for (const auto& c : casos) {
    EXPECT_EQ(Arredondar(c.modo, c.casas, c.valor), c.esperado)
        << "Arredondar(" << c.modo << ", " << c.casas << ", " << c.valor << ")";
  }
}

TEST(Arredondar, ATruncatedOrRoundedZeroHasNoSign) {
  for (const double v : {-0.001, -0.0}) {
    const double r = Arredondar(1, 2, v);
    EXPECT_EQ(r, 0.0);
    EXPECT_FALSE(std::signbit(r)) << v;
  }
  EXPECT_FALSE(std::signbit(Arredondar(0, 2, -0.004)));
}

TEST(Arredondar, AValueWithoutFiniteDecimalFormRaisesAConversionError) {
  const double casos[] = {
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(), DBL_MAX};  // rounds up past the largest double
  for (const double v : casos) {
    EXPECT_THROW(Arredondar(0, 0, v), db::ConversionError) << v;
    EXPECT_THROW(Arredondar(1, 0, v), db::ConversionError) << v;
  }
  EXPECT_THROW(Arredondar(0, 5000, 1.0), db::ConversionError);  // 10^5000 is infinite
}

TEST(SiglaEstadoValida, IsCaseSensitiveContainmentInTheStateList) {
  const struct {
    const char* sigla;
    bool valida;
  } casos[] = {
      {"MG", true},   {"SP", true},   {"AC", true},  {"UF", true},    {"EX", true},   {"TO", true},
      {"S", true},    {"G,", true},   {",", true},   {"AC,AL", true},  // containment, not items
      {"mg", false},  {"Mg", false},  {"XX", false}, {"MG ", false},  {" MG", false}, {"", false},
      {"MGS", false}, {"UF,", false},  // the list ends without a comma
  };
  for (const auto& c : casos) {
    EXPECT_EQ(services::SiglaEstadoValida(c.sigla), c.valida) << '"' << c.sigla << '"';
  }
}

TEST(Aparar, RemovesBlanksAndControlCharactersAtBothEnds) {
  EXPECT_EQ(services::Aparar(" \t MG \r\n"), "MG");
  EXPECT_EQ(services::Aparar(std::string("\x01x y\x1f", 5)), "x y");
  EXPECT_EQ(services::Aparar(" São João "), "São João");
  EXPECT_EQ(services::Aparar("\xC2\xA0"
                             "a"),
            "\xC2\xA0"
            "a");  // a no-break space is kept
  EXPECT_EQ(services::Aparar("   "), "");
}

TEST(LerDataDMA, ReadsCalendarDatesDayMonthYearOnly) {
  struct Caso {
    const char* texto;
    std::optional<db::DateTime> data;
  };
  for (const auto& c : {
           Caso{"31/12/2024", db::DateTime{2024, 12, 31}},
           Caso{" 1/2/2024 ", db::DateTime{2024, 2, 1}},
           Caso{"29/02/2024", db::DateTime{2024, 2, 29}},
           Caso{"29/02/2000", db::DateTime{2000, 2, 29}},
           Caso{"29/02/2023", std::nullopt},
           Caso{"29/02/1900", std::nullopt},
           Caso{"31/02/2024", std::nullopt},
           Caso{"31/04/2024", std::nullopt},
           Caso{"99/99/9999", std::nullopt},
           Caso{"00/01/2024", std::nullopt},
           Caso{"01/13/2024", std::nullopt},
           Caso{"01/01/0000", std::nullopt},
           Caso{"  /  /    ", std::nullopt},
           Caso{"", std::nullopt},
           Caso{"01/01/20245", std::nullopt},
           Caso{"001/01/2024", std::nullopt},
           Caso{"01-01-2024", std::nullopt},
           Caso{"01/01/2024x", std::nullopt},
       }) {
    EXPECT_EQ(services::LerDataDMA(c.texto), c.data) << "'" << c.texto << "'";
  }
}

TEST(FormaNoDestino, GivesTheTextTheWin1252SessionStores) {
  EXPECT_EQ(services::FormaNoDestino("Conceição €"), "Conceição €");
  EXPECT_EQ(services::FormaNoDestino("Jardim \xC4\x81"), "Jardim ?");  // ā is not in the code page
  EXPECT_EQ(services::FormaNoDestino(std::string("a\0b", 3)), "a?b");
}

}  // namespace
