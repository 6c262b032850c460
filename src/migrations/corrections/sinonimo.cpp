#include "migrations/corrections/sinonimo.h"

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/pending_writes.h"
#include "db/query.h"
#include "migrations/corrections/sinonimo_sql.h"
#include "routine/insercoes_pendentes.h"
#include "routine/leitura_adiante.h"
#include "routine/rotina.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"
#include "schema/base_origem.h"

namespace migrations {
namespace pg = sql::destino;
namespace origem = sql::origem;

namespace {

constexpr const char* kNomeLog = "Acerta Sinonimos";
constexpr std::size_t kPorEnvio = 1000;

// A source synonym as the target row takes it.
struct SinonimoLido {
  std::int64_t codigo;
  std::string descricao;
  double fator;
};

// The synonyms of every source product, by product code, each product's in
// the order the source gives them.
std::unordered_map<std::int64_t, std::vector<SinonimoLido>> LerSinonimos(db::Connection& origem) {
  std::unordered_map<std::int64_t, std::vector<SinonimoLido>> r;
  db::Query q(origem, origem::kTodosSinonimos);
  for (q.Open(); !q.Eof(); q.Next()) {
    const db::Value& produto = q.Field("CD_PRODUTO");
    if (produto.IsNull()) continue;
    const double codigo = produto.AsFloat();
    if (codigo < std::numeric_limits<std::int32_t>::min() ||
        codigo > std::numeric_limits<std::int32_t>::max()) {
      continue;
    }
    r[static_cast<std::int64_t>(codigo)].push_back(
        SinonimoLido{q.Field("PRO_PRO_ID").AsInteger(), q.Field("DESCR").AsString(),
                     q.Field("FT_EQUIVALENCIA").AsFloat()});
  }
  return r;
}

}  // namespace

void AcertarSinonimos(run::ContextoExecucao& ctx) {
  ExecutarRotina(ctx, {kNomeLog, "Erro ao acerta sinonimos!\r"}, [&ctx](bool&) {
    auto& destino = ctx.destino;
    ctx.ui.ExibirAviso(services::kCarregandoDados);
    LeituraAdiante leitura(ctx.origem, origem::qu_DadosProduto);
    db::Query& produtos = leitura.consulta();
    leitura.Abrir();
    ctx.ui.FecharAviso();
    // Held and sent together; a refused row is replayed alone and ends the
    // routine, the rows before it kept, as when each was inserted at once.
    db::PendingWrites retidos(destino);
    LinhaPendente sinonimo(destino, retidos, pg::qu_Sinonimo_Insert);
    sinonimo.AgruparAoEnviar();
    db::Query colunas(destino, pg::qu_Sinonimo);
    sinonimo.CortarTextos(LargurasDasColunas(colunas));
    const std::int64_t total = leitura.Contar();
    ctx.ui.IniciarEtapa("Acertar Sinonimos", std::to_string(total));
    const auto sinonimos = LerSinonimos(ctx.origem);
    // Nothing here adds, removes or re-keys products.
    PrimeiroProdutoDoCodigo busca(destino);
    const auto enviar = [&] { retidos.ApplyOrReplay(db::PendingWrites::OnRefusal::kStop); };
    std::int64_t processados = 0;
    std::int64_t gravados = 0;
    GuardarGravadosAoFalhar(
        destino,
        [&] {
          for (; !produtos.Eof();) {
            ctx.registro_lido = "Produto " + produtos.Field("CDPRO").AsString();
            const std::int64_t cdpro = produtos.Field("CDPRO").AsInteger();
            // The target is asked only for products that have synonyms: for
            // the others its answer changes nothing.
            const auto lidos = sinonimos.find(cdpro);
            // Several target products may carry the code: the first one
            // returned takes the synonyms.
            const auto produto = lidos == sinonimos.end() ? std::nullopt : busca(cdpro);
            if (produto) {
              for (const SinonimoLido& s : lidos->second) {
                sinonimo.Nova({});
                sinonimo.Definir("codigogrupo", produto->grupo);
                sinonimo.Definir("codigoproduto", produto->produto);
                sinonimo.Definir("codigosinonimo", s.codigo);
                // The label text is the name itself.
                sinonimo.Definir("descricaosinonimo", s.descricao);
                sinonimo.Definir("descricaorotulosinonimo", s.descricao);
                sinonimo.Definir("fatorequivalenciasinonimo", s.fator);
                ++gravados;
              }
              if (retidos.size() >= kPorEnvio) enviar();
            }
            produtos.Next();
            ctx.ui.AtualizarRegistro(++processados);
          }
        },
        enviar);
    enviar();
    destino.CommitPoint();
    ctx.ui.ConcluirEtapa();
    ctx.log.RegistrarLog(kNomeLog, LinhaContagem("Produtos Encontrados: ", total, gravados));
    ctx.controle.MarcarImportado(18);
  });
}

run::SentencasRotina SentencasAcertarSinonimos() {
  run::SentencasRotina s{{origem::kTodosSinonimos, origem::qu_DadosProduto},
                         {pg::qu_Sinonimo, pg::qu_Sinonimo_Insert},
                         {}};
  for (auto& t : SentencasPrimeiroProduto()) s.destino.push_back(std::move(t));
  return s;
}

}  // namespace migrations
