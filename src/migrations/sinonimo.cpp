/*
 * Copies the synonyms of the source products into the target's synonym table. For each source
 * product the routine reads its synonyms, looks the same code up in the target and posts one row
 * per synonym under the group and code found there. A product without synonyms, or whose code the
 * target lacks, is passed over but still advances the progress counter. A single commit is sent
 * after the last product.
 */
#include "migrations/sinonimo.h"

#include "datamodules/base_origem.h"
#include "datamodules/lumivar_pg.h"
#include "db/dataset.h"
#include "db/query.h"
#include "migrations/rotina.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"

namespace migrations {
namespace pg = datamodules::lumivar_pg;
namespace origem = datamodules::base_origem;

namespace {

constexpr const char* kNomeLog = "Acerta Sinonimos";
constexpr const char* kCommitWork = "commit work";  // qu_Commit

// Group and code come from the target's product row and the rest from the source synonym, so both
// queries must stand on a row here.
void GravarSinonimo(db::Dataset& sinonimo, const db::Query& produto, const db::Query& src) {
  sinonimo.Append();
  sinonimo.Set("codigogrupo", produto.Field("codigogrupo").AsInteger());
  sinonimo.Set("codigoproduto", produto.Field("codigoproduto").AsInteger());
  sinonimo.Set("codigosinonimo", src.Field("PRO_PRO_ID").AsInteger());
  // The label text is the name itself.
  sinonimo.Set("descricaosinonimo", src.Field("DESCR").AsString());
  sinonimo.Set("descricaorotulosinonimo", src.Field("DESCR").AsString());
  sinonimo.Set("fatorequivalenciasinonimo", src.Field("FT_EQUIVALENCIA").AsFloat());
  sinonimo.Post();
}

}  // namespace

void AcertarSinonimos(run::ContextoExecucao& ctx) {
  ExecutarRotina(ctx, {kNomeLog, "Erro ao acerta sinonimos!\r"}, [&ctx](bool&) {
    auto& destino = ctx.destino;
    ctx.ui.ExibirAviso("Carregando dados...");
    db::Query produtos(ctx.origem, origem::qu_DadosProduto);
    produtos.Open();
    ctx.ui.FecharAviso();
    // No cached updates: each posted row is inserted at once.
    db::Dataset sinonimo(destino, pg::qu_Sinonimo, {pg::qu_Sinonimo_Insert, "", ""});
    sinonimo.Open();
    const std::int64_t total = produtos.RecordCount();
    ctx.ui.IniciarEtapa("Acertar Sinonimos", std::to_string(total));
    db::Query sinonimos(ctx.origem, origem::qu_BuscaSinonimo);
    db::Query busca(destino, pg::qu_BuscaProduto2);
    std::int64_t processados = 0;
    std::int64_t gravados = 0;
    for (; !produtos.Eof();) {
      ctx.registro_lido = "Produto " + produtos.Field("CDPRO").AsString();
      const std::int64_t cdpro = produtos.Field("CDPRO").AsInteger();
      sinonimos.SetParam("VMI_PARCDPRO", cdpro);
      sinonimos.Open();
      // The target is asked only for products that have synonyms: for the
      // others its answer changes nothing.
      if (!sinonimos.Eof()) {
        busca.SetParam("vmi_codigoproduto", cdpro);
        busca.Open();
        // Several target products may carry the code: the first one returned
        // takes the synonyms.
        if (!busca.Eof()) {
          // Only the synonym query advances: busca stays on its first row, so all the synonyms go
          // to one target product.
          for (; !sinonimos.Eof(); sinonimos.Next()) {
            GravarSinonimo(sinonimo, busca, sinonimos);
            ++gravados;
          }
        }
      }
      // Closed on each turn, with or without synonyms, so that the next product's code can be set
      // and the query opened anew.
      sinonimos.Close();
      produtos.Next();
      ctx.ui.AtualizarRegistro(++processados);
    }
    sinonimo.Post();
    destino.ExecuteDirect(kCommitWork);
    ctx.ui.ConcluirEtapa();
    // The two numbers count different things, products read and synonym rows posted: two products
    // with three synonyms each give 2 and 6.
    ctx.log.RegistrarLog(kNomeLog, LinhaContagem("Produtos Encontrados: ", total, gravados));
    ctx.controle.MarcarImportado(18);
  });
}

}  // namespace migrations
