/*
 * Turns the source's raw material and excipient pairs into target rows. The pairs are read in a
 * single pass, and both product codes are resolved to a target group and product. A row is queued
 * only when both are found. Queued rows are sent in blocks, and the routine is marked as imported
 * only after the last send.
 */
#include "migrations/registers/excipiente.h"

#include <optional>

#include "db/pending_writes.h"
#include "db/query.h"
#include "migrations/registers/excipiente_sql.h"
#include "routine/insercoes_pendentes.h"
#include "routine/rotina.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"
#include "schema/codigos.h"

namespace migrations {
namespace pg = sql::destino;

namespace {

constexpr const char* kNomeLog = "Migrar Excipientes";

// Pairs sent together: every pair used to be its own commit point; the
// run as a whole is one unit of work.
constexpr std::size_t kPorEnvio = 1000;

}  // namespace

void MigrarExcipiente(run::ContextoExecucao& ctx) {
  ExecutarRotina(ctx, {kNomeLog, "Erro ao importar excipiente!\r"}, [&ctx](bool&) {
    auto& destino = ctx.destino;
    ctx.ui.ExibirAviso(services::kCarregandoDados);
    db::Query src(ctx.origem, sql::origem::qu_DadosExcipiente);
    src.Open();
    ctx.ui.FecharAviso();
    db::PendingWrites retidos(destino);
    LinhaPendente excipiente(destino, retidos, pg::us_ProdutoExcipiente_Insert);
    excipiente.AgruparAoEnviar();
    db::Query colunas(destino, pg::qu_ManutencaoProdutoExcipiente);
    // The key 0, 0 only fills the parameters; the query is there to give the column widths to
    // which texts are cut.
    colunas.SetParam("VMI_PARCODIGOGRUPO", 0);
    colunas.SetParam("VMI_PARCODIGOPRODUTO", 0);
    excipiente.CortarTextos(LargurasDasColunas(colunas));
    const std::int64_t total = src.RecordCount();
    ctx.ui.IniciarEtapa("Importar Excipientes", std::to_string(total));
    // Nothing here adds, removes or re-keys products.
    PrimeiroProdutoDoCodigo produtos(destino);
    // Applies the queue before confirming, so the confirmation covers the rows just sent. The
    // loop, its failure path and the final send share this step.
    const auto enviar = [&] {
      retidos.ApplyOrReplay(db::PendingWrites::OnRefusal::kStop);
      services::Confirmar(destino);
    };
    std::int64_t contador = 0;
    GuardarGravadosAoFalhar(
        destino,
        [&] {
          for (; !src.Eof();) {
            ctx.registro_lido = "Excipiente do produto " + src.Field("CD_PRODUTO").AsString();
            const auto materia = produtos(src.Field("CD_PRODUTO").AsInteger());
            // The excipient is looked up only when the raw material was found; if either is
            // absent, the pair is skipped.
            const auto excip =
                materia ? produtos(src.Field("CD_PRODUTO_EXCIPIENTE").AsInteger()) : std::nullopt;
            if (materia && excip) {
              excipiente.Nova({});
              excipiente.Definir("CODIGOGRUPO", materia->grupo);
              excipiente.Definir("CODIGOPRODUTO", materia->produto);
              excipiente.Definir("CODIGOGRUPOEXCIPIENTE", excip->grupo);
              excipiente.Definir("CODIGOPRODUTOEXCIPIENTE", excip->produto);
              excipiente.Definir("TIPOCALCULOEXCIPIENTE", 1);
              // With 2500 resolved pairs and a queue emptied by each send, two sends of 1000
              // happen here and the last 500 go out after the loop.
              if (retidos.size() >= kPorEnvio) enviar();
            }
            src.Next();
            // Skipped pairs count too, so the logged figure is pairs read, not rows inserted.
            ctx.ui.AtualizarRegistro(++contador);
          }
        },
        enviar);
    enviar();
    ctx.ui.ConcluirEtapa();
    ctx.log.RegistrarLog(kNomeLog, LinhaContagem("Encontrados: ", total, contador));
    ctx.controle.MarcarImportado(23);
  });
}

run::SentencasRotina SentencasMigrarExcipiente() {
  run::SentencasRotina s{{sql::origem::qu_DadosExcipiente},
                         {pg::qu_ManutencaoProdutoExcipiente, pg::us_ProdutoExcipiente_Insert},
                         {}};
  for (auto& t : SentencasPrimeiroProduto()) s.destino.push_back(std::move(t));
  return s;
}

}  // namespace migrations
