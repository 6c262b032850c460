#pragma once
// The target's text cleaning asked many texts at a time for a record loop.
// A second cursor over the loop's own source query reads ahead and sends a
// block of its texts to the cleaning function in one statement. The
// function's answer depends on its text alone, so an answer kept is the
// answer the single call would give; a text not read ahead is sent alone.
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/pg_connection.h"
#include "db/query.h"

namespace services {

// The texts as data.somente_caracteres_normais(texto, 0) returns each of
// them (a null result reads as the empty text), in one round trip.
std::vector<std::string> NormalizarTextos(db::PgConnection& destino,
                                          const std::vector<std::string>& textos);

class LimpezaAntecipada {
 public:
  // The texts of one source row exactly as the loop will send them.
  using Textos = std::function<std::vector<std::string>(const db::Query& linha)>;

  LimpezaAntecipada(db::PgConnection& destino, db::Connection& origem,
                    const std::string& sql_origem, Textos textos, std::size_t bloco = 1000);

  // What NormalizarTexto(destino, texto, 0) returns.
  std::string NormalizarTexto(const std::string& texto);
  // What SomenteCaracteresNormais(destino, texto) returns.
  std::string SomenteCaracteresNormais(const std::string& texto);

 private:
  const std::string* Resposta(const std::string& texto);
  void LerAdiante();

  db::PgConnection& destino_;
  db::Query adiante_;
  Textos textos_;
  std::size_t bloco_;
  bool aberto_ = false;
  struct Resposta_ {
    std::string limpo;
    int blocos = 0;  // blocks kept that hold the text
  };
  std::unordered_map<std::string, Resposta_> respostas_;
  std::deque<std::vector<std::string>> blocos_;  // the texts of each block kept
};

}  // namespace services
