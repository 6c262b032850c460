#pragma once
// The state behind the progress window, shared by the window and the
// console: step name, total, current record, percentage, start time.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace run {

// Whole percentage of `atual` in `total`, truncated towards zero; 0 when
// the total is 0.
int CalcularPercentual(std::int64_t atual, std::int64_t total);

class EstadoProgresso {
 public:
  using Relogio = std::function<std::chrono::system_clock::time_point()>;
  explicit EstadoProgresso(Relogio relogio = [] { return std::chrono::system_clock::now(); })
      : relogio_(std::move(relogio)) {}

  // Raises db::ConversionError when `total` is not an integer.
  void IniciarEtapa(const std::string& funcionalidade, const std::string& total);
  void AtualizarRegistro(std::int64_t atual);
  void ConcluirEtapa();

  const std::string& funcionalidade() const { return funcionalidade_; }
  const std::string& total_texto() const { return total_texto_; }
  std::int64_t total() const { return total_; }
  // Text of the current-record label: "1" when a step starts.
  const std::string& registro_atual() const { return registro_atual_; }
  // Bar position, held within 0 to 100.
  int percentual() const { return percentual_; }
  std::chrono::system_clock::time_point inicio() const { return inicio_; }
  std::chrono::system_clock::duration decorrido() const { return relogio_() - inicio_; }

 private:
  Relogio relogio_;
  std::string funcionalidade_;
  std::string total_texto_;
  std::int64_t total_ = 0;
  std::string registro_atual_;
  int percentual_ = 0;
  std::chrono::system_clock::time_point inicio_{};
};

// Lets a repaint through at most once per interval; the caller always
// repaints the final values itself.
class LimitadorRepintura {
 public:
  explicit LimitadorRepintura(std::chrono::milliseconds intervalo) : intervalo_(intervalo) {}
  bool Liberado() {
    const auto agora = std::chrono::steady_clock::now();
    if (agora - ultimo_ < intervalo_) return false;
    ultimo_ = agora;
    return true;
  }
  void Reiniciar() { ultimo_ = {}; }

 private:
  std::chrono::milliseconds intervalo_;
  std::chrono::steady_clock::time_point ultimo_{};
};

// "hh:mm:ss" of a duration shown as a clock time (wraps after 24 hours).
std::string FormatarDuracao(std::chrono::system_clock::duration d);

}  // namespace run
