#pragma once
// The target's text cleaning asked many texts at a time for a record loop:
// the texts of a block of held rows go to the cleaning function in one
// statement. The function's answer depends on its text alone, so an answer
// kept is the answer the single call would give.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/pending_writes.h"
#include "db/pg_connection.h"

namespace services {

// The texts as data.somente_caracteres_normais(texto, 0) returns each of
// them (a null result reads as the empty text), in one round trip.
std::vector<std::string> NormalizarTextos(db::PgConnection& destino,
                                          const std::vector<std::string>& textos);

// The target's text cleaning for rows held until a commit point: a row's
// cleaned text is filled in when the rows are about to be sent, all the
// texts of a block asked in one round trip. Exact because a held row is
// not read before it is sent and the answer depends on the text alone.
class LimpezaAdiada {
 public:
  enum class Modo {
    kNormalizarTexto,           // what NormalizarTexto(destino, texto, 0) returns
    kSomenteCaracteresNormais,  // what SomenteCaracteresNormais(destino, texto) returns
  };
  // Fills the held row's parameters from the cleaned text.
  using Preencher =
      std::function<void(std::vector<db::Value>& parametros, const std::string& limpo)>;

  LimpezaAdiada(db::PgConnection& destino, db::PendingWrites& fila, Modo modo);

  // The cleaned `texto` for the row held last: filled at once when known,
  // else by Completar.
  void Pedir(const std::string& texto, const Preencher& preencher);
  // Asks the texts not known yet and fills their rows; call before the
  // held rows are sent.
  void Completar();

 private:
  db::PgConnection& destino_;
  db::PendingWrites& fila_;
  Modo modo_;
  struct Pedido {
    std::size_t linha;
    std::string texto;
    Preencher preencher;
  };
  std::vector<Pedido> pedidos_;
  std::unordered_map<std::string, std::string> limpos_;  // kept between blocks, within a bound
};

}  // namespace services
