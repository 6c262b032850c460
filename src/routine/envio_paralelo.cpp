/*
 * Sends blocks of held rows on a background thread while the routine's thread goes on reading.
 * Both ways of handing over a block first wait for the previous one, so bloco_ needs no lock. The
 * connection and its lock wait hook are lent for the flight and taken back once the future is
 * ready.
 */
#include "routine/envio_paralelo.h"

#include <exception>
#include <utility>

#include "platform/interrupcao.h"

namespace migrations {

EnvioEmParalelo::EnvioEmParalelo(db::PgConnection& destino, std::vector<const db::Statement*> ordem,
                                 std::function<Completar()> preparar)
    : destino_(destino), bloco_(destino), preparar_(std::move(preparar)) {
  bloco_.GroupOnSend(std::move(ordem));
}

EnvioEmParalelo::~EnvioEmParalelo() {
  if (!em_curso_.valid()) return;
  // wait, not get: a failure nobody collected is dropped, since a destructor must not throw.
  em_curso_.wait();
  Devolver();
}

void EnvioEmParalelo::Devolver() {
  destino_.EndBackgroundSend();
  destino_.SetLockWaitHook(std::move(espera_));
}

void EnvioEmParalelo::Aguardar() {
  if (!em_curso_.valid()) return;
  em_curso_.wait();
  Devolver();
  try {
    // get leaves the future invalid, so a failure is raised once and later calls return at once.
    em_curso_.get();
  } catch (...) {
    falhou_ = true;
    throw;
  }
}

void EnvioEmParalelo::Percorrer(db::PendingWrites& fila, const std::function<void()>& laco) {
  try {
    laco();
  } catch (...) {
    std::exception_ptr anterior;
    try {
      Aguardar();
    } catch (...) {
      anterior = std::current_exception();
    }
    // When laco already met the failure through Enviar, anterior is empty and the last throw
    // re-raises it.
    if (falhou_) {
      fila.Clear();
      if (anterior) std::rethrow_exception(anterior);
    }
    throw;
  }
}

void EnvioEmParalelo::EnviarECommitar() {
  if (const Completar completar = std::exchange(completar_, nullptr)) {
    try {
      completar(bloco_, inicio_);
    } catch (...) {
      // Rows left incomplete are never sent.
      bloco_.Clear();
      throw;
    }
  }
  bloco_.ApplyOrReplay(db::PendingWrites::OnRefusal::kStop);
  destino_.CommitPoint();
}

void EnvioEmParalelo::Assumir(db::PendingWrites& fila) {
  Aguardar();
  completar_ = preparar_ ? preparar_() : nullptr;
  // Read before TakeFrom, so it marks where the new rows begin.
  inicio_ = bloco_.size();
  bloco_.TakeFrom(fila);
}

void EnvioEmParalelo::Enviar(db::PendingWrites& fila) {
  Assumir(fila);
  espera_ = destino_.lock_wait_hook();
  destino_.SetLockWaitHook([](int) { services::VerificarInterrupcao(); });
  destino_.BeginBackgroundSend();
  try {
    em_curso_ = std::async(std::launch::async,
                           [this] { destino_.RunAsBackgroundSend([this] { EnviarECommitar(); }); });
  } catch (...) {
    // em_curso_ is still invalid here, so neither Aguardar nor the destructor would give the
    // connection back.
    Devolver();
    throw;
  }
}

void EnvioEmParalelo::EnviarAqui(db::PendingWrites& fila) {
  Assumir(fila);
  EnviarECommitar();
}

}  // namespace migrations
