/*
 * Copies product groups into the target's GRUPO table, one routine for each of two source layouts.
 * Both make sure SETORFC exists, insert row by row with a commit point after each, and mark the
 * same migration code. The plain routine takes its codes from the PROXIMO_GRUPO sequence, so it
 * restarts the sequence first; the finished-product one brings its own codes and restarts it
 * afterwards.
 */
#include "migrations/registers/grupo.h"

#include "db/query.h"
#include "migrations/registers/grupo_sql.h"
#include "routine/rotina.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"
#include "schema/codigos.h"

namespace migrations {
namespace pg = sql::destino;
namespace origem = sql::origem;

namespace {

// The ALTER runs only when the catalogue query finds no such column, so a second run does not fail
// on it. Both inserts name setorfc, so this must come before them.
void GarantirColunaSetorFc(db::PgConnection& destino) {
  db::Query coluna(destino, pg::kColunaSetorFc);
  coluna.Open();
  if (coluna.Eof()) destino.ExecuteDirect(pg::kAdicionaSetorFc);
}

// The source fields bound with their own types.
void BindGrupo(db::Query& ins, const db::Query& src) {
  // Each name is both insert parameter and source column, so the queries must keep all five. The
  // group code is absent because only the finished-product insert takes it.
  for (const char* campo :
       {"descricaogrupo", "tipogrupo", "comissaogrupo", "percentualdescontogrupo", "setorfc"}) {
    ins.SetParam(campo, src.Field(campo));
  }
}

}  // namespace

void MigrarGrupo(run::ContextoExecucao& ctx) {
  // The routine's begun level is rolled back on an error: left aborted, the
  // server transaction would refuse every later step of the run.
  ExecutarRotina(ctx, {"Migrar Grupo", "ERRO AO IMPORTAR GRUPOS !\n"}, [&ctx](bool& iniciou) {
    auto& destino = ctx.destino;
    destino.StartTransaction();
    iniciou = true;
    GarantirColunaSetorFc(destino);
    db::Query src(ctx.origem, origem::qu_DadosGrupo);
    src.Open();
    const std::int64_t total = src.RecordCount();
    ctx.ui.IniciarEtapa("Migrar Grupos", std::to_string(total));
    std::int64_t contador = 0;
    if (!src.Eof()) {
      // Must precede the inserts, which draw their codes with NEXTVAL: with 7 as the highest code,
      // the restart value is 8.
      services::ReiniciarSequencia(
          destino, ctx.ui, "PROXIMO_GRUPO",
          std::to_string(services::MaiorCodigo(destino, ctx.ui, "GRUPO", "CODIGOGRUPO") + 1));
      db::Query existe(destino, pg::kGrupoPorSetor);
      db::Query ins(destino, pg::kInsereGrupo);
      for (; !src.Eof(); src.Next()) {
        ctx.ui.ProcessarEventos();
        existe.SetParam("setorfc", src.Field("SETORFC").AsString());
        existe.Open();
        // A sector already in the target is skipped, yet it still counts in contador below.
        if (existe.Eof()) {
          BindGrupo(ins, src);
          ins.ExecSql();
          services::Confirmar(destino);
        }
        ctx.ui.AtualizarRegistro(++contador);
      }
    }
    // These run even when the source has no groups, and draw from the same sequence.
    for (const char* fixo : pg::kGruposFixos) destino.ExecuteDirect(fixo);
    services::Confirmar(destino);
    ctx.ui.ConcluirEtapa();
    ctx.log.RegistrarLog("Migrar Grupos", LinhaContagem("Grupos Encontrados: ", total, contador));
    ctx.controle.MarcarImportado(2);
  });
}

void MigrarGrupoAcabado(run::ContextoExecucao& ctx) {
  ExecutarRotina(
      ctx, {"Migrar Grupo Acabados", "ERRO AO IMPORTAR GRUPOS ACABADOS !\n"},
      [&ctx](bool& iniciou) {
        auto& destino = ctx.destino;
        destino.StartTransaction();
        iniciou = true;
        GarantirColunaSetorFc(destino);
        db::Query src(ctx.origem, origem::qu_DadosGrupoAcabado);
        src.Open();
        const std::int64_t total = src.RecordCount();
        ctx.ui.IniciarEtapa("Migrar Grupos Acabados", std::to_string(total));
        std::int64_t contador = 0;
        db::Query ins(destino, pg::kInsereGrupoAcabado);
        for (; !src.Eof(); src.Next()) {
          ctx.ui.ProcessarEventos();
          BindGrupo(ins, src);
          // The code is the source's, already shifted by its query.
          ins.SetParam("codigogrupo", src.Field("CODIGOGRUPO"));
          ins.ExecSql();
          services::Confirmar(destino);
          ctx.ui.AtualizarRegistro(++contador);
        }
        services::Confirmar(destino);
        ctx.ui.ConcluirEtapa();
        // Explicit codes do not advance the sequence, hence a restart here: 27 rows and a highest
        // code of 57 give 84.
        services::ReiniciarSequencia(
            destino, ctx.ui, "PROXIMO_GRUPO",
            std::to_string(contador +
                           services::MaiorCodigo(destino, ctx.ui, "GRUPO", "CODIGOGRUPO")));
        ctx.log.RegistrarLog("Migrar Grupos Acabados",
                             LinhaContagem("Grupos Acabados Encontrados: ", total, contador));
        ctx.controle.MarcarImportado(2);
      });
}

run::SentencasRotina SentencasMigrarGrupo() {
  run::SentencasRotina s{{origem::qu_DadosGrupo},
                         {pg::kColunaSetorFc, pg::kGrupoPorSetor, pg::kInsereGrupo,
                          services::TextoMaiorCodigo("GRUPO", "CODIGOGRUPO")},
                         {{"GRUPO", "SETORFC"}}};
  // The fixed inserts are listed too, so the list follows the array when it changes.
  for (const char* fixo : pg::kGruposFixos) s.destino.emplace_back(fixo);
  return s;
}

run::SentencasRotina SentencasMigrarGrupoAcabado() {
  return {{origem::qu_DadosGrupoAcabado},
          {pg::kColunaSetorFc, pg::kInsereGrupoAcabado,
           services::TextoMaiorCodigo("GRUPO", "CODIGOGRUPO")},
          {{"GRUPO", "SETORFC"}}};
}

}  // namespace migrations
