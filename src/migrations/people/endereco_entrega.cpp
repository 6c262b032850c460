#include "migrations/people/endereco_entrega.h"

#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/encoding.h"
#include "db/error.h"
#include "db/named_params.h"
#include "db/query.h"
#include "migrations/people/endereco_entrega_sql.h"
#include "platform/interrupcao.h"
#include "routine/insercoes_pendentes.h"
#include "routine/rotina.h"
#include "run/controle_migracao.h"
#include "schema/buscas.h"
#include "schema/codigos.h"
#include "schema/larguras.h"
#include "schema/texto.h"

namespace migrations {
namespace largura = services::largura;
namespace pg = sql::destino;

namespace {

constexpr int kCodigoMigracao = 17;
constexpr const char* kNomeLog = "Importar Endereco Entrega Clientes";
constexpr const char* kMensagemErro = "Erro ao importar endereco entrega clientes!\n";
constexpr const char* kEstadoPadrao = "MG";
constexpr const char* kTituloPadrao = "ENTREGA";
constexpr std::size_t kPorEnvio = 1000;

// What the error box names after the error's text.
struct Posicao {
  std::string codigo_cliente;  // of the last address row begun; empty before the first
  std::string cdcli;           // of the source record being read; empty before the first
  std::string Texto() const { return " " + codigo_cliente + " " + cdcli; }
};

// One run of MigrarEnderecoEntrega from the sequence counter on.
class MigracaoEnderecoEntrega {
 public:
  MigracaoEnderecoEntrega(run::ContextoExecucao& ctx, Posicao& posicao)
      : ctx_(ctx),
        destino_(ctx.destino),
        posicao_(posicao),
        buscas_(destino_),
        insercao_(destino_, pg::us_ClienteEndereco_Insert,
                  InsercoesPendentes::Recusa::kInterrompe) {}

  void Executar(std::int64_t inicio, std::int64_t fim) {
    sequencia_ =
        services::MaiorCodigo(destino_, ctx_.ui, "CLIENTE_ENDERECO_ENTREGA", "NR_SEQUENCIA");
    contador_bairro_ = buscas_.MaiorCodigoBairro();
    contador_cidade_ = buscas_.MaiorCodigoCidade();
    // Nothing writes CLIENTE during the routine.
    clientes_ = CarregarCodigos(destino_, pg::kCodigosCliente);

    db::Query src(ctx_.origem, sql::origem::qu_dadosclienteendereco);
    src.SetParam("CODIGOINICIO", inicio);
    src.SetParam("CODIGOFIM", fim);
    src.Open();
    const std::int64_t total = src.RecordCount();
    ctx_.ui.IniciarEtapa("Migrar Endereços de Entrega", std::to_string(total));
    std::int64_t processados = 0;
    // Every source record is a commit point: the addresses are held and
    // sent together, at the latest before a neighbourhood or city is
    // created (so none is created after an address the target refuses),
    // every kPorEnvio, at the end and, should the walk fail, before the
    // failure is reported.
    GuardarGravadosAoFalhar(
        destino_,
        [&] {
          for (; !src.Eof();) {
            ctx_.ui.ProcessarEventos();
            const std::int64_t cdcli = src.Field("CDCLI").AsInteger();
            posicao_.cdcli = std::to_string(cdcli);
            if (clientes_.contains(cdcli)) Gravar(src, cdcli);
            src.Next();
            ctx_.ui.AtualizarRegistro(++processados);
            if (insercao_.pendentes() >= kPorEnvio) Enviar();
          }
          Enviar();
        },
        [&] { Enviar(); });
    ctx_.ui.ConcluirEtapa();
    // Skipped addresses count as well.
    ReiniciarERegistrar(ctx_,
                        {"PROXIMO_CLI_END_ENTREGA", "CLIENTE_ENDERECO_ENTREGA", "NR_SEQUENCIA"},
                        processados, kNomeLog, "Enderecos Encontrados: ", total);
    ctx_.controle.MarcarImportado(kCodigoMigracao);
  }

 private:
  void Gravar(const db::Query& src, std::int64_t cdcli) {
    const auto& f = [&src](const char* nome) -> const db::Value& { return src.Field(nome); };
    ++sequencia_;
    posicao_.codigo_cliente = std::to_string(cdcli);
    // A name not seen before may be created, which is committed at once:
    // the addresses before it go first.
    const bool bairro_novo = NomeNovo(bairros_vistos_, f("BAIRR"));
    const bool cidade_nova = NomeNovo(cidades_vistas_, f("MUNIC"));
    if (bairro_novo || cidade_nova) Enviar();
    const CodigosEndereco endereco = BuscarOuCriarEndereco(
        buscas_, f("BAIRR"), f("MUNIC"), contador_bairro_, contador_cidade_, [] {});
    auto& q = insercao_;
    // A refused row raises the database's own error; the box names it by
    // its position.
    q.Nova("");
    posicoes_.push_back(posicao_);
    q.Definir("NR_SEQUENCIA", sequencia_);
    q.Definir("IE_ATIVO", "A");
    q.Definir("DS_CONTATO_CEL", services::Cortado(f("OCENDER"), largura::kContatoCelularEntrega));
    q.Definir("CODIGOCLIENTE", cdcli);
    const db::Value& titulo = f("DESCREND");
    q.Definir("DS_TITULO", titulo.IsNull() ? std::string(kTituloPadrao)
                                           : services::Cortado(titulo, largura::kTituloEntrega));
    // The first 255 characters, of which the column keeps 100.
    q.Definir("DS_ENDERECO", services::AparadoECortado(f("ENDER"), largura::kEnderecoEntrega));
    q.Definir("NR_ENDERECO",
              services::AparadoECortado(f("ENDNR"), largura::kNumeroEnderecoEntrega));
    q.Definir("DS_COMPLEMENTO",
              services::AparadoECortado(f("ENDCP"), largura::kComplementoEntrega));
    q.Definir("CD_CEP", services::Cortado(f("NRCEP"), largura::kCepEntrega));
    q.Definir("CD_BAIRRO", endereco.bairro);
    q.Definir("CD_CIDADE", endereco.cidade);
    q.Definir("SG_ESTADO", Estado(f("UNFED")));
    q.Definir("DDD_TELEFONE", services::Cortado(f("NRDDD"), largura::kDddTelefoneEntrega));
    q.Definir("NR_TELEFONE", services::Cortado(f("NRTEL"), largura::kTelefoneEntrega));
    q.Definir("DDD_CELULAR", services::Cortado(f("NRDDD2"), largura::kDddCelularEntrega));
    q.Definir("NR_CELULAR", services::Cortado(f("NRTEL2"), largura::kCelularEntrega));
  }

  static bool NomeNovo(std::unordered_set<std::string>& vistos, const db::Value& nome) {
    return !nome.IsNull() && vistos.insert(nome.AsString()).second;
  }

  // Sends the held addresses, each record's commit point with them. A
  // refused one is named by the position it was written at.
  void Enviar() {
    try {
      insercao_.Aplicar();
    } catch (...) {
      if (insercao_.aceitas() < posicoes_.size()) posicao_ = posicoes_[insercao_.aceitas()];
      posicoes_.clear();
      throw;
    }
    posicoes_.clear();
    destino_.CommitPoint();
  }

  // Null for a null or empty state, else ValidarSiglaEstado with "MG".
  // Each text is asked once: nothing writes ESTADO during the routine.
  db::Value Estado(const db::Value& unfed) {
    const std::string sigla = unfed.AsString();
    if (sigla.empty()) return {};
    auto it = estados_.find(sigla);
    if (it == estados_.end()) {
      it = estados_.emplace(sigla, ValidarSiglaEstado(destino_, sigla, kEstadoPadrao)).first;
    }
    return db::Utf8Left(it->second, largura::kSiglaEstado);
  }

  run::ContextoExecucao& ctx_;
  db::PgConnection& destino_;
  Posicao& posicao_;
  services::BuscasDestino buscas_;
  InsercoesPendentes insercao_;
  std::vector<Posicao> posicoes_;  // of the held rows
  std::unordered_set<std::string> bairros_vistos_;
  std::unordered_set<std::string> cidades_vistas_;
  std::unordered_set<std::int64_t> clientes_;
  std::unordered_map<std::string, std::string> estados_;
  std::int64_t sequencia_ = 0;
  std::int64_t contador_bairro_ = 0;
  std::int64_t contador_cidade_ = 0;
};

}  // namespace

std::string ValidarSiglaEstado(db::PgConnection& destino, const std::string& sigla,
                               const std::string& padrao) {
  db::Query q(destino, pg::kSiglaEstadoMaiuscula);
  q.SetParam("VMS_PARSIGLAESTADO", db::UpperAscii(sigla));
  q.Open();
  return q.Eof() ? padrao : sigla;
}

void MigrarEnderecoEntrega(run::ContextoExecucao& ctx) {
  const std::int64_t inicio = ctx.parametros.CampoInteiro("ed_ClienteInicio");
  const std::int64_t fim = ctx.parametros.CampoInteiro("ed_ClienteFim");
  Posicao posicao;
  ExecutarRotina(ctx, {kNomeLog, kMensagemErro}, [&](bool&) {
    // The box shows the error's text, a blank, the customer of the address
    // row being written, a blank and the source customer being read.
    try {
      MigracaoEnderecoEntrega(ctx, posicao).Executar(inicio, fim);
    } catch (const db::Error& e) {
      if (services::Interrompido()) throw;
      throw db::Error(e.what() + posicao.Texto(), e.sqlstate(), e.statement());
    } catch (const std::exception& e) {
      if (services::Interrompido()) throw;
      throw std::runtime_error(e.what() + posicao.Texto());
    }
  });
}

run::SentencasRotina SentencasMigrarEnderecoEntrega() {
  run::SentencasRotina s{
      {sql::origem::qu_dadosclienteendereco},
      {pg::us_ClienteEndereco_Insert, pg::kCodigosCliente, pg::kSiglaEstadoMaiuscula,
       services::TextoMaiorCodigo("CLIENTE_ENDERECO_ENTREGA", "NR_SEQUENCIA")},
      {}};
  for (auto& t : services::SentencasBuscas()) s.destino.push_back(std::move(t));
  return s;
}

}  // namespace migrations
