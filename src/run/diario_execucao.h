#pragma once
// The run's journal on the target: what each run was asked to do (every box
// and field), what each step's control check answered, which routines
// began and which ended. It is what lets a run stopped from outside
// (killed, a connection lost, a signal) be finished later by running
// exactly the routines that did not end, with the parameters it was given.
//
// Contract:
// - The journal writes through a session of its own, outside the
//   routines' units of work, so what it records stays whatever happens to
//   a unit; only the end of a routine is recorded inside the routine's
//   unit (TextoConclusao), so a routine counts as ended exactly when what
//   it wrote is durable.
// - Before a routine begins, the values of the target's sequences are
//   recorded. A routine whose unit was abandoned has them set back
//   (RestaurarSequencias); after a kill the next run does it when it
//   starts (Preparar), so values are drawn as a clean run would draw them.
//   The run holds the target's lock meanwhile, so no other run draws.
// - Every value reaches SQL as a bound parameter; identifiers are
//   constants of this module.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "db/pg_connection.h"
#include "run/parametros.h"

namespace run {

struct Etapa;

// A run that did not end, as recorded.
struct ExecucaoRegistrada {
  std::int64_t id = 0;
  std::string inicio;  // "dd/mm/yyyy hh:mm:ss"
  ParametrosExecucao parametros;
  std::map<int, bool> decisoes;              // step -> whether it was let run
  std::set<std::pair<int, int>> concluidas;  // (step, routine) that ended
  std::string funcionalidade;                // caption of the first step not ended

  bool Concluida(int etapa, int rotina) const { return concluidas.count({etapa, rotina}) != 0; }
};

class DiarioExecucao {
 public:
  // Opens the journal's own session with the settings of `destino`.
  explicit DiarioExecucao(db::PgConnection& destino);
  ~DiarioExecucao();
  DiarioExecucao(const DiarioExecucao&) = delete;
  DiarioExecucao& operator=(const DiarioExecucao&) = delete;

  // Creates the journal's tables when missing and sets back the sequences
  // of any routine that began and neither ended nor had them set back.
  void Preparar();

  // The newest run that did not end and was not set aside, with the steps
  // of `etapas` it still has to run; none when there is none (a run whose
  // every step ended is recorded as ended here).
  std::optional<ExecucaoRegistrada> BuscarInterrompida(const std::vector<Etapa>& etapas);
  // A run that will not be continued: never offered again.
  void Descartar(std::int64_t id);

  // A new run with its parameters.
  void Iniciar(const ParametrosExecucao& parametros);
  // The continuation of a recorded run: what it records adds to that run.
  void Retomar(const ExecucaoRegistrada& execucao);
  std::int64_t id() const { return id_; }

  // The control check's answer for a step.
  void RegistrarDecisao(int etapa, bool executar);
  // A routine begins: its sequences are recorded first.
  void IniciarRotina(int etapa, int rotina);
  // The statement that records the routine's end inside its unit.
  std::string TextoConclusao(int etapa, int rotina) const;
  // The routine's end, recorded on its own (a routine that wrote nothing in
  // a unit, or whose error escaped it).
  void MarcarConcluida(int etapa, int rotina);
  // Sets the sequences back to what they were when the current routine
  // began. False when the target could not be reached (the next run's
  // start does it then).
  bool RestaurarSequencias();
  // The answers a routine was given in its input boxes, in order, and the
  // recording of one (kept whatever happens to the routine's unit, so a
  // routine run again is given them again).
  std::vector<std::string> Respostas(int etapa, int rotina);
  void RegistrarResposta(int etapa, int rotina, int ordem, const std::string& texto);
  // The run reached its end.
  void Encerrar();

 private:
  std::unique_ptr<db::PgConnection> sessao_;
  std::int64_t id_ = 0;
  std::int64_t rotina_atual_ = 0;  // journal row of the routine in progress
};

}  // namespace run
