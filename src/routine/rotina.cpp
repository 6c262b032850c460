#include "routine/rotina.h"

#include <chrono>
#include <ctime>

#include "db/error.h"
#include "platform/conexao_perdida.h"
#include "platform/interrupcao.h"
#include "platform/sistema.h"
#include "run/erro_da_opcao.h"
#include "run/log_migracao.h"

namespace migrations {
namespace {

constexpr const char* kErroRotina = "Erro ao executar";

// The source row that could not be read, when the reading found it again;
// otherwise the last one read: the failure lies in it or in the next one.
std::string RegistroLido(const std::exception& e, const std::string& registro) {
  const auto* erro = dynamic_cast<const db::Error*>(&e);
  if (erro != nullptr && erro->failed_row()) {
    const db::FailedRow& f = *erro->failed_row();
    std::string texto = "\nRegistro da origem que não pôde ser lido: " + f.label;
    for (std::size_t i = 0; i < f.key.size(); ++i) {
      texto += (i == 0 ? " " : ", ") + f.key[i].first + " " + f.key[i].second;
    }
    if (!f.column.empty()) texto += " (valor da coluna " + f.column + ")";
    return texto;
  }
  if (registro.empty()) return {};
  return "\nÚltimo registro lido da origem: " + registro +
         " (a falha está nele ou no registro seguinte)";
}

}  // namespace

void ExecutarRotina(run::ContextoExecucao& ctx, const TratamentoErro& erro,
                    const std::function<void(bool& iniciou)>& corpo) {
  auto& destino = ctx.destino;
  bool iniciou = false;
  bool concluida = false;
  const std::size_t linhas_antes = ctx.log.linhas().size();
  // The routine's lines reach the file once its unit is final either way:
  // a run killed before its commit must not leave them as done.
  run::LogMigracao::GravacaoAdiada gravacao(ctx.log);
  ctx.registro_lido.clear();
  destino.BeginWorkUnit();
  // Whatever stops the run abandons the unit whole, logs the routine's
  // error line and travels on to the driver.
  auto abandonar = [&] {
    destino.AbandonWorkUnit();
    ctx.unidade.abandonada = true;
    ctx.log.DescartarDesde(linhas_antes);
    ctx.log.RegistrarLog(erro.nome_log, kErroRotina);
  };
  try {
    corpo(iniciou);
    concluida = true;
    services::VerificarInterrupcao();
    destino.CommitWorkUnit(false, ctx.unidade.fecho);
    ctx.unidade.concluida = true;
    return;
  } catch (const services::ConexaoPerdida&) {
    ctx.ui.FecharAviso();
    abandonar();
    throw;
  } catch (const std::exception& e) {
    ctx.ui.FecharAviso();
    if (services::Interrompido()) {
      abandonar();
      throw services::ExecucaoInterrompida(services::TextoInterrupcao());
    }
    std::string texto = e.what();
    try {
      run::VerificarConexoes(ctx, texto);
    } catch (const services::ConexaoPerdida&) {
      abandonar();
      throw;
    }
    if (concluida) {
      // The unit could not be made durable: nothing of the routine stays,
      // so nothing it logged as done may stay either.
      destino.AbandonWorkUnit();
      ctx.unidade.abandonada = true;
      ctx.log.DescartarDesde(linhas_antes);
    } else {
      try {
        if (iniciou) destino.Rollback();
        destino.CommitWorkUnit(true, ctx.unidade.fecho);
        ctx.unidade.concluida = true;
      } catch (const std::exception& fim) {
        destino.AbandonWorkUnit();
        ctx.unidade.abandonada = true;
        texto += std::string("\n") + fim.what();
      }
    }
    ctx.log.RegistrarLog(erro.nome_log, kErroRotina);
    gravacao.Encerrar();  // before the message, which waits for the user
    ctx.ui.Erro(run::TextoErroDaOpcao(e, ctx.opcao, ctx.etapas, erro.mensagem,
                                      texto + RegistroLido(e, ctx.registro_lido)));
  }
}

std::string LinhaContagem(const std::string& inicio, std::int64_t encontrados,
                          std::int64_t gravados) {
  return inicio + std::to_string(encontrados) + " | Gravados: " + std::to_string(gravados);
}

db::DateTime Hoje() {
  const std::tm local = services::HoraLocal(std::chrono::system_clock::now());
  return db::DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace migrations
