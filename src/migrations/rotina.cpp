#include "migrations/rotina.h"

#include <ctime>

#include "run/log_migracao.h"
#include "services/interrupcao.h"

namespace migrations {
namespace {

constexpr const char* kErroRotina = "Erro ao executar";

// The failure may lie in that record or in the next one, which could not be
// read.
std::string RegistroLido(const std::string& registro) {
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
  try {
    corpo(iniciou);
    concluida = true;
    services::VerificarInterrupcao();
    destino.CommitWorkUnit(false);
    return;
  } catch (const std::exception& e) {
    ctx.ui.FecharAviso();
    if (services::Interrompido()) {
      destino.AbandonWorkUnit();
      ctx.log.DescartarDesde(linhas_antes);
      ctx.log.RegistrarLog(erro.nome_log, kErroRotina);
      throw services::ExecucaoInterrompida(services::TextoInterrupcao());
    }
    std::string texto = e.what();
    if (concluida) {
      // The unit could not be made durable: nothing of the routine stays,
      // so nothing it logged as done may stay either.
      destino.AbandonWorkUnit();
      ctx.log.DescartarDesde(linhas_antes);
    } else {
      try {
        if (iniciou) destino.Rollback();
        destino.CommitWorkUnit(true);
      } catch (const std::exception& fim) {
        destino.AbandonWorkUnit();
        texto += std::string("\n") + fim.what();
      }
    }
    ctx.log.RegistrarLog(erro.nome_log, kErroRotina);
    gravacao.Encerrar();  // before the message, which waits for the user
    ctx.ui.Mensagem(std::string(erro.mensagem) + texto + RegistroLido(ctx.registro_lido));
  }
}

std::string LinhaContagem(const std::string& inicio, std::int64_t encontrados,
                          std::int64_t gravados) {
  return inicio + std::to_string(encontrados) + " | Gravados: " + std::to_string(gravados);
}

db::DateTime Hoje() {
  const std::time_t agora = std::time(nullptr);
  std::tm local{};
  localtime_r(&agora, &local);
  return db::DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace migrations
