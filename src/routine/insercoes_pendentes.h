#pragma once
// What the physician, customer and patient routines share: rows held until
// the routine's next commit point and sent together, the record loop that
// keeps what was written before a failure, and look-ups loaded once.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "db/connection.h"
#include "db/named_params.h"
#include "db/pending_writes.h"
#include "db/pg_connection.h"
#include "db/query.h"
#include "run/contexto.h"
#include "schema/buscas.h"
#include "schema/primeiro_por_chave.h"

namespace migrations {

// A prepared statement whose parameters are set by name on rows held in a
// routine's queue (rows of several statements sent together).
class LinhaPendente {
 public:
  LinhaPendente(db::PgConnection& destino, db::PendingWrites& fila, std::string_view sql);
  // Starts a held row with every parameter null; `chave` names it in an
  // error ("Cliente 15").
  void Nova(std::string chave);
  // Starts a held row and fills it by `preencher` (its Definir calls); when
  // `preencher` fails the row is dropped, so no half-filled row is sent.
  void Nova(std::string chave, const std::function<void()>& preencher);
  // Sets a parameter of the row started last (names without regard to case).
  void Definir(std::string_view parametro, db::Value valor);
  // Position of a parameter among the statement's.
  std::size_t Posicao(std::string_view parametro) const;
  const db::Statement* insercao() const { return insercao_.get(); }
  // For a queue that holds only this statement's rows: they are sent
  // grouped (PendingWrites::GroupOnSend), by COPY where the insert allows,
  // and still in their order.
  void AgruparAoEnviar() { fila_.GroupOnSend({insercao_.get()}); }

  // From now on a text set to a parameter is cut to the width `larguras`
  // gives it, in characters (LargurasDasColunas: the widths of the columns
  // it is written to); a parameter without a width keeps its whole text.
  void CortarTextos(db::NameMap<std::size_t> larguras) { larguras_ = std::move(larguras); }
  // `valor` as Definir holds it in `parametro`.
  db::Value Cortado(std::string_view parametro, db::Value valor) const;

 private:
  std::unique_ptr<db::Statement> insercao_;
  db::PendingWrites& fila_;
  db::NameIndex posicao_;
  db::NameMap<std::size_t> larguras_;
};

// The declared widths of the text columns `consulta` answers, by name: the
// widths a text written to those columns is cut to. The query is run once
// and closed; its rows are not used.
db::NameMap<std::size_t> LargurasDasColunas(db::Query& consulta);

// Rows of one insert statement held until the routine's next commit point
// and sent there together, in one round trip, as multi-row inserts
// (PendingWrites). The rows are the records' own inserts, only later: a
// refusal is replayed row by row so that exactly what one insert per record
// would have left is written.
class InsercoesPendentes {
 public:
  enum class Recusa {
    kInterrompe,  // the refused row ends the routine: rows before it are written
    kIgnora,      // a refused row is skipped without a word; the others are written
  };

  InsercoesPendentes(db::PgConnection& destino, std::string_view sql, Recusa recusa);

  // As LinhaPendente's.
  void Nova(std::string chave) { insercao_.Nova(std::move(chave)); }
  void Definir(std::string_view parametro, db::Value valor) {
    insercao_.Definir(parametro, std::move(valor));
  }
  std::size_t Posicao(std::string_view parametro) const { return insercao_.Posicao(parametro); }
  const db::Statement* insercao() const { return insercao_.insercao(); }

  // Sends the held rows. The server's open transaction, when there is one,
  // survives a refusal. With kInterrompe a refusal raises the database's
  // error with the row's key in front, after writing the rows before it and
  // dropping the rest. Lock conflicts are waited for and retried; when they
  // persist the error is raised and nothing of the rows is written.
  void Aplicar();
  // Rows the last Aplicar wrote, also when it raised.
  std::size_t aceitas() const { return linhas_.written(); }
  std::size_t pendentes() const { return linhas_.size(); }
  // Drops the held rows from position `primeira` on.
  void Descartar(std::size_t primeira) { linhas_.DropFrom(primeira); }
  // The held rows (to complete a row before it is sent).
  db::PendingWrites& linhas() { return linhas_; }

 private:
  db::PendingWrites linhas_;
  LinhaPendente insercao_;
  Recusa recusa_;
};

// Runs the record loop of a routine. When it fails, the rows of the records
// before the failure are kept, as when every record is written at once:
// `enviar` sends what is held, and a commit point makes it durable. A
// server transaction the failure aborted is rolled back first, so the steps
// after this one are not refused. Then the failure goes on to the routine's
// handler.
void GuardarGravadosAoFalhar(db::PgConnection& destino, const std::function<void()>& laco,
                             const std::function<void()>& enviar);

// First column of every row of `sql` (look-ups answered from memory).
std::unordered_set<std::int64_t> CarregarCodigos(db::PgConnection& destino, const char* sql);
// The state abbreviations of ESTADO, in the form the server compares them.
std::unordered_set<std::string> CarregarSiglasEstado(db::PgConnection& destino);

// The value a sequence restarts at after a routine walked `processados`
// records: past the highest code. With no record walked the highest code
// itself is in use, so the next one is given; "0" (no restart) stays for an
// empty table.
std::string ValorReinicio(std::int64_t maior_codigo, std::int64_t processados);

// The neighbourhood and city codes of an address, found or created (null
// when the source has no name). Creating one is a commit point of the
// routine: `antes_de_criar` runs once a name is known to be new, before its
// row is inserted and committed, so that a row held before it and refused
// ends the routine with the name not created, as writing each record at
// once would.
struct CodigosEndereco {
  db::Value bairro;
  db::Value cidade;
};
CodigosEndereco BuscarOuCriarEndereco(services::BuscasDestino& buscas, const db::Value& bairro,
                                      const db::Value& cidade, std::int64_t& contador_bairro,
                                      std::int64_t& contador_cidade,
                                      const std::function<void()>& antes_de_criar);

// The sequence a routine restarts past the codes it used.
struct SequenciaDoTipo {
  const char* sequencia;  // e.g. "PROXIMO_CLIENTE"
  const char* tabela;
  const char* coluna;
};

// The end of a routine's record pass: the sequence restarted at
// `ValorReinicio` of the highest code and the records walked, then the log
// line `inicio_linha` + found + " | Gravados: " + walked.
void ReiniciarERegistrar(run::ContextoExecucao& ctx, const SequenciaDoTipo& seq,
                         std::int64_t processados, const char* nome_log, const char* inicio_linha,
                         std::int64_t total);

// A target product's key.
struct ProdutoDestino {
  std::int64_t grupo;
  std::int64_t produto;
};

// The first target product carrying a source product code, as
// qu_BuscaProduto2 gives it. The codes are read once: a code one product
// carries is answered from memory; with several, the target's first row
// decides, so it is asked, once. Valid while nothing adds, removes or
// re-keys products.
class PrimeiroProdutoDoCodigo {
 public:
  explicit PrimeiroProdutoDoCodigo(db::PgConnection& destino);
  std::optional<ProdutoDestino> operator()(std::int64_t codigo);
  // Whether answering for `codigo` asks the target.
  bool Pergunta(std::int64_t codigo) const;

 private:
  db::Query busca_;
  services::PrimeiroPorChave<std::int64_t, ProdutoDestino> produtos_{
      services::Repetidas::kPerguntaUmaVez};
};

// The statements PrimeiroProdutoDoCodigo and CarregarSiglasEstado run.
std::vector<std::string> SentencasPrimeiroProduto();
std::vector<std::string> SentencasSiglasEstado();

}  // namespace migrations
