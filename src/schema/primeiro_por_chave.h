#pragma once
// A look-up of the target answered from memory where memory knows the
// answer. A table is read once, in its stored order; where a key belongs to
// one row, that row is the answer. Where several rows share the key, the
// row the target returns first decides, and only the target knows which:
// that key is asked of the target.
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>

namespace services {

// What becomes of the target's answer for a key several rows share.
enum class Repetidas {
  kPerguntaSempre,  // asked every time (the target's order may change as the routine writes)
  kPerguntaUmaVez,  // asked once: the answer, found or not, stands for the run
};

template <typename Chave, typename Valor, typename Hash = std::hash<Chave>>
class PrimeiroPorChave {
 public:
  explicit PrimeiroPorChave(Repetidas repetidas) : repetidas_(repetidas) {}

  // A row of the table as read: the first value of a key is kept, the
  // others counted.
  void Ler(const Chave& chave, const Valor& valor) {
    auto& linha = linhas_[chave];
    if (linha.quantos++ == 0) linha.primeiro = valor;
  }

  // A row the routine writes under a key no row carried (the routine has
  // looked first): from now on its value is the answer.
  void Gravada(const Chave& chave, const Valor& valor) { linhas_.try_emplace(chave, valor, 1); }

  // Whether some row carries the key.
  bool Conhece(const Chave& chave) const { return linhas_.contains(chave); }

  // Whether Buscar(chave, ...) would ask the target.
  bool Pergunta(const Chave& chave) const {
    const auto it = linhas_.find(chave);
    return it != linhas_.end() && it->second.quantos > 1 && !respostas_.contains(chave);
  }

  // The answer for the key: nullopt when no row carries it, without asking;
  // the row's value when one row does; otherwise what `perguntar()` (one
  // round trip, returning std::optional<Valor>) answers.
  template <typename Perguntar>
  std::optional<Valor> Buscar(const Chave& chave, Perguntar&& perguntar) {
    const auto it = linhas_.find(chave);
    if (it == linhas_.end()) return std::nullopt;
    if (it->second.quantos == 1) return it->second.primeiro;
    if (const auto r = respostas_.find(chave); r != respostas_.end()) return r->second;
    std::optional<Valor> resposta = std::forward<Perguntar>(perguntar)();
    if (repetidas_ == Repetidas::kPerguntaUmaVez) respostas_.emplace(chave, resposta);
    return resposta;
  }

 private:
  struct Linhas {
    Linhas() = default;
    Linhas(const Valor& v, int n) : primeiro(v), quantos(n) {}
    Valor primeiro{};
    int quantos = 0;
  };
  Repetidas repetidas_;
  std::unordered_map<Chave, Linhas, Hash> linhas_;
  std::unordered_map<Chave, std::optional<Valor>, Hash> respostas_;  // keys asked once
};

}  // namespace services
