#pragma once
// The frame every migration routine shares: its own error handler, which
// rolls back the level the routine began, logs "Erro ao executar" under the
// routine's name and shows the routine's message with the error's text;
// the run then goes on with the next step.
#include <functional>
#include <string>

#include "run/contexto.h"

namespace migrations {

struct TratamentoErro {
  const char* nome_log;  // e.g. "Migrar Grupo"
  const char* mensagem;  // e.g. "ERRO AO IMPORTAR GRUPOS !\n"
};

// Runs `corpo` inside the routine's error handler. `corpo` receives a flag
// to set once it has begun its transaction level.
void ExecutarRotina(run::ContextoExecucao& ctx, const TratamentoErro& erro,
                    const std::function<void(bool& iniciou)>& corpo);

// "Encontrados: N | Gravados: M" lines of the log.
std::string LinhaContagem(const std::string& inicio, std::int64_t encontrados,
                          std::int64_t gravados);

}  // namespace migrations
