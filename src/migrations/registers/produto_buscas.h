#pragma once
// The target look-ups of the product migration. Answers are kept for the
// run: DCB, NCM, LISTACONTROLADO, UNIDADE and FORNECEDOR are not written
// while products migrate, and GRUPO and PRODUTO only by this routine, whose
// own writes are folded into what is kept. Each answer is therefore the one
// the database would give at that moment.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/pg_connection.h"
#include "db/query.h"

namespace migrations::produto {

// A target group code with its SETORFC text.
struct TGrupo {
  std::int32_t codigo = 0;
  std::string setorfc;
};
using TGrupos = std::vector<TGrupo>;

// The target groups that have a SETORFC, in the order the database gives.
void CarregarGruposSetor(db::PgConnection& destino, TGrupos& grupos);

class BuscasProduto {
 public:
  BuscasProduto(db::PgConnection& destino, TGrupos grupos);

  // Whether some group's SETORFC begins with `setor`.
  bool ExisteGrupoSetor(const std::string& setor);
  // The group whose SETORFC is the decimal text of `setor`; a missing one is
  // created ("<setor> - NOVO GRUPO") and committed. `antes_de_criar` runs
  // before that insert (the caller sends what it holds first).
  std::int64_t GrupoDoSetor(std::int64_t setor, const std::function<void()>& antes_de_criar);
  // The group that receives every finished product: the lowest group of
  // type 2; without one, the group ACABADO is created and committed
  // (`antes_de_criar` first). Remembered once found: no one else writes
  // groups during a run.
  std::int64_t GrupoAcabadoPadrao(const std::function<void()>& antes_de_criar);
  // IDDCB / IDNCM of a code, 0 when the target does not know it.
  std::int64_t BuscarIdDcb(const std::string& codigo);
  std::int64_t BuscarIdNcm(const std::string& codigo);
  // 1 for "AM" and "AA", 2 for a code LISTACONTROLADO holds, 0 otherwise.
  int ClassificarListaControlado(const std::string& codigo);
  // Whether LISTACONTROLADO has a row with that exact code.
  bool ExisteListaControlado(const std::string& codigo);
  // True, and the number kept, when no product carries `cas` yet and no
  // product held since the last commit point has taken it.
  bool RegistrarCodigoCas(const std::string& cas);
  // A commit point sends the held products: their CAS numbers are in the
  // target from now on.
  void EsvaziarCasPendentes() { cas_pendentes_.clear(); }
  // Whether UNIDADE has that unit.
  bool ExisteUnidade(const std::string& sigla);
  // The supplier with that CNPJ.
  std::optional<std::int64_t> FornecedorPorCnpj(const std::string& cnpj);

 private:
  using Tabela = std::unordered_map<std::string, std::int64_t>;
  static void CarregarTabela(db::PgConnection& destino, const char* sql, Tabela& tabela);
  std::optional<std::int64_t> GrupoEmMemoria(const std::string& setor) const;

  db::PgConnection& destino_;
  TGrupos grupos_;
  std::optional<Tabela> dcb_;
  std::optional<Tabela> ncm_;
  std::unordered_map<std::string, bool> listas_;
  std::unordered_map<std::string, bool> unidades_;
  std::unordered_map<std::string, std::optional<std::int64_t>> fornecedores_;
  std::unordered_set<std::string> cas_pendentes_;
  std::unordered_set<std::string> cas_gravados_;          // taken by this run
  std::unordered_map<std::string, bool> cas_no_destino_;  // answered by the target
  db::Query qu_busca_lista_;
  db::Query qu_busca_und_;
  db::Query qu_busca_cnpj_;
  db::Query qu_conta_cas_;
  db::Query qu_grupo_setor_;
  std::optional<std::int64_t> grupo_acabado_;
};

// The statements the look-ups above run.
std::vector<std::string> SentencasBuscasProduto();

}  // namespace migrations::produto
