#include "migrations/rotina.h"

#include "run/log_migracao.h"

namespace migrations {

void ExecutarRotina(run::ContextoExecucao& ctx, const TratamentoErro& erro,
                    const std::function<void(bool& iniciou)>& corpo) {
  bool iniciou = false;
  try {
    corpo(iniciou);
  } catch (const std::exception& e) {
    ctx.ui.FecharAviso();
    if (iniciou) ctx.destino.Rollback();
    ctx.log.RegistrarLog(erro.nome_log, "Erro ao executar");
    ctx.ui.Mensagem(std::string(erro.mensagem) + e.what());
  }
}

std::string LinhaContagem(const std::string& inicio, std::int64_t encontrados,
                          std::int64_t gravados) {
  return inicio + std::to_string(encontrados) + " | Gravados: " + std::to_string(gravados);
}

}  // namespace migrations
