#pragma once
#include <string>

#include "db/pg_connection.h"
#include "run/contexto.h"

namespace migrations {

// Every delivery address of the source customers in the range of the tab's
// two codes becomes a CLIENTE_ENDERECO_ENTREGA row of the target customer
// with the same code, under a new sequence number; the addresses of
// customers the target lacks are skipped. Each run adds them again.
void MigrarEnderecoEntrega(run::ContextoExecucao& ctx);

// `sigla` as given when ESTADO holds it, compared in capitals (ASCII);
// otherwise `padrao`. Database errors reach the caller.
std::string ValidarSiglaEstado(db::PgConnection& destino, const std::string& sigla,
                               const std::string& padrao);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasMigrarEnderecoEntrega();

}  // namespace migrations
