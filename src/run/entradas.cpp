/*
 * Refuses a start whose sale period is blank or unreadable by building a text that names the
 * fields at fault. The dates are only parsed here and the parsed values dropped.
 */
#include "run/entradas.h"

#include <algorithm>
#include <cctype>

#include "schema/texto.h"

namespace run {
namespace {

struct CampoData {
  const char* nome;
  const char* rotulo;  // the label on the tab, without its colon
};

constexpr CampoData kPeriodoVenda[] = {{"ed_DataInicial", "Data Inicial"},
                                       {"ed_DataFinal", "Data Final"}};

// An empty masked date keeps its separators: "  /  /    ".
bool Vazia(const std::string& texto) {
  // Also true for a zero-length text, since all_of accepts an empty range. The unsigned char keeps
  // accented bytes valid for isspace.
  return std::all_of(texto.begin(), texto.end(),
                     [](unsigned char c) { return c == '/' || c == '_' || std::isspace(c) != 0; });
}

}  // namespace

std::optional<std::string> ConferirEntradas(const ParametrosExecucao& p) {
  if (!p.Marcado("cb_venda")) return std::nullopt;
  std::string problemas;
  // Both fields are tested before returning, so one refusal can list both.
  for (const auto& c : kPeriodoVenda) {
    const std::string& texto = p.Campo(c.nome);
    if (Vazia(texto)) {
      problemas += std::string("\n") + c.rotulo + ": não informada";
    } else if (!services::LerDataDMA(texto)) {
      problemas += std::string("\n") + c.rotulo + ": '" + texto + "' não é uma data válida";
    }
  }
  if (problemas.empty()) return std::nullopt;
  return "Informe as datas da aba Venda no formato dd/mm/aaaa; nada foi executado:" + problemas;
}

}  // namespace run
