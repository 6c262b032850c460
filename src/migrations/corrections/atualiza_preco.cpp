#include "migrations/corrections/atualiza_preco.h"

#include <cstdint>
#include <string>

#include "db/query.h"
#include "migrations/corrections/atualiza_preco_sql.h"
#include "migrations/registers/produto_regras.h"
#include "routine/insercoes_pendentes.h"
#include "routine/leitura_adiante.h"
#include "routine/rotina.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"

namespace migrations {
namespace pg = sql::destino;
namespace origem = sql::origem;

namespace {

constexpr const char* kEtapa = "Atualizar Preços de Produtos";
// Updates held before they are sent.
constexpr std::size_t kProdutosPorEnvio = 1000;

}  // namespace

PrecosAtualizados RegraAtualizacaoPrecos(const db::Value& prcomn, double prcom, double prven,
                                         std::string_view moeda, double dolar, double paralelo) {
  // The cost bypasses the price rules and is handed on untouched; only the reference cost and
  // margin come from them.
  const auto p =
      produto::RegraPrecos(prcom, prven, moeda, dolar, paralelo, produto::LeituraPrecos::kComoVem);
  return {prcomn, p.custo_referencia, p.fator_referencia};
}

void AtualizarPrecos(run::ContextoExecucao& ctx) {
  const double dolar = produto::LerCotacao(ctx.parametros.Campo("ed_Dolar"));
  const double paralelo = produto::LerCotacao(ctx.parametros.Campo("ed_Paralelo"));
  // Opened before the routine's handler: a source that cannot give its
  // products stops the step in the driver.
  LeituraAdiante leitura(ctx.origem, origem::kPrecosProdutos);
  db::Query& src = leitura.consulta();
  {
    services::AvisoAberto aviso(ctx.ui, services::kCarregandoDados);
    leitura.Abrir();
  }
  ExecutarRotina(ctx, {"Atualizar Preços", "Erro ao importar atualizar preços!\r"}, [&](bool&) {
    const std::int64_t total = leitura.Contar();
    ctx.ui.IniciarEtapa(kEtapa, std::to_string(total));
    PrimeiroProdutoDoCodigo busca(ctx.destino);
    // Each update stands alone (the routine has no commit of its own): they
    // are held and sent together, and a failure keeps those before it.
    InsercoesPendentes alteracoes(ctx.destino, pg::us_Produto_AtualizaPreco,
                                  InsercoesPendentes::Recusa::kInterrompe);
    std::int64_t contador = 0;
    GuardarGravadosAoFalhar(
        ctx.destino,
        [&] {
          for (; !src.Eof();) {
            ctx.ui.ProcessarEventos();
            const std::int64_t codigo = src.Field("CDPRO").AsInteger();
            ctx.registro_lido = "Produto " + std::to_string(codigo);
            if (const auto chave = busca(codigo)) {
              const PrecosAtualizados p = RegraAtualizacaoPrecos(
                  src.Field("PRCOMN"), src.Field("PRCOM").AsFloat(), src.Field("PRVEN").AsFloat(),
                  src.Field("MOEDA").AsString(), dolar, paralelo);
              alteracoes.Nova(ctx.registro_lido);
              alteracoes.Definir("VALORCUSTOPRODUTO", p.custo);
              alteracoes.Definir("muda_referencia", p.custo_referencia.has_value());
              if (p.custo_referencia) {
                alteracoes.Definir("CUSTOREFERENCIAPRODUTO", *p.custo_referencia);
                alteracoes.Definir("FATORREFERENCIAPRODUTO", *p.fator_referencia);
              }
              alteracoes.Definir("OLD_CODIGOGRUPO", chave->grupo);
              alteracoes.Definir("OLD_CODIGOPRODUTO", chave->produto);
              if (alteracoes.pendentes() >= kProdutosPorEnvio) alteracoes.Aplicar();
            }
            src.Next();
            ctx.ui.AtualizarRegistro(++contador);
          }
          ctx.registro_lido.clear();
          alteracoes.Aplicar();
        },
        [&] { alteracoes.Aplicar(); });
    ctx.ui.ConcluirEtapa();
    ctx.log.RegistrarLog(kEtapa, LinhaContagem("Encontrados: ", total, contador));
    ctx.controle.MarcarImportado(1);
  });
}

run::SentencasRotina SentencasAtualizarPrecos() {
  run::SentencasRotina s{{origem::kPrecosProdutos}, {pg::us_Produto_AtualizaPreco}, {}};
  // The lookup by source code runs statements of its own, so they join the target list.
  for (auto& t : SentencasPrimeiroProduto()) s.destino.push_back(std::move(t));
  return s;
}

}  // namespace migrations
