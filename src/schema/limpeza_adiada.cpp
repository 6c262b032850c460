/*
 * Defers the target's text cleaning so that a block of held rows costs one round trip. Pedir fills
 * the last held row at once if its text is known, otherwise notes the row's position. Separar
 * gathers the notes into a shared batch and returns a task that queries, fills the rows and leaves
 * the answers in the batch. Guardar later moves those answers into the cache, so the task never
 * touches the cache itself.
 */
#include "schema/limpeza_adiada.h"

#include <unordered_map>

#include "db/error.h"
#include "db/query.h"
#include "schema/texto.h"

namespace services {
namespace {

// Answers are matched to texts by position, so the ordinality sort must stay.
constexpr const char* kNormalizaTextos =
    "select data.somente_caracteres_normais(t.texto, 0)\n"
    "from unnest(CAST(:VMS_TEXTOS AS text[])) with ordinality as t(texto, n)\n"
    "order by t.n";

// A text[] literal of the texts: each element quoted, with its quotes and
// backslashes escaped. It travels as a bound parameter like any text.
std::string LiteralArray(const std::vector<std::string>& textos) {
  std::string s = "{";
  for (std::size_t i = 0; i < textos.size(); ++i) {
    if (i > 0) s += ',';
    s += '"';
    for (char c : textos[i]) {
      // The text a"b becomes "a\"b". Quoting also keeps an empty text or the word NULL an ordinary
      // element.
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
  // Only this mode returns blank texts unchanged; in the other they go to the target too.
  if (modo_ == Modo::kSomenteCaracteresNormais && Aparar(texto).empty()) {
    preencher(fila_.params(fila_.size() - 1), texto);
    return;
  }
  if (const auto it = limpos_.find(texto); it != limpos_.end()) {
    preencher(fila_.params(fila_.size() - 1), it->second);
    return;
  }
  // The position is size() - 1, so the row must already be held when Pedir is called.
  pedidos_.push_back(Pedido{fila_.size() - 1, texto, preencher});
}

void LimpezaAdiada::Guardar() {
  if (!ultimo_) return;
  const std::shared_ptr<Lote> lote = std::move(ultimo_);
  // A block whose asking failed left no answers.
  if (lote->limpos.size() != lote->novos.size()) return;
  // Tested before adding, so the cache can exceed the limit by one block.
  if (limpos_.size() > kLimposGuardados) limpos_.clear();
  for (std::size_t i = 0; i < lote->novos.size(); ++i) {
    limpos_.try_emplace(std::move(lote->novos[i]), std::move(lote->limpos[i]));
  }
}

LimpezaAdiada::Tarefa LimpezaAdiada::Separar() {
  Guardar();
  auto lote = std::make_shared<Lote>();
  std::unordered_map<std::string, std::size_t> lugar;  // in lote->novos
  for (Pedido& p : pedidos_) {
    // Rows dropped after a failure are not filled.
    if (p.linha >= fila_.size()) continue;
    // Guardar may just have learned a text that was unknown when Pedir ran.
    if (const auto it = limpos_.find(p.texto); it != limpos_.end()) {
      p.preencher(fila_.params(p.linha), it->second);
      continue;
    }
    // Texts A, B, A give novos {A, B} and resposta {0, 1, 0}: each distinct text is asked once.
    const auto [it, novo] = lugar.try_emplace(p.texto, lote->novos.size());
    if (novo) lote->novos.push_back(p.texto);
    lote->resposta.push_back(it->second);
    lote->pedidos.push_back(std::move(p));
  }
  pedidos_.clear();
  if (lote->novos.empty()) return {};
  ultimo_ = lote;
  db::PgConnection& destino = destino_;
  const bool sem_quebras = modo_ == Modo::kSomenteCaracteresNormais;
  return [lote, &destino, sem_quebras](db::PendingWrites& bloco, std::size_t inicio) {
    std::vector<std::string> respostas = NormalizarTextos(destino, lote->novos);
    if (sem_quebras) {
      for (std::string& r : respostas) r = SemQuebrasEscapadas(r);
    }
    for (std::size_t k = 0; k < lote->pedidos.size(); ++k) {
      const Pedido& p = lote->pedidos[k];
      if (inicio + p.linha < bloco.size()) {
        p.preencher(bloco.params(inicio + p.linha), respostas[lote->resposta[k]]);
      }
    }
    // Set last: if the query or a fill throws, limpos stays empty and Guardar discards the batch.
    lote->limpos = std::move(respostas);
  };
}

void LimpezaAdiada::Completar() {
  // The rows are still in fila_ itself, so their positions need no offset.
  if (const Tarefa tarefa = Separar()) tarefa(fila_, 0);
  Guardar();
}

}  // namespace services
