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
      qu_produto_(destino, pg::qu_Produto, db::UpdateSql{pg::us_Produto_Insert, {}, {}}, true) {
  // The widths of the routine's field definitions.
  for (const auto& [campo, largura] :
       std::initializer_list<std::pair<const char*, std::size_t>>{{"CODIGODCB", 10},
                                                                  {"CODIGONCM", 10},
                                                                  {"CODIGOBARRAPRODUTO", 14},
                                                                  {"CODIGOCAS", 20},
                                                                  {"DESCRICAOPRODUTO", 50},
                                                                  {"DESCRICAOROTULOPRODUTO", 50},
                                                                  {"SIGLAUNIDADE", 10},
                                                                  {"SIGLAUNIDADEESTOQUE", 10}}) {
    qu_produto_.SetFieldWidth(campo, largura);
  }
  qu_produto_.SetParam("VMI_PARCODIGOGRUPO", 0);
  qu_produto_.SetParam("VMI_PARCODIGOPRODUTO", 0);
  qu_produto_.Open();
}

void ProdutosPendentes::EscreverLinha(const std::string& linha) {
  verificar_.Acrescentar(db::Utf8ToCp1252(linha));
  verificar_.Acrescentar("\r\n");
}

void ProdutosPendentes::Postar(const LinhaProduto& linha,
                               const std::optional<std::string>& observacao,
                               const std::optional<std::string>& aviso) {
  qu_produto_.Append();
  for (const auto& [campo, valor] : linha.campos) qu_produto_.Set(campo, valor);
  qu_produto_.Set(kObservacao, observacao ? db::Value(*observacao) : db::Value());
  qu_produto_.Set(kAvisoVenda, aviso ? db::Value(*aviso) : db::Value());
  qu_produto_.Post();
}

void ProdutosPendentes::Gravar() {
  if (linhas_.empty()) return;
  try {
    GravarJuntos();
  } catch (const db::Error& e) {
    qu_produto_.Cancel();
    qu_produto_.CancelUpdates();
    if (db::IsLockConflict(e)) {
      // Another session's lock is no fault of any one row.
      linhas_.clear();
      falhou_ = true;
      throw;
    }
    GravarUmAUm();
    return;
  }
  for (const auto& l : linhas_) {
    if (l.verificar) EscreverLinha(*l.verificar);
  }
  linhas_.clear();
}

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
  qu_produto_.ApplyUpdates();
}

// The held rows replayed one at a time, each with its check line written
// and its texts cleaned just before it is sent, as when each row is
// inserted as it is posted.
void ProdutosPendentes::GravarUmAUm() {
  for (const auto& l : linhas_) Postar(l, std::nullopt, std::nullopt);
  const std::size_t obs = qu_produto_.InsertParamIndex(kObservacao);
  const std::size_t aviso = qu_produto_.InsertParamIndex(kAvisoVenda);
  auto& retidas = qu_produto_.pending();
  try {
    retidas.Replay(db::PendingWrites::OnRefusal::kStop, [&](std::size_t i) {
      const LinhaProduto& l = linhas_[i];
      if (l.verificar) EscreverLinha(*l.verificar);
      if (l.observacao) {
        retidas.params(i)[obs] =
            qu_produto_.Cut(kObservacao, services::NormalizarTexto(destino_, *l.observacao, 0));
      }
      if (l.aviso_venda) {
        retidas.params(i)[aviso] =
            qu_produto_.Cut(kAvisoVenda, services::NormalizarTexto(destino_, *l.aviso_venda, 0));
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
  Gravar();
  if (linha_da_falha) EscreverLinha(*linha_da_falha);
}

}  // namespace migrations::produto
