#include "migrations/registers/convenio.h"

#include "db/pending_writes.h"
#include "db/query.h"
#include "migrations/registers/convenio_sql.h"
#include "platform/interacao.h"
#include "routine/insercoes_pendentes.h"
#include "routine/rotina.h"
#include "run/controle_migracao.h"
#include "schema/buscas.h"
#include "schema/codigos.h"
#include "schema/texto.h"

namespace migrations {
namespace pg = sql::destino;

namespace {

constexpr int kCodigoMigracao = 13;
constexpr const char* kNomeLog = "Migrar Convenio";
constexpr const char* kMensagemErro = "Erro ao importar convenios!\n";

// A neighbourhood or city is looked up by its trimmed name; null stays null.
db::Value NomeAparado(const db::Value& nome) {
  if (nome.IsNull()) return {};
  return services::Aparar(nome.AsString());
}

// Texts go as read (a null one as the empty text), cut to the widths of
// CONVENIO.
void PreencherConvenio(const db::Query& src, const CodigosEndereco& endereco, LinhaPendente& conv) {
  const auto& f = [&src](const char* nome) -> const db::Value& { return src.Field(nome); };
  conv.Definir("CODIGOCONVENIO", f("COD_EMPRESA"));
  conv.Definir("NOMECONVENIO", f("NOM_EMPRESA").AsString());
  conv.Definir("CNPJCONVENIO", f("NUM_CNPJ").AsString());
  conv.Definir("IECONVENIO", f("NUM_INSCEST").AsString());
  conv.Definir("DIARECEBIMENTOCONVENIO", f("DIA_VENCTO"));
  const db::Value& desconto = f("PRC_DESCONTO");
  conv.Definir("DESCONTOCONVENIO", desconto.IsNull() ? db::Value(0) : desconto);
  conv.Definir("CODIGOBAIRRO", endereco.bairro);
  conv.Definir("CODIGOCIDADE", endereco.cidade);
  conv.Definir("ENDERECOCONVENIO", f("END_EMPRESA").AsString());
  conv.Definir("NUMEROENDERECOCONVENIO", f("NUM_ENDERECO").AsString());
  conv.Definir("CEPCONVENIO", f("CEP_EMPRESA").AsString());
  conv.Definir("COMPLEMENTOCONVENIO", f("CMP_ENDERECO").AsString());
  conv.Definir("TELEFONECONVENIO", f("NUM_FONE").AsString());
  if (const std::string uf = f("EST_EMPRESA").AsString(); services::SiglaEstadoValida(uf)) {
    conv.Definir("SIGLAESTADO", uf);
  }
}

}  // namespace

void MigrarConvenio(run::ContextoExecucao& ctx) {
  auto& destino = ctx.destino;
  // Up to the opened source, outside the routine's handler: an error there
  // ends the run. New neighbourhoods and cities go with the routine's own
  // commit.
  services::BuscasDestino buscas(destino, services::AposCriar::kSemCommit);
  std::int64_t contador_cidade = buscas.MaiorCodigoCidade();
  std::int64_t contador_bairro = buscas.MaiorCodigoBairro();
  db::PendingWrites retidos(destino);
  LinhaPendente convenios(destino, retidos, pg::us_Convenio_Insert);
  db::Query colunas(destino, pg::qu_ManutencaoConvenio);
  colunas.SetParam("VMI_PARCODIGOCONVENIO", 0);
  convenios.CortarTextos(LargurasDasColunas(colunas));
  db::Query src(ctx.origem, sql::origem::qu_DadosConvenio);
  {
    services::AvisoAberto aviso(ctx.ui, services::kCarregandoDados);
    src.Open();
  }
  ExecutarRotina(ctx, {kNomeLog, kMensagemErro}, [&](bool&) {
    const std::int64_t total = src.RecordCount();
    ctx.ui.IniciarEtapa("Importar Convenio", std::to_string(total));
    std::int64_t processados = 0;
    // On a failure the neighbourhoods and cities created so far stay, and
    // so do the agreements the apply wrote before the refused one; while
    // the source is walked none has been sent.
    GuardarGravadosAoFalhar(
        destino,
        [&] {
          for (; !src.Eof();) {
            ctx.ui.ProcessarEventos();
            ctx.registro_lido = "Convenio " + src.Field("COD_EMPRESA").AsString();
            const CodigosEndereco endereco = BuscarOuCriarEndereco(
                buscas, NomeAparado(src.Field("BAI_EMPRESA")),
                NomeAparado(src.Field("CID_EMPRESA")), contador_bairro, contador_cidade, [] {});
            convenios.Nova({}, [&] { PreencherConvenio(src, endereco, convenios); });
            src.Next();
            ctx.ui.AtualizarRegistro(++processados);
          }
          // A refused agreement names its code in the database's message.
          ctx.registro_lido.clear();
          retidos.ApplyOrReplay(db::PendingWrites::OnRefusal::kStop);
        },
        [] {});
    services::Confirmar(destino);
    ctx.ui.ConcluirEtapa();
    ReiniciarERegistrar(ctx, {"PROXIMO_CONVENIO", "CONVENIO", "CODIGOCONVENIO"}, processados,
                        kNomeLog, "Convenios Encontrados: ", total);
    ctx.controle.MarcarImportado(kCodigoMigracao);
  });
}

run::SentencasRotina SentencasMigrarConvenio() {
  run::SentencasRotina s{
      {sql::origem::qu_DadosConvenio}, {pg::qu_ManutencaoConvenio, pg::us_Convenio_Insert}, {}};
  for (auto& t : services::SentencasBuscas()) s.destino.push_back(std::move(t));
  return s;
}

}  // namespace migrations
