#pragma once
// What a migration routine receives: the two connections, the screen, the
// log, the migration control and the parameters of the run.
#include <functional>
#include <string>

#include "db/fb_connection.h"
#include "db/pg_connection.h"
#include "run/parametros.h"
#include "services/interacao.h"

namespace run {

class LogMigracao;
class ControleMigracao;

struct ContextoExecucao {
  db::FbConnection& origem;
  db::PgConnection& destino;
  services::Interacao& ui;
  LogMigracao& log;
  ControleMigracao& controle;
  ParametrosExecucao& parametros;
  // Opens the log in the desktop's text viewer; empty where there is none.
  std::function<void()> abrir_log;
  // The last source record a routine read ("Produto 15"), named when the
  // routine fails; each routine's frame starts it empty.
  std::string registro_lido = {};
};

using Rotina = void (*)(ContextoExecucao&);

}  // namespace run
