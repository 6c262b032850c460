#pragma once
// The interaction port as the windows show it: boxes through the desktop
// services, progress in TelaProgresso, the wait window, event processing.
#include <QPointer>
#include <chrono>
#include <memory>

#include "app/aviso_espera.h"
#include "app/servicos_desktop.h"
#include "app/tela_progresso.h"
#include "platform/interacao.h"
#include "run/progresso.h"

namespace app {

class JanelaInteracao final : public services::Interacao {
 public:
  // `principal` is the main window the boxes belong to; `progresso` the
  // progress window. Both outlive this object.
  JanelaInteracao(ServicosDesktop& desktop, QWidget& principal, TelaProgresso& progresso)
      : desktop_(desktop), principal_(&principal), progresso_(progresso) {}

  void Mensagem(const std::string& texto) override;
  void Erro(const std::string& texto) override;
  bool Pergunta(const std::string& titulo, const std::string& texto) override;
  std::string Entrada(const std::string& titulo, const std::string& prompt,
                      const std::string& padrao) override;
  void IniciarEtapa(const std::string& funcionalidade, const std::string& total) override {
    progresso_.IniciarEtapa(funcionalidade, total);
  }
  void AtualizarRegistro(std::int64_t atual) override { progresso_.AtualizarRegistro(atual); }
  void ConcluirEtapa() override { progresso_.ConcluirEtapa(); }
  void ExibirProgresso() override { progresso_.ExibirProgresso(); }
  void FecharProgresso() override { progresso_.FecharProgresso(); }
  void ExibirAviso(const std::string& mensagem) override;
  void FecharAviso() override { aviso_.reset(); }
  // Called per record by the routines: throttled like the progress updates.
  void ProcessarEventos() override;
  // Several times a second while work goes on elsewhere: the elapsed times
  // run and the windows of the run are painted again.
  void Tique();

  // The wait window on screen, or null.
  const AvisoEspera* aviso() const { return aviso_.get(); }

 private:
  // The owner of a box: the main window, unless it is disabled for a run
  // (a disabled parent would disable the box as well).
  QWidget* Pai() const;

  ServicosDesktop& desktop_;
  QPointer<QWidget> principal_;
  TelaProgresso& progresso_;
  std::unique_ptr<AvisoEspera> aviso_;
  run::LimitadorRepintura eventos_{TelaProgresso::kIntervaloEventos};
};

}  // namespace app
