#pragma once
// Stopping a run from outside. SIGINT, SIGTERM and SIGHUP do not end the
// process where it stands: they are noted, the statement running on the
// target is cancelled, and the run stops at its next check, abandoning the
// step in progress, closing the log and reporting the interruption.
// SIGPIPE is ignored, so a closed console never stops a run.
//
// A signal arrives for the whole process, so what it sets is process-wide.
#include <stdexcept>
#include <string>

#include "db/pg_connection.h"

namespace services {

class ExecucaoInterrompida : public std::runtime_error {
 public:
  explicit ExecucaoInterrompida(const std::string& texto) : std::runtime_error(texto) {}
};

// Installs the handlers; first thing in the program, so that no library
// sees the signals before them. A stop signal the process was started with
// ignored (SIGHUP under nohup) stays ignored. The source's client library
// puts its own handler in front of these on its first use (it calls them
// from it, and the access layer stops it from shutting itself down): this
// is called again once a source connection is open, to stand alone again.
void InstalarTratadoresSinal();

// The connection whose running statement a signal cancels (null: none).
void VigiarConexao(db::PgConnection* destino);

// The signal received, 0 when none.
int SinalRecebido();
// The technician's stop ("Interromper" in the window): the run stops
// exactly as after SIGINT (the statement running is cancelled, the routine
// in progress undone), but the program goes on. SinalRecebido() then
// answers kParadaDoTecnico.
inline constexpr int kParadaDoTecnico = -1;
void SolicitarInterrupcao();
bool InterrompidoPeloTecnico();
// Clears the technician's stop when the next run starts; a signal received
// stays.
void LimparInterrupcaoDoTecnico();
bool Interrompido();
// Raises ExecucaoInterrompida when a signal was received.
void VerificarInterrupcao();
// "Execução interrompida pelo sinal SIGTERM. ..."
std::string TextoInterrupcao();

// A descriptor that becomes readable when a signal arrives (for the window's
// event loop).
int DescritorSinal();
// Reads what the signals left in DescritorSinal(), so it waits again.
void EsvaziarDescritorSinal();

}  // namespace services
