#pragma once
// The target's text cleaning asked many texts at a time for a record loop:
// the texts of a block of held rows go to the cleaning function in one
// statement. The function's answer depends on its text alone, so an answer
// kept is the answer the single call would give.
#include <functional>
#include <memory>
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
  // Asks a block's texts and fills its rows in `bloco`, where the rows held
  // when the block was taken start at `inicio`.
  using Tarefa = std::function<void(db::PendingWrites& bloco, std::size_t inicio)>;

  LimpezaAdiada(db::PgConnection& destino, db::PendingWrites& fila, Modo modo);

  // The cleaned `texto` for the row held last: filled at once when known,
  // else by Completar (or the task Separar gives).
  void Pedir(const std::string& texto, const Preencher& preencher);
  // Asks the texts not known yet and fills their rows; call before the
  // held rows are sent.
  void Completar();
  // The same in two halves, for a block sent on another thread: takes the
  // rows held so far (filling those whose text is known) and returns the
  // task that asks the others, to be run by whoever sends the block, over
  // the same connection, before sending it (empty when nothing is left to
  // ask). Its answers are kept from the next Separar or Completar on, which
  // must come after it ran.
  Tarefa Separar();

 private:
  struct Pedido {
    std::size_t linha;
    std::string texto;
    Preencher preencher;
  };
  // The texts of one block asked in one statement, and their answers.
  struct Lote {
    std::vector<Pedido> pedidos;
    std::vector<std::size_t> resposta;  // of each of `pedidos`: its text's place in `novos`
    std::vector<std::string> novos;
    std::vector<std::string> limpos;  // of `novos`, once asked
  };
  // Keeps the answers of the block asked last.
  void Guardar();

  db::PgConnection& destino_;
  db::PendingWrites& fila_;
  Modo modo_;
  std::vector<Pedido> pedidos_;
  std::shared_ptr<Lote> ultimo_;                         // asked on the sending thread
  std::unordered_map<std::string, std::string> limpos_;  // kept between blocks, within a bound
};

}  // namespace services
