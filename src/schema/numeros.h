#pragma once
// Rounding of prices, costs and quantities, and the factor between two
// units of measure from the target's conversion table.
#include <map>
#include <string>
#include <utility>

#include "db/pg_connection.h"
#include "db/query.h"

namespace services {

inline constexpr int kArredondarTruncando = 1;

// `valor` to `casas` decimal places: truncated towards zero when `modo` is
// kArredondarTruncando, otherwise rounded half away from zero. The scaled
// value is first taken to 15 significant decimal digits, so that binary
// noise does not decide a half (2.675 gives 2.68); the result is the
// double nearest to the decimal result. A value with no finite decimal
// form (infinite, not a number, or a result beyond the range of double)
// raises db::ConversionError.
double Arredondar(int modo, int casas, double valor);

// The factors of the target table UNIDADECONVERSAO, read through one
// prepared statement. Pairs already asked are answered from memory: the
// table is reference data that no routine writes.
class ConversaoUnidades {
 public:
  explicit ConversaoUnidades(db::PgConnection& destino);

  // The factor that turns a quantity in `unidade` into `unidade_conversao`:
  // 1 when both are equal once trimmed (no query), 0 when the table has no
  // row for the untrimmed pair. Database errors reach the caller.
  double FatorConversaoUnidade(const std::string& unidade, const std::string& unidade_conversao);

 private:
  db::Query qu_dados_unidade_conversao_;
  std::map<std::pair<std::string, std::string>, double> fatores_;
};

}  // namespace services
