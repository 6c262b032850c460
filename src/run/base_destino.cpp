/*
 * Looks in the PostgreSQL catalogue for what a run needs from the target and turns the first gap
 * into a message for the user. The checks go from the schema to the rights on it and then to its
 * functions, and stop at the first that fails. Nothing is written.
 */
#include "run/base_destino.h"

#include "db/query.h"

namespace run {
namespace {

constexpr const char* kEsquema = "data";

// The preparation creates the control tables in the schema and every run
// writes its tables: using it and creating in it are both needed.
constexpr const char* kDireitosEsquema =
    "select current_user as usuario, has_schema_privilege(:esquema, 'USAGE') as uso, "
    "has_schema_privilege(:esquema, 'CREATE') as criacao";

// A select without a table gives one row, so the fields are read without an Eof test. With USAGE
// granted and CREATE not, the message lists "CREATE" alone.
std::optional<std::string> ProblemaDireitos(db::PgConnection& destino) {
  db::Query direitos(destino, kDireitosEsquema);
  direitos.SetParam("esquema", std::string(kEsquema));
  direitos.Open();
  const bool uso = direitos.Field("uso").AsBoolean();
  const bool criacao = direitos.Field("criacao").AsBoolean();
  if (uso && criacao) return std::nullopt;
  const std::string faltam = !uso && !criacao ? "USAGE, CREATE" : !uso ? "USAGE" : "CREATE";
  return "O usuário " + direitos.Field("usuario").AsString() +
         " não tem permissão de acesso ao esquema data da base de destino (direitos que "
         "faltam: " +
         faltam + "). Conceda-os a ele ou informe no Config.Ini um usuário que os tenha.";
}

}  // namespace

std::optional<std::string> ProblemaBaseDestino(db::PgConnection& destino) {
  db::Query esquema(destino, "select 1 from pg_namespace where nspname = :esquema");
  esquema.SetParam("esquema", std::string(kEsquema));
  esquema.Open();
  if (esquema.Eof()) {
    return std::string(
        "A base de destino não tem o esquema \"data\": não é uma base do sistema "
        "de destino.");
  }
  // Comes after the schema test because has_schema_privilege raises an error for a schema that
  // does not exist.
  if (auto problema = ProblemaDireitos(destino)) return problema;
  db::Query funcao(destino,
                   "select 1 from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                   "where n.nspname = :esquema and p.proname = :nome");
  funcao.SetParam("esquema", std::string(kEsquema));
  // One query is opened again for each name. The match is by name alone, whatever the function's
  // arguments.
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
