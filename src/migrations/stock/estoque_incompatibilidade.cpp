#include "migrations/stock/estoque_incompatibilidade.h"

#include <functional>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "db/query.h"
#include "migrations/stock/estoque_incompatibilidade_sql.h"
#include "routine/insercoes_pendentes.h"
#include "routine/rotina.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"

namespace migrations {
namespace pg = sql::destino;
namespace origem = sql::origem;

namespace {

constexpr std::size_t kPorEnvio = 1000;

struct Passagem {
  const char* etapa;      // progress step caption
  const char* nome_log;   // log caption on success
  const char* nome_erro;  // log caption on error
  int codigo;
};

// Walks the source products; `tratar` receives each one found in the
// target. Every source product counts. The rows `escrita` holds are sent
// every kPorEnvio and at the end, and those held before a failure are sent
// before it is reported, as when each was written at once.
void PercorrerProdutos(run::ContextoExecucao& ctx, const Passagem& p, InsercoesPendentes& escrita,
                       const std::function<void()>& preparar,
                       const std::function<void(const db::Query& src, const ProdutoDestino& chave,
                                                PrimeiroProdutoDoCodigo& busca)>& tratar) {
  // The error box shows the error's own message.
  ExecutarRotina(ctx, {p.nome_erro, ""}, [&](bool&) {
    preparar();
    PrimeiroProdutoDoCodigo busca(ctx.destino);
    ctx.ui.ExibirAviso(services::kCarregandoDados);
    db::Query src(ctx.origem, origem::kProdutosParaAcerto);
    src.Open();
    ctx.ui.FecharAviso();
    const std::int64_t total = src.RecordCount();
    ctx.ui.IniciarEtapa(p.etapa, std::to_string(total));
    std::int64_t contador = 0;
    GuardarGravadosAoFalhar(
        ctx.destino,
        [&] {
          for (; !src.Eof(); src.Next()) {
            ctx.ui.ProcessarEventos();
            ctx.registro_lido = "Produto " + src.Field("CDPRO").AsString();
            if (const auto chave = busca(src.Field("CDPRO").AsInteger()))
              tratar(src, *chave, busca);
            if (escrita.pendentes() >= kPorEnvio) escrita.Aplicar();
            ctx.ui.AtualizarRegistro(++contador);
          }
          escrita.Aplicar();
        },
        [&] { escrita.Aplicar(); });
    ctx.registro_lido.clear();
    ctx.ui.ConcluirEtapa();
    ctx.log.RegistrarLog(p.nome_log, LinhaContagem("Encontrados: ", total, contador));
    ctx.controle.MarcarImportado(p.codigo);
  });
}

}  // namespace

void AcertarEstoqueMinimo(run::ContextoExecucao& ctx) {
  InsercoesPendentes update(ctx.destino, pg::us_Produto_EstoqueMinimo,
                            InsercoesPendentes::Recusa::kInterrompe);
  // The first minimum stock of each product in branch 8, read at once.
  std::unordered_map<std::int64_t, db::Value> estoques;
  PercorrerProdutos(
      ctx, {"Acertar Estoque Minimo", "Acerta Estoque Minimo", "Acerta estoque minimo", 15}, update,
      [&] {
        db::Query q(ctx.origem, origem::kEstoquesMinimosFilial8);
        for (q.Open(); !q.Eof(); q.Next())
          estoques.try_emplace(q.FieldAt(0).AsInteger(), q.FieldAt(1));
      },
      [&](const db::Query& src, const ProdutoDestino& chave, PrimeiroProdutoDoCodigo&) {
        const db::Value& dose = src.Field("DOMAXD");
        const bool muda_dose = !dose.IsNull() && dose.AsFloat() != 0;
        const auto estoque = estoques.find(src.Field("CDPRO").AsInteger());
        const bool muda_estoque = estoque != estoques.end();
        // An unchanged row is not sent.
        if (!muda_dose && !muda_estoque) return;
        update.Nova("Produto " + src.Field("CDPRO").AsString());
        update.Definir("muda_dose", muda_dose);
        if (muda_dose) update.Definir("DOSEMAXIMADIARIAPRODUTO", dose);
        update.Definir("muda_estoque", muda_estoque);
        if (muda_estoque) update.Definir("ESTOQUEMINIMOPRODUTO", estoque->second);
        update.Definir("OLD_CODIGOGRUPO", chave.grupo);
        update.Definir("OLD_CODIGOPRODUTO", chave.produto);
      });
}

void MigrarIncompatibilidade(run::ContextoExecucao& ctx) {
  // A pair the target refuses is left out without a word; the routine goes
  // on.
  InsercoesPendentes insercao(ctx.destino, pg::us_ProdutoIncompatibilidade_Insert,
                              InsercoesPendentes::Recusa::kIgnora);
  // The incompatible codes of each product, and the pairs the target holds
  // (with those written here), read at once.
  std::unordered_map<std::int64_t, std::vector<std::int64_t>> incompativeis;
  std::set<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>> pares;
  PercorrerProdutos(
      ctx,
      {"Importar Incompatibilidades", "Migrar Incompatibilidades", "Migrar Incompatibilidades", 16},
      insercao,
      [&] {
        db::Query q(ctx.origem, origem::kIncompatibilidades);
        for (q.Open(); !q.Eof(); q.Next()) {
          // A null code matches no product.
          if (!q.FieldAt(1).IsNull())
            incompativeis[q.FieldAt(0).AsInteger()].push_back(q.FieldAt(1).AsInteger());
        }
        db::Query existentes(ctx.destino, pg::kParesIncompatibilidade);
        for (existentes.Open(); !existentes.Eof(); existentes.Next()) {
          pares.emplace(existentes.FieldAt(0).AsInteger(), existentes.FieldAt(1).AsInteger(),
                        existentes.FieldAt(2).AsInteger(), existentes.FieldAt(3).AsInteger());
        }
      },
      [&](const db::Query& src, const ProdutoDestino& chave, PrimeiroProdutoDoCodigo& busca) {
        const auto it = incompativeis.find(src.Field("CDPRO").AsInteger());
        if (it == incompativeis.end()) return;
        for (const std::int64_t codigo : it->second) {
          const auto outro = busca(codigo);
          if (!outro) continue;
          if (!pares.emplace(chave.grupo, chave.produto, outro->grupo, outro->produto).second)
            continue;
          insercao.Nova("Produto " + src.Field("CDPRO").AsString());
          insercao.Definir("CODIGOGRUPO", chave.grupo);
          insercao.Definir("CODIGOPRODUTO", chave.produto);
          insercao.Definir("CODIGOGRUPOINCOMPATIBILIDADE", outro->grupo);
          insercao.Definir("CODIGOPRODUTOINCOMPATIBILIDADE", outro->produto);
        }
      });
}

run::SentencasRotina SentencasAcertarEstoqueMinimo() {
  run::SentencasRotina s{{origem::kProdutosParaAcerto, origem::kEstoquesMinimosFilial8},
                         {pg::us_Produto_EstoqueMinimo},
                         {}};
  for (auto& t : SentencasPrimeiroProduto()) s.destino.push_back(std::move(t));
  return s;
}

run::SentencasRotina SentencasMigrarIncompatibilidade() {
  run::SentencasRotina s{{origem::kProdutosParaAcerto, origem::kIncompatibilidades},
                         {pg::us_ProdutoIncompatibilidade_Insert, pg::kParesIncompatibilidade},
                         {}};
  for (auto& t : SentencasPrimeiroProduto()) s.destino.push_back(std::move(t));
  return s;
}

}  // namespace migrations
