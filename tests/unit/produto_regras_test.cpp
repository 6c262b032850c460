/*
 * Table-driven checks of the product rules: reading a rate, choosing the machine's decimal
 * separator, formatting numbers, picking units, working out cost and reference prices, and joining
 * notes. Most tests feed rows of inputs and expected results to one rule and put the inputs in the
 * failure message. The separator test needs more setup: it compiles two small locales into a
 * temporary folder, points LOCPATH at it, and only then varies the locale variables. Where a rule
 * may leave a result unset, the tables mark that with NAN or "-".
 */
#include "migrations/registers/produto_regras.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/ambiente.h"
#include "support/test_env.h"

namespace {
namespace p = migrations::produto;

// Blanks around the number are dropped, and one comma or point is accepted as the decimal
// separator. Text that is not a number as a whole gives 1, including empty text and a thousands
// form such as "1.000,50", which has two separators. A written zero is a real value: "0,00" stays
// 0 and does not become 1.
TEST(CotacaoTest, CommaOrPointReadTheSameAndAnythingElseIsOne) {
  struct Caso {
    const char* texto;
    double valor;
  };
  for (const Caso& c : std::initializer_list<Caso>{{"2,50", 2.5},
                                                   {"2.50", 2.5},
                                                   {"1,00", 1},
                                                   {" 3,5 ", 3.5},
                                                   {"0,00", 0},
                                                   {",5", 0.5},
                                                   {"-1,5", -1.5},
                                                   {"", 1},
                                                   {" ,  ", 1},
                                                   {"2,5,0", 1},
                                                   {"1.000,50", 1},
                                                   {"abc", 1},
                                                   {"2,5x", 1}}) {
    EXPECT_DOUBLE_EQ(p::LerCotacao(c.texto), c.valor) << c.texto;
  }
}

// The C library keeps the list of folders it parses from LOCPATH to find a
// locale outside its archive and never frees it: under the leak checker
// that memory is the library's, not the program's.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

// A locale holding only LC_NUMERIC, with `separador` as its decimal point,
// compiled into `pasta` for LOCPATH to find: a machine with either
// separator, whatever locales this one has installed.
void CompilarLocale(const std::filesystem::path& pasta, const std::string& nome, char separador) {
  const auto fonte = pasta / (nome + ".def");
  char ponto[16];
  // localedef takes the character as a code point symbol: ',' is 0x2C and becomes <U002C>, '.'
  // becomes <U002E>.
  std::snprintf(ponto, sizeof ponto, "<U%04X>", static_cast<unsigned>(separador));
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before localedef reads it.
  std::ofstream(fonte) << "LC_NUMERIC\ndecimal_point \"" << ponto
                       << "\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n";
  // -c: the other categories are left out on purpose, which localedef
  // warns of (and answers 1).
  const std::string cmd = "localedef -c -f ANSI_X3.4-1968 -i '" + fonte.string() + "' '" +
                          (pasta / nome).string() + "' > /dev/null 2>&1";
  [[maybe_unused]] const int rc = std::system(cmd.c_str());
  // Success is judged by the compiled file, since the exit code is not 0 even when it works. A
  // fatal assertion only leaves this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
  // to stop as well.
  ASSERT_TRUE(std::filesystem::exists(pasta / nome / "LC_NUMERIC")) << cmd;
}

TEST(CotacaoTest, DecimalSeparatorIsTheMachinesOrAComma) {
  const testenv::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(CompilarLocale(dir.path(), "xx_PONTO", '.'));
  ASSERT_NO_FATAL_FAILURE(CompilarLocale(dir.path(), "xx_VIRGULA", ','));
  const testenv::Ambiente locpath("LOCPATH", dir.path().string());
  // The first of LC_ALL, LC_NUMERIC and LANG that is set and not empty
  // names the locale.
  struct Caso {
    // Unset and empty are kept apart: nullopt means no variable, "" means one that is set but
    // empty. The defaults let a row name only the variables it is about.
    std::optional<std::string> lc_all = {}, lc_numeric = {}, lang = {};
    char separador;
  };
  // The C and POSIX locales give a comma here although their own decimal point is '.'. They still
  // count as a choice: LC_ALL=C with LANG=xx_PONTO gives ',', without falling through to LANG.
  const Caso casos[] = {
      {.separador = ','},  // nothing configured
      {.lc_all = "C", .separador = ','},
      {.lc_numeric = "POSIX", .separador = ','},
      {.lang = "C.UTF-8", .separador = ','},
      {.lc_all = "xx_NOWHERE.UTF-8", .separador = ','},  // configured but not installed
      {.lc_all = "xx_PONTO", .separador = '.'},
      {.lc_numeric = "xx_PONTO", .separador = '.'},
      {.lang = "xx_PONTO", .separador = '.'},
      {.lang = "xx_VIRGULA", .separador = ','},
      {.lc_all = "xx_VIRGULA", .lc_numeric = "xx_PONTO", .lang = "xx_PONTO", .separador = ','},
      {.lc_all = "xx_PONTO", .lc_numeric = "xx_VIRGULA", .separador = '.'},
      {.lc_numeric = "xx_VIRGULA", .lang = "xx_PONTO", .separador = ','},
      {.lc_numeric = "xx_PONTO", .lang = "xx_VIRGULA", .separador = '.'},
      {.lc_all = "", .lc_numeric = "", .lang = "xx_PONTO", .separador = '.'},
      {.lc_all = "C", .lang = "xx_PONTO", .separador = ','},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE("LC_ALL=" + c.lc_all.value_or("(unset)") + " LC_NUMERIC=" +
                 c.lc_numeric.value_or("(unset)") + " LANG=" + c.lang.value_or("(unset)"));
    // All three variables are given for each row, so the result does not depend on the locale
    // settings of the machine running the test.
    const testenv::Ambiente lc_all("LC_ALL", c.lc_all), lc_numeric("LC_NUMERIC", c.lc_numeric),
        lang("LANG", c.lang);
    EXPECT_EQ(p::SeparadorDecimalMaquina(), c.separador);
  }
}

TEST(VerificarTest, NumbersInShortestGeneralFormWithTheSeparator) {
  EXPECT_EQ(p::LinhaVerificar(3, 1205, "ACIDO ASCORBICO", 1.5, ','),
            "Produto : 3-1205 ACIDO ASCORBICO Fator de correcao: 1,5");
  struct Caso {
    double v;
    char sep;
    const char* texto;
  };
  // 0.1 + 0.2 is 0.30000000000000004 in binary, so "0,3" shows that the digits are limited before
  // trailing zeros go. The exponent has neither a plus sign nor padding: "1E20" and "1,5E-7",
  // where printf's %G would write "1E+20" and "1.5E-07".
  for (const Caso& c : std::initializer_list<Caso>{{2, ',', "2"},
                                                   {1.5, '.', "1.5"},
                                                   {0.1 + 0.2, ',', "0,3"},
                                                   {-0.25, ',', "-0,25"},
                                                   {1e20, ',', "1E20"},
                                                   {1.5e-7, ',', "1,5E-7"}}) {
    EXPECT_EQ(p::FormatarNumero(c.v, c.sep), c.texto) << c.v;
  }
}

TEST(UnidadeTest, UnitsOfUseAndStock) {
  struct Caso {
    const char* unida;
    bool conhecida;
    const char* unidm;
    double domax;
    const char* sigla;  // "-" unset
    const char* estoque;
    double dose;  // NAN unset
  };
  const double sem = NAN;
  // An unknown stock unit turns both units into "un" and drops the dose, even with "mg" and 5
  // given. A blank or "%" unit of use falls back to the stock unit, also without a dose. With "mg"
  // and 2 but no stock unit, the unit of use and the dose are still set and only the stock unit
  // stays unset.
  for (const Caso& c : std::initializer_list<Caso>{{"g", true, "g", 0, "g", "g", sem},
                                                   {" ML ", true, "ml", 0, "ml", "ml", sem},
                                                   {"cx", false, "un", 0, "un", "un", sem},
                                                   {"g", false, "mg", 5, "un", "un", sem},
                                                   {"g", true, " MG ", 5, "mg", "g", 5},
                                                   {"g", true, "%", 5, "g", "g", sem},
                                                   {"g", true, "  ", 5, "g", "g", sem},
                                                   {"", true, "", 0, "-", "-", sem},
                                                   {"", true, "mg", 2, "mg", "-", 2}}) {
    const auto u = p::RegraUnidades(c.unida, c.conhecida, c.unidm, c.domax);
    EXPECT_EQ(u.sigla.value_or("-"), c.sigla) << c.unida << "/" << c.unidm;
    EXPECT_EQ(u.sigla_estoque.value_or("-"), c.estoque) << c.unida << "/" << c.unidm;
    // NAN needs std::isnan because it compares unequal even to itself.
    EXPECT_EQ(u.dose_maxima.has_value(), !std::isnan(c.dose)) << c.unida << "/" << c.unidm;
    if (u.dose_maxima) {
      EXPECT_EQ(*u.dose_maxima, c.dose);
    }
  }
  EXPECT_EQ(p::UnidadeOrigem(" KG "), "kg");
  EXPECT_EQ(p::CalculoProduto(" ml "), 0);
  EXPECT_EQ(p::CalculoProduto("mL"), 0);
  EXPECT_EQ(p::CalculoProduto("l"), 1);
  EXPECT_EQ(p::CalculoProduto("g"), 1);
}

TEST(PrecoTest, CostAndReferenceByCurrency) {
  struct Caso {
    double prcom, prven;
    const char* moeda;
    double custo;
    double ref;  // NAN unset
    double fator;
  };
  const double sem = NAN;
  // Rates: dollar 2, parallel 4.
  for (const Caso& c :
       std::initializer_list<Caso>{{10, 15, "B", 10, 10, 50},
                                   {10, 15, "C", 10, 10, 50},
                                   {0, 10, "B", 0, 10, 0},
                                   {10, 0, "B", 10, 0, 0},
                                   {2E23, 3E23, "B", 0, 0, 0},
                                   {2E23, 10, "B", 0, 10, 0},
                                   {12.3456789, 12.3456789, "B", 12.34568, 12.34568, 0},
                                   {-10, -15, "B", -10, -10, 50},
                                   {10, 15, "D", 10, 20, 50},
                                   {10, 15, "P", 10, 40, 50},
                                   {10, 15, "X", 10, sem, sem},
                                   {10, 0, "X", 10, 0, 0},
                                   {NAN, 10, "B", 0, 10, 0},
                                   {INFINITY, 10, "B", 0, 10, 0}}) {
    const auto r = p::RegraPrecos(c.prcom, c.prven, c.moeda, 2, 4);
    EXPECT_DOUBLE_EQ(r.custo, c.custo) << c.prcom << " " << c.prven << " " << c.moeda;
    EXPECT_EQ(r.custo_referencia.has_value(), !std::isnan(c.ref)) << c.prcom << c.moeda;
    if (r.custo_referencia) {
      EXPECT_DOUBLE_EQ(*r.custo_referencia, c.ref) << c.prcom << c.moeda;
    }
    // The reference and its factor are set or unset together, so c.ref decides for both.
    EXPECT_EQ(r.fator_referencia.has_value(), !std::isnan(c.ref)) << c.prcom << c.moeda;
    if (r.fator_referencia) {
      EXPECT_DOUBLE_EQ(*r.fator_referencia, c.fator) << c.prcom << c.moeda;
    }
  }
  // A zero rate is an error only for the currency that uses it; "B" accepts both rates as zero.
  EXPECT_THROW(p::RegraPrecos(10, 15, "D", 0, 4), std::domain_error);
  EXPECT_THROW(p::RegraPrecos(10, 15, "P", 2, 0), std::domain_error);
  EXPECT_NO_THROW(p::RegraPrecos(10, 15, "B", 0, 0));
}

// Each part is trimmed at its ends, and the line break is added only when both have text left.
// Breaks inside a part stay: "a\r\nb\r\n" loses just the last one.
TEST(ObservacaoTest, LabelThenProcedureOnANewLine) {
  using O = std::optional<std::string>;
  EXPECT_EQ(p::ObservacaoCombinada(O(" rotulo "), O(" proc ")), "rotulo\r\nproc");
  EXPECT_EQ(p::ObservacaoCombinada(O(""), O(" proc ")), "proc");
  EXPECT_EQ(p::ObservacaoCombinada(std::nullopt, O("a\r\nb\r\n")), "a\r\nb");
  EXPECT_EQ(p::ObservacaoCombinada(O(" rotulo "), O("   ")), "rotulo");
  EXPECT_EQ(p::ObservacaoCombinada(std::nullopt, std::nullopt), "");
}

}  // namespace
