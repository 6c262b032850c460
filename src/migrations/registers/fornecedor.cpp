#include "migrations/registers/fornecedor.h"

#include <string>
#include <vector>

#include "db/dataset.h"
#include "db/encoding.h"
#include "db/named_params.h"
#include "db/query.h"
#include "migrations/registers/fornecedor_sql.h"
#include "routine/insercoes_pendentes.h"
#include "routine/rotina.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"
#include "schema/buscas.h"
#include "schema/codigos.h"
#include "schema/limpeza_adiada.h"
#include "schema/texto.h"

namespace migrations {
namespace pg = sql::destino;

namespace {

constexpr int kCodigoMigracao = 12;
constexpr const char* kNomeLog = "Migrar Fornecedor";

// A text field of the source query: null reads as "", and the text is cut to
// the width the query's field holds.
std::string Texto(const db::Query& src, std::string_view campo, std::size_t largura) {
  return db::Utf8Left(src.Field(campo).AsString(), largura);
}

// The first `largura` characters, trimmed.
std::string InicioAparado(const db::Query& src, std::string_view campo, std::size_t largura,
                          std::size_t largura_campo) {
  return services::Aparar(db::Utf8Left(Texto(src, campo, largura_campo), largura));
}

struct Contadores {
  std::int64_t cidade;
  std::int64_t bairro;
};

// Suppliers held before they are sent, between commit points.
constexpr std::size_t kFornecedoresPorEnvio = 1000;

// The supplier rows, held and sent together: a text longer than its target
// column is cut to the column's width, as a row appended to qu_Fornecedor
// is, and the cleaned texts are asked a block at a time.
class Fornecedores {
 public:
  explicit Fornecedores(db::PgConnection& destino)
      : destino_(destino),
        linhas_(destino, pg::us_Fornecedor_Insert, InsercoesPendentes::Recusa::kInterrompe),
        limpeza_(destino, linhas_.linhas(), services::LimpezaAdiada::Modo::kNormalizarTexto) {
    db::Query colunas(destino, pg::qu_Fornecedor);
    colunas.Open();
    larguras_ = db::TextWidths(colunas.columns());
  }

  void Nova(std::int64_t codigo) {
    linhas_.Nova("Fornecedor " + std::to_string(codigo));
    linhas_.Definir("CODIGOFORNECEDOR", codigo);
  }
  void Definir(const char* campo, db::Value valor) {
    linhas_.Definir(campo, Cortado(campo, std::move(valor)));
  }
  // The text as NormalizarTexto(destino, texto, 0) returns it, filled in
  // before the row is sent.
  void DefinirNormalizado(const char* campo, const std::string& texto) {
    const std::size_t posicao = linhas_.Posicao(campo);
    limpeza_.Pedir(texto,
                   [this, campo, posicao](std::vector<db::Value>& linha, const std::string& limpo) {
                     linha[posicao] = Cortado(campo, limpo);
                   });
  }
  std::size_t pendentes() const { return linhas_.pendentes(); }
  void Enviar() {
    limpeza_.Completar();
    linhas_.Aplicar();
  }
  // A commit point: the held suppliers sent and committed.
  void EnviarEConfirmar() {
    Enviar();
    services::Confirmar(destino_);
  }

 private:
  db::Value Cortado(const char* campo, db::Value valor) const {
    const auto it = larguras_.find(campo);
    return it == larguras_.end() ? valor : db::CutToWidth(std::move(valor), it->second);
  }

  db::PgConnection& destino_;
  InsercoesPendentes linhas_;
  services::LimpezaAdiada limpeza_;
  db::NameMap<std::size_t> larguras_;
};

void PreencherFornecedor(const db::Query& src, Fornecedores& forn, services::BuscasDestino& buscas,
                         Contadores& contadores) {
  // A new neighbourhood or city is created and committed at once: the
  // suppliers held before this one are sent and committed first.
  const auto antes_de_criar = [&forn] { forn.EnviarEConfirmar(); };
  db::Value bairro;
  if (!src.Field("BAIRRO").IsNull()) {
    bairro = buscas.BuscarOuCriarBairro(services::Aparar(Texto(src, "BAIRRO", 30)),
                                        contadores.bairro, antes_de_criar);
  }
  db::Value cidade;
  if (!src.Field("CIDADE").IsNull()) {
    cidade = buscas.BuscarOuCriarCidade(services::Aparar(Texto(src, "CIDADE", 30)),
                                        contadores.cidade, antes_de_criar);
  }
  forn.Nova(src.Field("FORN_ID").AsInteger());
  forn.DefinirNormalizado("NOMEFORNECEDOR", Texto(src, "FORN_RAZAO", 50));
  forn.Definir("CNPJFORNECEDOR", Texto(src, "FORN_CNPJ", 18));
  forn.Definir("IEFORNECEDOR", Texto(src, "FORN_IE", 15));
  forn.DefinirNormalizado("ENDERECOFORNECEDOR", InicioAparado(src, "FORN_ENDERECO", 50, 50));
  // Cut before the conversion: the complement holds 20 characters.
  forn.DefinirNormalizado("COMPLEMENTOFORNECEDOR",
                          services::AnsiToUtf8(InicioAparado(src, "FORN_OBS", 20, 255)));
  if (!bairro.IsNull()) forn.Definir("CODIGOBAIRRO", bairro);
  if (!cidade.IsNull()) forn.Definir("CODIGOCIDADE", cidade);
  forn.Definir("CEPFORNECEDOR", Texto(src, "FORN_CEP", 11));
  const std::string uf = Texto(src, "UF", 2);
  if (services::SiglaEstadoValida(uf)) forn.Definir("SIGLAESTADO", uf);
  forn.Definir("DDDFORNECEDOR", Texto(src, "FORN_DDD", 4));
  forn.Definir("TELEFONEFORNECEDOR", Texto(src, "FORN_FONE1", 30));
  forn.Definir("FAXFORNECEDOR", Texto(src, "FORN_FONE2", 30));
  forn.DefinirNormalizado("CONTATOFORNECEDOR", Texto(src, "FORN_CONTATO", 40));
  forn.Definir("HOMEPAGEFORNECEDOR", Texto(src, "HOMEPAGE", 50));
  forn.Definir("EMAILFORNECEDOR", Texto(src, "FORN_EMAIL", 80));
  forn.Definir("CPFFORNECEDOR", Texto(src, "CPFFORNECEDOR", 20));
}

}  // namespace

void MigrarFornecedor(run::ContextoExecucao& ctx) {
  auto& destino = ctx.destino;
  // Outside the routine's handler: a source that cannot be read ends the run.
  db::Query src(ctx.origem, sql::origem::qu_DadosFornecedor);
  src.Open();
  Contadores contadores{services::ProximoCodigo(destino, ctx.ui, "CIDADE", "CODIGOCIDADE"),
                        services::ProximoCodigo(destino, ctx.ui, "BAIRRO", "CODIGOBAIRRO")};
  ExecutarRotina(ctx, {kNomeLog, "ERRO AO MIGRAR FORNECEDOR: "}, [&](bool& iniciou) {
    const std::int64_t total = src.RecordCount();
    ctx.ui.IniciarEtapa("Migrar Fornecedor", std::to_string(total));
    destino.StartTransaction();
    iniciou = true;
    services::BuscasDestino buscas(destino);
    Fornecedores forn(destino);
    std::int64_t gravados = 0;
    // The suppliers are sent together, every kFornecedoresPorEnvio and
    // before a new neighbourhood or city; a refused one is replayed row by
    // row, so a failure keeps every supplier before it, as a commit after
    // each supplier would.
    GuardarGravadosAoFalhar(
        destino,
        [&] {
          for (; !src.Eof(); src.Next()) {
            ctx.ui.ProcessarEventos();
            PreencherFornecedor(src, forn, buscas, contadores);
            ctx.ui.AtualizarRegistro(++gravados);
            if (forn.pendentes() >= kFornecedoresPorEnvio) forn.EnviarEConfirmar();
          }
          forn.Enviar();
        },
        [&] { forn.Enviar(); });
    services::Confirmar(destino);
    ctx.ui.ConcluirEtapa();
    services::ReiniciarSequencia(
        destino, ctx.ui, "PROXIMO_FORNECEDOR",
        std::to_string(gravados +
                       services::ProximoCodigo(destino, ctx.ui, "FORNECEDOR", "CODIGOFORNECEDOR")));
    ctx.log.RegistrarLog(kNomeLog, LinhaContagem("Fornecedores Encontrados: ", total, gravados));
    ctx.controle.MarcarImportado(kCodigoMigracao);
  });
}

run::SentencasRotina SentencasMigrarFornecedor() {
  run::SentencasRotina s{{sql::origem::qu_DadosFornecedor},
                         {pg::qu_Fornecedor, pg::us_Fornecedor_Insert,
                          services::TextoProximoCodigo("CIDADE", "CODIGOCIDADE"),
                          services::TextoProximoCodigo("BAIRRO", "CODIGOBAIRRO"),
                          services::TextoProximoCodigo("FORNECEDOR", "CODIGOFORNECEDOR")},
                         {}};
  for (auto& t : services::SentencasBuscas()) s.destino.push_back(std::move(t));
  return s;
}

}  // namespace migrations
