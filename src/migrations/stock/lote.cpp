/*
 * Copies the batches of the source into LOTE on the target, as four routines that share one pass
 * and differ only in a table of settings. Each public function hands its settings to Migrar, which
 * checks the source branch and then runs MigracaoLote inside ExecutarRotina. The pass loads
 * products and supplier codes into memory, walks the source rows, drops those whose product is
 * missing or excluded by its class, and holds the rest as pending inserts sent in blocks. Once the
 * last block is committed, the batch sequence is restarted and the routine marked as imported, so
 * a failed run stays unmarked. The Sentencas functions list the SQL for the same settings.
 */
#include "migrations/stock/lote.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

#include "db/ascii.h"
#include "db/error.h"
#include "db/pending_writes.h"
#include "db/query.h"
#include "migrations/stock/lote_sql.h"
#include "routine/insercoes_pendentes.h"
#include "routine/leitura_adiante.h"
#include "routine/rotina.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"
#include "schema/buscas.h"
#include "schema/codigos.h"
#include "schema/lumivar_pg.h"
#include "schema/numeros.h"
#include "schema/primeiro_por_chave.h"
#include "schema/texto.h"

namespace migrations {
namespace pg = sql::destino;
namespace origem = sql::origem;

namespace {

// Rows written, not rows read, between two commit points; skipped batches do not count towards it.
constexpr std::int64_t kPorConfirmacao = 1000;
// Caption of the closing count and of the correction factor notices, the same in all four
// routines; a failure is logged under nome_log_erro instead.
constexpr const char* kNomeLog = "Migrar Lote";
constexpr const char* kMensagemErro = "Erro ao importar lote!\r";

// What sets the four batch routines apart.
struct TipoLote {
  const char* etapa;
  // Appended to the names of the branch, quantity and internal supplier fields, so each routine
  // reads its own set: "ed_FilialAlternate" with "H" gives "ed_FilialAlternateH". The
  // chkControlados box takes no suffix and is common to all.
  const char* sufixo;       // of the tab's fields: "", "H", "S", "E"
  std::int64_t tipo_grupo;  // of the product's group; -1 for any
  // The code passed to MarcarImportado at the end of a successful run; it must differ between
  // routines.
  int codigo;
  const char* nome_log_erro;
  // What happens to products of therapeutic class 1 or 2: left out unless chkControlados is
  // ticked, taken without a test, or left out whatever the box says.
  enum class Controlados { kSeDesmarcado, kNaoTesta, kSempreFora } controlados;
  // The stock batches themselves: every source branch when 0, the branch
  // created when missing, quantities rounded and in the stock unit, the
  // conversion factors. The variants copy what the source gives.
  bool completo;
  // Chooses the homeopathy reading, which also takes today's date, looks the supplier up by CNPJ,
  // and fills the method and dynamization columns.
  bool homeopatia;
};

constexpr TipoLote kLote{
    "Importar Lote", "", -1, 7, "Migrar Lotes", TipoLote::Controlados::kSeDesmarcado, true, false};
constexpr TipoLote kSemiAcabado{"Importar Lote Semi Acabado",       "S",   1,    9, "Migrar Lote",
                                TipoLote::Controlados::kSempreFora, false, false};
constexpr TipoLote kEmbalagem{"Importar Lote Embalagem",        "E",   4,    10, "Migrar Lote",
                              TipoLote::Controlados::kNaoTesta, false, false};
constexpr TipoLote kHomeopatia{
    "Importar Lote Homeopatia",       "H",   0,   8, "Migrar Lote Homeopatia",
    TipoLote::Controlados::kNaoTesta, false, true};

struct ProdutoLote {
  std::int64_t grupo = 0;
  std::int64_t produto = 0;
  std::int64_t classe = 0;  // classeterapeutica, 0 when null
};

// The product of a batch, as qu_BuscaProduto finds it for one group type,
// answered from memory: nothing writes products during a run. A code that
// several products of such groups carry is asked of the target, whose
// first row decides.
class ProdutosDoTipo {
 public:
  // Reads every product once and keeps those of the wanted group type. With tipo_grupo -1 nothing
  // is filtered, so products whose group type is null are kept as well.
  ProdutosDoTipo(db::PgConnection& destino, std::int64_t tipo_grupo)
      : busca_(destino, pg::qu_BuscaProduto), tipo_grupo_(tipo_grupo) {
    db::Query q(destino, pg::kProdutosComTipoGrupo);
    for (q.Open(); !q.Eof(); q.Next()) {
      // Null is tested apart from the number because 0 is a real type here, the one homeopathy
      // asks for; a null type must not pass for it.
      if (tipo_grupo != -1 && (q.FieldAt(3).IsNull() || q.FieldAt(3).AsInteger() != tipo_grupo)) {
        continue;
      }
      por_codigo_.Ler(q.FieldAt(1).AsInteger(), {q.FieldAt(0).AsInteger(), q.FieldAt(1).AsInteger(),
                                                 q.FieldAt(2).AsInteger()});
    }
  }

  // Empty when no product of the wanted type carries the code; the caller then skips the batch.
  // The lambda asks the target with the same type and code, so both ways of answering apply the
  // same filter.
  std::optional<ProdutoLote> Buscar(std::int64_t codigo) {
    return por_codigo_.Buscar(codigo, [&]() -> std::optional<ProdutoLote> {
      busca_.Close();
      busca_.SetParam("vmi_partipogrupo", tipo_grupo_);
      busca_.SetParam("vmi_parcodigoproduto", codigo);
      busca_.Open();
      if (busca_.Eof()) return std::nullopt;
      return ProdutoLote{busca_.Field("codigogrupo").AsInteger(),
                         busca_.Field("codigoproduto").AsInteger(),
                         busca_.Field("classeterapeutica").AsInteger()};
    });
  }

 private:
  db::Query busca_;
  std::int64_t tipo_grupo_;
  services::PrimeiroPorChave<std::int64_t, ProdutoLote> por_codigo_{
      services::Repetidas::kPerguntaSempre};
};

// A field that must hold an integer when it is read.
std::int64_t InteiroExigido(const run::ContextoExecucao& ctx, const std::string& campo) {
  const std::string& texto = ctx.parametros.Campo(campo);
  const auto valor = services::LerInteiro(texto);
  if (!valor) throw db::ConversionError("'" + texto + "' não é um valor inteiro válido");
  return *valor;
}

// The stock of a batch as written: rounded to 5 places (0 when that fails
// or gives more than 1e23), in the stock unit.
double QuantidadeConvertida(const db::Value& estoque, const std::string& unidade) {
  double q = 0;
  try {
    q = services::Arredondar(0, 5, estoque.AsFloat());
    if (q > 1e23) q = 0;
  } catch (const db::Error&) {
    q = 0;
  }
  const double divisor = db::LowerAscii(services::Aparar(unidade)) == "un" ? 1 : 1000;
  return q / divisor;
}

class MigracaoLote {
 public:
  MigracaoLote(run::ContextoExecucao& ctx, const TipoLote& t)
      : ctx_(ctx),
        t_(t),
        filial_destino_(ctx.parametros.CampoInteiro(std::string("ed_FilialKalendrium") + t.sufixo)),
        filial_origem_(ctx.parametros.CampoInteiro(std::string("ed_FilialAlternate") + t.sufixo)),
        importa_quantidade_(ctx.parametros.Marcado(std::string("cb_Quantidade") + t.sufixo)),
        importa_controlados_(ctx.parametros.Marcado("chkControlados")) {}

  // False when the variant refuses the source branch 0.
  bool FilialValida() const { return t_.completo || filial_origem_ != 0; }

  void Executar() {
    auto& destino = ctx_.destino;
    db::PendingWrites retidos(destino);
    LinhaPendente lote(destino, retidos, pg::us_Lote_Insert);
    lote.AgruparAoEnviar();
    // Read for the widths of LOTE's text columns, to which the held rows' texts are cut before
    // they are sent.
    db::Query colunas(destino, pg::qu_Lote);
    colunas.SetParam("VMI_PARLOTEINTERNO", 0);
    lote.CortarTextos(LargurasDasColunas(colunas));
    ProdutosDoTipo produtos(destino, t_.tipo_grupo);
    const std::unordered_set<std::int64_t> fornecedores =
        CarregarCodigos(destino, pg::kCodigosFornecedor);
    services::BuscasDestino buscas(destino);
    db::Query cnpj(destino, pg::qu_BuscaCnpj);

    // Only the homeopathy reading has a :data parameter, hence the condition below. Parameters
    // have to be set before Abrir starts the reading.
    LeituraAdiante leitura(ctx_.origem,
                           t_.homeopatia ? origem::qu_DadosLoteHomeopatia : origem::qu_DadosLote);
    db::Query& src = leitura.consulta();
    src.SetRecordKey("Lote", {"CDPRO", "NRLOT"});
    src.SetParam("codigofilial", filial_origem_);
    if (t_.homeopatia) src.SetParam("data", Hoje());
    leitura.Abrir();
    ctx_.ui.ProcessarEventos();
    const std::int64_t total = leitura.Contar();
    ctx_.ui.IniciarEtapa(t_.etapa, std::to_string(total));

    // Three counters with different meanings: bloco is the position of the next row in the current
    // block, percorridos counts the source rows passed, and gravados counts the rows handed over
    // for insertion.
    std::int64_t bloco = 1;
    std::int64_t percorridos = 0;
    std::int64_t gravados = 0;
    // Also serves as the failure handler below, so rows already held go out the same way in both
    // cases; a refused row stops the run.
    const auto enviar = [&] { retidos.ApplyOrReplay(db::PendingWrites::OnRefusal::kStop); };
    // The batches held before a failure are sent and kept.
    GuardarGravadosAoFalhar(
        destino,
        [&] {
          for (; !src.Eof();) {
            ctx_.ui.ProcessarEventos();
            ctx_.registro_lido = "Produto " + src.Field("CDPRO").AsString() + ", lote " +
                                 src.Field("NRLOT").AsString();
            const auto produto = produtos.Buscar(src.Field("CDPRO").AsInteger());
            // A missing product gets class 0 and so is not excluded by the switch; the test on
            // produto after it is what skips the row.
            const std::int64_t classe = produto ? produto->classe : 0;
            const bool controlado = classe == 1 || classe == 2;
            bool fora = false;
            switch (t_.controlados) {
              case TipoLote::Controlados::kSeDesmarcado:
                fora = controlado && !importa_controlados_;
                break;
              case TipoLote::Controlados::kSempreFora:
                fora = controlado;
                break;
              case TipoLote::Controlados::kNaoTesta:
                break;
            }
            if (!fora && produto) {
              lote.Nova({}, [&] { Preencher(lote, src, *produto, fornecedores, buscas, cnpj); });
              ++gravados;
              // bloco starts at 1 and is tested after the row is added, so the 1000th row triggers
              // the send; it is set to 0 and raised to 1 for the next one. With 2500 rows written,
              // commits fall after 1000 and 2000, and the last 500 go out after the loop.
              if (bloco == kPorConfirmacao) {
                enviar();
                destino.CommitPoint();
                lote.CortarTextos(LargurasDasColunas(colunas));
                bloco = 0;
              }
              ++bloco;
            }
            src.Next();
            ctx_.ui.AtualizarRegistro(++percorridos);
          }
        },
        enviar);
    // Cleared once the rows are done, so that the closing steps do not run with the last batch
    // still named as the record being read.
    ctx_.registro_lido.clear();
    enviar();
    destino.CommitPoint();
    ctx_.ui.ConcluirEtapa();
    // Needs the final block already sent, since the highest LOTEINTERNO is read from the table.
    // The restart value also takes percorridos, which includes the skipped rows.
    const std::int64_t maior = services::MaiorCodigo(destino, ctx_.ui, "LOTE", "LOTEINTERNO");
    services::ReiniciarSequencia(destino, ctx_.ui, "PROXIMO_LOTE",
                                 ValorReinicio(maior, percorridos));
    ctx_.log.RegistrarLog(kNomeLog, LinhaContagem("Lotes Encontrados: ", total, gravados));
    ctx_.controle.MarcarImportado(t_.codigo);
  }

 private:
  // Fills one LOTE row. The complete routine passes source values on as they are, nulls included;
  // the variants convert most of them to text or number first. Without a positive target branch
  // CODIGOFILIAL is not set at all.
  void Preencher(LinhaPendente& lote, const db::Query& src, const ProdutoLote& produto,
                 const std::unordered_set<std::int64_t>& fornecedores,
                 services::BuscasDestino& buscas, db::Query& cnpj) {
    if (filial_destino_ > 0) {
      if (t_.completo) buscas.GarantirFilial(filial_destino_);
      lote.Definir("CODIGOFILIAL", filial_destino_);
    }
    lote.Definir("CODIGOGRUPO", produto.grupo);
    lote.Definir("CODIGOPRODUTO", produto.produto);
    lote.Definir("CODIGOFORNECEDOR", Fornecedor(src.Field("CDFNR"), fornecedores, cnpj));
    lote.Definir("DATAENTRADALOTE", src.Field("DTENT"));
    lote.Definir("DATAFABRICACAOLOTE", src.Field("DTFAB"));
    lote.Definir("DATAVALIDADELOTE", src.Field("DTVAL"));
    lote.Definir("QUANTIDADECOMPROMETIDALOTE", 0);
    if (t_.completo) {
      lote.Definir("PROCEDENCIALOTE", src.Field("ORLOT"));
      lote.Definir("FATORCORRECAOLOTE", src.Field("FATORCORRECAO"));
      // A null factor alone is not reported, since it can come from a missing source value; only a
      // division by zero is logged, and the batch is still written with a null factor.
      if (src.Field("FATORCORRECAO").IsNull() && FatorIndefinido(src)) {
        ctx_.log.RegistrarLog(
            kNomeLog,
            "Fator de correção não calculado (diluição 0 ou água 100%): " + ctx_.registro_lido);
      }
      lote.Definir("LOTEFORNECEDOR", src.Field("NRLOT"));
      lote.Definir("DENSIDADELOTE", src.Field("DENSI"));
      const db::Value& conversao = src.Field("PRO_CONV");
      // Null is kept as null instead of being multiplied; a value of 0.05 becomes 50 and goes into
      // both FATORUI and FATORUTR.
      const db::Value fator_ui =
          conversao.IsNull() ? db::Value() : db::Value(conversao.AsFloat() * 1000);
      lote.Definir("FATORUI", fator_ui);
      lote.Definir("FATORUTR", fator_ui);
      const db::Value& ufc = src.Field("FATORUFC");
      lote.Definir("FATORUFC", ufc.IsNull() ? db::Value() : db::Value(ufc.AsFloat() * 1000));
      lote.Definir("QUANTIDADELOTE",
                   importa_quantidade_
                       ? QuantidadeConvertida(src.Field("ESTAT"), src.Field("UNIDA").AsString())
                       : 0.0);
      lote.Definir("LOTEEMUSO", src.Field("LOTEEMUSO"));
      return;
    }
    lote.Definir("PROCEDENCIALOTE", src.Field("ORLOT").AsString());
    lote.Definir("LOTEFORNECEDOR", src.Field("NRLOT").AsString());
    lote.Definir("FATORCORRECAOLOTE", src.Field("DILUI").AsFloat());
    lote.Definir("DENSIDADELOTE", src.Field("DENSI").AsFloat());
    lote.Definir("QUANTIDADELOTE", importa_quantidade_ ? src.Field("ESTAT").AsFloat() : 0.0);
    if (t_.homeopatia) {
      lote.Definir("METODOLOTE", src.Field("UNIHP").AsString());
      lote.Definir("DINAMIZACAOLOTE", src.Field("POTENCIA"));
      // Set only for status "L"; for other batches the column is left undefined rather than
      // written as 0.
      if (src.Field("STLOT").AsString() == "L") lote.Definir("LOTEEMUSO", 1);
    }
  }

  // Whether the source values make the correction factor's formula divide
  // by zero.
  static bool FatorIndefinido(const db::Query& src) {
    const db::Value& diluicao = src.Field("FT_DILUICAO");
    const db::Value& agua = src.Field("CN_AGUA");
    return (!diluicao.IsNull() && diluicao.AsFloat() == 0) ||
           (!agua.IsNull() && agua.AsFloat() == 100);
  }

  // The batch's supplier: the source supplier when the target has it (the
  // homeopathy batches: the supplier with that CNPJ), else the internal
  // supplier of the tab, read now.
  std::int64_t Fornecedor(const db::Value& codigo,
                          const std::unordered_set<std::int64_t>& fornecedores, db::Query& cnpj) {
    // In this reading CDFNR is compared as a CNPJ, with one query per batch, whereas the other
    // routines test the code against the set loaded at the start.
    if (t_.homeopatia) {
      if (!codigo.IsNull()) {
        cnpj.Close();
        cnpj.SetParam("vms_parcnpj", codigo.AsString());
        cnpj.Open();
        if (!cnpj.Eof()) return cnpj.FieldAt(0).AsInteger();
      }
    } else if (!codigo.IsNull() && fornecedores.contains(codigo.AsInteger())) {
      return codigo.AsInteger();
    }
    return InteiroExigido(ctx_, std::string("ed_FornecedorInterno") + t_.sufixo);
  }

  run::ContextoExecucao& ctx_;
  const TipoLote& t_;
  std::int64_t filial_destino_;
  std::int64_t filial_origem_;
  bool importa_quantidade_;
  bool importa_controlados_;
};

// The branch is checked before ExecutarRotina, so a refusal only shows the message: nothing is
// read, written or marked as imported.
void Migrar(run::ContextoExecucao& ctx, const TipoLote& t) {
  MigracaoLote migracao(ctx, t);
  if (!migracao.FilialValida()) {
    ctx.ui.Erro("Filial origem inválida!");
    return;
  }
  ExecutarRotina(ctx, {t.nome_log_erro, kMensagemErro},
                 [&](bool& /*iniciou*/) { migracao.Executar(); });
}

// Has to be kept in step with the queries Executar opens, including the table and column given to
// MaiorCodigo; the look-ups of BuscasDestino add their own texts.
run::SentencasRotina Sentencas(const TipoLote& t) {
  run::SentencasRotina s{
      {t.homeopatia ? origem::qu_DadosLoteHomeopatia : origem::qu_DadosLote},
      {pg::qu_Lote, pg::us_Lote_Insert, pg::qu_BuscaProduto, pg::kProdutosComTipoGrupo,
       pg::kCodigosFornecedor, pg::qu_BuscaCnpj, services::TextoMaiorCodigo("LOTE", "LOTEINTERNO")},
      {}};
  for (auto& texto : services::SentencasBuscas()) s.destino.push_back(std::move(texto));
  return s;
}

}  // namespace

void MigrarLote(run::ContextoExecucao& ctx) {
  Migrar(ctx, kLote);
}

void MigrarLoteSemiAcabado(run::ContextoExecucao& ctx) {
  Migrar(ctx, kSemiAcabado);
}

void MigrarLoteEmbalagem(run::ContextoExecucao& ctx) {
  Migrar(ctx, kEmbalagem);
}

void MigrarLoteHomeopatia(run::ContextoExecucao& ctx) {
  Migrar(ctx, kHomeopatia);
}

// Uses the same settings as MigrarLote, so the check covers the source reading that routine will
// really open.
run::SentencasRotina SentencasMigrarLote() {
  return Sentencas(kLote);
}

run::SentencasRotina SentencasMigrarLoteSemiAcabado() {
  return Sentencas(kSemiAcabado);
}

run::SentencasRotina SentencasMigrarLoteEmbalagem() {
  return Sentencas(kEmbalagem);
}

run::SentencasRotina SentencasMigrarLoteHomeopatia() {
  return Sentencas(kHomeopatia);
}

}  // namespace migrations
