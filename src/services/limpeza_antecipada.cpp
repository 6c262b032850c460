/*
 * Answers single-text cleaning calls from a store filled block by block. A miss makes Resposta
 * call LerAdiante once, which walks up to bloco_ source rows, cleans the texts not yet stored in
 * one statement and drops the oldest block beyond three. The public methods copy the stored
 * answer, or ask the target for that text alone when it is still absent. Each stored text counts
 * the kept blocks that hold it and leaves with the last one.
 */
#include "services/limpeza_antecipada.h"

#include <unordered_set>

#include "db/error.h"
#include "services/texto.h"

namespace services {
namespace {

constexpr const char* kNormalizaTextos =
    "select data.somente_caracteres_normais(t.texto, 0)\n"
    "from unnest(CAST(:VMS_TEXTOS AS text[])) with ordinality as t(texto, n)\n"
    "order by t.n";

// Blocks of answers kept behind the one being read: a loop that lags the
// cursor ahead still finds its texts.
constexpr std::size_t kBlocosGuardados = 3;

// A text[] literal of the texts: each element quoted, with its quotes and
// backslashes escaped. It travels as a bound parameter like any text.
std::string LiteralArray(const std::vector<std::string>& textos) {
  std::string s = "{";
  for (std::size_t i = 0; i < textos.size(); ++i) {
    if (i > 0) s += ',';
    // Quoting every element keeps an empty text as an element and the word NULL as text.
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
  // Answers are paired with texts by position, so a short or long result would hand out wrong
  // answers.
  if (r.size() != textos.size()) {
    throw db::Error("a limpeza de " + std::to_string(textos.size()) + " textos devolveu " +
                    std::to_string(r.size()));
  }
  return r;
}

LimpezaAntecipada::LimpezaAntecipada(db::PgConnection& destino, db::Connection& origem,
                                     const std::string& sql_origem, Textos textos,
                                     std::size_t bloco)
    : destino_(destino), adiante_(origem, sql_origem), textos_(std::move(textos)), bloco_(bloco) {}

void LimpezaAntecipada::LerAdiante() {
  if (!aberto_) {
    adiante_.Open();
    aberto_ = true;
  }
  // A text met again stays kept as long as the newest block holding it.
  std::vector<std::string> bloco;
  std::unordered_set<std::string> neste_bloco;
  std::vector<std::string> novos;
  for (std::size_t lidos = 0; lidos < bloco_ && !adiante_.Eof(); ++lidos, adiante_.Next()) {
    for (auto& t : textos_(adiante_)) {
      auto [it, novo] = respostas_.try_emplace(t);
      if (novo) novos.push_back(t);
      // Counts a text once per block, however many rows repeat it, to match the single decrement
      // when the block leaves.
      if (neste_bloco.insert(t).second) {
        ++it->second.blocos;
        bloco.push_back(std::move(t));
      }
    }
  }
  const std::vector<std::string> limpos = NormalizarTextos(destino_, novos);
  for (std::size_t i = 0; i < novos.size(); ++i) respostas_[novos[i]].limpo = limpos[i];
  blocos_.push_back(std::move(bloco));
  // A text in blocks 1 and 4 has count 2 when block 4 arrives; dropping block 1 brings it to 1 and
  // its answer stays.
  while (blocos_.size() > kBlocosGuardados) {
    for (const auto& t : blocos_.front()) {
      auto it = respostas_.find(t);
      if (it != respostas_.end() && --it->second.blocos == 0) respostas_.erase(it);
    }
    blocos_.pop_front();
  }
}

const std::string* LimpezaAntecipada::Resposta(const std::string& texto) {
  auto it = respostas_.find(texto);
  // Once the cursor has ended, a miss reads and evicts nothing more. The pointer returned holds
  // only until a later LerAdiante erases its entry.
  if (it == respostas_.end() && !(aberto_ && adiante_.Eof())) {
    LerAdiante();
    it = respostas_.find(texto);
  }
  return it == respostas_.end() ? nullptr : &it->second.limpo;
}

std::string LimpezaAntecipada::NormalizarTexto(const std::string& texto) {
  if (const std::string* r = Resposta(texto)) return *r;
  return services::NormalizarTexto(destino_, texto, 0);
}

std::string LimpezaAntecipada::SomenteCaracteresNormais(const std::string& texto) {
  // A blank text comes back unchanged before the lookup, so it cannot trigger a read.
  if (Aparar(texto).empty()) return texto;
  if (const std::string* r = Resposta(texto)) return SemQuebrasEscapadas(*r);
  return services::SomenteCaracteresNormais(destino_, texto);
}

}  // namespace services
