#include "run/base_destino.h"

#include "db/query.h"

namespace run {

std::optional<std::string> ProblemaBaseDestino(db::PgConnection& destino) {
  db::Query esquema(destino, "select 1 from pg_namespace where nspname = 'data'");
  esquema.Open();
  if (esquema.Eof()) {
    return std::string(
        "A base de destino não tem o esquema \"data\": não é uma base do sistema "
        "de destino.");
  }
  db::Query funcao(destino,
                   "select 1 from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                   "where n.nspname = 'data' and p.proname = :nome");
  for (const char* nome : {"create_attribute_if_not_exists", "somente_caracteres_normais"}) {
    funcao.SetParam("nome", std::string(nome));
    funcao.Open();
    if (funcao.Eof()) {
      return std::string("A base de destino não tem a função data.") + nome + ".";
    }
  }
  return std::nullopt;
}

}  // namespace run
