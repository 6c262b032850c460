#pragma once
// Highest codes in use and sequence restarts on the target.
#include <cstdint>
#include <string>

#include "db/pg_connection.h"

namespace services {

class Interacao;

// The highest value of `coluna` in `tabela`, 0 when the table is empty.
// `tabela` and `coluna` are constants of the calling routine, never data.
// On an error shows "ERRO RECUPERAR NUMERO DE REGISTROS DA TABELA ..." and
// returns 0.
std::int64_t MaiorCodigo(db::PgConnection& destino, Interacao& ui, const std::string& tabela,
                         const std::string& coluna);
// The statement MaiorCodigo runs.
std::string TextoMaiorCodigo(const std::string& tabela, const std::string& coluna);

// Restarts `sequencia` at `valor` unless `valor` is "0". On an error rolls
// back one level and shows "ERRO AO ATUALIZAR SEQUENCE !".
void ReiniciarSequencia(db::PgConnection& destino, Interacao& ui, const std::string& sequencia,
                        const std::string& valor);

// Commits one level when a transaction is open.
void Confirmar(db::PgConnection& destino);

}  // namespace services
