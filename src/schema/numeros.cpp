#include "schema/numeros.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "db/error.h"
#include "schema/texto.h"

namespace services {
namespace {

constexpr int kDigitosSignificativos = 15;

const std::string kQuDadosUnidadeConversao =
    "select * from UNIDADECONVERSAO where SIGLAUNIDADE = :VMS_PARSIGLAUNIDADE "
    "and  SIGLAUNIDADECONVERSAO = :VMS_PARSIGLAUNIDADECONVERSAO";

[[noreturn]] void SemFormaDecimal(const std::string& texto) {
  throw db::ConversionError("'" + texto + "' não é um valor numérico finito");
}

// A finite value written with 15 significant digits: the digits, without
// sign or point, and the power of ten of the first one.
struct Decimal15 {
  bool negativo = false;
  std::string digitos;
  int expoente = 0;
};

Decimal15 EmDecimal15(long double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific,
                               kDigitosSignificativos - 1);
  if (r.ec != std::errc()) SemFormaDecimal("?");
  const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  Decimal15 d;
  std::size_t i = 0;
  if (s[i] == '-') {
    d.negativo = true;
    ++i;
  }
  for (; i < s.size() && s[i] != 'e'; ++i) {
    if (s[i] != '.') d.digitos.push_back(s[i]);
  }
  int expoente = 0;
  const char* inicio = s.data() + i + 1;
  if (*inicio == '+') ++inicio;
  std::from_chars(inicio, s.data() + s.size(), expoente);
  d.expoente = expoente;
  return d;
}

// Adds one to a string of decimal digits.
void SomarUm(std::string& digitos) {
  for (auto it = digitos.rbegin(); it != digitos.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digitos.insert(digitos.begin(), '1');
}

}  // namespace

double Arredondar(int modo, int casas, double valor) {
  const long double p = std::pow(10.0L, static_cast<long double>(casas));
  const long double v = static_cast<long double>(valor) * p;
  if (!std::isfinite(v)) SemFormaDecimal(std::isnan(v) ? "NAN" : (v < 0 ? "-INF" : "INF"));

  // The integer part of v is the first expoente + 1 of the 15 digits; the
  // fraction starts right after them.
  const Decimal15 d = EmDecimal15(v);
  const int n = static_cast<int>(d.digitos.size());
  const int inteiros = d.expoente + 1;
  std::string parte_inteira =
      inteiros > 0 ? d.digitos.substr(0, static_cast<std::size_t>(std::min(inteiros, n)))
                   : std::string("0");
  const int zeros_a_direita = inteiros > n ? inteiros - n : 0;
  const char primeira_fracao =
      inteiros < 0 ? '0' : (inteiros < n ? d.digitos[static_cast<std::size_t>(inteiros)] : '0');
  // A fraction of at least a half: its first digit is 5 or more.
  if (modo != kArredondarTruncando && primeira_fracao >= '5') SomarUm(parte_inteira);
  if (parte_inteira.find_first_not_of('0') == std::string::npos) return 0.0;

  // i / p, read as the decimal "i e-casas" so that the double is the one
  // nearest to the exact decimal quotient.
  const std::string texto = (d.negativo ? "-" : "") + parte_inteira + "e" +
                            std::to_string(static_cast<std::int64_t>(zeros_a_direita) - casas);
  double resultado = 0;
  const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), resultado);
  if (r.ec != std::errc() || !std::isfinite(resultado)) SemFormaDecimal(texto);
  return resultado;
}

ConversaoUnidades::ConversaoUnidades(db::PgConnection& destino)
    : qu_dados_unidade_conversao_(destino, kQuDadosUnidadeConversao) {}

double ConversaoUnidades::FatorConversaoUnidade(const std::string& unidade,
                                                const std::string& unidade_conversao) {
  if (Aparar(unidade) == Aparar(unidade_conversao)) return 1.0;
  // Keyed by the texts as the target compares them (after the session's
  // code page), so a remembered answer is the one the query would give.
  auto chave = std::make_pair(FormaNoDestino(unidade), FormaNoDestino(unidade_conversao));
  if (auto it = fatores_.find(chave); it != fatores_.end()) return it->second;
  qu_dados_unidade_conversao_.Close();
  qu_dados_unidade_conversao_.SetParam("VMS_PARSIGLAUNIDADE", unidade);
  qu_dados_unidade_conversao_.SetParam("VMS_PARSIGLAUNIDADECONVERSAO", unidade_conversao);
  qu_dados_unidade_conversao_.Open();
  const double fator = qu_dados_unidade_conversao_.Eof()
                           ? 0.0
                           : qu_dados_unidade_conversao_.Field("FATORCONVERSAO").AsFloat();
  qu_dados_unidade_conversao_.Close();
  fatores_.emplace(std::move(chave), fator);
  return fator;
}

}  // namespace services
