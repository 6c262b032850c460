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
#include "schema/larguras.h"
#include "schema/limpeza_adiada.h"
#include "schema/texto.h"

namespace migrations {
namespace largura = services::largura;
namespace pg = sql::destino;

namespace {

constexpr int kCodigoMigracao = 12;
constexpr const char* kNomeLog = "Migrar Fornecedor";

// The widths of the source query's text fields: a text is cut to its
// field's width, then written, where the target cuts it to the column's.
namespace campo {
constexpr std::size_t kBairroCidade = 30;
constexpr std::size_t kRazao = 50;
constexpr std::size_t kCnpj = 18;
constexpr std::size_t kIe = 15;
constexpr std::size_t kCep = 11;
constexpr std::size_t kDdd = 4;
constexpr std::size_t kFone1 = 30;
constexpr std::size_t kFone2 = 30;
constexpr std::size_t kContato = 40;
constexpr std::size_t kHomepage = 50;
constexpr std::size_t kEmail = 80;
constexpr std::size_t kCpf = 20;
}  // namespace campo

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
    bairro = buscas.BuscarOuCriarBairro(
        services::CortadoEAparado(src.Field("BAIRRO"), campo::kBairroCidade), contadores.bairro,
        antes_de_criar);
  }
  db::Value cidade;
  if (!src.Field("CIDADE").IsNull()) {
    cidade = buscas.BuscarOuCriarCidade(
        services::CortadoEAparado(src.Field("CIDADE"), campo::kBairroCidade), contadores.cidade,
        antes_de_criar);
  }
  forn.Nova(src.Field("FORN_ID").AsInteger());
  forn.DefinirNormalizado("NOMEFORNECEDOR",
                          services::Cortado(src.Field("FORN_RAZAO"), campo::kRazao));
  forn.Definir("CNPJFORNECEDOR", services::Cortado(src.Field("FORN_CNPJ"), campo::kCnpj));
  forn.Definir("IEFORNECEDOR", services::Cortado(src.Field("FORN_IE"), campo::kIe));
  forn.DefinirNormalizado(
      "ENDERECOFORNECEDOR",
      services::CortadoEAparado(src.Field("FORN_ENDERECO"), largura::kEnderecoFornecedor));
  // The complement holds 20 characters of the observation.
  forn.DefinirNormalizado(
      "COMPLEMENTOFORNECEDOR",
      services::CortadoEAparado(src.Field("FORN_OBS"), largura::kComplementoFornecedor));
  if (!bairro.IsNull()) forn.Definir("CODIGOBAIRRO", bairro);
  if (!cidade.IsNull()) forn.Definir("CODIGOCIDADE", cidade);
  forn.Definir("CEPFORNECEDOR", services::Cortado(src.Field("FORN_CEP"), campo::kCep));
  const std::string uf = services::Cortado(src.Field("UF"), largura::kSiglaEstado);
  if (services::SiglaEstadoValida(uf)) forn.Definir("SIGLAESTADO", uf);
  forn.Definir("DDDFORNECEDOR", services::Cortado(src.Field("FORN_DDD"), campo::kDdd));
  forn.Definir("TELEFONEFORNECEDOR", services::Cortado(src.Field("FORN_FONE1"), campo::kFone1));
  forn.Definir("FAXFORNECEDOR", services::Cortado(src.Field("FORN_FONE2"), campo::kFone2));
  forn.DefinirNormalizado("CONTATOFORNECEDOR",
                          services::Cortado(src.Field("FORN_CONTATO"), campo::kContato));
  forn.Definir("HOMEPAGEFORNECEDOR", services::Cortado(src.Field("HOMEPAGE"), campo::kHomepage));
  forn.Definir("EMAILFORNECEDOR", services::Cortado(src.Field("FORN_EMAIL"), campo::kEmail));
  forn.Definir("CPFFORNECEDOR", services::Cortado(src.Field("CPFFORNECEDOR"), campo::kCpf));
}

}  // namespace

void MigrarFornecedor(run::ContextoExecucao& ctx) {
  auto& destino = ctx.destino;
  // Outside the routine's handler: a source that cannot be read ends the run.
  db::Query src(ctx.origem, sql::origem::qu_DadosFornecedor);
  src.Open();
  Contadores contadores{services::MaiorCodigo(destino, ctx.ui, "CIDADE", "CODIGOCIDADE"),
                        services::MaiorCodigo(destino, ctx.ui, "BAIRRO", "CODIGOBAIRRO")};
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
                       services::MaiorCodigo(destino, ctx.ui, "FORNECEDOR", "CODIGOFORNECEDOR")));
    ctx.log.RegistrarLog(kNomeLog, LinhaContagem("Fornecedores Encontrados: ", total, gravados));
    ctx.controle.MarcarImportado(kCodigoMigracao);
  });
}

run::SentencasRotina SentencasMigrarFornecedor() {
  run::SentencasRotina s{{sql::origem::qu_DadosFornecedor},
                         {pg::qu_Fornecedor, pg::us_Fornecedor_Insert,
                          services::TextoMaiorCodigo("CIDADE", "CODIGOCIDADE"),
                          services::TextoMaiorCodigo("BAIRRO", "CODIGOBAIRRO"),
                          services::TextoMaiorCodigo("FORNECEDOR", "CODIGOFORNECEDOR")},
                         {}};
  for (auto& t : services::SentencasBuscas()) s.destino.push_back(std::move(t));
  return s;
}

}  // namespace migrations
