// Cost of the progress window per migrated record: AtualizarRegistro and
// ProcessarEventos called once per record from the run's own thread, as the
// routines do, with the window shown and painting on its thread; and, for
// comparison, what a step start (labels set, waiting for the window thread)
// costs on every call.
//   bench_progress [CALLS]   (QT_QPA_PLATFORM=offscreen when there is no display)
#include <QApplication>
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/janela_interacao.h"
#include "app/segundo_plano.h"
#include "app/servicos_desktop.h"
#include "app/tela_progresso.h"

namespace {

template <class F>
double NsPorChamada(std::int64_t n, F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  for (std::int64_t i = 1; i <= n; ++i) f(i);
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / static_cast<double>(n);
}

}  // namespace

int main(int argc, char** argv) {
  const std::int64_t n = argc > 1 ? std::atoll(argv[1]) : 2000000;
  QApplication aplicacao(argc, argv);
  QWidget principal;
  principal.resize(739, 643);
  principal.show();
  app::TelaProgresso tela(&principal);
  app::DesktopQt desktop;
  app::JanelaInteracao janela(desktop, principal, tela);
  app::InteracaoEntreLinhas ui(janela);
  const std::int64_t m = std::max<std::int64_t>(n / 100, 1000);
  double atualizar = 0;
  double eventos = 0;
  double sem_limite = 0;
  app::EmSegundoPlano([&] {
    ui.IniciarEtapa("Bench", std::to_string(n));
    ui.ExibirProgresso();
    atualizar = NsPorChamada(n, [&](std::int64_t i) { ui.AtualizarRegistro(i); });
    ui.ConcluirEtapa();
    eventos = NsPorChamada(n, [&](std::int64_t) { ui.ProcessarEventos(); });
    sem_limite = NsPorChamada(m, [&](std::int64_t i) {
      // Every label set, waiting for the window thread, at every record.
      ui.IniciarEtapa("Bench", std::to_string(i));
    });
  });
  std::printf("AtualizarRegistro   calls=%lld ns_per_call=%.1f\n", static_cast<long long>(n),
              atualizar);
  std::printf("ProcessarEventos    calls=%lld ns_per_call=%.1f\n", static_cast<long long>(n),
              eventos);
  std::printf(
      "unthrottled update  calls=%lld ns_per_call=%.1f  (labels set on the window thread every "
      "call)\n",
      static_cast<long long>(m), sem_limite);
  return 0;
}
