/*
 * Keeps the first stop request, from a signal or from the technician, in one process-wide atomic
 * that the run polls through VerificarInterrupcao. A request also cancels the statement of the
 * connection given to VigiarConexao, and a signal writes a byte to a pipe so that an event loop
 * can wake. InstalarTratadoresSinal opens the pipe before it sets the handlers, so a handler that
 * runs finds the descriptors already settled.
 */
#include "platform/interrupcao.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>

namespace services {
namespace {

std::atomic<int> sinal_recebido{0};
std::atomic<db::PgConnection*> conexao_vigiada{nullptr};
int canal_sinal[2] = {-1, -1};

extern "C" void AoReceberSinal(int sinal) {
  // The handler can run between a failed call and the code that reads its errno, so errno is put
  // back before returning.
  const int salvo = errno;
  int esperado = 0;
  // The exchange succeeds only from 0: a SIGTERM that follows a SIGINT leaves SIGINT as the one
  // reported.
  sinal_recebido.compare_exchange_strong(esperado, sinal);
  if (canal_sinal[1] >= 0) {
    const char c = 's';
    // The pipe is non-blocking, so a full one drops the byte instead of hanging the handler; the
    // bytes already in it keep the descriptor readable.
    [[maybe_unused]] const ssize_t n = ::write(canal_sinal[1], &c, 1);
  }
  // Only async-signal-safe work here: the cancel request is one of it.
  if (db::PgConnection* c = conexao_vigiada.load()) c->CancelFromSignal();
  errno = salvo;
}

void AbrirCanal() {
  static std::once_flag uma_vez;
  std::call_once(uma_vez, [] {
    if (::pipe2(canal_sinal, O_CLOEXEC | O_NONBLOCK) != 0) canal_sinal[0] = canal_sinal[1] = -1;
  });
}

const char* NomeSinal(int sinal) {
  switch (sinal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "?";
  }
}

constexpr std::array kSinaisParada{SIGINT, SIGTERM, SIGHUP};

// Which stop signals the process was started with ignored (nohup ignores
// SIGHUP, a shell's background job SIGINT): read once, at the first install,
// before any library has set handlers of its own.
std::array<bool, kSinaisParada.size()> IgnoradosAoIniciar() {
  std::array<bool, kSinaisParada.size()> r{};
  for (std::size_t i = 0; i < kSinaisParada.size(); ++i) {
    struct sigaction atual {};
    r[i] = sigaction(kSinaisParada[i], nullptr, &atual) == 0 && atual.sa_handler == SIG_IGN;
  }
  return r;
}

}  // namespace

void InstalarTratadoresSinal() {
  static const auto ignorados = IgnoradosAoIniciar();
  AbrirCanal();
  for (std::size_t i = 0; i < kSinaisParada.size(); ++i) {
    struct sigaction acao {};
    sigemptyset(&acao.sa_mask);
    if (ignorados[i]) {
      acao.sa_handler = SIG_IGN;
    } else {
      acao.sa_handler = AoReceberSinal;
      // Many system calls the signal interrupts resume instead of failing with EINTR; the stop
      // takes effect at the next check.
      acao.sa_flags = SA_RESTART;
    }
    sigaction(kSinaisParada[i], &acao, nullptr);
  }
  struct sigaction ignorar {};
  ignorar.sa_handler = SIG_IGN;
  sigemptyset(&ignorar.sa_mask);
  sigaction(SIGPIPE, &ignorar, nullptr);
}

void VigiarConexao(db::PgConnection* destino) {
  conexao_vigiada.store(destino);
}

int SinalRecebido() {
  return sinal_recebido.load();
}

void SolicitarInterrupcao() {
  int esperado = 0;
  // A signal already noted is kept, so the stop is then reported under that signal's name.
  sinal_recebido.compare_exchange_strong(esperado, kParadaDoTecnico);
  if (db::PgConnection* c = conexao_vigiada.load()) c->CancelFromSignal();
}

bool InterrompidoPeloTecnico() {
  return SinalRecebido() == kParadaDoTecnico;
}

void LimparInterrupcaoDoTecnico() {
  int esperado = kParadaDoTecnico;
  // Swaps -1 for 0 in one atomic step, so a signal noted in the meantime is not erased.
  sinal_recebido.compare_exchange_strong(esperado, 0);
}

bool Interrompido() {
  return SinalRecebido() != 0;
}

void VerificarInterrupcao() {
  if (Interrompido()) throw ExecucaoInterrompida(TextoInterrupcao());
}

std::string TextoInterrupcao() {
  if (InterrompidoPeloTecnico()) {
    return "Execução interrompida pelo técnico. A etapa em andamento foi desfeita; as etapas "
           "concluídas antes dela ficam gravadas.";
  }
  return std::string("Execução interrompida pelo sinal ") + NomeSinal(SinalRecebido()) +
         ". A etapa em andamento foi desfeita; as etapas concluídas antes dela ficam gravadas.";
}

int DescritorSinal() {
  AbrirCanal();
  return canal_sinal[0];
}

void EsvaziarDescritorSinal() {
  char lido[16];
  // O_NONBLOCK ends the loop: once the pipe is empty, read returns -1 instead of waiting.
  while (::read(DescritorSinal(), lido, sizeof lido) > 0) {
  }
}

}  // namespace services
