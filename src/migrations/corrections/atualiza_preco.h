#pragma once
// The price update of products already migrated, from the current source
// prices.
#include <optional>
#include <string_view>

#include "db/value.h"
#include "run/contexto.h"

namespace migrations {

// Cost, reference cost and margin of every source product found in the
// target (its first product with the source code).
void AtualizarPrecos(run::ContextoExecucao& ctx);

struct PrecosAtualizados {
  db::Value custo;  // PRCOMN as it comes
  // Unset when the currency is unknown: the columns keep their values.
  std::optional<double> custo_referencia;
  std::optional<double> fator_referencia;
};

// The columns one source product changes: the price rules of the product
// migration on PRCOM and PRVEN as they come (no rounding, no upper limit).
// A zero rate under "D" or "P" raises std::domain_error.
PrecosAtualizados RegraAtualizacaoPrecos(const db::Value& prcomn, double prcom, double prven,
                                         std::string_view moeda, double dolar, double paralelo);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasAtualizarPrecos();

}  // namespace migrations
