#pragma once
// Migration control and target preparation: before each run the target gets
// its search path, the catalogue view DadosBanco, the four units the
// routines rely on and, the first time, the control tables (which kinds
// were migrated, which may be migrated again, which depend on which) and a
// clean-up of the kinds the migration brings. During the run each step asks
// here whether it may go on, and routines mark their kind when they end.
//
// Statements compose only integer codes and constants of this module.
#include <string>

#include "db/pg_connection.h"
#include "platform/interacao.h"

namespace run {

// Relations the preparation creates (the catalogue view before every run,
// the control tables on the first): a statement may name them before they
// exist.
inline constexpr const char* kRelacoesDaPreparacao[] = {"DADOSBANCO", "CONTROLEMIGRACAO",
                                                        "CONTROLEMIGRACAODEPENDENCIA"};

class ControleMigracao {
 public:
  ControleMigracao(db::PgConnection& destino, services::Interacao& ui)
      : destino_(destino), ui_(ui) {}

  // Search path, view, units and control tables. The two preparation
  // statements each leave a transaction level open; on a first run the
  // control table creation closes them again. Errors of the unit checks,
  // the creation and the clean-up reach the caller.
  void PrepararBaseDestino();

  // Begins a transaction level and runs `sql`, leaving the level open. On
  // an error rolls back one level, shows "ERRO AO EXECUTAR QUERY!" with the
  // error text and returns normally.
  void ExecutarConsulta(const std::string& sql);

  // Creates and fills CONTROLEMIGRACAO and CONTROLEMIGRACAODEPENDENCIA when
  // no relation named controlemigracao exists in any schema, then cleans the
  // target (ConfirmarLimpeza), all in one unit of work: a failed clean-up
  // leaves no control tables, so the next run tries again. Otherwise does
  // nothing.
  void CriarControleMigracao();

  // Tells the technician (OK only) and empties the target of suppliers,
  // products, physicians, customers, sales, standard formulas and batches.
  void ConfirmarLimpeza();

  // Removes the target data of one kind and restarts its sequences, in a
  // level of its own, under the wait window. A code without a clean-up
  // removes nothing.
  void LimparBaseDestino(int codigo);

  // May the step of `codigo` run? `valida_dependencia` is the hidden switch
  // of the main window; unset, every step may run. Set, a step waits for
  // its dependencies, and an imported kind runs again only when allowed and
  // confirmed (its data is removed first).
  bool ValidarImportacao(int codigo, const std::string& funcionalidade, bool valida_dependencia);

  // IMPORTADO of the code's row; false for no row or null.
  bool JaImportado(int codigo);
  // RE_IMPORTA of the code's row; false for no row or null.
  bool PermiteReimportar(int codigo);
  // True when every kind the code depends on is imported; otherwise shows
  // the refusal message once and answers false.
  bool DependenciasAtendidas(int codigo);
  // Sets IMPORTADO and commits one level when a transaction is open.
  void MarcarImportado(int codigo);

 private:
  db::PgConnection& destino_;
  services::Interacao& ui_;
};

}  // namespace run
