#include "app/janela_interacao.h"

#include <QCoreApplication>
#include <iostream>

#include "platform/interrupcao.h"

namespace app {

QWidget* JanelaInteracao::Pai() const {
  if (principal_ != nullptr && principal_->isEnabled()) return principal_;
  if (progresso_.isVisible()) return &progresso_;
  return nullptr;
}

namespace {

// Once a signal asked the program to end, no box waits for a person: the
// run ends as it would on its own and the program closes. A stop the
// technician asked for leaves the program open, with its boxes.
bool Encerrando() {
  return services::Interrompido() && !services::InterrompidoPeloTecnico();
}

}  // namespace

namespace {

// Once the program ends on a signal, boxes go to standard error; it says it
// was interrupted once, as it ends.
bool ParaSaidaDeErro(const std::string& texto) {
  if (!Encerrando()) return false;
  if (texto != services::TextoInterrupcao()) std::cerr << texto << std::endl;
  return true;
}

}  // namespace

void JanelaInteracao::Mensagem(const std::string& texto) {
  if (!ParaSaidaDeErro(texto)) desktop_.Mensagem(Pai(), texto);
}

void JanelaInteracao::Erro(const std::string& texto) {
  if (!ParaSaidaDeErro(texto)) desktop_.Erro(Pai(), texto);
}

bool JanelaInteracao::Pergunta(const std::string& titulo, const std::string& texto) {
  if (Encerrando()) return false;
  return desktop_.Pergunta(Pai(), titulo, texto);
}

std::string JanelaInteracao::Entrada(const std::string& titulo, const std::string& prompt,
                                     const std::string& padrao) {
  services::VerificarInterrupcao();
  return desktop_.Entrada(Pai(), titulo, prompt, padrao);
}

void JanelaInteracao::ExibirAviso(const std::string& mensagem) {
  aviso_.reset();
  aviso_ = std::make_unique<AvisoEspera>(mensagem);
  aviso_->show();
  aviso_->repaint();
}

void JanelaInteracao::Tique() {
  if (progresso_.isVisible()) progresso_.Tique();
  if (aviso_) aviso_->Tique();
}

void JanelaInteracao::ProcessarEventos() {
  if (eventos_.Liberado()) QCoreApplication::processEvents();
}

}  // namespace app
