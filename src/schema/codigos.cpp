/*
 * Reads a table's highest code, restarts sequences and commits on the target; failures of the
 * first two are shown through `ui` and not thrown, so the caller goes on.
 */
#include "schema/codigos.h"

#include "db/error.h"
#include "db/query.h"
#include "platform/explicacao_erro.h"
#include "platform/interacao.h"

namespace services {

std::string TextoMaiorCodigo(const std::string& tabela, const std::string& coluna) {
  return " SELECT COALESCE(MAX(" + coluna + "), 0) as REGISTROS FROM " + tabela;
}

std::int64_t MaiorCodigo(db::PgConnection& destino, Interacao& ui, const std::string& tabela,
                         const std::string& coluna) {
  try {
    db::Query q(destino, TextoMaiorCodigo(tabela, coluna));
    q.Open();
    return q.Eof() ? 0 : q.Field("REGISTROS").AsInteger();
  } catch (const std::exception& e) {
    ui.Erro("ERRO RECUPERAR NUMERO DE REGISTROS DA TABELA " + tabela + "!\n" + ComExplicacao(e));
    return 0;
  }
}

void ReiniciarSequencia(db::PgConnection& destino, Interacao& ui, const std::string& sequencia,
                        const std::string& valor) {
  // A sequence has a minimum of 1 by default and would refuse 0. Otherwise the next number drawn
  // is `valor` itself.
  if (valor == "0") return;
  try {
    destino.ExecuteDirect("ALTER SEQUENCE " + sequencia + " RESTART WITH " + valor);
  } catch (const std::exception& e) {
    // Undoes everything not yet committed on this connection, not just the ALTER.
    destino.Rollback();
    ui.Erro(std::string("ERRO AO ATUALIZAR SEQUENCE !\n") + ComExplicacao(e));
  }
}

void Confirmar(db::PgConnection& destino) {
  if (!destino.auto_commit()) destino.Commit();
}

}  // namespace services
