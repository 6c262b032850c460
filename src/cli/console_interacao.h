#pragma once
// The screen of a headless run: message boxes and progress on standard
// error, questions answered by --answer, input boxes by --input. It never
// waits for a person.
#include <chrono>
#include <deque>
#include <ostream>
#include <string>

#include "platform/interacao.h"
#include "run/progresso.h"

namespace cli {

class ConsoleInteracao final : public services::Interacao {
 public:
  ConsoleInteracao(std::ostream& out, bool resposta, std::deque<std::string> entradas,
                   bool terminal);

  void Mensagem(const std::string& texto) override;
  // Printed as a message: the console has no icons.
  void Erro(const std::string& texto) override { Mensagem(texto); }
  bool Pergunta(const std::string& titulo, const std::string& texto) override;
  std::string Entrada(const std::string& titulo, const std::string& prompt,
                      const std::string& padrao) override;
  void IniciarEtapa(const std::string& funcionalidade, const std::string& total) override;
  void AtualizarRegistro(std::int64_t atual) override;
  void ConcluirEtapa() override;
  void ExibirProgresso() override {}
  void FecharProgresso() override {}
  // On a terminal the wait text takes the progress line's place until the
  // next progress line (a lock wait, a long load); elsewhere it is one line
  // when the wait begins, whatever it shows until it is closed.
  void ExibirAviso(const std::string& mensagem) override;
  void FecharAviso() override { aviso_aberto_ = false; }
  void ProcessarEventos() override {}

  // Questions with a fixed answer of No whatever --answer says.
  static bool SempreNao(const std::string& texto);

 private:
  void LinhaProgresso(bool final);
  void NovaLinha();

  std::ostream& out_;
  bool resposta_;
  std::deque<std::string> entradas_;
  bool terminal_;
  run::EstadoProgresso estado_;
  run::LimitadorRepintura limitador_{std::chrono::milliseconds(250)};
  bool etapa_aberta_ = false;
  bool aviso_na_linha_ = false;  // a wait text holds the terminal's last line
  bool aviso_aberto_ = false;    // a wait is shown and not closed yet
};

}  // namespace cli
