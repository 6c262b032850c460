#include "migrations/registers/codigo_barras.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "db/query.h"
#include "migrations/registers/codigo_barras_sql.h"
#include "routine/insercoes_pendentes.h"
#include "routine/rotina.h"
#include "run/log_migracao.h"
#include "schema/codigos.h"
#include "schema/lumivar_pg.h"

namespace migrations {
namespace pg = sql::destino;
namespace origem = sql::origem;

namespace {

constexpr const char* kNomeLog = "Migrar Códigos Barras";
// Barcodes held before they are sent.
constexpr std::size_t kCodigosPorEnvio = 1000;

using ChaveProduto = std::pair<std::int64_t, std::int64_t>;  // group, product

// The keys of the target's products. Nothing else writes PRODUTO while the
// barcodes are migrated, so the set answers the existence check of each
// source row.
std::set<ChaveProduto> CarregarProdutos(db::PgConnection& destino) {
  std::set<ChaveProduto> chaves;
  db::Query q(destino, pg::kProdutosEmOrdem);
  for (q.Open(); !q.Eof(); q.Next()) {
    chaves.emplace(q.FieldAt(0).AsInteger(), q.FieldAt(1).AsInteger());
  }
  return chaves;
}

// Walks the source rows. Each insert is followed by a commit point; the
// inserts are held and sent together, so the first send (and the end of
// the routine) closes the level the routine began and later ones are kept
// alone, as the one-by-one inserts would be.
std::int64_t GravarCodigos(run::ContextoExecucao& ctx, db::Query& src) {
  const std::set<ChaveProduto> produtos = CarregarProdutos(ctx.destino);
  InsercoesPendentes codigos(ctx.destino, pg::kInsereCodigoBarra,
                             InsercoesPendentes::Recusa::kInterrompe);
  auto enviar = [&] {
    codigos.Aplicar();
    services::Confirmar(ctx.destino);
  };
  std::int64_t contador = 0;
  GuardarGravadosAoFalhar(
      ctx.destino,
      [&] {
        for (; !src.Eof(); src.Next()) {
          ctx.ui.ProcessarEventos();
          const db::Value& grupo = src.Field("codigogrupo");
          const db::Value& produto = src.Field("codigoproduto");
          ctx.registro_lido = "Código de barras " + produto.AsString() + " / " +
                              src.Field("codigobarra").AsString();
          ++contador;
          // A null code finds no product.
          if (!grupo.IsNull() && !produto.IsNull()) {
            const ChaveProduto chave{grupo.AsInteger(), produto.AsInteger()};
            if (chave.first != 0 && chave.second != 0 && produtos.contains(chave)) {
              codigos.Nova(ctx.registro_lido);
              codigos.Definir("codigogrupo", chave.first);
              codigos.Definir("codigoproduto", chave.second);
              codigos.Definir("codigobarra", src.Field("codigobarra"));
              if (codigos.pendentes() >= kCodigosPorEnvio) enviar();
            }
          }
          ctx.ui.AtualizarRegistro(contador);
        }
        ctx.registro_lido.clear();
        enviar();
      },
      [&] { codigos.Aplicar(); });
  return contador;
}

}  // namespace

void MigrarCodigoBarras(run::ContextoExecucao& ctx) {
  ExecutarRotina(ctx, {kNomeLog, "ERRO AO IMPORTAR CODIGO BARRA !\r"}, [&ctx](bool& iniciou) {
    ctx.destino.StartTransaction();
    iniciou = true;
    db::Query src(ctx.origem, origem::qu_DadosCodigoBarra);
    src.Open();
    const std::int64_t total = src.RecordCount();
    ctx.ui.IniciarEtapa(kNomeLog, std::to_string(total));
    // Without source rows nothing is prepared.
    const std::int64_t contador = src.Eof() ? 0 : GravarCodigos(ctx, src);
    services::Confirmar(ctx.destino);
    ctx.ui.ConcluirEtapa();
    // Every source row counts, inserted or not.
    ctx.log.RegistrarLog(kNomeLog, LinhaContagem("Códigos Barras Encontrados: ", total, contador));
  });
}

run::SentencasRotina SentencasMigrarCodigoBarras() {
  return {{origem::qu_DadosCodigoBarra}, {pg::kProdutosEmOrdem, pg::kInsereCodigoBarra}, {}};
}

}  // namespace migrations
