#include "run/erro_da_opcao.h"

#include <algorithm>

#include "run/parametros.h"

namespace run {
namespace {

struct ColunaDeOpcao {
  const char* coluna;
  std::vector<const char*> caixas;  // the first names the option to run
};

// The target columns the routines add, by the options that add them.
const std::vector<ColunaDeOpcao>& ColunasAdicionadas() {
  static const std::vector<ColunaDeOpcao> colunas = {
      {"SETORFC", {"cb_Grupo"}},
      {"CODIGOCLIENTEFC", {"cb_Cliente"}},
      {"CODIGOFORMULAPADRAOFC",
       {"cb_FormulaPadrao", "cb_FormulaPadraoOficinais", "cb_FormulaPadraoConjugada"}},
      {"ID_FORMA_FARMACEUTICA", {"cb_formafarmaceutica"}},
      {"CODIGOFILIALFC", {"cb_venda"}},
      {"NUMEROVENDAFC", {"cb_venda"}},
  };
  return colunas;
}

const ColunaDeOpcao* Coluna(std::string_view coluna) {
  const auto& cs = ColunasAdicionadas();
  const auto it = std::find_if(cs.begin(), cs.end(),
                               [&](const ColunaDeOpcao& c) { return coluna == c.coluna; });
  return it == cs.end() ? nullptr : &*it;
}

}  // namespace

std::string OpcaoQueCriaColuna(std::string_view coluna) {
  const ColunaDeOpcao* c = Coluna(coluna);
  return c == nullptr ? std::string() : LegendaOpcao(c->caixas.front());
}

services::Explicacao ExplicarErroDaOpcao(const std::exception& e, const std::string& opcao) {
  services::Explicacao r = services::ExplicarErro(e);
  if (r.classe != services::ClasseErro::kColunaAusente) return r;
  const ColunaDeOpcao* c = Coluna(r.ausente);
  if (c == nullptr) return r;
  // The option that adds the column failing on it is not told to run first.
  for (const char* caixa : c->caixas) {
    if (opcao == LegendaOpcao(caixa)) return r;
  }
  const std::string criadora = LegendaOpcao(c->caixas.front());
  r.ocorrido += ", que a opção " + criadora + " cria ao ser migrada";
  r.acao = "migre " + criadora + (opcao.empty() ? " antes" : " antes de " + opcao);
  return r;
}

std::string TextoErroDaOpcao(const std::exception& e, const std::string& opcao,
                             const std::string& cabecalho, const std::string& texto) {
  return cabecalho + services::ComExplicacao(ExplicarErroDaOpcao(e, opcao), texto);
}

}  // namespace run
