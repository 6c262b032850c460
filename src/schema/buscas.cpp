/*
 * Finds neighbourhoods and cities by name on the target or creates them, and makes sure a branch
 * exists. Both kinds go through BuscarOuCriar over a Cadastro, which joins the queries of one
 * table with the codes already known: memory first, then the database, then an insert. New codes
 * come from the caller's counter, so it has to start at the table's highest code or the insert may
 * reuse one. The loading functions read whole lists into memory for the caller to search.
 */
#include "schema/buscas.h"

#include <utility>

#include "db/encoding.h"
#include "schema/larguras.h"
#include "schema/lumivar_pg.h"
#include "schema/texto.h"

namespace services {
namespace {

const std::string kQuBuscaBairro =
    "select CODIGOBAIRRO from BAIRRO where NOMEBAIRRO = :VMS_PARBAIRRO";
const std::string kUsBairroInsercao =
    "insert into BAIRRO (CODIGOBAIRRO, NOMEBAIRRO) values (:CODIGO, :NOME)";
const std::string kQuProximoBairro = "select max(CODIGOBAIRRO) AS PROXBAIRRO from BAIRRO";

const std::string kQuBuscaCidade =
    "select CODIGOCIDADE from CIDADE where NOMECIDADE = :VMS_PARCIDADE";
const std::string kUsCidadeInsercao =
    "insert into CIDADE (CODIGOCIDADE, NOMECIDADE) values (:CODIGO, :NOME)";
const std::string kQuProximaCidade = "select max(CODIGOCIDADE) AS PROXCIDADE from CIDADE";

const std::string kBuscaFilial =
    "select codigofilial from filial where codigofilial = :parCODIGOFILIAL";
const std::string kInsercaoFilial =
    "INSERT INTO FILIAL (CODIGOFILIAL, NOMEFILIAL) VALUES (:parCODIGOFILIAL, :parNOMEFILIAL)";
const std::string kPrefixoNomeFilial = "FILIAL - ";

}  // namespace

// The empty text is tested apart because find reports it at position 0, which would pass as a
// match.
bool SiglaEstadoValida(std::string_view sigla) {
  return !sigla.empty() && kListaEstados.find(sigla) != std::string_view::npos;
}

// The look-up's parameter name is stored because it differs between the two tables, while both
// inserts use :CODIGO and :NOME.
BuscasDestino::Cadastro::Cadastro(db::PgConnection& destino, const std::string& sql_busca,
                                  std::string parametro_busca, const std::string& sql_insercao,
                                  const std::string& sql_maior, std::size_t largura)
    : largura_nome(largura),
      busca(destino, sql_busca),
      parametro(std::move(parametro_busca)),
      insercao(destino, sql_insercao),
      maior(destino, sql_maior) {}

BuscasDestino::BuscasDestino(db::PgConnection& destino, AposCriar apos_criar)
    : destino_(destino),
      apos_criar_(apos_criar),
      bairros_(destino, kQuBuscaBairro, "VMS_PARBAIRRO", kUsBairroInsercao, kQuProximoBairro,
               largura::kNomeBairro),
      cidades_(destino, kQuBuscaCidade, "VMS_PARCIDADE", kUsCidadeInsercao, kQuProximaCidade,
               largura::kNomeCidade),
      busca_filial_(destino, kBuscaFilial),
      insercao_filial_(destino, kInsercaoFilial) {}

std::int64_t BuscasDestino::BuscarOuCriarBairro(const std::string& nome, std::int64_t& contador,
                                                const std::function<void()>& antes_de_criar) {
  return BuscarOuCriar(bairros_, nome, contador, antes_de_criar);
}

std::int64_t BuscasDestino::BuscarOuCriarCidade(const std::string& nome, std::int64_t& contador,
                                                const std::function<void()>& antes_de_criar) {
  return BuscarOuCriar(cidades_, nome, contador, antes_de_criar);
}

// Uses the same key form under which BuscarOuCriar stores its codes; the raw name could miss an
// entry.
bool BuscasDestino::ConheceBairro(const std::string& nome) const {
  return bairros_.codigos.contains(FormaNoDestino(nome));
}

bool BuscasDestino::ConheceCidade(const std::string& nome) const {
  return cidades_.codigos.contains(FormaNoDestino(nome));
}

std::int64_t BuscasDestino::BuscarOuCriar(Cadastro& cadastro, const std::string& nome,
                                          std::int64_t& contador,
                                          const std::function<void()>& antes_de_criar) {
  // Remembered by the text the database compares, so that names the
  // session's code page makes equal share one answer, as they do there.
  std::string chave = FormaNoDestino(nome);
  if (auto it = cadastro.codigos.find(chave); it != cadastro.codigos.end()) return it->second;

  cadastro.busca.SetParam(cadastro.parametro, nome);
  cadastro.busca.Open();
  if (!cadastro.busca.Eof()) {
    const std::int64_t codigo = cadastro.busca.FieldAt(0).AsInteger();
    cadastro.busca.Close();
    cadastro.codigos.emplace(std::move(chave), codigo);
    return codigo;
  }
  cadastro.busca.Close();

  // Runs before the counter moves, so if it throws, no code is spent and no row is written.
  if (antes_de_criar) antes_de_criar();
  // Raised before the insert: a counter at 41 gives the new row code 42, and an insert that fails
  // leaves 42 spent.
  ++contador;
  // Stored cut to the column's width: a longer name is not found by its
  // full text next time and creates another row, as the database answers.
  std::string gravado = db::Utf8Left(chave, cadastro.largura_nome);
  cadastro.insercao.SetParam("CODIGO", contador);
  cadastro.insercao.SetParam("NOME", gravado);
  cadastro.insercao.ExecSql();
  // Applies to neighbourhoods and cities only; GarantirFilial never commits.
  if (apos_criar_ == AposCriar::kCommitWork) destino_.CommitPoint();
  // The key is the cut text: with a width of 50, a 60-character name is remembered by its first
  // 50, so its full form misses here next time. emplace keeps an existing entry, so the first code
  // stays with the cut name.
  cadastro.codigos.emplace(std::move(gravado), contador);
  return contador;
}

// Nothing is remembered here; each call asks again and so counts the rows this connection has
// inserted meanwhile.
std::int64_t BuscasDestino::Maior(Cadastro& cadastro) {
  cadastro.maior.Open();
  const std::int64_t maior = cadastro.maior.Eof() ? 0 : cadastro.maior.FieldAt(0).AsInteger();
  cadastro.maior.Close();
  return maior;
}

std::int64_t BuscasDestino::MaiorCodigoBairro() {
  return Maior(bairros_);
}

std::int64_t BuscasDestino::MaiorCodigoCidade() {
  return Maior(cidades_);
}

void BuscasDestino::GarantirFilial(std::int64_t codigo) {
  if (codigo <= 0 || filiais_existentes_.contains(codigo)) return;
  busca_filial_.SetParam("parCODIGOFILIAL", codigo);
  busca_filial_.Open();
  const bool existe = !busca_filial_.Eof();
  busca_filial_.Close();
  if (!existe) {
    insercao_filial_.SetParam("parCODIGOFILIAL", codigo);
    // Code 3 is stored as "FILIAL - 3".
    insercao_filial_.SetParam("parNOMEFILIAL", kPrefixoNomeFilial + std::to_string(codigo));
    insercao_filial_.ExecSql();
  }
  // Noted only after the insert went through, so a failed one is tried again on the next call.
  filiais_existentes_.insert(codigo);
}

// Branches are dropped too, since their inserts wait for the caller's commit. The callers'
// counters are not touched.
void BuscasDestino::Esquecer() {
  bairros_.codigos.clear();
  cidades_.codigos.clear();
  filiais_existentes_.clear();
}

std::unordered_set<std::string> CarregarSiglasUnidade(db::PgConnection& destino) {
  std::unordered_set<std::string> siglas;
  db::Query q(destino, sql::destino::kSiglasUnidade);
  for (q.Open(); !q.Eof(); q.Next()) {
    // Null abbreviations are left out. A caller has to pass its own text through FormaNoDestino
    // before searching the set.
    if (!q.FieldAt(0).IsNull()) siglas.insert(FormaNoDestino(q.FieldAt(0).AsString()));
  }
  return siglas;
}

std::unordered_map<std::int64_t, std::int64_t> CarregarClientesPorCodigoFc(
    db::PgConnection& destino) {
  std::unordered_map<std::int64_t, std::int64_t> clientes;
  db::Query q(destino, sql::destino::kClientesPorCodigoFc);
  for (q.Open(); !q.Eof(); q.Next()) {
    // emplace leaves a key that is already there untouched, which is what lets the first row win;
    // assigning through [] would keep the last.
    clientes.emplace(q.FieldAt(0).AsInteger(), q.FieldAt(1).AsInteger());
  }
  return clientes;
}

// A statement added to BuscasDestino has to be added here as well, or this list no longer covers
// what the class runs.
std::vector<std::string> SentencasBuscas() {
  return {kQuBuscaBairro,    kUsBairroInsercao, kQuProximoBairro, kQuBuscaCidade,
          kUsCidadeInsercao, kQuProximaCidade,  kBuscaFilial,     kInsercaoFilial};
}

}  // namespace services
