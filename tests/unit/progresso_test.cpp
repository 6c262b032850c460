/*
 * Checks percentages and the life of one step from start to finish, with a clock the test moves by
 * hand so that elapsed time is predictable.
 */
#include "run/progresso.h"

#include <gtest/gtest.h>

#include "db/error.h"

namespace {

TEST(CalcularPercentual, TruncatesTowardsZero) {
  struct Case {
    std::int64_t atual, total;
    int esperado;
  };
  // 29 of 100 must give 29, though 0.29 * 100 in doubles falls just below it and would truncate to
  // 28. 2'000'000'000 * 100 needs 64 bits.
  for (const auto& c :
       {Case{1, 3, 33}, Case{2, 3, 66}, Case{29, 100, 29}, Case{3, 3, 100}, Case{5, 0, 0},
        Case{0, 7, 0}, Case{7, 4, 175}, Case{2'000'000'000, 3'000'000'000, 66}}) {
    EXPECT_EQ(run::CalcularPercentual(c.atual, c.total), c.esperado) << c.atual << "/" << c.total;
  }
}

TEST(EstadoProgresso, StepsStartEmptyAndTheBarStaysWithinItsRange) {
  using namespace std::chrono;
  system_clock::time_point agora = system_clock::now();
  // The lambda holds agora by reference, so adding to agora later advances the clock p reads.
  run::EstadoProgresso p([&agora] { return agora; });
  p.IniciarEtapa("Migrar Fornecedor", "0");
  EXPECT_EQ(p.total(), 0);
  EXPECT_EQ(p.registro_atual(), "1");
  EXPECT_EQ(p.percentual(), 0);
  p.IniciarEtapa("Migrar Produto", "4");
  p.AtualizarRegistro(9);  // above the total
  EXPECT_EQ(p.percentual(), 100);
  EXPECT_EQ(p.registro_atual(), "9");
  agora += seconds(3725);
  EXPECT_EQ(run::FormatarDuracao(p.decorrido()), "01:02:05");
  EXPECT_EQ(run::FormatarDuracao(hours(25)), "01:00:00");  // a clock time wraps
  p.ConcluirEtapa();
  EXPECT_EQ(p.funcionalidade(), "Processo Concluído");
  EXPECT_EQ(p.percentual(), 0);
  EXPECT_EQ(p.registro_atual(), "9");
  EXPECT_THROW(p.IniciarEtapa("x", "12a"), db::ConversionError);
}

}  // namespace
