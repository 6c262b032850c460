#include "run/erro_da_opcao.h"

#include <algorithm>

#include "platform/conexao_perdida.h"
#include "run/etapas.h"
#include "run/parametros.h"

namespace run {
namespace {

// The options whose routines add `coluna` (in capitals) to the target, in
// the fixed order of the steps: the first is the one to run.
std::vector<const char*> OpcoesQueAdicionam(const std::vector<Etapa>& etapas,
                                            std::string_view coluna) {
  std::vector<const char*> r;
  for (const Etapa& e : etapas) {
    const bool adiciona = std::any_of(e.rotinas.begin(), e.rotinas.end(), [&](const auto& rotina) {
      if (rotina.sentencas == nullptr) return false;
      const auto adicionadas = rotina.sentencas().adicionadas;
      return std::any_of(adicionadas.begin(), adicionadas.end(),
                         [&](const ColunaAdicionada& a) { return a.coluna == coluna; });
    });
    if (adiciona) r.push_back(e.caixa);
  }
  return r;
}

}  // namespace

services::Explicacao ExplicarErroDaOpcao(const std::exception& e, const std::string& opcao,
                                         const std::vector<Etapa>* etapas) {
  services::Explicacao r = services::ExplicarErro(e);
  if (r.classe != services::ClasseErro::kColunaAusente || etapas == nullptr) return r;
  const std::vector<const char*> caixas = OpcoesQueAdicionam(*etapas, r.ausente);
  if (caixas.empty()) return r;
  // The option that adds the column failing on it is not told to run first.
  for (const char* caixa : caixas) {
    if (opcao == LegendaOpcao(caixa)) return r;
  }
  const std::string criadora = LegendaOpcao(caixas.front());
  r.ocorrido += ", que a opção " + criadora + " cria ao ser migrada";
  r.acao = "migre " + criadora + (opcao.empty() ? " antes" : " antes de " + opcao);
  return r;
}

std::string TextoErroDaOpcao(const std::exception& e, const std::string& opcao,
                             const std::vector<Etapa>* etapas, const std::string& cabecalho,
                             const std::string& texto) {
  return cabecalho + services::ComExplicacao(ExplicarErroDaOpcao(e, opcao, etapas), texto);
}

void VerificarConexoes(ContextoExecucao& ctx, const std::string& texto) {
  if (ctx.destino.connected() && !ctx.destino.Alive()) {
    throw services::ConexaoPerdida("destino", texto);
  }
  if (ctx.origem.connected() && !ctx.origem.Alive()) {
    throw services::ConexaoPerdida("origem", texto);
  }
}

}  // namespace run
