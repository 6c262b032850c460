/*
 * Copies specialities, then physicians with the links to their specialities, into the target,
 * leaving rows already there as they are. The specialities go first because the set of known ones,
 * loaded afterwards, decides which links are kept. New physicians and their links are held in two
 * pending lists and sent in blocks, physicians ahead of links. The physicians' query and the
 * links' query are walked side by side, which depends on both being ordered by physician code.
 */
#include "migrations/people/medico.h"

#include <unordered_set>
#include <vector>

#include "db/encoding.h"
#include "db/error.h"
#include "db/query.h"
#include "migrations/people/medico_sql.h"
#include "routine/insercoes_pendentes.h"
#include "routine/leitura_adiante.h"
#include "routine/rotina.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"
#include "schema/buscas.h"
#include "schema/codigos.h"
#include "schema/larguras.h"
#include "schema/lumivar_pg.h"
#include "schema/texto.h"

namespace migrations {
namespace largura = services::largura;
namespace pg = sql::destino;
namespace origem = sql::origem;

namespace {

// Physicians held before they are sent, between commit points.
constexpr std::size_t kMedicosPorEnvio = 1000;

// A code read as text, trimmed and converted; a text that is not an integer
// (a null one included) raises a conversion error.
std::int64_t CodigoDeTexto(const db::Value& v) {
  return db::Value(services::Aparar(v.AsString())).AsInteger();
}

// Code 18 gives O and 49 gives MV, while a code without a case of its own, such as 1, gives M.
const char* TipoConselho(std::int64_t especialidade) {
  switch (especialidade) {
    case 18:
      return "O";
    case 49:
      return "MV";
    case 34:
      return "BM";
    case 48:
      return "FI";
    default:
      return "M";
  }
}

// Specialities the target lacks are inserted; an error of one row only
// leaves that row out.
void MigrarEspecialidades(run::ContextoExecucao& ctx) {
  db::Query src(ctx.origem, origem::qu_DadosEspecialidade);
  src.Open();
  if (src.Eof()) return;
  // Loaded only once the source has proved to have rows, so an empty source costs no read of the
  // target.
  auto existentes = CarregarCodigos(ctx.destino, pg::kCodigosEspecialidade);
  InsercoesPendentes novas(ctx.destino, pg::us_EspecialidadeInsercao,
                           InsercoesPendentes::Recusa::kIgnora);
  for (; !src.Eof(); src.Next()) {
    try {
      // Converted before Nova, so a code that fails to convert leaves no half-filled row among the
      // held ones.
      const std::int64_t codigo = CodigoDeTexto(src.Field("GEN_ID"));
      // One insert answers for both the codes of the target and those repeated in the source: with
      // 1 and 2 in the target and 2, 3, 3 in the source, only the first 3 goes on.
      if (!existentes.insert(codigo).second) continue;
      novas.Nova("Especialidade " + std::to_string(codigo));
      novas.Definir("CODIGOESPECIALIDADE", codigo);
      novas.Definir(
          "DESCRICAOESPECIALIDADE",
          services::AparadoECortado(src.Field("GEN_DESC"), largura::kDescricaoEspecialidade));
    } catch (const db::ConversionError&) {
      // The row is left out.
    }
  }
  // Has to come before MigracaoMedico loads the known specialities, or physicians would lose their
  // links to the new ones.
  novas.Aplicar();
}

// One run of MigrarMedico from the physicians on.
class MigracaoMedico {
 public:
  // A refused physician stops the walk, while a refused link is only dropped. Members are
  // initialised in the order of their declaration, so destino_ must stay declared ahead of the
  // members built from it.
  explicit MigracaoMedico(run::ContextoExecucao& ctx)
      : ctx_(ctx),
        destino_(ctx.destino),
        buscas_(destino_),
        medicos_(destino_, pg::us_MedicoInsercao, InsercoesPendentes::Recusa::kInterrompe),
        especialidades_(destino_, pg::us_EspecialidadeMedicoInsercao,
                        InsercoesPendentes::Recusa::kIgnora),
        especialidades_da_origem_(ctx.origem, origem::qu_DadosEspecialidadeMedico) {}

  void Executar() {
    // Both counters must be set before the walk, since Gravar hands them to BuscarOuCriarEndereco
    // for each new physician.
    contador_bairro_ = buscas_.MaiorCodigoBairro();
    contador_cidade_ = buscas_.MaiorCodigoCidade();
    LeituraAdiante leitura(ctx_.origem, origem::qu_DadosMedico);
    db::Query& src = leitura.consulta();
    {
      services::AvisoAberto aviso(ctx_.ui, services::kCarregandoDados);
      leitura.Abrir();
    }
    const std::int64_t total = leitura.Contar();
    ctx_.ui.IniciarEtapa("Importar Médicos", std::to_string(total));
    // Enviar is also handed over as the second callback, so that physicians still held when the
    // walk fails can be sent.
    GuardarGravadosAoFalhar(
        destino_, [&] { Percorrer(src); }, [this] { Enviar(); });
    services::Confirmar(destino_);
    ctx_.ui.ConcluirEtapa();
    // Every physician walked counts, written or already present.
    ReiniciarERegistrar(ctx_, {"PROXIMO_MEDICO", "MEDICO", "CODIGOMEDICO"}, processados_,
                        "Migrar Medico", "Medicos Encontrados: ", total);
    // Comes last: an exception leaving a step above skips the mark.
    ctx_.controle.MarcarImportado(4);
  }

 private:
  void Percorrer(db::Query& src) {
    // The sets are loaded once and then answer for each row without a query. This one must also be
    // kept up to date by the loop below.
    existentes_ = CarregarCodigos(destino_, pg::kCodigosMedico);
    especialidades_conhecidas_ = CarregarCodigos(destino_, pg::kCodigosEspecialidade);
    siglas_ = CarregarSiglasEstado(destino_);
    especialidades_da_origem_.Open();
    for (; !src.Eof(); src.Next()) {
      ctx_.ui.ProcessarEventos();
      const std::int64_t codigo = src.Field("COD_MEDICO").AsInteger();
      if (!existentes_.contains(codigo)) {
        Gravar(src, codigo);
        // A code repeated in the source is then skipped like one the target already had.
        existentes_.insert(codigo);
        // With 2,500 new physicians and no new address, blocks leave at the 1,000th and 2,000th,
        // and the send after the loop takes the other 500.
        if (medicos_.pendentes() >= kMedicosPorEnvio) Enviar();
      }
      ctx_.ui.AtualizarRegistro(++processados_);
    }
    Enviar();
  }

  // Physicians first, then their specialities. When a physician is
  // refused, the specialities of the physicians before it are still sent.
  void Enviar() {
    try {
      medicos_.Aplicar();
    } catch (const db::Error&) {
      // Links are cut back to those of accepted physicians, as the rest would point to rows not
      // written. If A, B and C hold 2, 0 and 3 links, their starts are 0, 2 and 2; when C is
      // refused, aceitas() is 2 and everything from position 2 on is dropped, leaving A's two.
      especialidades_.Descartar(inicio_especialidades_[medicos_.aceitas()]);
      inicio_especialidades_.clear();
      especialidades_.Aplicar();
      // The refusal still has to reach the caller once the earlier links are sent.
      throw;
    }
    // The starts are positions in the block being sent; kept for the next block, they would point
    // at the wrong links.
    inicio_especialidades_.clear();
    especialidades_.Aplicar();
  }

  void Gravar(const db::Query& src, std::int64_t codigo) {
    const auto& f = [&src](const char* nome) -> const db::Value& { return src.Field(nome); };
    // A neighbourhood or city is created and committed at once: the
    // physicians before this one are sent and committed first.
    const CodigosEndereco endereco = BuscarOuCriarEndereco(
        buscas_, f("BAIRRO"), f("CIDADE"), contador_bairro_, contador_cidade_, [this] {
          Enviar();
          destino_.CommitPoint();
        });

    // Taken after the address look-up, whose callback may send both lists, and before this
    // physician's links are added. There must be exactly one entry per Nova on medicos_, because
    // Enviar uses a physician's position to find its start.
    inicio_especialidades_.push_back(especialidades_.pendentes());
    medicos_.Nova("Medico " + std::to_string(codigo));
    medicos_.Definir("CODIGOMEDICO", codigo);
    const std::string nome = services::Aparar(f("NOM_MEDICO").AsString());
    medicos_.Definir("NOMEMEDICO", db::Utf8Left(nome, largura::kNomeMedico));
    medicos_.Definir("NOMEROTULOMEDICO", db::Utf8Left(nome, largura::kNomeRotuloMedico));
    medicos_.Definir("TIPOCRMEDICO", TipoConselho(f("MED_GEN_ID_ESPECIALIDADE").AsInteger()));
    const std::string estado_conselho = services::Aparar(f("EST_CRM").AsString());
    // The set is searched in the form FormaNoDestino gives, but the trimmed source text is what
    // gets stored. Without a match the column is not set here.
    if (siglas_.contains(services::FormaNoDestino(estado_conselho))) {
      medicos_.Definir("SIGLAESTADOCRMMEDICO", estado_conselho);
    }
    medicos_.Definir("CRMMEDICO", services::AparadoECortado(f("NUM_CRM"), largura::kCrmMedico));
    medicos_.Definir("ENDERECOMEDICO",
                     services::AparadoECortado(f("END_MEDICO"), largura::kEnderecoMedico));
    medicos_.Definir("CEPMEDICO", services::Cortado(f("CEP"), largura::kCepMedico));
    medicos_.Definir("CODIGOBAIRRO", endereco.bairro);
    medicos_.Definir("CODIGOCIDADE", endereco.cidade);
    if (const std::string uf = f("UF").AsString(); services::SiglaEstadoValida(uf)) {
      medicos_.Definir("SIGLAESTADO", uf);
    }
    medicos_.Definir("EMAILMEDICO", services::Cortado(f("EMAIL"), largura::kEmailMedico));
    medicos_.Definir("DATAANIVERSARIOMEDICO", db::Value());
    medicos_.Definir("TELEFONEMEDICO", services::Cortado(f("FONE1"), largura::kTelefoneMedico));

    // Both queries are in code order: this physician's specialities are
    // the next ones, after those of physicians not written.
    auto& esp = especialidades_da_origem_;
    while (!esp.Eof() && esp.Field("COD_MEDICO").AsInteger() < codigo) esp.Next();
    // The cursor stops at the first higher code and waits there. With links for 5, 7, 7, 9 and
    // physician 7 already present, writing 9 starts at the first 7, passes both and takes the 9.
    for (; !esp.Eof() && esp.Field("COD_MEDICO").AsInteger() == codigo; esp.Next()) {
      try {
        const std::int64_t especialidade = CodigoDeTexto(esp.Field("COD_ESPECIALID"));
        // Specialities unknown to the target are skipped.
        if (!especialidades_conhecidas_.contains(especialidade)) continue;
        // A speciality listed twice for one physician is not filtered here; the insert's "on
        // conflict do nothing" leaves out a row whose key is taken.
        especialidades_.Nova("Medico " + std::to_string(codigo));
        especialidades_.Definir("CODIGOMEDICO", codigo);
        especialidades_.Definir("CODIGOESPECIALIDADE", especialidade);
        especialidades_.Definir("CODIGOESPECIALIDADEMEDICO", 1);
      } catch (const db::ConversionError&) {
        // The row is left out.
      }
    }
  }

  run::ContextoExecucao& ctx_;
  db::PgConnection& destino_;
  services::BuscasDestino buscas_;
  std::int64_t contador_bairro_ = 0;
  std::int64_t contador_cidade_ = 0;
  InsercoesPendentes medicos_;
  InsercoesPendentes especialidades_;
  // For each held physician, the first of its held specialities.
  std::vector<std::size_t> inicio_especialidades_;
  // Opened once and only moved forward, so physicians must reach Gravar in ascending code order.
  db::Query especialidades_da_origem_;
  std::unordered_set<std::int64_t> existentes_;  // CODIGOMEDICO in MEDICO
  std::unordered_set<std::int64_t> especialidades_conhecidas_;
  // Must be searched with text already passed through FormaNoDestino.
  std::unordered_set<std::string> siglas_;
  std::int64_t processados_ = 0;
};

}  // namespace

void MigrarMedico(run::ContextoExecucao& ctx) {
  ExecutarRotina(ctx, {"Migrar Medicos", "Erro ao migrar medicos !\n"}, [&ctx](bool&) {
    MigrarEspecialidades(ctx);
    MigracaoMedico(ctx).Executar();
  });
}

// A statement added to the routine has to be added here too, or the check before a run does not
// cover it. The address and state look-ups bring their own lists.
run::SentencasRotina SentencasMigrarMedico() {
  run::SentencasRotina s{
      {origem::qu_DadosEspecialidade, origem::qu_DadosMedico, origem::qu_DadosEspecialidadeMedico},
      {pg::kCodigosEspecialidade, pg::us_EspecialidadeInsercao, pg::us_MedicoInsercao,
       pg::us_EspecialidadeMedicoInsercao, pg::kCodigosMedico},
      {}};
  for (auto& t : services::SentencasBuscas()) s.destino.push_back(std::move(t));
  for (auto& t : SentencasSiglasEstado()) s.destino.push_back(std::move(t));
  return s;
}

}  // namespace migrations
