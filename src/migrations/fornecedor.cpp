/*
 * Copies suppliers from the source into the target one row at a time, keeping their source codes.
 * The source query and the starting codes for cities and neighbourhoods are read first; the loop
 * then fills, posts and confirms each supplier, creating cities and neighbourhoods as it meets
 * them. Once the rows are in, the supplier sequence is restarted and the migration is marked as
 * imported.
 */
#include "migrations/fornecedor.h"

#include "datamodules/base_origem.h"
#include "datamodules/lumivar_pg.h"
#include "db/dataset.h"
#include "db/encoding.h"
#include "db/query.h"
#include "migrations/rotina.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"
#include "services/buscas.h"
#include "services/codigos.h"
#include "services/texto.h"

namespace migrations {
namespace pg = datamodules::lumivar_pg;

namespace {

// The key under which MarcarImportado records this migration as done.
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
  // Trimming comes after the cut, so leading blanks use up part of the width: two blanks followed
  // by "Rua" cut to 4 give "Ru", not "Rua".
  return services::Aparar(db::Utf8Left(Texto(src, campo, largura_campo), largura));
}

// Starting codes for new cities and neighbourhoods, shared by all suppliers of a run. They are
// filled by position and have the same type, so swapping the fields would silently exchange the
// two codes.
struct Contadores {
  std::int64_t cidade;
  std::int64_t bairro;
};

// Expects a row already appended to forn and leaves the posting to the caller. Columns that are
// not set here stay as Append left them.
void PreencherFornecedor(run::ContextoExecucao& ctx, const db::Query& src, db::Dataset& forn,
                         services::BuscasDestino& buscas, Contadores& contadores) {
  auto& destino = ctx.destino;
  forn.Set("CODIGOFORNECEDOR", src.Field("FORN_ID").AsInteger());
  forn.Set("NOMEFORNECEDOR", services::NormalizarTexto(destino, Texto(src, "FORN_RAZAO", 50), 0));
  forn.Set("CNPJFORNECEDOR", Texto(src, "FORN_CNPJ", 18));
  forn.Set("IEFORNECEDOR", Texto(src, "FORN_IE", 15));
  forn.Set("ENDERECOFORNECEDOR",
           services::NormalizarTexto(destino, InicioAparado(src, "FORN_ENDERECO", 50, 50), 0));
  // Cut before the conversion: the complement holds 20 characters.
  forn.Set("COMPLEMENTOFORNECEDOR",
           services::NormalizarTexto(
               destino, services::AnsiToUtf8(InicioAparado(src, "FORN_OBS", 20, 255)), 0));
  // The null test is made on the field itself because Texto turns null into an empty string, which
  // would otherwise be looked up as a name.
  if (!src.Field("BAIRRO").IsNull()) {
    forn.Set("CODIGOBAIRRO", buscas.BuscarOuCriarBairro(services::Aparar(Texto(src, "BAIRRO", 30)),
                                                        contadores.bairro));
  }
  if (!src.Field("CIDADE").IsNull()) {
    forn.Set("CODIGOCIDADE", buscas.BuscarOuCriarCidade(services::Aparar(Texto(src, "CIDADE", 30)),
                                                        contadores.cidade));
  }
  forn.Set("CEPFORNECEDOR", Texto(src, "FORN_CEP", 11));
  // A null state reads as an empty string and goes through the same check; SIGLAESTADO is set only
  // for a code that SiglaEstadoValida accepts.
  const std::string uf = Texto(src, "UF", 2);
  if (services::SiglaEstadoValida(uf)) forn.Set("SIGLAESTADO", uf);
  forn.Set("DDDFORNECEDOR", Texto(src, "FORN_DDD", 4));
  forn.Set("TELEFONEFORNECEDOR", Texto(src, "FORN_FONE1", 30));
  forn.Set("FAXFORNECEDOR", Texto(src, "FORN_FONE2", 30));
  forn.Set("CONTATOFORNECEDOR",
           services::NormalizarTexto(destino, Texto(src, "FORN_CONTATO", 40), 0));
  forn.Set("HOMEPAGEFORNECEDOR", Texto(src, "HOMEPAGE", 50));
  forn.Set("EMAILFORNECEDOR", Texto(src, "FORN_EMAIL", 80));
  forn.Set("CPFFORNECEDOR", Texto(src, "CPFFORNECEDOR", 20));
}

}  // namespace

void MigrarFornecedor(run::ContextoExecucao& ctx) {
  auto& destino = ctx.destino;
  // Outside the routine's handler: a source that cannot be read ends the run.
  db::Query src(ctx.origem, datamodules::base_origem::qu_DadosFornecedor);
  src.Open();
  // Braced initialisers run in field order, so the city code is read first, then the neighbourhood
  // code.
  Contadores contadores{services::ProximoCodigo(destino, ctx.ui, "CIDADE", "CODIGOCIDADE"),
                        services::ProximoCodigo(destino, ctx.ui, "BAIRRO", "CODIGOBAIRRO")};
  ExecutarRotina(ctx, {kNomeLog, "ERRO AO MIGRAR FORNECEDOR: "}, [&](bool& iniciou) {
    const std::int64_t total = src.RecordCount();
    ctx.ui.IniciarEtapa("Migrar Fornecedor", std::to_string(total));
    destino.StartTransaction();
    // Set only after StartTransaction has returned, so a failure before that point leaves it as
    // ExecutarRotina passed it.
    iniciou = true;
    services::BuscasDestino buscas(destino);
    db::Dataset forn(destino, pg::qu_Fornecedor, {pg::us_Fornecedor_Insert, "", ""});
    std::int64_t gravados = 0;
    for (; !src.Eof();) {
      ctx.ui.ProcessarEventos();
      // Checked on each pass, so the dataset is opened for the first supplier and again whenever
      // it is found closed.
      if (!forn.query().Active()) forn.Open();
      forn.Append();
      PreencherFornecedor(ctx, src, forn, buscas, contadores);
      forn.Post();
      services::Confirmar(destino);
      src.Next();
      ctx.ui.AtualizarRegistro(++gravados);
    }
    services::Confirmar(destino);
    ctx.ui.ConcluirEtapa();
    // The restart value adds the rows written to the code read after the loop: 40 written and a
    // code of 58 give 98.
    services::ReiniciarSequencia(
        destino, ctx.ui, "PROXIMO_FORNECEDOR",
        std::to_string(gravados +
                       services::ProximoCodigo(destino, ctx.ui, "FORNECEDOR", "CODIGOFORNECEDOR")));
    ctx.log.RegistrarLog(kNomeLog, LinhaContagem("Fornecedores Encontrados: ", total, gravados));
    // Comes last, so an exception in any earlier step leaves the migration unmarked.
    ctx.controle.MarcarImportado(kCodigoMigracao);
  });
}

}  // namespace migrations
