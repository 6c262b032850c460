/*
 * Copies the links between products and their excipients from the source to the target. Each
 * source row names two product codes; both are turned into the target's group and product pair,
 * and a row is inserted only when both are found. The products must therefore be in the target
 * before this runs.
 */
#include "migrations/excipiente.h"

#include <optional>

#include "datamodules/base_origem.h"
#include "datamodules/lumivar_pg.h"
#include "db/dataset.h"
#include "db/query.h"
#include "migrations/rotina.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"
#include "services/codigos.h"

namespace migrations {
namespace pg = datamodules::lumivar_pg;

namespace {

constexpr const char* kNomeLog = "Migrar Excipientes";

struct ChaveProduto {
  std::int64_t grupo;
  std::int64_t produto;
};

// The first target product that carries the source product code.
std::optional<ChaveProduto> BuscarProduto(db::Query& busca, std::int64_t codigo) {
  // One query object serves both look-ups of a row, so the key is copied out before the next call
  // replaces the result.
  busca.SetParam("vmi_codigoproduto", codigo);
  busca.Open();
  if (busca.Eof()) return std::nullopt;
  return ChaveProduto{busca.Field("codigogrupo").AsInteger(),
                      busca.Field("codigoproduto").AsInteger()};
}

}  // namespace

void MigrarExcipiente(run::ContextoExecucao& ctx) {
  ExecutarRotina(ctx, {kNomeLog, "Erro ao importar excipiente!\r"}, [&ctx](bool&) {
    auto& destino = ctx.destino;
    ctx.ui.ExibirAviso("Carregando dados...");
    db::Query src(ctx.origem, datamodules::base_origem::qu_DadosExcipiente);
    src.Open();
    ctx.ui.FecharAviso();
    db::Dataset excipiente(destino, pg::qu_ManutencaoProdutoExcipiente,
                           {pg::us_ProdutoExcipiente_Insert, "", ""}, /*cached_updates=*/true);
    // The dataset is only appended to, so it is opened for key 0/0 rather than for a real product.
    excipiente.SetParam("VMI_PARCODIGOGRUPO", 0);
    excipiente.SetParam("VMI_PARCODIGOPRODUTO", 0);
    excipiente.Open();
    const std::int64_t total = src.RecordCount();
    ctx.ui.IniciarEtapa("Importar Excipientes", std::to_string(total));
    db::Query busca(destino, pg::qu_BuscaProduto2);
    std::int64_t contador = 0;
    for (; !src.Eof();) {
      ctx.registro_lido = "Excipiente do produto " + src.Field("CD_PRODUTO").AsString();
      const auto materia = BuscarProduto(busca, src.Field("CD_PRODUTO").AsInteger());
      // Without the main product the pair cannot be written, so the second look-up is skipped.
      const auto excip = materia
                             ? BuscarProduto(busca, src.Field("CD_PRODUTO_EXCIPIENTE").AsInteger())
                             : std::nullopt;
      if (materia && excip) {
        excipiente.Append();
        excipiente.Set("CODIGOGRUPO", materia->grupo);
        excipiente.Set("CODIGOPRODUTO", materia->produto);
        excipiente.Set("CODIGOGRUPOEXCIPIENTE", excip->grupo);
        excipiente.Set("CODIGOPRODUTOEXCIPIENTE", excip->produto);
        excipiente.Set("TIPOCALCULOEXCIPIENTE", 1);
        excipiente.Post();
        // Each link is sent and confirmed before the next source row is read.
        excipiente.ApplyUpdates();
        services::Confirmar(destino);
      }
      src.Next();
      // Skipped rows count too: 10 read with 3 unmatched gives 10, not 7.
      ctx.ui.AtualizarRegistro(++contador);
    }
    ctx.ui.ConcluirEtapa();
    ctx.log.RegistrarLog(kNomeLog, LinhaContagem("Encontrados: ", total, contador));
    // Reached only when no row threw; 23 is this option's number in TabelaEtapas.
    ctx.controle.MarcarImportado(23);
  });
}

}  // namespace migrations
