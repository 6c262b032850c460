#pragma once
// The check before a run: every source reading and every target statement
// that the ticked options' routines will run is prepared, not run, on its
// database, and what either database lacks is gathered per option, so a
// run that would stop half-way on a missing table or column is refused
// before anything is written.
//
// Contract:
// - Reads no rows and writes nothing: the source is only asked to prepare;
//   the target prepares into its unnamed statement (replaced by the next
//   text the run sends), inside a savepoint when a transaction is open, and
//   reads only which kinds the migration control marks as imported.
// - A target column that a routine adds itself before it uses it is not
//   missing when an option whose routine adds it is ticked in the same run
//   or its kind is marked as imported; otherwise the line names the option
//   to run first.
#include <string>
#include <vector>

#include "db/fb_connection.h"
#include "db/pg_connection.h"
#include "run/etapas.h"
#include "run/parametros.h"

namespace run {

struct Falta {
  std::string opcao;  // caption of the option, e.g. "Venda"
  std::string texto;  // e.g. "a coluna T_ORCAMENTO.CD_EMPRESA não existe na base de origem"

  bool operator==(const Falta&) const = default;
};

// What the ticked options need and the databases lack, in step order, each
// line once per option.
std::vector<Falta> VerificarBases(db::FbConnection& origem, db::PgConnection& destino,
                                  const ParametrosExecucao& parametros,
                                  const std::vector<Etapa>& etapas);

// "Venda: a coluna ..." lines, one per missing object.
std::vector<std::string> LinhasFaltas(const std::vector<Falta>& faltas);

// The message that refuses a run: what is missing, per option.
std::string TextoRecusa(const std::vector<Falta>& faltas);

}  // namespace run
