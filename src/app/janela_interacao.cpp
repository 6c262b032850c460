#include "app/janela_interacao.h"

#include <QCoreApplication>

namespace app {

QWidget* JanelaInteracao::Pai() const {
  if (principal_ != nullptr && principal_->isEnabled()) return principal_;
  if (progresso_.isVisible()) return &progresso_;
  return nullptr;
}

void JanelaInteracao::Mensagem(const std::string& texto) {
  desktop_.Mensagem(Pai(), texto);
}

bool JanelaInteracao::Pergunta(const std::string& titulo, const std::string& texto) {
  return desktop_.Pergunta(Pai(), titulo, texto);
}

std::string JanelaInteracao::Entrada(const std::string& titulo, const std::string& prompt,
                                     const std::string& padrao) {
  return desktop_.Entrada(Pai(), titulo, prompt, padrao);
}

void JanelaInteracao::ExibirAviso(const std::string& mensagem) {
  aviso_.reset();
  aviso_ = std::make_unique<AvisoEspera>(mensagem);
  aviso_->show();
  aviso_->repaint();
}

void JanelaInteracao::ProcessarEventos() {
  if (eventos_.Liberado()) QCoreApplication::processEvents();
}

}  // namespace app
