#include "run/progresso.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "db/value.h"

namespace run {

int CalcularPercentual(std::int64_t atual, std::int64_t total) {
  if (total == 0) return 0;
  // Exact integer arithmetic: a float quotient can land just below a whole
  // percentage (29 of 100 as 28.999...) and truncate one short.
  // Split so that huge counts cannot overflow: q*100 + r*100/total is the
  // same whole number as atual*100/total, truncated towards zero.
  const std::int64_t q = atual / total;
  const std::int64_t r = atual % total;
  const long double p =
      static_cast<long double>(q) * 100 + static_cast<long double>(r * 100 / total);
  return static_cast<int>(std::clamp<long double>(p, INT32_MIN, INT32_MAX));
}

void EstadoProgresso::IniciarEtapa(const std::string& funcionalidade, const std::string& total) {
  total_ = db::Value(total).AsInteger();
  total_texto_ = total;
  percentual_ = 0;
  funcionalidade_ = funcionalidade;
  registro_atual_ = "1";
  inicio_ = relogio_();
}

void EstadoProgresso::AtualizarRegistro(std::int64_t atual) {
  percentual_ = std::clamp(CalcularPercentual(atual, total_), 0, 100);
  registro_atual_ = std::to_string(atual);
}

void EstadoProgresso::ConcluirEtapa() {
  funcionalidade_ = "Processo Concluído";
  percentual_ = 0;
}

std::string FormatarDuracao(std::chrono::system_clock::duration d) {
  using namespace std::chrono;
  auto s = duration_cast<seconds>(d).count();
  if (s < 0) s = 0;
  s %= 24 * 3600;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>((s / 60) % 60), static_cast<long long>(s % 60));
  return buf;
}

}  // namespace run
