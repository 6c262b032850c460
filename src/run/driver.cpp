#include "run/driver.h"

#include <algorithm>

#include "run/controle_migracao.h"
#include "run/log_migracao.h"

namespace run {
namespace {

// Options unticked after a run, in this order; the others carry over.
constexpr const char* kDesmarcadas[] = {"cb_Fornecedor",
                                        "cb_Grupo",
                                        "cb_Produto",
                                        "cb_Medico",
                                        "cb_Cliente",
                                        "cb_FormulaPadrao",
                                        "cb_FormulaPadraoOficinais",
                                        "cb_FormulaPadraoConjugada",
                                        "cb_Lote",
                                        "cb_LoteHomeopatia",
                                        "cb_LoteSemiAcabado",
                                        "cb_LoteEmbalagem",
                                        "cb_venda",
                                        "cb_atualizapreco",
                                        "cb_incompatibilidade",
                                        "cb_excipiente",
                                        "cb_estoqueminimo",
                                        "cb_Convenio",
                                        "cb_descricaorotulo",
                                        "cb_enderecoEntregaCliente",
                                        "cb_AcertaSinonimo",
                                        "cb_DefineLoteOrdem",
                                        "cb_LoteUso"};

std::string Legenda(const std::string& caixa) {
  for (const auto& c : CaixasOpcao()) {
    if (caixa == c.nome) return c.legenda;
  }
  return caixa;
}

bool ErroRegistrado(const std::vector<std::string>& linhas, std::size_t desde) {
  return std::any_of(linhas.begin() + static_cast<std::ptrdiff_t>(std::min(desde, linhas.size())),
                     linhas.end(), [](const std::string& l) { return l == kErroRotina; });
}

}  // namespace

bool AlgumaOpcaoMarcada(const ParametrosExecucao& p) {
  for (const auto& c : CaixasOpcao()) {
    if (c.codigo != 0 && p.Marcado(c.nome)) return true;
  }
  return false;
}

std::vector<std::string> OpcoesIndisponiveis(const ParametrosExecucao& p,
                                             const std::vector<Etapa>& etapas) {
  std::vector<std::string> r;
  for (const auto& e : etapas) {
    if (p.Marcado(e.caixa) && !e.Disponivel()) r.push_back(Legenda(e.caixa));
  }
  return r;
}

void DesmarcarOpcoes(ParametrosExecucao& p) {
  for (const char* c : kDesmarcadas) p.Marcar(c, false);
}

ResultadoExecucao ExecutarMigracao(ContextoExecucao& ctx, const std::vector<Etapa>& etapas) {
  ResultadoExecucao r;
  if (!AlgumaOpcaoMarcada(ctx.parametros)) {
    ctx.ui.Mensagem(kMsgSemOpcao);
    return r;
  }
  r.executou = true;
  ctx.ui.IniciarEtapa("Carregando...", "0");
  ctx.ui.ExibirProgresso();
  ctx.log.IniciarLog();
  const std::size_t inicio = ctx.log.linhas().size();
  const bool valida = ctx.parametros.Marcado(kValidaDependencia);
  try {
    for (const auto& e : etapas) {
      if (!ctx.parametros.Marcado(e.caixa)) continue;
      if (!ctx.controle.ValidarImportacao(e.codigo, e.funcionalidade, valida)) continue;
      for (const auto& rotina : e.rotinas) rotina.funcao(ctx);
    }
  } catch (const std::exception& ex) {
    r.erro = true;
    // Levels the failed step left open: its committed rows stay, a server
    // transaction it aborted is rolled back.
    ctx.destino.EndAll();
    ctx.log.FinalizarLog();
    ctx.ui.FecharProgresso();
    ctx.ui.Mensagem(ex.what());
    return r;
  }
  r.erro = ErroRegistrado(ctx.log.linhas(), inicio);
  ctx.log.FinalizarLog();
  ctx.ui.FecharProgresso();
  ctx.ui.Mensagem(kMsgConcluido);
  DesmarcarOpcoes(ctx.parametros);
  if (ctx.ui.Pergunta("Aviso", kPerguntaLog) && ctx.abrir_log) ctx.abrir_log();
  return r;
}

ResultadoExecucao IniciarMigracao(ContextoExecucao& ctx, const std::vector<Etapa>& etapas) {
  ResultadoExecucao r;
  const auto indisponiveis = OpcoesIndisponiveis(ctx.parametros, etapas);
  if (!indisponiveis.empty()) {
    std::string texto = "Opções ainda não disponíveis nesta versão; nada foi executado:";
    for (const auto& o : indisponiveis) texto += "\n" + o;
    ctx.ui.Mensagem(texto);
    r.erro = true;
    return r;
  }
  try {
    ctx.controle.PrepararBaseDestino();
    r = ExecutarMigracao(ctx, etapas);
    ctx.destino.CommitAll();
  } catch (const std::exception& ex) {
    r.erro = true;
    ctx.ui.FecharAviso();
    ctx.ui.FecharProgresso();
    ctx.ui.Mensagem(ex.what());
    try {
      ctx.destino.EndAll();
    } catch (const std::exception& fim) {
      ctx.ui.Mensagem(fim.what());
    }
  }
  return r;
}

}  // namespace run
