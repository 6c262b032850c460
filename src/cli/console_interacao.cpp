#include "cli/console_interacao.h"

#include <stdexcept>
#include <string_view>

#include "run/driver.h"

namespace cli {
namespace {

// The boxes' texts break lines with CR LF or a bare CR; on a terminal a bare
// CR sends the cursor back and the text overwrites itself.
std::string ComQuebrasDeLinha(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] != '\r') {
      r += texto[i];
      continue;
    }
    r += '\n';
    if (i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
  }
  return r;
}

}  // namespace

ConsoleInteracao::ConsoleInteracao(std::ostream& out, bool resposta,
                                   std::deque<std::string> entradas, bool terminal)
    : out_(out), resposta_(resposta), entradas_(std::move(entradas)), terminal_(terminal) {}

bool ConsoleInteracao::SempreNao(const std::string& texto) {
  return texto == run::kPerguntaLog;
}

// A box's text starts on a line of its own, below a progress line or a wait
// text drawn in place.
void ConsoleInteracao::NovaLinha() {
  if ((etapa_aberta_ || aviso_na_linha_) && terminal_) out_ << "\n";
  aviso_na_linha_ = false;
}

void ConsoleInteracao::Mensagem(const std::string& texto) {
  NovaLinha();
  out_ << "--- Mensagem ---\n" << ComQuebrasDeLinha(texto) << "\n----------------\n" << std::flush;
}

bool ConsoleInteracao::Pergunta(const std::string& titulo, const std::string& texto) {
  const bool r = SempreNao(texto) ? false : resposta_;
  NovaLinha();
  out_ << "--- " << ComQuebrasDeLinha(titulo) << " ---\n"
       << ComQuebrasDeLinha(texto) << "\nResposta: " << (r ? "Sim" : "Não") << "\n"
       << std::flush;
  return r;
}

std::string ConsoleInteracao::Entrada(const std::string& titulo, const std::string& prompt,
                                      const std::string&) {
  if (entradas_.empty()) {
    throw std::runtime_error("Sem resposta para a caixa de entrada \"" + titulo + "\": \"" +
                             prompt + "\" (use --input)");
  }
  std::string r = entradas_.front();
  entradas_.pop_front();
  NovaLinha();
  out_ << "--- " << ComQuebrasDeLinha(titulo) << " ---\n"
       << ComQuebrasDeLinha(prompt) << "\nEntrada: " << r << "\n"
       << std::flush;
  return r;
}

void ConsoleInteracao::ExibirAviso(const std::string& mensagem) {
  const bool comeca = !aviso_aberto_;
  aviso_aberto_ = true;
  if (!terminal_) {
    // A log file gets the wait once, not each retry's count.
    if (comeca) out_ << mensagem << "\n" << std::flush;
    return;
  }
  out_ << "\r\033[K" << mensagem << std::flush;
  aviso_na_linha_ = true;
}

void ConsoleInteracao::IniciarEtapa(const std::string& funcionalidade, const std::string& total) {
  if (etapa_aberta_) LinhaProgresso(true);
  estado_.IniciarEtapa(funcionalidade, total);
  etapa_aberta_ = true;
  limitador_.Reiniciar();
  if (terminal_) LinhaProgresso(false);
}

void ConsoleInteracao::AtualizarRegistro(std::int64_t atual) {
  estado_.AtualizarRegistro(atual);
  if (terminal_ && limitador_.Liberado()) LinhaProgresso(false);
}

void ConsoleInteracao::ConcluirEtapa() {
  if (etapa_aberta_) LinhaProgresso(true);
  etapa_aberta_ = false;
  estado_.ConcluirEtapa();
}

// One line per step: rewritten in place on a terminal, printed once at
// the end of the step otherwise.
void ConsoleInteracao::LinhaProgresso(bool final) {
  if (estado_.funcionalidade() == "Carregando..." && estado_.total() == 0) {
    if (final && terminal_) out_ << "\r\033[K" << std::flush;
    return;
  }
  if (terminal_) out_ << "\r\033[K";
  aviso_na_linha_ = false;
  out_ << "Migrando: " << estado_.funcionalidade() << "  registro " << estado_.registro_atual()
       << " de " << estado_.total_texto() << "  " << estado_.percentual() << "%  "
       << run::FormatarDuracao(estado_.decorrido());
  if (final) out_ << "\n";
  out_ << std::flush;
}

}  // namespace cli
