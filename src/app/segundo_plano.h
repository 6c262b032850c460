#pragma once
// Database work away from the window thread. A run, a connection being
// opened, a look-up: each works on a thread of its own while the window
// thread goes on processing events, so the windows repaint, the elapsed
// time runs and "Interromper" answers whatever the databases are doing.
//
// The work talks to the screen through InteracaoEntreLinhas: boxes, steps
// and the wait window are shown by the window thread (the work waits for
// them, so a box is answered before the work goes on); the record count is
// only noted, and a timer on the window thread paints it.
#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/interacao.h"

namespace app {

class JanelaInteracao;

// Runs `trabalho` on a thread of its own and returns when it has ended,
// processing the window thread's events meanwhile; what it raised is
// raised here. Called on the window thread. The caller keeps the windows
// from starting anything else meanwhile (the main window disabled).
void EmSegundoPlano(const std::function<void()>& trabalho);

class InteracaoEntreLinhas final : public services::Interacao {
 public:
  // Made and destroyed on the window thread; `janela` outlives it.
  explicit InteracaoEntreLinhas(JanelaInteracao& janela);
  ~InteracaoEntreLinhas() override;
  InteracaoEntreLinhas(const InteracaoEntreLinhas&) = delete;
  InteracaoEntreLinhas& operator=(const InteracaoEntreLinhas&) = delete;

  void Mensagem(const std::string& texto) override;
  void Erro(const std::string& texto) override;
  bool Pergunta(const std::string& titulo, const std::string& texto) override;
  std::string Entrada(const std::string& titulo, const std::string& prompt,
                      const std::string& padrao) override;
  void IniciarEtapa(const std::string& funcionalidade, const std::string& total) override;
  // Per record: notes the count, no more.
  void AtualizarRegistro(std::int64_t atual) override;
  void ConcluirEtapa() override;
  void ExibirProgresso() override;
  void FecharProgresso() override;
  void ExibirAviso(const std::string& mensagem) override;
  void FecharAviso() override;
  // The window thread processes its events by itself.
  void ProcessarEventos() override {}

  // Runs `acao` on the window thread, waiting for it; what it raised is
  // raised here. The record count noted before is painted first, so the
  // window shows things in the order the work did them.
  void NaJanela(const std::function<void()>& acao);

  // How often the window thread paints what the work noted.
  static constexpr int kIntervaloMs = 100;

 private:
  // On the window thread: the noted count into the progress window.
  void PintarRegistro();

  JanelaInteracao& janela_;
  QObject contexto_;  // lives on the window thread
  QTimer relogio_;
  std::atomic<std::int64_t> registro_{0};
  std::atomic<bool> registro_pendente_{false};
};

}  // namespace app
