#pragma once
// The field rules of the product migration that need no database: rates,
// units, prices, the observation text and the check-list line.
#include <optional>
#include <string>
#include <string_view>

namespace migrations::produto {

// The machine's decimal separator (LC_ALL, LC_NUMERIC, LANG); a comma when
// no locale is configured, as on the technicians' machines.
char SeparadorDecimalMaquina();

// A rate typed in ed_Dolar / ed_Paralelo. "2,50" and "2.50" both read 2.5
// whatever the machine's separator; any other text reads 1.
double LerCotacao(std::string_view texto);

// A number in its shortest general form (15 significant digits) with the
// given decimal separator: 1.5 -> "1,5", 2 -> "2", 1e20 -> "1E20".
std::string FormatarNumero(double valor, char separador);

struct Unidades {
  // Unset (nullopt) when the rule leaves the column unassigned.
  std::optional<std::string> sigla;
  std::optional<std::string> sigla_estoque;
  std::optional<double> dose_maxima;
};

// The unit of use, the stock unit and the maximum dose. `unida` and `unidm`
// as read; `unidade_conhecida` says whether UNIDADE has the trimmed,
// lower-cased `unida`; `domax` null reads as 0.
Unidades RegraUnidades(std::string_view unida, bool unidade_conhecida, std::string_view unidm,
                       double domax);

// The unit text looked up in UNIDADE: trimmed and lower-cased (ASCII).
std::string UnidadeOrigem(std::string_view unida);

// 0 for products measured in millilitres, 1 otherwise.
int CalculoProduto(std::string_view unida);

// A cost or sale price rounded to 5 places; 0 when it cannot be rounded or
// is above 1E23.
double PrecoArredondado(double valor);

struct Precos {
  double custo = 0;
  // Unset when the currency is unknown.
  std::optional<double> custo_referencia;
  std::optional<double> fator_referencia;
};

// How the price rules take the source cost and sale price: rounded to 5
// places (0 above 1E23, as PrecoArredondado), or as they come (finished
// products and the price update).
enum class LeituraPrecos { kArredondados, kComoVem };

// Cost and reference columns. `prcom`/`prven` are the unrounded source
// values; the rates apply to currencies "D" and "P". A zero converted cost
// raises std::domain_error (the margin would be a division by zero).
Precos RegraPrecos(double prcom, double prven, std::string_view moeda, double dolar,
                   double paralelo, LeituraPrecos leitura = LeituraPrecos::kArredondados);

// The observation before the target's cleaning: the label text, then the
// procedure text on a new line; empty when both are blank. Null inputs are
// passed as nullopt.
std::string ObservacaoCombinada(const std::optional<std::string>& obs_rotulo,
                                const std::optional<std::string>& complemento);

// The VERIFICAR.TXT line of a product with a dilution factor, without its
// line end.
std::string LinhaVerificar(std::int64_t grupo, std::int64_t produto, const std::string& descricao,
                           double diluicao, char separador);

}  // namespace migrations::produto
