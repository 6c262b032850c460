#include "migrations/sales/venda.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/error.h"
#include "db/pending_writes.h"
#include "db/query.h"
#include "migrations/sales/formula_venda.h"
#include "migrations/sales/venda_sql.h"
#include "platform/interacao.h"
#include "platform/interrupcao.h"
#include "platform/sistema.h"
#include "routine/envio_paralelo.h"
#include "routine/insercoes_pendentes.h"
#include "routine/leitura_adiante.h"
#include "routine/rotina.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"
#include "schema/buscas.h"
#include "schema/codigos.h"
#include "schema/lumivar_pg.h"
#include "schema/texto.h"

namespace migrations {
namespace pg = sql::destino;
namespace origem = sql::origem;

namespace {

constexpr int kCodigoVenda = 11;
// Sales sent and committed together: every sale used to be its own commit
// point; the run as a whole is one unit of work, so only how much a
// failure keeps depends on this. Fewer, larger loads cost the target less
// per row (2,000 sales: about 40,000 rows held, some 50 MB, in the block
// being read and in the one in flight).
constexpr std::int64_t kVendasPorConfirmacao = 2000;
constexpr std::int64_t kClienteNaoMigrado = 2;
constexpr const char* kNomeLogErro = "Migrar Vendas";
constexpr const char* kNomeLog = "Migrar Vedas";
constexpr const char* kMensagemErro = "Erro ao importar venda!\n";
// How long the routine waits for source rows before the wait window says so.
constexpr std::chrono::milliseconds kEsperaMostrada{500};

// A date of the tab, day/month/year.
db::DateTime LerData(const std::string& texto) {
  if (auto data = services::LerDataDMA(texto)) return *data;
  throw db::ConversionError("'" + texto + "' não é uma data válida");
}

// Whether a source order number is one the target's integer columns hold.
bool NumeroInteiro(double n) {
  return n == std::floor(n) && n >= std::numeric_limits<std::int32_t>::min() &&
         n <= std::numeric_limits<std::int32_t>::max();
}

// How a formula and an ingredient row that cannot be read are named.
void NomearRegistros(db::Query& formulas, db::Query& itens) {
  formulas.SetRecordKey("Fórmula do orçamento", {"NRRQU", "CDFIL", "NUMEROFORMULA"});
  itens.SetRecordKey("Item de fórmula do orçamento", {"NRRQU", "CDFIL", "NUMEROFORMULA"});
}

// The formulas of the period and their rows, each read on an attachment
// of its own and opened on a thread of its own, so that the source sorts
// both at once, and while other work goes on: from the start of the run
// when the run starts it ahead (the steps before the sales write
// meanwhile), else from the routine's turn. Each reading is then fetched
// ahead on its own thread while the rows before are written.
class LeiturasVenda final : public run::Antecipacao {
 public:
  // Sorted ahead of the routine's turn, the readings take only processor
  // time the run leaves; at its turn, the routine waits for them.
  enum class Vez { kAdiante, kDaRotina };

  // Null where the source refuses a second attachment.
  static std::unique_ptr<LeiturasVenda> Abrir(const db::FbConnection& origem,
                                              const db::DateTime& inicio,
                                              const db::DateTime& fim, Vez vez) {
    auto formulas = OutraConexaoOrigem(origem);
    if (!formulas) return nullptr;
    auto itens = OutraConexaoOrigem(origem);
    if (!itens) return nullptr;
    return std::unique_ptr<LeiturasVenda>(
        new LeiturasVenda(std::move(formulas), std::move(itens), inicio, fim, vez));
  }

  // A sort still running is stopped, not waited for to its end. A cancel
  // that comes before the source has begun the reading cancels nothing, so
  // it is asked again until the reading ends.
  ~LeiturasVenda() override {
    for (auto& a : aberturas_) {
      while (a.valid() &&
             a.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        origem_formulas_->CancelOperation();
        origem_itens_->CancelOperation();
      }
    }
  }
  LeiturasVenda(const LeiturasVenda&) = delete;
  LeiturasVenda& operator=(const LeiturasVenda&) = delete;

  bool DoPeriodo(const db::DateTime& inicio, const db::DateTime& fim) const {
    return inicio == inicio_ && fim == fim_;
  }

  // Waits until both are open; a failure is raised in the order of the
  // readings. Their rows are then fetched ahead by threads of the routine's
  // priority.
  void Aguardar() {
    for (auto& a : aberturas_) a.wait();
    for (auto& a : aberturas_) a.get();
    aberturas_.clear();
    formulas_.ReadAheadFromHere();
    itens_.ReadAheadFromHere();
  }

  db::Query& formulas() { return formulas_; }
  db::Query& itens() { return itens_; }

 private:
  LeiturasVenda(std::unique_ptr<db::FbConnection> origem_formulas,
                std::unique_ptr<db::FbConnection> origem_itens, const db::DateTime& inicio,
                const db::DateTime& fim, Vez vez)
      : origem_formulas_(std::move(origem_formulas)),
        origem_itens_(std::move(origem_itens)),
        formulas_(*origem_formulas_, origem::FC12100),
        itens_(*origem_itens_, origem::FC12110),
        inicio_(inicio),
        fim_(fim) {
    NomearRegistros(formulas_, itens_);
    for (db::Query* q : {&formulas_, &itens_}) {
      q->SetParam("vmd_DataInicial", inicio);
      q->SetParam("vmd_DataFinal", fim);
      aberturas_.push_back(std::async(std::launch::async, [q, vez] {
        if (vez == Vez::kAdiante) services::CederProcessador();
        q->Open();
      }));
    }
  }

  std::unique_ptr<db::FbConnection> origem_formulas_;
  std::unique_ptr<db::FbConnection> origem_itens_;
  db::Query formulas_;
  db::Query itens_;
  const db::DateTime inicio_;
  const db::DateTime fim_;
  std::vector<std::future<void>> aberturas_;  // last: the threads use the rest
};

class MigracaoVenda {
 public:
  explicit MigracaoVenda(run::ContextoExecucao& ctx) : ctx_(ctx), destino_(ctx.destino) {}

  void Executar() {
    PrepararDestino();
    const std::int64_t vendedor =
        services::MaiorCodigo(destino_, ctx_.ui, "VENDEDOR", "CODIGOVENDEDOR");
    // Past the highest seller: the code itself is in use.
    services::ReiniciarSequencia(destino_, ctx_.ui, "PROXIMO_VENDEDOR", ValorReinicio(vendedor, 0));
    std::int64_t numero_venda = 0;
    {
      db::Query q(destino_, pg::qu_proximavenda);
      q.Open();
      numero_venda = q.FieldAt(0).AsInteger();
    }

    const db::DateTime inicio = LerData(ctx_.parametros.Campo("ed_DataInicial"));
    const db::DateTime fim = LerData(ctx_.parametros.Campo("ed_DataFinal"));
    // From the branches on, the wait says the data is being loaded: the
    // source reads every order of the period for them, then sorts the
    // three readings.
    std::optional<services::AvisoAberto> aguarde;
    aguarde.emplace(ctx_.ui, services::kCarregandoDados);
    GarantirFiliais(inicio, fim);

    db::PendingWrites fila(destino_);
    // Rows the source is slow to give (the end of a long sort) are waited
    // for under the wait window, after half a second.
    std::optional<services::AvisoAberto> espera_origem;
    const auto esperando = [&](bool sim) {
      if (sim) {
        espera_origem.emplace(ctx_.ui, services::kCarregandoDados);
      } else {
        espera_origem.reset();
      }
    };
    // Where a second attachment is refused, the routine's own serves the
    // three readings, one after the other.
    std::unique_ptr<LeiturasVenda> leituras = LeiturasAntecipadas(inicio, fim);
    if (!leituras) {
      leituras = LeiturasVenda::Abrir(ctx_.origem, inicio, fim, LeiturasVenda::Vez::kDaRotina);
    }
    if (leituras) {
      leituras->formulas().SetReadAheadWait(kEsperaMostrada, esperando);
      leituras->itens().SetReadAheadWait(kEsperaMostrada, esperando);
    }
    db::Query vendas(ctx_.origem, origem::FC12000);
    std::optional<db::Query> formulas_aqui;
    std::optional<db::Query> itens_aqui;
    if (!leituras) {
      formulas_aqui.emplace(ctx_.origem, origem::FC12100);
      itens_aqui.emplace(ctx_.origem, origem::FC12110);
      NomearRegistros(*formulas_aqui, *itens_aqui);
    }
    db::Query& formulas = leituras ? leituras->formulas() : *formulas_aqui;
    db::Query& itens = leituras ? leituras->itens() : *itens_aqui;
    vendas.SetRecordKey("Orçamento", {"NRRQU", "CDFIL"});
    std::int64_t total = 0;
    std::optional<BuscasVenda> buscas_lidas;
    {
      // The source sorts its readings while the look-ups are read from the
      // target: each connection is used by one thread at a time.
      std::vector<db::Query*> aqui{&vendas};
      if (!leituras) aqui.insert(aqui.end(), {&formulas, &itens});
      auto abertura = std::async(std::launch::async, [&] {
        for (db::Query* q : aqui) {
          q->SetParam("vmd_DataInicial", inicio);
          q->SetParam("vmd_DataFinal", fim);
          q->Open();
          if (q == &vendas) total = vendas.RecordCount();
        }
      });
      try {
        buscas_lidas.emplace(destino_, fila);
      } catch (...) {
        abertura.wait();
        throw;
      }
      // A failure is raised in the order of the readings.
      abertura.get();
      if (leituras) leituras->Aguardar();
    }
    aguarde.reset();
    BuscasVenda& buscas = *buscas_lidas;
    ctx_.ui.IniciarEtapa("Importar Vendas", std::to_string(total));
    LinhaPendente venda(destino_, fila, pg::us_Venda);
    FormulasVenda formulas_venda(destino_, fila, buscas, formulas, itens);
    // Sent grouped, parents first, each kind in one COPY (or multi-row
    // inserts); a refused block is replayed row by row in the order
    // written. Each block goes while the next is read.
    std::vector<const db::Statement*> ordem = buscas.Insercoes();
    ordem.push_back(venda.insercao());
    for (const db::Statement* s : formulas_venda.Insercoes()) ordem.push_back(s);
    EnvioEmParalelo envio(destino_, std::move(ordem),
                          [&] { return formulas_venda.SepararEtiquetas(); });
    // Every question to the target during the loop waits for the block in
    // flight first.
    antes_de_perguntar_ = [&] { envio.Aguardar(); };
    buscas.AntesDePerguntar(antes_de_perguntar_);
    const auto enviar = [&] { envio.EnviarAqui(fila); };

    // The formulas of this run's sales carry their volume when written; the
    // closing statement sums those of the sales before them.
    const std::int64_t ultima_anterior = numero_venda;
    std::int64_t gravados = 0;
    GuardarGravadosAoFalhar(
        destino_,
        [&] {
          envio.Percorrer(fila, [&] {
            std::int64_t bloco = 0;
            for (; !vendas.Eof(); vendas.Next()) {
              ctx_.ui.ProcessarEventos();
              const ChaveVenda chave{vendas.Field("DTENTR").AsDateTime(),
                                     vendas.Field("NRRQU").AsFloat(),
                                     vendas.Field("CDFIL").AsInteger()};
              const db::Value& nrrqu = vendas.Field("NRRQU");
              if (!nrrqu.IsNull() && !NumeroInteiro(nrrqu.AsFloat())) continue;
              ctx_.registro_lido = TextoVenda(chave);
              ++numero_venda;
              GravarVenda(venda, vendas, numero_venda, vendedor, buscas);
              formulas_venda.Migrar(numero_venda, chave);
              ctx_.ui.AtualizarRegistro(++gravados);
              if (++bloco == kVendasPorConfirmacao) {
                envio.Enviar(fila);
                bloco = 0;
              }
            }
          });
        },
        enviar);
    antes_de_perguntar_ = nullptr;
    ctx_.registro_lido.clear();
    {
      // The block in flight and the rows still held (a second and more, with
      // a long history) go under the wait, then the volume update.
      services::AvisoAberto aviso(ctx_.ui, services::kCarregandoDados);
      enviar();
      db::Query volumes(destino_, pg::kVolumeFormasTipo5e6);
      volumes.SetParam("ultimavenda",
                       formulas_venda.volumes_incompletos() ? numero_venda : ultima_anterior);
      volumes.ExecSql();
      destino_.CommitPoint();
    }
    ctx_.ui.ConcluirEtapa();

    services::ReiniciarSequencia(
        destino_, ctx_.ui, "PROXIMO_POSOLOGIA",
        ValorReinicio(services::MaiorCodigo(destino_, ctx_.ui, "Posologia", "codigoposologia"),
                      gravados));
    services::ReiniciarSequencia(
        destino_, ctx_.ui, "PROXIMA_VENDA",
        ValorReinicio(services::MaiorCodigo(destino_, ctx_.ui, "VENDA", "NUMEROVENDA"), gravados));
    ctx_.log.RegistrarLog(kNomeLog, LinhaContagem("Vendas Encontrados: ", total, gravados));
    ctx_.controle.MarcarImportado(kCodigoVenda);
  }

 private:
  // The placeholder product, the sale's source columns with their index,
  // and a seller, each created once.
  void PrepararDestino() {
    db::Query q(destino_, pg::kProdutoExcluido);
    q.Open();
    if (q.Eof()) destino_.ExecuteDirect(pg::kInsereProdutoExcluido);
    q.SetSql(pg::kColunaNumeroVendaFc);
    q.Open();
    if (q.Eof()) {
      for (const char* sql : pg::kColunasVendaFc) destino_.ExecuteDirect(sql);
    }
    q.SetSql(pg::kExisteVendedor);
    q.Open();
    if (q.Eof()) destino_.ExecuteDirect(pg::kInsereVendedor);
  }

  void GarantirFiliais(const db::DateTime& inicio, const db::DateTime& fim) {
    services::BuscasDestino buscas(destino_);
    db::Query filiais(ctx_.origem, origem::qu_BuscaFiliais);
    filiais.SetParam("vmd_DataInicial", inicio);
    filiais.SetParam("vmd_DataFinal", fim);
    for (filiais.Open(); !filiais.Eof(); filiais.Next()) {
      if (!filiais.Field("CDFIL").IsNull())
        buscas.GarantirFilial(filiais.Field("CDFIL").AsInteger());
    }
  }

  // The readings the run started ahead for this period, if any.
  std::unique_ptr<LeiturasVenda> LeiturasAntecipadas(const db::DateTime& inicio,
                                                     const db::DateTime& fim) {
    if (ctx_.antecipacoes == nullptr) return nullptr;
    std::unique_ptr<run::Antecipacao> a = ctx_.antecipacoes->Tomar(MigrarVenda);
    auto* leituras = dynamic_cast<LeiturasVenda*>(a.get());
    if (leituras == nullptr || !leituras->DoPeriodo(inicio, fim)) return nullptr;
    a.release();
    return std::unique_ptr<LeiturasVenda>(leituras);
  }

  // GarantirTaxaEntrega: the delivery fee 1, created when missing.
  void GarantirTaxaEntrega() {
    if (taxa_garantida_) return;
    // The connection may be busy sending an earlier block.
    if (antes_de_perguntar_) antes_de_perguntar_();
    db::Query q(destino_, pg::kTaxaEntrega);
    q.SetParam("codigo", "1");
    q.Open();
    if (q.Eof()) destino_.ExecuteDirect(pg::kInsereTaxaEntrega);
    taxa_garantida_ = true;
  }

  void GravarVenda(LinhaPendente& v, const db::Query& src, std::int64_t numero,
                   std::int64_t vendedor, const BuscasVenda& buscas) {
    v.Nova(ctx_.registro_lido);
    v.Definir("NUMEROVENDA", numero);
    const db::Value& filial = src.Field("CDFIL");
    v.Definir("CODIGOFILIAL", filial);
    v.Definir("CODIGOFILIALPRODUCAO", filial);
    v.Definir("CODIGOFILIALFC", filial);
    const db::Value& nrrqu = src.Field("NRRQU");
    if (!nrrqu.IsNull()) v.Definir("NUMEROVENDAFC", static_cast<std::int64_t>(nrrqu.AsFloat()));
    v.Definir("DATAEMISSAOVENDA", src.Field("DTENTR"));
    v.Definir("CODIGOVENDEDOR", vendedor);
    // A customer that was not migrated, or none at all, is customer 2.
    const db::Value& cdcli = src.Field("CDCLI");
    const auto cliente = cdcli.IsNull() ? std::nullopt : buscas.Cliente(cdcli.AsInteger());
    v.Definir("CODIGOCLIENTE", cliente.value_or(kClienteNaoMigrado));
    v.Definir("VALORTOTALVENDA", src.Field("VRRQU"));
    v.Definir("VALORLIQUIDOVENDA", src.Field("VRRQU"));
    v.Definir("VALORDESCONTOVENDA", src.Field("VRDSC"));
    const db::Value& taxa = src.Field("VRTXA");
    if (taxa.AsFloat() != 0) {
      GarantirTaxaEntrega();
      v.Definir("CODIGOTAXAENTREGA", 1);
      v.Definir("TAXAENTREGAVENDA", taxa);
    } else {
      v.Definir("TAXAENTREGAVENDA", 0);
    }
  }

  run::ContextoExecucao& ctx_;
  db::PgConnection& destino_;
  bool taxa_garantida_ = false;
  std::function<void()> antes_de_perguntar_;  // during the record loop
};

}  // namespace

void MigrarVenda(run::ContextoExecucao& ctx) {
  ExecutarRotina(ctx, {kNomeLogErro, kMensagemErro},
                 [&](bool& /*iniciou*/) { MigracaoVenda(ctx).Executar(); });
}

std::unique_ptr<run::Antecipacao> AnteciparVenda(run::ContextoExecucao& ctx) {
  return LeiturasVenda::Abrir(ctx.origem, LerData(ctx.parametros.Campo("ed_DataInicial")),
                              LerData(ctx.parametros.Campo("ed_DataFinal")),
                              LeiturasVenda::Vez::kAdiante);
}

run::SentencasRotina SentencasMigrarVenda() {
  run::SentencasRotina s{
      {origem::qu_BuscaFiliais, origem::FC12000, origem::FC12100, origem::FC12110},
      {pg::kProdutoExcluido, pg::kInsereProdutoExcluido, pg::kColunaNumeroVendaFc,
       pg::kExisteVendedor, pg::kInsereVendedor, pg::qu_proximavenda, pg::kTaxaEntrega,
       pg::kInsereTaxaEntrega, pg::us_Venda, pg::kVolumeFormasTipo5e6,
       services::TextoMaiorCodigo("VENDEDOR", "CODIGOVENDEDOR"),
       services::TextoMaiorCodigo("Posologia", "codigoposologia"),
       services::TextoMaiorCodigo("VENDA", "NUMEROVENDA")},
      {{"VENDA", "CODIGOFILIALFC"}, {"VENDA", "NUMEROVENDAFC"}}};
  for (auto& t : services::SentencasBuscas()) s.destino.push_back(std::move(t));
  for (auto& t : SentencasFormulaVenda()) s.destino.push_back(std::move(t));
  return s;
}

}  // namespace migrations
