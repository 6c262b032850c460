/*
 * Wraps another services::Interacao and forwards each call to it, adding an interruption check to
 * text entry, step start, record updates and event pumping. Messages, errors, questions and the
 * window calls pass straight through with no check here.
 */
#pragma once
// The screen as a run sees it: every progress update and event pump is also
// the point where a run interrupted by a signal stops.
#include "platform/interacao.h"
#include "platform/interrupcao.h"

namespace run {

class InteracaoVigiada final : public services::Interacao {
 public:
  explicit InteracaoVigiada(services::Interacao& ui) : ui_(ui) {}

  void Mensagem(const std::string& texto) override { ui_.Mensagem(texto); }
  void Erro(const std::string& texto) override { ui_.Erro(texto); }
  bool Pergunta(const std::string& titulo, const std::string& texto) override {
    return ui_.Pergunta(titulo, texto);
  }
  std::string Entrada(const std::string& titulo, const std::string& prompt,
                      const std::string& padrao) override {
    std::string r = ui_.Entrada(titulo, prompt, padrao);
    // Checked once the prompt returns, so a signal that came while it was open takes effect before
    // the answer is used.
    services::VerificarInterrupcao();
    return r;
  }
  void IniciarEtapa(const std::string& funcionalidade, const std::string& total) override {
    // Checked before forwarding, so an interrupted run does not announce a step it will not do.
    services::VerificarInterrupcao();
    ui_.IniciarEtapa(funcionalidade, total);
  }
  void AtualizarRegistro(std::int64_t atual) override {
    ui_.AtualizarRegistro(atual);
    services::VerificarInterrupcao();
  }
  void ConcluirEtapa() override { ui_.ConcluirEtapa(); }
  void ExibirProgresso() override { ui_.ExibirProgresso(); }
  void FecharProgresso() override { ui_.FecharProgresso(); }
  void ExibirAviso(const std::string& mensagem) override { ui_.ExibirAviso(mensagem); }
  void FecharAviso() override { ui_.FecharAviso(); }
  void ProcessarEventos() override {
    ui_.ProcessarEventos();
    services::VerificarInterrupcao();
  }

 private:
  // Not owned: the wrapped object must outlive this one.
  services::Interacao& ui_;
};

}  // namespace run
