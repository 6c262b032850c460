/*
 * Collects the cleaning requests of held rows and answers them together. Pedir fills the newest
 * row at once when the text is blank in the mode that skips blanks or its answer is kept;
 * otherwise it records the row's position, text and callback. Completar sends the distinct unknown
 * texts through NormalizarTextos, keeps the answers and runs the callbacks. Positions refer to the
 * queue as it stands, so Completar has to run before the rows leave it.
 */
#include "schema/limpeza_adiada.h"

#include <unordered_set>

#include "db/error.h"
#include "db/query.h"
#include "schema/texto.h"

namespace services {
namespace {

// The ordinality keeps the answers in the order of the array, which is what lets callers pair them
// by index.
constexpr const char* kNormalizaTextos =
    "select data.somente_caracteres_normais(t.texto, 0)\n"
    "from unnest(CAST(:VMS_TEXTOS AS text[])) with ordinality as t(texto, n)\n"
    "order by t.n";

// A text[] literal of the texts: each element quoted, with its quotes and
// backslashes escaped. It travels as a bound parameter like any text.
std::string LiteralArray(const std::vector<std::string>& textos) {
  // The texts a"b and c become {"a\"b","c"}; the quotes also keep commas, braces, empty texts and
  // the word NULL from being read as array syntax.
  std::string s = "{";
  for (std::size_t i = 0; i < textos.size(); ++i) {
    if (i > 0) s += ',';
    s += '"';
    for (char c : textos[i]) {
      if (c == '"' || c == '\\') s += '\\';
      s += c;
    }
    s += '"';
  }
  s += '}';
  return s;
}

}  // namespace

std::vector<std::string> NormalizarTextos(db::PgConnection& destino,
                                          const std::vector<std::string>& textos) {
  std::vector<std::string> r;
  if (textos.empty()) return r;
  db::Query q(destino, kNormalizaTextos);
  q.SetParam("VMS_TEXTOS", LiteralArray(textos));
  q.Open();
  for (; !q.Eof(); q.Next()) r.push_back(q.FieldAt(0).AsString());
  // Answers are matched by position alone, so a different count must stop here rather than give a
  // row another row's text.
  if (r.size() != textos.size()) {
    throw db::Error("a limpeza de " + std::to_string(textos.size()) + " textos devolveu " +
                    std::to_string(r.size()));
  }
  return r;
}

namespace {
// Cleaned texts kept between blocks; past this many they are dropped.
constexpr std::size_t kLimposGuardados = 100000;
}  // namespace

LimpezaAdiada::LimpezaAdiada(db::PgConnection& destino, db::PendingWrites& fila, Modo modo)
    : destino_(destino), fila_(fila), modo_(modo) {}

void LimpezaAdiada::Pedir(const std::string& texto, const Preencher& preencher) {
  // Blank texts skip the function only in this mode, as in SomenteCaracteresNormais; the other
  // mode sends them too.
  if (modo_ == Modo::kSomenteCaracteresNormais && Aparar(texto).empty()) {
    preencher(fila_.params(fila_.size() - 1), texto);
    return;
  }
  if (const auto it = limpos_.find(texto); it != limpos_.end()) {
    preencher(fila_.params(fila_.size() - 1), it->second);
    return;
  }
  // The row must already be in the queue, since its position is taken as size() - 1.
  pedidos_.push_back(Pedido{fila_.size() - 1, texto, preencher});
}

void LimpezaAdiada::Completar() {
  if (pedidos_.empty()) return;
  // Dropping happens before this block's answers are added, because the filling loop below reads
  // them from the map; the map can therefore pass the bound by one block.
  if (limpos_.size() > kLimposGuardados) limpos_.clear();
  std::vector<std::string> novos;
  std::unordered_set<std::string> vistos;
  for (const Pedido& p : pedidos_) {
    // Requests for "a", "b", "a" send only "a" and "b"; both rows of "a" are filled from the one
    // answer.
    if (!limpos_.contains(p.texto) && vistos.insert(p.texto).second) novos.push_back(p.texto);
  }
  const std::vector<std::string> respostas = NormalizarTextos(destino_, novos);
  for (std::size_t i = 0; i < novos.size(); ++i) {
    limpos_[novos[i]] =
        modo_ == Modo::kSomenteCaracteresNormais ? SemQuebrasEscapadas(respostas[i]) : respostas[i];
  }
  for (const Pedido& p : pedidos_) {
    // Rows dropped after a failure are not filled.
    if (p.linha < fila_.size()) p.preencher(fila_.params(p.linha), limpos_[p.texto]);
  }
  pedidos_.clear();
}

}  // namespace services
