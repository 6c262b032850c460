/*
 * Holds product inserts and sends them as one batch, falling back to one row at a time when the
 * target refuses the batch. Gravar tries GravarJuntos first; after an error other than a lock
 * conflict it empties the queue and lets GravarUmAUm post the same rows again. Both paths share
 * linhas_, retidas_ and the insert row, and rely on the rows keeping their order in the queue.
 * Once falhou_ is set, GravarAposFalha writes nothing more.
 */
#include "migrations/registers/produto_pendentes.h"

#include "db/encoding.h"
#include "db/error.h"
#include "db/query.h"
#include "migrations/registers/produto_sql.h"
#include "schema/limpeza_adiada.h"
#include "schema/texto.h"

namespace migrations::produto {
namespace pg = sql::destino;

namespace {
constexpr const char* kObservacao = "OBSERVACAOPRODUTO";
constexpr const char* kAvisoVenda = "OBSERVACAOVENDAPRODUTO";
}  // namespace

ProdutosPendentes::ProdutosPendentes(db::PgConnection& destino, services::ArquivoAtomico& verificar)
    : destino_(destino),
      verificar_(verificar),
      retidas_(destino),
      qu_produto_(destino, retidas_, pg::us_Produto_Insert) {
  qu_produto_.AgruparAoEnviar();
  // This query serves for its column widths, not for its rows, so both codes are simply 0.
  db::Query colunas(destino, pg::qu_Produto);
  colunas.SetParam("VMI_PARCODIGOGRUPO", 0);
  colunas.SetParam("VMI_PARCODIGOPRODUTO", 0);
  db::NameMap<std::size_t> larguras = LargurasDasColunas(colunas);
  // The widths of the routine's field definitions, in place of the columns'.
  for (const auto& [campo, largura] :
       std::initializer_list<std::pair<const char*, std::size_t>>{{"CODIGODCB", 10},
                                                                  {"CODIGONCM", 10},
                                                                  {"CODIGOBARRAPRODUTO", 14},
                                                                  {"CODIGOCAS", 20},
                                                                  {"DESCRICAOPRODUTO", 50},
                                                                  {"DESCRICAOROTULOPRODUTO", 50},
                                                                  {"SIGLAUNIDADE", 10},
                                                                  {"SIGLAUNIDADEESTOQUE", 10}}) {
    larguras[campo] = largura;
  }
  // The map is moved away here, so an override of a width has to come before this line.
  qu_produto_.CortarTextos(std::move(larguras));
}

// Takes the line in UTF-8 and without its line end; the file receives CP1252 with CR LF.
void ProdutosPendentes::EscreverLinha(const std::string& linha) {
  verificar_.Acrescentar(db::Utf8ToCp1252(linha));
  verificar_.Acrescentar("\r\n");
}

// The two texts are passed apart from `linha` because the raw ones it holds are not what gets
// written: GravarJuntos passes the cleaned texts, GravarUmAUm passes none and fills them in later.
void ProdutosPendentes::Postar(const LinhaProduto& linha,
                               const std::optional<std::string>& observacao,
                               const std::optional<std::string>& aviso) {
  qu_produto_.Nova({});
  for (const auto& [campo, valor] : linha.campos) qu_produto_.Definir(campo, valor);
  qu_produto_.Definir(kObservacao, observacao ? db::Value(*observacao) : db::Value());
  qu_produto_.Definir(kAvisoVenda, aviso ? db::Value(*aviso) : db::Value());
}

void ProdutosPendentes::Gravar() {
  if (linhas_.empty()) return;
  try {
    GravarJuntos();
  } catch (const db::Error& e) {
    // GravarUmAUm queues the rows afresh and matches them to linhas_ by position, so leftovers of
    // the failed apply would shift each index.
    retidas_.Clear();
    if (db::IsLockConflict(e)) {
      // Another session's lock is no fault of any one row.
      linhas_.clear();
      falhou_ = true;
      throw;
    }
    // The replay writes the check lines itself; going on to the loop below would write them twice.
    GravarUmAUm();
    return;
  }
  for (const auto& l : linhas_) {
    if (l.verificar) EscreverLinha(*l.verificar);
  }
  linhas_.clear();
}

// The texts go out as one flat list, and the second loop must take them back in the same order and
// under the same conditions. A row with both texts followed by a row with only a notice gives
// three entries, read back with i = 0, 1 and 2.
void ProdutosPendentes::GravarJuntos() {
  std::vector<std::string> textos;
  for (const auto& l : linhas_) {
    if (l.observacao) textos.push_back(*l.observacao);
    if (l.aviso_venda) textos.push_back(*l.aviso_venda);
  }
  const std::vector<std::string> limpos = services::NormalizarTextos(destino_, textos);
  std::size_t i = 0;
  for (const auto& l : linhas_) {
    std::optional<std::string> observacao;
    std::optional<std::string> aviso;
    if (l.observacao) observacao = limpos[i++];
    if (l.aviso_venda) aviso = limpos[i++];
    Postar(l, observacao, aviso);
  }
  retidas_.Apply();
}

// The held rows replayed one at a time, each with its check line written
// and its texts cleaned just before it is sent, as when each row is
// inserted as it is posted.
void ProdutosPendentes::GravarUmAUm() {
  for (const auto& l : linhas_) Postar(l, std::nullopt, std::nullopt);
  const std::size_t obs = qu_produto_.Posicao(kObservacao);
  const std::size_t aviso = qu_produto_.Posicao(kAvisoVenda);
  try {
    retidas_.Replay(db::PendingWrites::OnRefusal::kStop, [&](std::size_t i) {
      const LinhaProduto& l = linhas_[i];
      if (l.verificar) EscreverLinha(*l.verificar);
      if (l.observacao) {
        // The text goes straight into the queued parameters rather than through Definir, so it is
        // cut to the column width here.
        retidas_.params(i)[obs] =
            qu_produto_.Cortado(kObservacao, services::NormalizarTexto(destino_, *l.observacao, 0));
      }
      if (l.aviso_venda) {
        retidas_.params(i)[aviso] = qu_produto_.Cortado(
            kAvisoVenda, services::NormalizarTexto(destino_, *l.aviso_venda, 0));
      }
    });
  } catch (...) {
    // The routine ends at the refused row: it and the rows after it are
    // never written.
    linhas_.clear();
    falhou_ = true;
    throw;
  }
  linhas_.clear();
}

void ProdutosPendentes::GravarAposFalha(const std::optional<std::string>& linha_da_falha) {
  // A refused row ended the routine before the failing one was begun.
  if (falhou_) return;
  // If this throws, the failing row's check line is not written, since the routine then ended at
  // an earlier row.
  Gravar();
  if (linha_da_falha) EscreverLinha(*linha_da_falha);
}

}  // namespace migrations::produto
