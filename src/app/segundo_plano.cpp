/*
 * Runs work on a second thread while the calling thread keeps processing Qt events, and carries
 * the work's screen calls back to the window thread. Those calls pass through NaJanela, which
 * blocks until the window thread has run them, so that thread must keep processing events. Record
 * counts skip the wait: they are left in two atomics that the timer, the next NaJanela call or the
 * destructor paints.
 */
#include "app/segundo_plano.h"

#include <QCoreApplication>
#include <QThread>
#include <exception>
#include <thread>

#include "app/janela_interacao.h"

namespace app {

void EmSegundoPlano(const std::function<void()>& trabalho) {
  std::atomic<bool> terminado{false};
  std::exception_ptr erro;
  QObject despertador;  // wakes the window thread when the work ends
  std::thread linha([&] {
    try {
      trabalho();
    } catch (...) {
      erro = std::current_exception();
    }
    // Set before the wake-up is posted: in the other order the loop could wake, still read false
    // and go back to waiting with no event to come.
    terminado.store(true);
    QMetaObject::invokeMethod(&despertador, [] {}, Qt::QueuedConnection);
  });
  // Not a QEventLoop: a quit asked of the application (a signal) ends every
  // event loop at once, and this one must last as long as the work.
  while (!terminado.load()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // The loop may see the flag before the wake-up is posted. Joining first ensures the thread has
  // finished with despertador and erro.
  linha.join();
  QCoreApplication::sendPostedEvents(&despertador);
  if (erro) std::rethrow_exception(erro);
}

InteracaoEntreLinhas::InteracaoEntreLinhas(JanelaInteracao& janela) : janela_(janela) {
  relogio_.setInterval(kIntervaloMs);
  QObject::connect(&relogio_, &QTimer::timeout, &contexto_, [this] {
    PintarRegistro();
    janela_.Tique();
  });
  relogio_.start();
}

InteracaoEntreLinhas::~InteracaoEntreLinhas() {
  // Paints a count noted since the last tick, which would otherwise be lost with the timer.
  relogio_.stop();
  PintarRegistro();
}

void InteracaoEntreLinhas::NaJanela(const std::function<void()>& acao) {
  const auto na_janela = [&] {
    PintarRegistro();
    acao();
  };
  // A blocking queued call to the caller's own thread would deadlock, so here the action runs
  // directly.
  if (QThread::currentThread() == contexto_.thread()) {
    na_janela();
    return;
  }
  std::exception_ptr erro;
  QMetaObject::invokeMethod(
      &contexto_,
      [&] {
        // An exception must not escape into Qt's event delivery, so it is carried over to the
        // waiting thread.
        try {
          na_janela();
        } catch (...) {
          erro = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (erro) std::rethrow_exception(erro);
}

void InteracaoEntreLinhas::PintarRegistro() {
  // The flag is cleared before the count is read, so a count noted in between raises it again and
  // is painted next time at the latest.
  if (registro_pendente_.exchange(false)) janela_.AtualizarRegistro(registro_.load());
}

void InteracaoEntreLinhas::Mensagem(const std::string& texto) {
  NaJanela([&] { janela_.Mensagem(texto); });
}

void InteracaoEntreLinhas::Erro(const std::string& texto) {
  NaJanela([&] { janela_.Erro(texto); });
}

bool InteracaoEntreLinhas::Pergunta(const std::string& titulo, const std::string& texto) {
  bool sim = false;
  NaJanela([&] { sim = janela_.Pergunta(titulo, texto); });
  return sim;
}

std::string InteracaoEntreLinhas::Entrada(const std::string& titulo, const std::string& prompt,
                                          const std::string& padrao) {
  std::string r;
  NaJanela([&] { r = janela_.Entrada(titulo, prompt, padrao); });
  return r;
}

void InteracaoEntreLinhas::IniciarEtapa(const std::string& funcionalidade,
                                        const std::string& total) {
  NaJanela([&] { janela_.IniciarEtapa(funcionalidade, total); });
}

void InteracaoEntreLinhas::AtualizarRegistro(std::int64_t atual) {
  // The count is stored before the flag is released, so a painter that sees the flag reads this
  // count or a newer one.
  registro_.store(atual, std::memory_order_relaxed);
  registro_pendente_.store(true, std::memory_order_release);
}

void InteracaoEntreLinhas::ConcluirEtapa() {
  NaJanela([&] { janela_.ConcluirEtapa(); });
}

void InteracaoEntreLinhas::ExibirProgresso() {
  NaJanela([&] { janela_.ExibirProgresso(); });
}

void InteracaoEntreLinhas::FecharProgresso() {
  NaJanela([&] { janela_.FecharProgresso(); });
}

void InteracaoEntreLinhas::ExibirAviso(const std::string& mensagem) {
  NaJanela([&] { janela_.ExibirAviso(mensagem); });
}

void InteracaoEntreLinhas::FecharAviso() {
  NaJanela([&] { janela_.FecharAviso(); });
}

}  // namespace app
