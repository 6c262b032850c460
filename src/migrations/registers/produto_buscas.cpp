/*
 * Look-ups on the target that keep each answer in memory, so that a repeated key costs no second
 * round trip. DCB and NCM are loaded whole on first use; lists, units, suppliers and CAS counts
 * are asked one key at a time through member queries, closed and reopened for each new key. Map
 * look-ups use the text as services::FormaNoDestino gives it, while the SQL parameter gets the
 * text as received. The two look-ups that may create a group call the caller's callback, insert,
 * commit, and then read the code back.
 */
#include "migrations/registers/produto_buscas.h"

#include "db/error.h"
#include "migrations/registers/produto_sql.h"
#include "schema/codigos.h"
#include "schema/lumivar_pg.h"
#include "schema/texto.h"

namespace migrations::produto {
namespace pg = sql::destino;

namespace {

// LIKE treats these as wildcards or escapes; a text without them is a plain
// prefix.
bool PrefixoSimples(const std::string& s) {
  return s.find_first_of("%_\\") == std::string::npos;
}

}  // namespace

// The list is emptied first, so a second call replaces it. The statement has no ORDER BY: where
// two groups share a SETORFC, the first row the database returns comes first here and is the one
// GrupoEmMemoria picks.
void CarregarGruposSetor(db::PgConnection& destino, TGrupos& grupos) {
  grupos.clear();
  db::Query q(destino, pg::kGruposSetor);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    grupos.push_back(TGrupo{static_cast<std::int32_t>(q.Field("codigogrupo").AsInteger()),
                            q.Field("setorfc").AsString()});
  }
}

// The connection is kept by reference and must outlive this object. `grupos` is a snapshot of the
// target's groups, and afterwards only GrupoDoSetor adds to it.
BuscasProduto::BuscasProduto(db::PgConnection& destino, TGrupos grupos)
    : destino_(destino),
      grupos_(std::move(grupos)),
      qu_busca_lista_(destino, pg::qu_BuscaListaControlado),
      qu_busca_und_(destino, pg::qu_BuscaUnd),
      qu_busca_cnpj_(destino, pg::qu_BuscaCnpj),
      qu_conta_cas_(destino, pg::kContaCas),
      qu_grupo_setor_(destino, pg::kCodigoGrupoSetor) {}

// A prefix test, wider than the one in GrupoDoSetor: with a single group "12", the text "1" gives
// true here, yet GrupoDoSetor(1) finds no equal text and creates a group.
bool BuscasProduto::ExisteGrupoSetor(const std::string& setor) {
  if (PrefixoSimples(setor)) {
    const std::string forma = services::FormaNoDestino(setor);
    for (const auto& g : grupos_) {
      if (g.setorfc.rfind(forma, 0) == 0) return true;
    }
    return false;
  }
  // Text with a wildcard or backslash goes to the database, so that LIKE itself decides what it
  // matches. This answer is not kept.
  db::Query q(destino_, pg::kContaGrupoSetor);
  q.SetParam("VMS_SETOR", setor + "%");
  q.Open();
  return !q.Eof() && q.Field("qtde").AsInteger() > 0;
}

std::optional<std::int64_t> BuscasProduto::GrupoEmMemoria(const std::string& setor) const {
  for (const auto& g : grupos_) {
    if (g.setorfc == setor) return g.codigo;
  }
  return std::nullopt;
}

// Setor 7 becomes the text "7"; a group held with exactly that SETORFC answers at once. Otherwise
// the callback runs ahead of the insert, so that what the caller holds reaches the target before
// the new group is committed.
std::int64_t BuscasProduto::GrupoDoSetor(std::int64_t setor,
                                         const std::function<void()>& antes_de_criar) {
  const std::string texto = std::to_string(setor);
  if (auto codigo = GrupoEmMemoria(texto)) return *codigo;
  antes_de_criar();
  db::Query ins(destino_, pg::kInsereGrupoSetor);
  ins.SetParam("VMS_DESCRICAO", texto + " - NOVO GRUPO");
  ins.SetParam("VMS_SETOR", texto);
  ins.ExecSql();
  services::Confirmar(destino_);
  // The code is drawn from a sequence inside the insert, so it has to be read back by SETORFC.
  qu_grupo_setor_.Close();
  qu_grupo_setor_.SetParam("VMS_SETOR", texto);
  qu_grupo_setor_.Open();
  // Looking again after an insert that left no row would insert forever.
  if (qu_grupo_setor_.Eof()) {
    throw db::Error("o grupo de SETORFC " + texto + " foi inserido mas não foi encontrado");
  }
  const auto codigo = static_cast<std::int32_t>(qu_grupo_setor_.Field("codigogrupo").AsInteger());
  // Kept so that the next product of this setor finds the group in memory instead of inserting a
  // second one.
  grupos_.push_back(TGrupo{codigo, texto});
  return codigo;
}

std::int64_t BuscasProduto::GrupoAcabadoPadrao(const std::function<void()>& antes_de_criar) {
  if (grupo_acabado_) return *grupo_acabado_;
  const auto menor = [this]() -> std::optional<std::int64_t> {
    db::Query q(destino_, pg::kMenorGrupoAcabado);
    q.Open();
    // min() gives one row even when no group matches, with null in it, so it is the null test that
    // tells there is no group of type 2.
    if (q.Eof() || q.FieldAt(0).IsNull()) return std::nullopt;
    return q.FieldAt(0).AsInteger();
  };
  grupo_acabado_ = menor();
  if (!grupo_acabado_) {
    antes_de_criar();
    destino_.ExecuteDirect(pg::kInsereGrupoAcabadoPadrao);
    services::Confirmar(destino_);
    grupo_acabado_ = menor();
    // Looking again after an insert that left no row would insert forever.
    if (!grupo_acabado_) throw db::Error("o grupo ACABADO foi inserido mas não foi encontrado");
  }
  return *grupo_acabado_;
}

// Columns are read by position: the code from the first, the id from the second. The statements
// passed in must keep that order.
void BuscasProduto::CarregarTabela(db::PgConnection& destino, const char* sql, Tabela& tabela) {
  db::Query q(destino, sql);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    // The first row of a code answers, as the look-up by code would.
    tabela.try_emplace(q.FieldAt(0).AsString(), q.FieldAt(1).AsInteger());
  }
}

// The optional is set on the first call even when the table turns out empty, so an empty DCB is
// not read again for each product.
std::int64_t BuscasProduto::BuscarIdDcb(const std::string& codigo) {
  if (!dcb_) CarregarTabela(destino_, pg::kTodosDcb, dcb_.emplace());
  auto it = dcb_->find(services::FormaNoDestino(codigo));
  return it == dcb_->end() ? 0 : it->second;
}

std::int64_t BuscasProduto::BuscarIdNcm(const std::string& codigo) {
  if (!ncm_) CarregarTabela(destino_, pg::kTodosNcm, ncm_.emplace());
  auto it = ncm_->find(services::FormaNoDestino(codigo));
  return it == ncm_->end() ? 0 : it->second;
}

bool BuscasProduto::ExisteListaControlado(const std::string& codigo) {
  const std::string chave = services::FormaNoDestino(codigo);
  // A code that was not found is kept as false, so absent codes are asked only once too.
  if (auto it = listas_.find(chave); it != listas_.end()) return it->second;
  qu_busca_lista_.Close();
  qu_busca_lista_.SetParam("VMS_PARCODIGOLISTACONTROLADO", codigo);
  qu_busca_lista_.Open();
  return listas_[chave] = !qu_busca_lista_.Eof();
}

int BuscasProduto::ClassificarListaControlado(const std::string& codigo) {
  // The comparison is case-sensitive, and these two codes are answered without asking the target.
  if (codigo == "AM" || codigo == "AA") return 1;
  return ExisteListaControlado(codigo) ? 2 : 0;
}

// The first product to bring a number gets it: for a number new to the target, the first call
// counts 0 rows, records it and returns true, and a second call returns false.
bool BuscasProduto::RegistrarCodigoCas(const std::string& cas) {
  const std::string chave = services::FormaNoDestino(cas);
  if (cas_pendentes_.contains(chave)) return false;
  // Looked up before cas_no_destino_, which may still hold the false it stored before this run
  // took the number. Once the pending set is emptied, this set alone remembers it.
  bool no_destino = cas_gravados_.contains(chave);
  if (!no_destino) {
    auto it = cas_no_destino_.find(chave);
    if (it == cas_no_destino_.end()) {
      qu_conta_cas_.Close();
      qu_conta_cas_.SetParam("VMS_CAS", cas);
      qu_conta_cas_.Open();
      const bool existe = !qu_conta_cas_.Eof() && qu_conta_cas_.Field("qtde").AsInteger() != 0;
      it = cas_no_destino_.emplace(chave, existe).first;
    }
    no_destino = it->second;
  }
  if (no_destino) return false;
  cas_pendentes_.insert(chave);
  cas_gravados_.insert(chave);
  return true;
}

bool BuscasProduto::ExisteUnidade(const std::string& sigla) {
  const std::string chave = services::FormaNoDestino(sigla);
  if (auto it = unidades_.find(chave); it != unidades_.end()) return it->second;
  qu_busca_und_.Close();
  qu_busca_und_.SetParam("VMS_PARSIGLA", sigla);
  qu_busca_und_.Open();
  return unidades_[chave] = !qu_busca_und_.Eof();
}

std::optional<std::int64_t> BuscasProduto::FornecedorPorCnpj(const std::string& cnpj) {
  const std::string chave = services::FormaNoDestino(cnpj);
  // The outer iterator tells whether the CNPJ was asked before; the stored nullopt means it was
  // asked and has no supplier.
  if (auto it = fornecedores_.find(chave); it != fornecedores_.end()) return it->second;
  qu_busca_cnpj_.Close();
  qu_busca_cnpj_.SetParam("vms_parcnpj", cnpj);
  qu_busca_cnpj_.Open();
  std::optional<std::int64_t> codigo;
  if (!qu_busca_cnpj_.Eof()) codigo = qu_busca_cnpj_.Field("CODIGOFORNECEDOR").AsInteger();
  return fornecedores_[chave] = codigo;
}

// Lists both the statements of the member queries and those run on the spot; one added to a
// look-up has to be added here as well.
std::vector<std::string> SentencasBuscasProduto() {
  return {pg::kGruposSetor,       pg::qu_BuscaListaControlado,
          pg::qu_BuscaUnd,        pg::qu_BuscaCnpj,
          pg::kContaCas,          pg::kCodigoGrupoSetor,
          pg::kContaGrupoSetor,   pg::kInsereGrupoSetor,
          pg::kMenorGrupoAcabado, pg::kInsereGrupoAcabadoPadrao,
          pg::kTodosDcb,          pg::kTodosNcm};
}

}  // namespace migrations::produto
