#include "schema/texto.h"

#include <charconv>

#include <algorithm>

#include "db/encoding.h"
#include "db/query.h"

namespace services {
namespace {

// The column of the single-row result is read by position: the function's
// result column is named after the function and both statements give one.
const std::string kSqlSomenteCaracteresNormais =
    "select * from data.somente_caracteres_normais(:VMS_TEXTO, 0)";

std::string SqlNormalizarTexto(int modo) {
  return "select data.somente_caracteres_normais(:VMS_TEXTO, " + std::to_string(modo) + ")";
}

// The text run through the function with a single string parameter. The
// connection keeps one prepared statement per text, so calling this per
// record parses nothing again.
std::string Limpar(db::PgConnection& destino, const std::string& sql, const std::string& texto,
                   const std::string& sem_linha) {
  db::Query q(destino, sql);
  q.SetParam("VMS_TEXTO", texto);
  q.Open();
  if (q.Eof()) return sem_linha;
  return q.FieldAt(0).AsString();
}

// Every occurrence of `alvo`, left to right without rescanning what was
// removed.
void RemoverTodos(std::string& texto, std::string_view alvo) {
  std::string out;
  out.reserve(texto.size());
  std::size_t i = 0;
  for (std::size_t pos = texto.find(alvo); pos != std::string::npos; pos = texto.find(alvo, i)) {
    out.append(texto, i, pos - i);
    i = pos + alvo.size();
  }
  out.append(texto, i, std::string::npos);
  texto = std::move(out);
}

bool EhBrancoOuControle(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

}  // namespace

std::string Aparar(std::string_view texto) {
  std::size_t b = 0;
  std::size_t e = texto.size();
  while (b < e && EhBrancoOuControle(texto[b])) ++b;
  while (e > b && EhBrancoOuControle(texto[e - 1])) --e;
  return std::string(texto.substr(b, e - b));
}

std::string FormaNoDestino(std::string_view texto) {
  std::string bytes = db::Utf8ToCp1252(texto);
  std::replace(bytes.begin(), bytes.end(), '\0', '?');
  return db::Cp1252ToUtf8(bytes);
}

std::string SomenteCaracteresNormais(db::PgConnection& destino, const std::string& texto) {
  if (Aparar(texto).empty()) return texto;
  return SemQuebrasEscapadas(Limpar(destino, kSqlSomenteCaracteresNormais, texto, texto));
}

std::string SemQuebrasEscapadas(std::string r) {
  // The function keeps line breaks as escaped text; these callers want
  // none, so both escapes go, leaving the words they separated joined.
  RemoverTodos(r, "\\\\015");
  RemoverTodos(r, "\\\\012");
  return r;
}

std::string Cortado(const db::Value& v, std::size_t largura) {
  return db::Utf8Left(v.AsString(), largura);
}

std::string AparadoECortado(const db::Value& v, std::size_t largura) {
  return db::Utf8Left(Aparar(v.AsString()), largura);
}

std::string CortadoEAparado(const db::Value& v, std::size_t largura) {
  return Aparar(db::Utf8Left(v.AsString(), largura));
}

std::string NormalizarTexto(db::PgConnection& destino, const std::string& texto, int modo) {
  return Limpar(destino, SqlNormalizarTexto(modo), texto, texto);
}

std::optional<std::int64_t> LerInteiro(std::string_view texto) {
  const std::string t = Aparar(texto);
  std::int64_t v = 0;
  auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || erro != std::errc() || fim != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<db::DateTime> LerDataDMA(std::string_view texto) {
  const std::string t = Aparar(texto);
  int partes[3] = {0, 0, 0};
  const char* p = t.data();
  const char* const fim = t.data() + t.size();
  for (int i = 0; i < 3; ++i) {
    const auto [q, ec] = std::from_chars(p, fim, partes[i]);
    if (ec != std::errc() || q - p > (i == 2 ? 4 : 2)) return std::nullopt;
    p = q;
    if (i < 2 && (p == fim || *p++ != '/')) return std::nullopt;
  }
  const int dia = partes[0];
  const int mes = partes[1];
  const int ano = partes[2];
  static constexpr int kDias[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
  if (p != fim || mes < 1 || mes > 12 || dia < 1 || dia > kDias[mes - 1] ||
      (mes == 2 && dia == 29 && !bissexto) || ano < 1) {
    return std::nullopt;
  }
  return db::DateTime{ano, mes, dia};
}

}  // namespace services
