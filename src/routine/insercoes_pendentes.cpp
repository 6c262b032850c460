/*
 * Holds inserts as rows of parameter values and sends them in bulk, and gives the routines their
 * lookups of codes, states, addresses and products and the restart of sequences. LinhaPendente
 * appends a row to the queue with Nova and fills it by parameter name with Definir, which writes
 * to the last row held, so Nova must come first. InsercoesPendentes owns such a queue and applies
 * it under one refusal policy, while GuardarGravadosAoFalhar sends what was held before a failure.
 */
#include "routine/insercoes_pendentes.h"

#include "db/dataset.h"
#include "db/error.h"
#include "db/named_params.h"
#include "db/query.h"
#include "routine/rotina.h"
#include "run/log_migracao.h"
#include "schema/codigos.h"
#include "schema/lumivar_pg.h"

namespace migrations {
namespace pg = sql::destino;

LinhaPendente::LinhaPendente(db::PgConnection& destino, db::PendingWrites& fila,
                             std::string_view sql)
    : insercao_(destino.Prepare(sql)), fila_(fila) {
  // Parameter positions are indexed once here, so Definir can look a name up for each value
  // without searching the statement again.
  const auto& nomes = insercao_->param_names();
  for (std::size_t i = 0; i < nomes.size(); ++i) posicao_.Add(nomes[i], i);
}

void LinhaPendente::Nova(std::string chave) {
  // The row starts with one default-constructed value per parameter; those that Definir does not
  // set are sent that way.
  fila_.Hold(*insercao_, std::vector<db::Value>(insercao_->param_names().size()), std::move(chave));
}

void LinhaPendente::Nova(std::string chave, const std::function<void()>& preencher) {
  // The size before the insertion is the new row's index: with 5 rows held, the new one is at 5,
  // and a failure in preencher drops from 5 on, so no half-filled row stays to be sent.
  const std::size_t posicao = fila_.size();
  Nova(std::move(chave));
  try {
    preencher();
  } catch (...) {
    fila_.DropFrom(posicao);
    throw;
  }
}

std::size_t LinhaPendente::Posicao(std::string_view parametro) const {
  const auto posicao = posicao_.Find(parametro);
  if (!posicao) {
    throw db::Error("parameter '" + std::string(parametro) + "' not found", {}, insercao_->sql());
  }
  return *posicao;
}

void LinhaPendente::Definir(std::string_view parametro, db::Value valor) {
  // Needs at least one row in the queue, since the index is its size minus one. The value is cut
  // to the column's width before it is stored.
  fila_.params(fila_.size() - 1)[Posicao(parametro)] = Cortado(parametro, std::move(valor));
}

db::Value LinhaPendente::Cortado(std::string_view parametro, db::Value valor) const {
  if (larguras_.empty()) return valor;
  const auto largura = larguras_.find(parametro);
  // A parameter with no known width keeps its value whole.
  return largura == larguras_.end() ? valor : db::CutToWidth(std::move(valor), largura->second);
}

db::NameMap<std::size_t> LargurasDasColunas(db::Query& consulta) {
  // The column descriptions are read while the query is open; no row is consumed here.
  consulta.Open();
  auto larguras = db::TextWidths(consulta.columns());
  consulta.Close();
  return larguras;
}

InsercoesPendentes::InsercoesPendentes(db::PgConnection& destino, std::string_view sql,
                                       Recusa recusa)
    : linhas_(destino), insercao_(destino, linhas_, sql), recusa_(recusa) {
  linhas_.GroupOnSend({insercao_.insercao()});
}

void InsercoesPendentes::Aplicar() {
  linhas_.ApplyOrReplay(recusa_ == Recusa::kIgnora ? db::PendingWrites::OnRefusal::kSkip
                                                   : db::PendingWrites::OnRefusal::kStop);
}

// Runs laco and, when it fails, still sends and commits the rows held before the failure, then
// raises that failure again. A lock conflict skips the sending.
void GuardarGravadosAoFalhar(db::PgConnection& destino, const std::function<void()>& laco,
                             const std::function<void()>& enviar) {
  try {
    laco();
  } catch (const std::exception& falha) {
    // Rows refused for another session's lock would only wait again.
    if (const auto* e = dynamic_cast<const db::Error*>(&falha);
        e != nullptr && db::IsLockConflict(*e)) {
      throw;
    }
    try {
      // PostgreSQL refuses further statements in a failed transaction until it is rolled back, so
      // this must come before enviar.
      if (destino.ServerTransactionFailed()) destino.ExecuteDirect("ROLLBACK");
      enviar();
      destino.CommitPoint();
    } catch (const std::exception& outra) {
      // Both are reported: the failure, and that rows before it were lost.
      throw db::Error(std::string(falha.what()) + "\n" + outra.what());
    }
    // Rethrows the original exception with its own type, so callers can still tell a db::Error
    // from others.
    throw;
  }
}

std::unordered_set<std::int64_t> CarregarCodigos(db::PgConnection& destino, const char* sql) {
  std::unordered_set<std::int64_t> codigos;
  db::Query q(destino, sql);
  // Codes that repeat in the result collapse into one entry of the set.
  for (q.Open(); !q.Eof(); q.Next()) codigos.insert(q.FieldAt(0).AsInteger());
  return codigos;
}

std::unordered_set<std::string> CarregarSiglasEstado(db::PgConnection& destino) {
  std::unordered_set<std::string> siglas;
  db::Query q(destino, pg::kSiglasEstado);
  for (q.Open(); !q.Eof(); q.Next()) siglas.insert(q.FieldAt(0).AsString());
  return siglas;
}

// With a highest code of 120, nothing processed gives "121" and 30 processed gives "150". An empty
// table with nothing processed gives "0".
std::string ValorReinicio(std::int64_t maior_codigo, std::int64_t processados) {
  if (processados == 0 && maior_codigo > 0) return std::to_string(maior_codigo + 1);
  return std::to_string(maior_codigo + processados);
}

CodigosEndereco BuscarOuCriarEndereco(services::BuscasDestino& buscas, const db::Value& bairro,
                                      const db::Value& cidade, std::int64_t& contador_bairro,
                                      std::int64_t& contador_cidade,
                                      const std::function<void()>& antes_de_criar) {
  CodigosEndereco r;
  // A null name is not looked up or created, and its code keeps the default from CodigosEndereco.
  // The counters go by reference, so the caller's own variables are the ones in use.
  if (!bairro.IsNull()) {
    r.bairro = buscas.BuscarOuCriarBairro(bairro.AsString(), contador_bairro, antes_de_criar);
  }
  if (!cidade.IsNull()) {
    r.cidade = buscas.BuscarOuCriarCidade(cidade.AsString(), contador_cidade, antes_de_criar);
  }
  return r;
}

void ReiniciarERegistrar(run::ContextoExecucao& ctx, const SequenciaDoTipo& seq,
                         std::int64_t processados, const char* nome_log, const char* inicio_linha,
                         std::int64_t total) {
  // The restart comes before the log line, so a restart that raises leaves no count logged for the
  // type.
  services::ReiniciarSequencia(
      ctx.destino, ctx.ui, seq.sequencia,
      ValorReinicio(services::MaiorCodigo(ctx.destino, ctx.ui, seq.tabela, seq.coluna),
                    processados));
  ctx.log.RegistrarLog(nome_log, LinhaContagem(inicio_linha, total, processados));
}

PrimeiroProdutoDoCodigo::PrimeiroProdutoDoCodigo(db::PgConnection& destino)
    : busca_(destino, pg::qu_BuscaProduto2) {
  db::Query todos(destino, pg::kProdutosEmOrdem);
  for (todos.Open(); !todos.Eof(); todos.Next()) {
    const std::int64_t codigo = todos.FieldAt(1).AsInteger();
    // Column 0 is the group and column 1 the product code, which is also the key. Rows are handed
    // over in the order of the query.
    produtos_.Ler(codigo, ProdutoDestino{todos.FieldAt(0).AsInteger(), codigo});
  }
}

bool PrimeiroProdutoDoCodigo::Pergunta(std::int64_t codigo) const {
  return produtos_.Pergunta(codigo);
}

std::optional<ProdutoDestino> PrimeiroProdutoDoCodigo::operator()(std::int64_t codigo) {
  // The lambda is the query for a single code, given to produtos_ to use as its fallback; it
  // answers nullopt when the target has no such product.
  return produtos_.Buscar(codigo, [&]() -> std::optional<ProdutoDestino> {
    // busca_ is reused between calls, so the previous result is closed before the new parameter is
    // set.
    busca_.Close();
    busca_.SetParam("vmi_codigoproduto", codigo);
    busca_.Open();
    if (busca_.Eof()) return std::nullopt;
    return ProdutoDestino{busca_.Field("codigogrupo").AsInteger(),
                          busca_.Field("codigoproduto").AsInteger()};
  });
}

// Lists the two statements PrimeiroProdutoDoCodigo runs; a change to its queries must be repeated
// here.
std::vector<std::string> SentencasPrimeiroProduto() {
  return {pg::kProdutosEmOrdem, pg::qu_BuscaProduto2};
}

std::vector<std::string> SentencasSiglasEstado() {
  return {pg::kSiglasEstado};
}

}  // namespace migrations
