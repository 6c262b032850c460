#pragma once
// The frame every migration routine shares. The routine runs as one unit of
// work on the target: a program stopped from outside (killed, crashed, cut
// off) leaves the kind's tables as they were before it began, so running
// the option again finishes the job. Its commit points are points inside
// that unit, and its end makes the unit durable before the run goes on.
//
// Its own error handler keeps what the routine's commit points kept, logs
// "Erro ao executar" under the routine's name and shows the routine's
// message with the error's text and the last source record read; the run
// then goes on with the next step. A run interrupted by a signal abandons
// the routine whole, logs the error line and stops the run.
#include <functional>
#include <string>

#include "db/value.h"
#include "run/contexto.h"

namespace migrations {

struct TratamentoErro {
  const char* nome_log;  // e.g. "Migrar Grupo"
  const char* mensagem;  // e.g. "ERRO AO IMPORTAR GRUPOS !\n"
};

// Runs `corpo` inside the routine's frame. `corpo` receives a flag to set
// once it has begun its transaction level.
void ExecutarRotina(run::ContextoExecucao& ctx, const TratamentoErro& erro,
                    const std::function<void(bool& iniciou)>& corpo);

// Today's local date, as the routines compare validities with it.
db::DateTime Hoje();

// "Encontrados: N | Gravados: M" lines of the log.
std::string LinhaContagem(const std::string& inicio, std::int64_t encontrados,
                          std::int64_t gravados);

}  // namespace migrations
