#include "run/driver.h"

#include <algorithm>
#include <optional>

#include "db/query.h"
#include "platform/arquivo_atomico.h"
#include "platform/conexao_perdida.h"
#include "platform/interrupcao.h"
#include "run/controle_migracao.h"
#include "run/diario_execucao.h"
#include "run/entradas.h"
#include "run/erro_da_opcao.h"
#include "run/interacao_registrada.h"
#include "run/interacao_vigiada.h"
#include "run/log_migracao.h"
#include "run/resumo_execucao.h"
#include "run/verificacao.h"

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

// One run per target at a time: a session lock of the target database,
// held from before the preparation to the end of the run.
constexpr const char* kTomarAlvo = "select pg_try_advisory_lock(7208513017) as tomado";
constexpr const char* kLiberarAlvo = "select pg_advisory_unlock(7208513017)";

std::string TextoEsperaBloqueio(int tentativa) {
  return "Aguardando outra sessão liberar um bloqueio na base de destino (tentativa " +
         std::to_string(tentativa) + " de " + std::to_string(db::PgConnection::kLockRetries) +
         ")...";
}

// For the length of a run: the target is this run's alone, its running
// statement is cancelled by a signal, and lock waits are shown.
class ExecucaoExclusiva {
 public:
  ExecucaoExclusiva(db::PgConnection& destino, services::Interacao& ui) : destino_(destino) {
    db::Query q(destino_, kTomarAlvo);
    q.Open();
    tomado_ = !q.Eof() && q.Field("tomado").AsBoolean();
    if (!tomado_) return;
    services::VigiarConexao(&destino_);
    destino_.SetLockWaitHook([&ui](int tentativa) {
      if (tentativa == 0) {
        ui.FecharAviso();
        return;
      }
      services::VerificarInterrupcao();
      ui.ExibirAviso(TextoEsperaBloqueio(tentativa));
    });
  }
  ~ExecucaoExclusiva() {
    if (!tomado_) return;
    destino_.SetLockWaitHook({});
    services::VigiarConexao(nullptr);
    try {
      if (destino_.connected()) destino_.ExecuteDirect(kLiberarAlvo);
    } catch (const std::exception&) {
      // The lock goes with the session in any case.
    }
  }
  ExecucaoExclusiva(const ExecucaoExclusiva&) = delete;
  ExecucaoExclusiva& operator=(const ExecucaoExclusiva&) = delete;

  bool tomado() const { return tomado_; }

 private:
  db::PgConnection& destino_;
  bool tomado_ = false;
};

// How a run that could not go on ends on the screen: a stop says so, a
// failure is an error box.
void MostrarFim(services::Interacao& ui, bool interrompida, const std::exception& ex) {
  if (interrompida) {
    ui.Mensagem(services::TextoInterrupcao());
  } else {
    ui.Erro(services::ComExplicacao(ex));
  }
}

// The check before anything is written: false, with the run refused, when
// a database lacks what the options need.
bool BasesAtendem(ContextoExecucao& ctx, const ParametrosExecucao& parametros,
                  const std::vector<Etapa>& etapas, ResultadoExecucao& r) {
  const auto faltas = VerificarBases(ctx.origem, ctx.destino, parametros, etapas);
  if (faltas.empty()) return true;
  ctx.ui.Erro(TextoRecusa(faltas));
  r.erro = r.faltam_objetos = true;
  return false;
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
    if (p.Marcado(e.caixa) && !e.Disponivel()) r.push_back(LegendaOpcao(e.caixa));
  }
  return r;
}

void DesmarcarOpcoes(ParametrosExecucao& p) {
  for (const char* c : kDesmarcadas) p.Marcar(c, false);
}

namespace {

// One routine of a step, with the journal around it when there is one. An
// error that escapes the routine (work it does before its own handler) is
// that step's error: it is logged and shown, and the run goes on; a stop
// (signal, lost connection) ends the run with the routine undone.
void ExecutarRotinaProtegida(ContextoExecucao& ctx, const Etapa& e, const RotinaEtapa& rotina,
                             DiarioExecucao* diario) {
  try {
    rotina.funcao(ctx);
    return;
  } catch (const std::exception& ex) {
    const bool parada = services::Interrompido() ||
                        dynamic_cast<const services::ExecucaoInterrompida*>(&ex) != nullptr;
    if (!parada && dynamic_cast<const services::ConexaoPerdida*>(&ex) == nullptr) {
      try {
        VerificarConexoes(ctx, ex.what());
      } catch (const services::ConexaoPerdida&) {
        // Lost before the routine's own handler: its error line is logged here.
        ctx.log.RegistrarLog(e.funcionalidade, kErroRotina);
        if (diario != nullptr) diario->RestaurarSequencias();
        throw;
      }
      // What the escaped error left open on the target is closed before the
      // next step: kept, or undone when the server refused it.
      ctx.destino.EndAll();
      ctx.log.RegistrarLog(e.funcionalidade, kErroRotina);
      ctx.ui.Erro(TextoErroDaOpcao(ex, ctx.opcao, ctx.etapas, "", ex.what()));
      return;
    }
    if (diario != nullptr) diario->RestaurarSequencias();
    throw;
  }
}

void ExecutarRotinaEtapa(ContextoExecucao& ctx, const Etapa& e, const RotinaEtapa& rotina,
                         int etapa, int indice, DiarioExecucao* diario, bool continuada) {
  ctx.opcao = LegendaOpcao(e.caixa);
  if (diario == nullptr) {
    ctx.unidade = {};
    ExecutarRotinaProtegida(ctx, e, rotina, nullptr);
    return;
  }
  diario->IniciarRotina(etapa, indice);
  InteracaoRegistrada registrada(ctx.ui, *diario, etapa, indice, continuada);
  ContextoExecucao rctx{ctx.origem,   ctx.destino,    registrada,   ctx.log,
                        ctx.controle, ctx.parametros, ctx.abrir_log};
  rctx.resumo = ctx.resumo;
  rctx.antecipacoes = ctx.antecipacoes;
  rctx.unidade.fecho = diario->TextoConclusao(etapa, indice);
  rctx.opcao = ctx.opcao;
  ExecutarRotinaProtegida(rctx, e, rotina, diario);
  if (rctx.unidade.abandonada) diario->RestaurarSequencias();
  if (!rctx.unidade.concluida) diario->MarcarConcluida(etapa, indice);
}

// The run's account, steps and work started ahead, in the context while
// the run lasts.
class ExecucaoNoContexto {
 public:
  ExecucaoNoContexto(ContextoExecucao& ctx, ResumoExecucao& resumo,
                     const std::vector<Etapa>& etapas, Antecipacoes& antecipacoes)
      : ctx_(ctx), resumo_(ctx.resumo), etapas_(ctx.etapas), antecipacoes_(ctx.antecipacoes) {
    ctx_.resumo = &resumo;
    ctx_.etapas = &etapas;
    ctx_.antecipacoes = &antecipacoes;
  }
  ~ExecucaoNoContexto() {
    ctx_.resumo = resumo_;
    ctx_.etapas = etapas_;
    ctx_.antecipacoes = antecipacoes_;
  }
  ExecucaoNoContexto(const ExecucaoNoContexto&) = delete;
  ExecucaoNoContexto& operator=(const ExecucaoNoContexto&) = delete;

 private:
  ContextoExecucao& ctx_;
  ResumoExecucao* resumo_;
  const std::vector<Etapa>* etapas_;
  Antecipacoes* antecipacoes_;
};

// Starts the work ahead of every routine the run will reach: its step
// ticked, not declined nor finished by the run it continues. What cannot
// be started is left to the routine's turn.
void Antecipar(ContextoExecucao& ctx, const std::vector<Etapa>& etapas,
               const ExecucaoRegistrada* retomada, Antecipacoes& antecipacoes) {
  for (std::size_t i = 0; i < etapas.size(); ++i) {
    const Etapa& e = etapas[i];
    const auto etapa = static_cast<int>(i);
    if (!ctx.parametros.Marcado(e.caixa)) continue;
    if (retomada != nullptr) {
      const auto d = retomada->decisoes.find(etapa);
      if (d != retomada->decisoes.end() && !d->second) continue;
    }
    for (std::size_t j = 0; j < e.rotinas.size(); ++j) {
      const RotinaEtapa& r = e.rotinas[j];
      if (r.antecipar == nullptr) continue;
      if (retomada != nullptr && retomada->Concluida(etapa, static_cast<int>(j))) continue;
      try {
        antecipacoes.Guardar(r.funcao, r.antecipar(ctx));
      } catch (const std::exception&) {
        // The routine meets the same failure at its turn, and reports it.
      }
    }
  }
}

}  // namespace

ResultadoExecucao ExecutarMigracao(ContextoExecucao& ctx, const std::vector<Etapa>& etapas,
                                   DiarioExecucao* diario, const ExecucaoRegistrada* retomada) {
  ResultadoExecucao r;
  if (!AlgumaOpcaoMarcada(ctx.parametros)) {
    ctx.ui.Mensagem(kMsgSemOpcao);
    return r;
  }
  r.executou = true;
  ctx.ui.IniciarEtapa("Carregando...", "0");
  ctx.ui.ExibirProgresso();
  ctx.log.IniciarLog(retomada != nullptr ? std::string(kContinuacaoLog) + retomada->inicio + ")"
                                         : std::string());
  const std::size_t inicio = ctx.log.linhas().size();
  const bool valida = ctx.parametros.Marcado(kValidaDependencia);
  ResumoExecucao resumo;
  Antecipacoes antecipacoes;
  const ExecucaoNoContexto no_contexto(ctx, resumo, etapas, antecipacoes);
  try {
    Antecipar(ctx, etapas, retomada, antecipacoes);
    for (std::size_t i = 0; i < etapas.size(); ++i) {
      const Etapa& e = etapas[i];
      const auto etapa = static_cast<int>(i);
      services::VerificarInterrupcao();
      if (!ctx.parametros.Marcado(e.caixa)) continue;
      std::optional<bool> decisao;
      if (retomada != nullptr) {
        if (auto d = retomada->decisoes.find(etapa); d != retomada->decisoes.end()) {
          decisao = d->second;
        }
      }
      if (!decisao) {
        decisao = ctx.controle.ValidarImportacao(e.codigo, e.funcionalidade, valida);
        if (diario != nullptr) diario->RegistrarDecisao(etapa, *decisao);
      }
      // What the step's routines did not take (the step declined, or a
      // routine failed before taking it) stops once the step is over.
      const auto soltar = [&] {
        for (const RotinaEtapa& rotina : e.rotinas) antecipacoes.Tomar(rotina.funcao);
      };
      if (!*decisao) {
        soltar();
        continue;
      }
      const std::size_t linhas_antes = ctx.log.linhas().size();
      bool executou_rotina = false;
      for (std::size_t j = 0; j < e.rotinas.size(); ++j) {
        const auto indice = static_cast<int>(j);
        if (retomada != nullptr && retomada->Concluida(etapa, indice)) continue;
        executou_rotina = true;
        ExecutarRotinaEtapa(ctx, e, e.rotinas[j], etapa, indice, diario, retomada != nullptr);
      }
      soltar();
      if (executou_rotina) {
        resumo.RegistrarEtapa(e.funcionalidade, ctx.log.EntradasDesde(linhas_antes));
      }
    }
  } catch (const std::exception& ex) {
    antecipacoes.Descartar();
    r.erro = true;
    r.interrompida = services::Interrompido();
    // Levels the failed step left open: its committed rows stay, a server
    // transaction it aborted is rolled back.
    try {
      ctx.destino.EndAll();
    } catch (const std::exception&) {
      // A lost connection has nothing left to close.
    }
    ctx.log.FinalizarLog();
    ctx.ui.FecharProgresso();
    MostrarFim(ctx.ui, r.interrompida, ex);
    return r;
  }
  antecipacoes.Descartar();
  if (diario != nullptr) diario->Encerrar();
  r.erro = ErroRegistrado(ctx.log.linhas(), inicio);
  ctx.log.FinalizarLog();
  ctx.ui.FecharProgresso();
  ctx.ui.Mensagem(resumo.Texto());
  DesmarcarOpcoes(ctx.parametros);
  if (ctx.ui.Pergunta("Aviso", kPerguntaLog) && ctx.abrir_log) ctx.abrir_log();
  return r;
}

ResultadoExecucao IniciarMigracao(ContextoExecucao& ctx, const std::vector<Etapa>& etapas,
                                  ModoInicio modo) {
  ResultadoExecucao r;
  // A stop the technician asked for ended the run before this one.
  if (services::InterrompidoPeloTecnico()) {
    services::LimparInterrupcaoDoTecnico();
    ctx.destino.ClearCancelRequest();
  }
  const auto indisponiveis = OpcoesIndisponiveis(ctx.parametros, etapas);
  if (!indisponiveis.empty()) {
    std::string texto = "Opções ainda não disponíveis nesta versão; nada foi executado:";
    for (const auto& o : indisponiveis) texto += "\n" + o;
    ctx.ui.Mensagem(texto);
    r.erro = true;
    return r;
  }
  // What the technician typed is checked before the target is touched; a
  // continued run runs with the fields recorded when it began.
  if (modo != ModoInicio::kContinuar) {
    if (auto recusa = ConferirEntradas(ctx.parametros)) {
      ctx.ui.Erro(*recusa);
      r.erro = r.entrada_invalida = true;
      return r;
    }
  }
  try {
    // Where the run's account goes must take it before anything is written.
    ctx.log.VerificarGravacao();
    services::VerificarGravacao(kArquivoVerificar);
  } catch (const std::exception& ex) {
    ctx.ui.Erro(services::ComExplicacao(ex));
    r.erro = true;
    return r;
  }
  try {
    const ExecucaoExclusiva exclusiva(ctx.destino, ctx.ui);
    if (!exclusiva.tomado()) {
      ctx.ui.Mensagem(kMsgOutraExecucao);
      r.erro = r.outra_execucao = true;
      return r;
    }
    if (modo != ModoInicio::kContinuar && !BasesAtendem(ctx, ctx.parametros, etapas, r)) return r;
    DiarioExecucao diario(ctx.destino);
    diario.Preparar();
    std::optional<ExecucaoRegistrada> retomada = diario.BuscarInterrompida(etapas);
    if (modo == ModoInicio::kContinuar && !retomada) {
      ctx.ui.Mensagem(kMsgNadaAContinuar);
      r.erro = r.nada_a_continuar = true;
      return r;
    }
    if (retomada && modo != ModoInicio::kContinuar) {
      const std::string pergunta =
          std::string(kMsgInterrompida) + retomada->funcionalidade + "'. Deseja continuá-la?";
      if (modo == ModoInicio::kNova || !ctx.ui.Pergunta("Aviso", pergunta)) {
        if (modo == ModoInicio::kNova) {
          ctx.ui.Mensagem(std::string(kMsgInterrompida) + retomada->funcionalidade +
                          "' e não será continuada.");
        }
        diario.Descartar(retomada->id);
        retomada.reset();
      }
    }
    // A continued run runs with what its start was given, not what the
    // window shows now.
    ParametrosExecucao parametros = retomada ? retomada->parametros : ctx.parametros;
    if (retomada && !BasesAtendem(ctx, parametros, etapas, r)) return r;
    InteracaoVigiada vigiada(ctx.ui);
    ContextoExecucao vigiado{ctx.origem,   ctx.destino, vigiada,      ctx.log,
                             ctx.controle, parametros,  ctx.abrir_log};
    services::VerificarInterrupcao();
    ctx.controle.PrepararBaseDestino();
    services::VerificarInterrupcao();
    if (AlgumaOpcaoMarcada(parametros)) {
      if (retomada) {
        diario.Retomar(*retomada);
      } else {
        diario.Iniciar(parametros);
      }
    }
    r = ExecutarMigracao(vigiado, etapas, &diario, retomada ? &*retomada : nullptr);
    if (!retomada) ctx.parametros = parametros;
    ctx.destino.CommitAll();
  } catch (const std::exception& ex) {
    r.erro = true;
    r.interrompida = services::Interrompido();
    ctx.ui.FecharAviso();
    ctx.ui.FecharProgresso();
    MostrarFim(ctx.ui, r.interrompida, ex);
    try {
      ctx.destino.EndAll();
    } catch (const std::exception& fim) {
      ctx.ui.Erro(services::ComExplicacao(fim));
    }
  }
  return r;
}

}  // namespace run
