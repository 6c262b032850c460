/*
 * Turns source values into product columns without a database and without state between calls.
 * Numbers are read with from_chars and written with to_chars, so the process locale has no say;
 * the separator for output is passed in. Unusable input falls back to a fixed value, such as 1 for
 * a rate, 0 for a price that cannot be rounded or "un" for an unknown unit, but a converted cost
 * of zero raises. RegraUnidades relies on its caller having looked up the text that UnidadeOrigem
 * gives.
 */
#include "migrations/registers/produto_regras.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "db/ascii.h"
#include "db/error.h"
#include "platform/sistema.h"
#include "schema/numeros.h"
#include "schema/texto.h"

namespace migrations::produto {
namespace {

constexpr double kPrecoMaximo = 1E23;

// The locale name the C library would take for numbers from the
// environment; empty when none is set.
std::string LocaleNumerico() {
  // The order is that of POSIX: LC_ALL overrides LC_NUMERIC, which overrides LANG. A variable set
  // to an empty text counts as not set.
  for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') return v;
  }
  return {};
}

// "C.UTF-8" and its kin count as no locale, so they lead to the comma and not to the point of the
// C locale.
bool SemLocaleConfigurado(const std::string& nome) {
  return nome.empty() || nome == "C" || nome == "POSIX" || nome.rfind("C.", 0) == 0;
}

}  // namespace

char SeparadorDecimalMaquina() {
  const std::string nome = LocaleNumerico();
  if (SemLocaleConfigurado(nome)) return ',';
  // Configured but not installed, or without a separator: the comma.
  return services::SeparadorDecimalDoLocale(nome).value_or(',');
}

// A second separator makes the text invalid, so "1.234,56" reads 1 and not 1234.56. A sign is
// accepted only in first place: "-2,5" reads -2.5.
double LerCotacao(std::string_view texto) {
  const std::string t = services::Aparar(texto);
  // Digits with at most one separator, either "," or "."; an optional sign.
  std::string normal;
  bool separador = false;
  bool digito = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      digito = true;
      normal.push_back(c);
    } else if ((c == ',' || c == '.') && !separador) {
      separador = true;
      normal.push_back('.');
    } else if ((c == '-' || c == '+') && i == 0) {
      normal.push_back(c);
    } else {
      return 1.0;
    }
  }
  if (!digito) return 1.0;
  // from_chars accepts a leading minus but not a plus.
  if (normal[0] == '+') normal.erase(0, 1);
  // from_chars: the process locale must not decide how "." reads.
  double v = 1.0;
  const auto r = std::from_chars(normal.data(), normal.data() + normal.size(), v);
  // The whole text must be consumed; a number too large for a double also reads 1.
  return (r.ec == std::errc() && r.ptr == normal.data() + normal.size()) ? v : 1.0;
}

// With 15 significant digits, 0.1 + 0.2 prints as "0,3" when the separator is a comma. The
// exponent form starts at 1e15, printed "1E15", while 1e14 is written out in full.
std::string FormatarNumero(double valor, char separador) {
  char buf[64];
  // to_chars: the process locale must not decide the separator.
  const auto r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::general, 15);
  const std::string s(buf, r.ptr);
  std::string out;
  const auto e = s.find('e');
  std::string mantissa = s.substr(0, e);
  for (char& c : mantissa) {
    if (c == '.') c = separador;
  }
  out = mantissa;
  if (e != std::string::npos) {
    // "E+20" -> "E20", "E-06" -> "E-6".
    std::string expoente = s.substr(e + 1);
    const bool negativo = !expoente.empty() && expoente[0] == '-';
    if (!expoente.empty() && (expoente[0] == '-' || expoente[0] == '+')) expoente.erase(0, 1);
    while (expoente.size() > 1 && expoente[0] == '0') expoente.erase(0, 1);
    out += std::string("E") + (negativo ? "-" : "") + expoente;
  }
  return out;
}

std::string UnidadeOrigem(std::string_view unida) {
  return db::LowerAscii(services::Aparar(unida));
}

// With unida " G ", unidm "MG" and domax 500, the unit of use is "mg", the dose 500 and the stock
// unit "g". With domax 0, or unidm "%", the unit of use is "g" and the dose stays unset. An
// unknown unit gives "un" twice and drops the dose.
Unidades RegraUnidades(std::string_view unida, bool unidade_conhecida, std::string_view unidm,
                       double domax) {
  Unidades u;
  if (!unidade_conhecida) {
    u.sigla = "un";
    u.sigla_estoque = "un";
    return u;
  }
  const std::string origem = UnidadeOrigem(unida);
  const std::string prescricao = services::Aparar(unidm);
  if (!prescricao.empty() && prescricao != "%" && domax != 0) {
    u.sigla = db::LowerAscii(prescricao);
    u.dose_maxima = domax;
  } else if (!origem.empty()) {
    u.sigla = origem;
  }
  if (!origem.empty()) u.sigla_estoque = origem;
  return u;
}

// A blank unit gives 1 as well. The update qu_SqlProduto_Unidade selects on that value.
int CalculoProduto(std::string_view unida) {
  return db::UpperAscii(services::Aparar(unida)) == "ML" ? 0 : 1;
}

double PrecoArredondado(double valor) {
  try {
    const double r = services::Arredondar(0, 5, valor);
    // The limit is tested after rounding and is strict: exactly 1E23 is kept.
    return r > kPrecoMaximo ? 0.0 : r;
  } catch (const db::ConversionError&) {
    return 0.0;
  }
}

// The factor is the margin over cost in percent: cost 10 and sale 15 in currency "B" give
// reference 10 and factor 50. In "D" with a rate of 2 the reference becomes 20 and the factor is
// again 50, while custo stays 10, unconverted.
Precos RegraPrecos(double prcom, double prven, std::string_view moeda, double dolar,
                   double paralelo, LeituraPrecos leitura) {
  const bool arredonda = leitura == LeituraPrecos::kArredondados;
  Precos p;
  p.custo = arredonda ? PrecoArredondado(prcom) : prcom;
  const double venda = arredonda ? PrecoArredondado(prven) : prven;
  if (p.custo != 0 && venda != 0) {
    // Converts the source values as received, even when custo was rounded.
    auto convertido = [&](double cotacao, const char* campo) {
      const double c = prcom * cotacao;
      const double s = prven * cotacao;
      // Reached when the rate is 0, for instance typed as "0"; the division below would otherwise
      // give no usable number.
      if (c == 0) {
        throw std::domain_error(std::string("Divisão por zero no fator de referência: a cotação ") +
                                campo + " é zero");
      }
      p.custo_referencia = c;
      p.fator_referencia = (s - c) * 100 / c;
    };
    if (moeda == "B" || moeda == "C") {
      p.custo_referencia = p.custo;
      p.fator_referencia = (venda - p.custo) * 100 / p.custo;
    } else if (moeda == "D") {
      convertido(dolar, "do dólar");
    } else if (moeda == "P") {
      convertido(paralelo, "paralela");
    }
  }
  // These cases apply in any currency, known or not. A zero sale price clears both columns; a zero
  // cost with sale 8 gives reference 8 and factor 0.
  if (venda == 0) {
    p.custo_referencia = 0.0;
    p.fator_referencia = 0.0;
  } else if (p.custo == 0) {
    p.custo_referencia = venda;
    p.fator_referencia = 0.0;
  }
  return p;
}

std::string ObservacaoCombinada(const std::optional<std::string>& obs_rotulo,
                                const std::optional<std::string>& complemento) {
  std::string texto;
  if (obs_rotulo && !services::Aparar(*obs_rotulo).empty()) texto = services::Aparar(*obs_rotulo);
  if (complemento && !services::Aparar(*complemento).empty()) {
    // With a blank label, texto begins with this line break, which the closing trim is there to
    // remove.
    texto += "\r\n" + services::Aparar(*complemento);
  }
  return services::Aparar(texto);
}

// Group 3, product 15, "ACIDO", 1.5 and a comma give "Produto : 3-15 ACIDO Fator de correcao:
// 1,5".
std::string LinhaVerificar(std::int64_t grupo, std::int64_t produto, const std::string& descricao,
                           double diluicao, char separador) {
  return "Produto : " + std::to_string(grupo) + "-" + std::to_string(produto) + " " + descricao +
         " Fator de correcao: " + FormatarNumero(diluicao, separador);
}

}  // namespace migrations::produto
