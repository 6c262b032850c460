/*
 * Completes products already in the target with source data: one routine brings the minimum stock
 * and maximum daily dose, the other the pairs of incompatible products. Both hand
 * PercorrerProdutos a function that it calls for each product BuscaProduto finds, while the walk
 * itself keeps the progress, the log and the imported mark. Writes go out one at a time, and
 * failures differ: an error in the stock update ends the walk, a refused pair is skipped.
 */
#include "migrations/estoque_incompatibilidade.h"

#include <functional>
#include <optional>

#include "datamodules/base_origem.h"
#include "datamodules/lumivar_pg.h"
#include "db/error.h"
#include "db/query.h"
#include "migrations/rotina.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"
#include "services/codigos.h"

namespace migrations {
namespace pg = datamodules::lumivar_pg;
namespace origem = datamodules::base_origem;

namespace {

// Holds copies of the key, so it stays valid after BuscaProduto runs its query again for another
// code.
struct ChaveProduto {
  std::int64_t grupo;
  std::int64_t produto;
};

struct Passagem {
  const char* etapa;      // progress step caption
  const char* nome_log;   // log caption on success
  const char* nome_erro;  // log caption on error
  int codigo;
};

// The first target product carrying a source code, if any.
class BuscaProduto {
 public:
  explicit BuscaProduto(db::PgConnection& destino) : busca_(destino, pg::qu_BuscaProduto2) {}
  // One query is closed and reopened for each code and only its first row is read, so its order
  // decides between products sharing a code.
  std::optional<ChaveProduto> operator()(std::int64_t codigo) {
    busca_.Close();
    busca_.SetParam("vmi_codigoproduto", codigo);
    busca_.Open();
    if (busca_.Eof()) return std::nullopt;
    return ChaveProduto{busca_.Field("codigogrupo").AsInteger(),
                        busca_.Field("codigoproduto").AsInteger()};
  }

 private:
  db::Query busca_;
};

// Walks the source products; `tratar` receives each one found in the
// target. Every source product counts.
void PercorrerProdutos(
    run::ContextoExecucao& ctx, const Passagem& p, BuscaProduto& busca,
    const std::function<void(const db::Query& src, const ChaveProduto& chave)>& tratar) {
  // The error box shows the error's own message.
  ExecutarRotina(ctx, {p.nome_erro, ""}, [&](bool&) {
    ctx.ui.ExibirAviso("Carregando dados...");
    db::Query src(ctx.origem, origem::qu_DadosProduto);
    src.Open();
    ctx.ui.FecharAviso();
    const std::int64_t total = src.RecordCount();
    ctx.ui.IniciarEtapa(p.etapa, std::to_string(total));
    std::int64_t contador = 0;
    for (; !src.Eof(); src.Next()) {
      ctx.ui.ProcessarEventos();
      ctx.registro_lido = "Produto " + src.Field("CDPRO").AsString();
      if (const auto chave = busca(src.Field("CDPRO").AsInteger())) tratar(src, *chave);
      ctx.ui.AtualizarRegistro(++contador);
    }
    ctx.registro_lido.clear();
    ctx.ui.ConcluirEtapa();
    ctx.log.RegistrarLog(p.nome_log, LinhaContagem("Encontrados: ", total, contador));
    // Reached only when the walk ends without an exception.
    ctx.controle.MarcarImportado(p.codigo);
  });
}

}  // namespace

// Sends one update per product with two independent changes, each under its own flag. With DOMAXD
// 0 and a minimum stock row, muda_dose is false and muda_estoque true, so the row goes out with an
// empty dose.
void AcertarEstoqueMinimo(run::ContextoExecucao& ctx) {
  BuscaProduto busca(ctx.destino);
  db::Query estoque(ctx.origem, origem::qu_BuscaEstoqueMinimo);
  db::Query update(ctx.destino, pg::us_Produto_EstoqueMinimo);
  PercorrerProdutos(
      ctx, {"Acertar Estoque Minimo", "Acerta Estoque Minimo", "Acerta estoque minimo", 15}, busca,
      [&](const db::Query& src, const ChaveProduto& chave) {
        const db::Value& dose = src.Field("DOMAXD");
        // Null and zero both mean there is no dose to bring over.
        const bool muda_dose = !dose.IsNull() && dose.AsFloat() != 0;
        estoque.Close();
        estoque.SetParam("vmi_parcdpro", src.Field("CDPRO").AsInteger());
        estoque.Open();
        // The row's presence decides, not its value: an ESTMI of zero still counts as a change.
        const bool muda_estoque = !estoque.Eof();
        // An unchanged row is not sent.
        if (!muda_dose && !muda_estoque) return;
        update.SetParam("muda_dose", muda_dose);
        // Set on each pass even when unused, because the query is shared by all products of the
        // walk.
        update.SetParam("DOSEMAXIMADIARIAPRODUTO", muda_dose ? dose : db::Value());
        update.SetParam("muda_estoque", muda_estoque);
        update.SetParam("ESTOQUEMINIMOPRODUTO",
                        muda_estoque ? estoque.Field("ESTMI") : db::Value());
        update.SetParam("OLD_CODIGOGRUPO", chave.grupo);
        update.SetParam("OLD_CODIGOPRODUTO", chave.produto);
        ctx.destino.Atomically([&update] { update.ExecSql(); }, true);
      });
}

// The same busca serves both sides of a pair: the walk finds the product, then the loop finds the
// incompatible one. A pair is inserted only when both are in the target and its count is zero.
void MigrarIncompatibilidade(run::ContextoExecucao& ctx) {
  BuscaProduto busca(ctx.destino);
  db::Query incompativeis(ctx.origem, origem::qu_BuscaIncompatibilidade);
  db::Query conta(ctx.destino, pg::kContaIncompatibilidade);
  db::Query insere(ctx.destino, pg::us_ProdutoIncompatibilidade_Insert);
  PercorrerProdutos(
      ctx,
      {"Importar Incompatibilidades", "Migrar Incompatibilidades", "Migrar Incompatibilidades", 16},
      busca, [&](const db::Query& src, const ChaveProduto& chave) {
        incompativeis.Close();
        incompativeis.SetParam("vmi_parcdpro", src.Field("CDPRO").AsInteger());
        for (incompativeis.Open(); !incompativeis.Eof(); incompativeis.Next()) {
          const db::Value& codigo = incompativeis.Field("CDICP");
          if (codigo.IsNull()) continue;  // matches no product
          const auto outro = busca(codigo.AsInteger());
          if (!outro) continue;
          conta.Close();
          conta.SetParam("vmi_codigogrupo", chave.grupo);
          conta.SetParam("vmi_codigoproduto", chave.produto);
          conta.SetParam("vmi_codigogrupoincompatibilidade", outro->grupo);
          conta.SetParam("vmi_codigoprodutoincompatibilidade", outro->produto);
          conta.Open();
          // Counted just before each insert, so a pair the source repeats is checked again after
          // its first insert.
          if (conta.FieldAt(0).AsInteger() != 0) continue;
          insere.SetParam("CODIGOGRUPO", chave.grupo);
          insere.SetParam("CODIGOPRODUTO", chave.produto);
          insere.SetParam("CODIGOGRUPOINCOMPATIBILIDADE", outro->grupo);
          insere.SetParam("CODIGOPRODUTOINCOMPATIBILIDADE", outro->produto);
          // A pair the target refuses is left out; the routine goes on.
          try {
            // The handler takes only db::Error, from the insert or from Confirmar; another
            // exception leaves the walk.
            ctx.destino.Atomically([&insere] { insere.ExecSql(); }, true);
            services::Confirmar(ctx.destino);
          } catch (const db::Error&) {
          }
        }
      });
}

}  // namespace migrations
