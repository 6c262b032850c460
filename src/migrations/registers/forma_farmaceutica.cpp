/*
 * Empties the target's pharmaceutical forms and refills them from the source, one insert and one
 * commit point per form. The source is opened before anything in the target changes, so a failure
 * to open it leaves the old forms in place. Once the forms are in, a fixed list of type statements
 * runs over the target.
 */
#include "migrations/registers/forma_farmaceutica.h"

#include "db/encoding.h"
#include "db/query.h"
#include "migrations/registers/forma_farmaceutica_sql.h"
#include "routine/rotina.h"
#include "schema/codigos.h"
#include "schema/larguras.h"
#include "schema/texto.h"

namespace migrations {
namespace largura = services::largura;
namespace pg = sql::destino;

namespace {

constexpr std::size_t kLarguraDescricaoOrigem = 30;

}  // namespace

void MigrarFormaFarmaceutica(run::ContextoExecucao& ctx) {
  ExecutarRotina(
      ctx, {"Migrar Forma Farmaceutica", "ERRO AO MIGRAR FORMA FARMACEUTICA: "},
      [&ctx](bool& iniciou) {
        auto& destino = ctx.destino;
        db::Query src(ctx.origem, sql::origem::qu_DadosFormaFarmaceutica);
        src.Open();
        ctx.ui.IniciarEtapa("Migrar Forma Farmacêutica", std::to_string(src.RecordCount()));
        destino.StartTransaction();
        // Set only after the transaction has begun; an error while opening the source leaves it
        // false.
        iniciou = true;
        destino.ExecuteDirect(pg::kAtributoIdForma);
        destino.ExecuteDirect(pg::kApagaFormas);
        // The removal gets its own commit point ahead of the inserts, so a run that stops midway
        // keeps the forms inserted so far, not the old ones.
        services::Confirmar(destino);
        // One query serves all the forms. Each pass sets all eight parameters, so no value carries
        // over from the form before.
        db::Query ins(destino, pg::kInsereForma);
        std::int64_t feitos = 0;
        for (; !src.Eof(); src.Next()) {
          ins.SetParam("par_codigoforma", src.Field("CODIGOFORMA").AsInteger());
          // As the source query's field holds it.
          const db::Value descricao(
              db::Utf8Left(src.Field("DESCRICAOFORMA").AsString(), kLarguraDescricaoOrigem));
          // Cut twice: a description of 40 plain letters is first reduced to 30, then fitted to
          // the target's own width and trimmed.
          ins.SetParam("par_descricaoforma",
                       services::CortadoEAparado(descricao, largura::kDescricaoForma));
          ins.SetParam("par_tipoforma", 1);
          ins.SetParam("par_validadeforma", src.Field("VALIDADEFORMA").AsInteger());
          ins.SetParam("par_valorminimoforma", src.Field("VALORMINIMOFORMA").AsFloat());
          ins.SetParam("par_usoforma",
                       services::CortadoEAparado(src.Field("USOFORMA"), largura::kUsoForma));
          ins.SetParam("par_custoadicionalforma", src.Field("CUSTOADICIONALFORMA").AsFloat());
          ins.SetParam("par_id_forma_farmaceutica",
                       services::CortadoEAparado(src.Field("ID_FORMA_FARMACEUTICA"),
                                                 largura::kIdFormaFarmaceutica));
          ins.ExecSql();
          services::Confirmar(destino);
          ctx.ui.AtualizarRegistro(++feitos);
          ctx.ui.ProcessarEventos();
        }
        // Runs after the inserts, in list order, even when the source had no forms.
        for (const char* tipo : pg::kTiposForma) {
          destino.ExecuteDirect(tipo);
          services::Confirmar(destino);
        }
        ctx.ui.ConcluirEtapa();
      });
}

run::SentencasRotina SentencasMigrarFormaFarmaceutica() {
  run::SentencasRotina s{{sql::origem::qu_DadosFormaFarmaceutica},
                         {pg::kAtributoIdForma, pg::kApagaFormas, pg::kInsereForma},
                         {{"FORMAFARMACEUTICA", "ID_FORMA_FARMACEUTICA"}}};
  // Reads the same list the routine loops over, so a type statement added there is covered here as
  // well.
  for (const char* tipo : pg::kTiposForma) s.destino.emplace_back(tipo);
  return s;
}

}  // namespace migrations
