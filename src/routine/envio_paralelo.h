#pragma once
// A block of held rows sent and committed while the routine reads the next
// one. The target's work on a block and the routine's reading of the source
// then overlap instead of taking turns. What each block leaves is exactly
// what sending it in place would leave: the rows are the same, sent the
// same way (a refusal replayed row by row, the rows before it kept), and a
// block is handed over only once the one before it is through.
//
// While a block is in flight the connection is its own: a statement or read
// the routine sends to the target before calling Aguardar is refused by the
// connection (db::Error, SQLSTATE 55000). A lock wait of a block in flight
// is not shown (the windows belong to the routine's thread); an
// interruption still ends it.
#include <functional>
#include <future>
#include <vector>

#include "db/pending_writes.h"
#include "db/pg_connection.h"

namespace migrations {

class EnvioEmParalelo {
 public:
  // Completes a block's rows where it is sent, before sending them: given
  // the block and where the rows taken start in it.
  using Completar = std::function<void(db::PendingWrites& bloco, std::size_t inicio)>;

  // `ordem`: how the blocks are sent (PendingWrites::GroupOnSend);
  // `preparar` runs on the routine's thread before a block is handed over,
  // once the one before it is through, and gives what completes the
  // block's rows on the thread that sends it (or nothing), over the same
  // connection: the target's answers for a block are then asked while the
  // routine reads the next one.
  EnvioEmParalelo(db::PgConnection& destino, std::vector<const db::Statement*> ordem,
                  std::function<Completar()> preparar = {});
  // Waits for the block in flight, whatever became of it.
  ~EnvioEmParalelo();
  EnvioEmParalelo(const EnvioEmParalelo&) = delete;
  EnvioEmParalelo& operator=(const EnvioEmParalelo&) = delete;

  // Waits for the block in flight; its failure is raised here. After a
  // failure the rows held by the routine come after the refused one: the
  // caller drops them.
  void Aguardar();
  // Waits for the block in flight, then takes the rows of `fila` (`fila`
  // is left empty), completes them and sends and commits them in the
  // background.
  void Enviar(db::PendingWrites& fila);
  // Sends and commits the rows of `fila` here, after the block in flight.
  void EnviarAqui(db::PendingWrites& fila);
  // Whether a block failed: the rows held after it are not to be sent.
  bool falhou() const { return falhou_; }

  // Runs a routine's record loop, which holds its rows in `fila` and hands
  // blocks over. When the loop fails, the block in flight is waited for:
  // when it failed, its failure is the one raised (it comes first) and the
  // rows held after it are dropped.
  void Percorrer(db::PendingWrites& fila, const std::function<void()>& laco);

 private:
  void EnviarECommitar();
  // The connection back to the routine's thread, once the block is through.
  void Devolver();
  void Assumir(db::PendingWrites& fila);

  db::PgConnection& destino_;
  db::PendingWrites bloco_;
  std::function<Completar()> preparar_;
  Completar completar_;  // the block's, once taken
  std::size_t inicio_ = 0;
  db::PgConnection::LockWaitHook espera_;  // the routine's, while a block is in flight
  std::future<void> em_curso_;
  bool falhou_ = false;
};

}  // namespace migrations
