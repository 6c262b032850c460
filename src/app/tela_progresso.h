#pragma once
// The progress window "Progresso Migração": the step in progress, its
// record count, the current record, a percentage bar, start and elapsed
// time. It stays up for the whole run; its "Interromper" button and a
// request to close it (Alt+F4) only ask for the run to stop, through the
// callback its owner gives, and the run closes it when it has stopped. The run works on another
// thread; the record count reaches this window a few times a second.
#include <QDialog>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "run/progresso.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace app {

class TelaProgresso final : public QDialog {
  Q_OBJECT

 public:
  // `centro` is the window it is centred on when shown (not its parent: a
  // disabled main window would disable it too).
  explicit TelaProgresso(QWidget* centro = nullptr);

  // Raises db::ConversionError when `total` is not an integer.
  void IniciarEtapa(const std::string& funcionalidade, const std::string& total);
  void AtualizarRegistro(std::int64_t atual);
  void ConcluirEtapa();
  void ExibirProgresso();
  void FecharProgresso();
  // The elapsed time again, and the window painted anew.
  void Tique();

  const run::EstadoProgresso& estado() const { return estado_; }
  // What a request to stop the run does.
  void AoPedirInterrupcao(std::function<void()> pedido) { pedido_ = std::move(pedido); }

  // At most this often the record labels are repainted...
  static constexpr std::chrono::milliseconds kIntervaloPintura{250};
  // ...and pending events processed by a run on the window thread.
  static constexpr std::chrono::milliseconds kIntervaloEventos{40};

 protected:
  void closeEvent(QCloseEvent* evento) override;
  void reject() override {}  // Esc does not close it either
  void changeEvent(QEvent* evento) override;

 private:
  void MostrarEstado();
  QLabel* Rotulo(const QString& nome, const QString& texto, int esquerda, int topo);

  QWidget* centro_;
  run::EstadoProgresso estado_;
  run::LimitadorRepintura pintura_{kIntervaloPintura};
  QLabel* lblFuncionalidade_;
  QLabel* lblNrTotalRegistros_;
  QLabel* lblRegistroAtual_;
  QLabel* lblInicio_;
  QLabel* lblTempoMigracao_;
  QProgressBar* gauge_;
  QPushButton* btnInterromper_;
  std::function<void()> pedido_;
};

}  // namespace app
