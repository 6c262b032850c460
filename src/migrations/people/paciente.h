#pragma once
#include <cstdint>
#include <string>

#include "db/pg_connection.h"
#include "db/value.h"
#include "run/contexto.h"

namespace migrations {

// Active source patients become target patients under their own codes,
// each attached to the customer migrated from its source customer. Patients
// of customers that were not migrated, and patients already present, are
// skipped. Runs right after MigrarCliente under the same option.
void MigrarPaciente(run::ContextoExecucao& ctx);

// Makes sure the patient a sale names exists and returns its code, which is
// always `id_paciente`. A new patient of a migrated customer copies that
// customer's documents, birth date and gender (the other arguments are then
// not used); a new patient of any other customer is written from the
// arguments, without a customer. Texts come trimmed by the caller; a null
// date comes as 30/12/1899. Neither begins nor commits a transaction, and
// errors reach the caller.
std::int64_t GarantirPaciente(db::PgConnection& destino, std::int64_t id_paciente,
                              std::int64_t codigo_cliente_fc, const std::string& nome,
                              const std::string& nome_rotulo, const db::DateTime& data_nascimento,
                              std::int64_t genero, const std::string& rg,
                              const std::string& cpf_cnpj);

// What the routine runs, for the check before a run.
run::SentencasRotina SentencasMigrarPaciente();

}  // namespace migrations
