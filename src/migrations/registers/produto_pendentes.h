#pragma once
// The products read since the last commit point, held and sent together
// there: their observation texts cleaned by the target in one statement,
// their inserts held (LinhaPendente) and sent in one pipelined apply. Should that apply be refused,
// the rows are replayed one at a time, so that the rows before the refused one are written and the
// error is the refused row's own, as when each row is inserted as it is posted.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/pending_writes.h"
#include "db/pg_connection.h"
#include "db/value.h"
#include "platform/arquivo_atomico.h"
#include "routine/insercoes_pendentes.h"

namespace migrations::produto {

struct LinhaProduto {
  std::vector<std::pair<const char*, db::Value>> campos;  // in the order they were set
  // Texts the target cleans before they are written; nullopt writes null.
  std::optional<std::string> observacao;
  std::optional<std::string> aviso_venda;
  // The VERIFICAR.TXT line, once the row got a correction factor.
  std::optional<std::string> verificar;
};

class ProdutosPendentes {
 public:
  ProdutosPendentes(db::PgConnection& destino, services::ArquivoAtomico& verificar);

  void Adicionar(LinhaProduto&& linha) { linhas_.push_back(std::move(linha)); }
  // Sends every held row; the check lines of the rows written go to the
  // file. Errors reach the caller with the rows before the refused one
  // written; the rest are dropped.
  void Gravar();
  // After a row failed while being built: the rows before it are sent, and
  // its check line is kept when it had got one.
  void GravarAposFalha(const std::optional<std::string>& linha_da_falha);

 private:
  void GravarJuntos();
  void GravarUmAUm();
  void Postar(const LinhaProduto& linha, const std::optional<std::string>& observacao,
              const std::optional<std::string>& aviso);
  void EscreverLinha(const std::string& linha);

  db::PgConnection& destino_;
  services::ArquivoAtomico& verificar_;
  db::PendingWrites retidas_;
  LinhaPendente qu_produto_;
  std::vector<LinhaProduto> linhas_;
  bool falhou_ = false;  // a row was refused: nothing more is written
};

}  // namespace migrations::produto
