#include "migrations/people/cliente.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "db/dataset.h"
#include "db/encoding.h"
#include "db/error.h"
#include "db/named_params.h"
#include "db/query.h"
#include "migrations/people/cliente_sql.h"
#include "migrations/people/leitura_clientes.h"
#include "routine/envio_paralelo.h"
#include "routine/leitura_adiante.h"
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

// The most records read without a commit point: the next one read makes
// it, so the points come every 1,001 records.
constexpr std::int64_t kMaximoLidosSemPonto = 1000;

}  // namespace

namespace {

std::string SemBarrasInvertidas(std::string texto) {
  std::erase(texto, '\\');
  return texto;
}

// One run of MigrarCliente from the record count on.
class MigracaoCliente {
 public:
  MigracaoCliente(run::ContextoExecucao& ctx, db::Query& origem, services::BuscasDestino& buscas,
                  std::int64_t maior_bairro, std::int64_t maior_cidade)
      : ctx_(ctx),
        destino_(ctx.destino),
        origem_(origem),
        buscas_(buscas),
        contador_bairro_(maior_bairro),
        contador_cidade_(maior_cidade),
        clientes_(destino_, pg::us_ClienteInsercao, InsercoesPendentes::Recusa::kInterrompe),
        limpeza_(destino_, clientes_.linhas(), services::LimpezaAdiada::Modo::kNormalizarTexto),
        posicao_nome_(clientes_.Posicao("NOMECLIENTE")),
        posicao_rotulo_(clientes_.Posicao("NOMEROTULOCLIENTE")),
        envio_(destino_, {clientes_.insercao()}, [this] { return limpeza_.Separar(); }) {}

  void Executar() {
    std::int64_t total = 0;
    try {
      total = ContarNaOrigem(ctx_.origem, sql::origem::kContagemClientes);
    } catch (const std::exception&) {
      // An unreadable count only leaves the progress without a total.
    }
    ctx_.ui.IniciarEtapa("Importar Clientes", std::to_string(total));
    GuardarGravadosAoFalhar(
        destino_, [this] { Percorrer(); }, [this] { envio_.EnviarAqui(clientes_.linhas()); });
    ctx_.ui.ConcluirEtapa();
    ReiniciarERegistrar(ctx_, {"PROXIMO_CLIENTE", "CLIENTE", "CODIGOCLIENTE"}, processados_,
                        "Migrar Clientes", "Clientes Encontrados: ", total);
    ctx_.controle.MarcarImportado(5);
  }

 private:
  void Percorrer() {
    migrados_ = CarregarCodigos(destino_, pg::kCodigosClienteFc);
    siglas_ = CarregarSiglasEstado(destino_);
    {
      // The highest code is read once: every later code is one this routine
      // gave, since nothing else writes CLIENTE during the run.
      db::Query maior(destino_, pg::kProximoCliente);
      maior.Open();
      ultimo_codigo_ = maior.Eof() ? 0 : maior.FieldAt(0).AsInteger();
    }
    std::int64_t desde_confirmacao = 0;
    envio_.Percorrer(clientes_.linhas(), [&] {
      while (!origem_.Eof()) {
        ++desde_confirmacao;
        ctx_.ui.ProcessarEventos();
        const std::int64_t id = origem_.Field("CLI_ID").AsInteger();
        if (!migrados_.contains(id)) {
          Gravar(id);
          migrados_.insert(id);
        }
        ctx_.ui.AtualizarRegistro(++processados_);
        origem_.Next();
        if (desde_confirmacao > kMaximoLidosSemPonto) {
          envio_.Enviar(clientes_.linhas());
          desde_confirmacao = 0;
        }
      }
      if (desde_confirmacao > 0) envio_.EnviarAqui(clientes_.linhas());
    });
    envio_.Aguardar();
  }

  void Gravar(std::int64_t id) {
    const auto& f = [this](const char* nome) -> const db::Value& { return origem_.Field(nome); };
    // A neighbourhood or city not known yet is asked of the target, which
    // is then the loop's alone.
    if ((!f("BAIRRO").IsNull() && !buscas_.ConheceBairro(f("BAIRRO").AsString())) ||
        (!f("CIDADE").IsNull() && !buscas_.ConheceCidade(f("CIDADE").AsString()))) {
      envio_.Aguardar();
    }
    // Neighbourhood and city first: creating one is a commit point, which
    // sends the rows held before this customer's first, here: the city may
    // be created right after the neighbourhood, on the same connection.
    const CodigosEndereco endereco =
        BuscarOuCriarEndereco(buscas_, f("BAIRRO"), f("CIDADE"), contador_bairro_, contador_cidade_,
                              [this] { envio_.EnviarAqui(clientes_.linhas()); });
    // From here nothing reads the target: a row held is whole once its name
    // is cleaned, with the block's other names, before the block is sent.
    clientes_.Nova("Cliente " + std::to_string(id));
    clientes_.Definir("CODIGOCLIENTE", ++ultimo_codigo_);
    clientes_.Definir("CODIGOCLIENTEFC", id);
    limpeza_.Pedir(services::Aparar(f("CLI_RAZAO").AsString()),
                   [this](std::vector<db::Value>& linha, const std::string& limpo) {
                     const std::string nome = db::Utf8Left(limpo, largura::kNomeCliente);
                     linha[posicao_rotulo_] =
                         db::Utf8Left(services::Aparar(nome), largura::kNomeRotuloCliente);
                     linha[posicao_nome_] = nome;
                   });
    clientes_.Definir("ENDERECOCLIENTE",
                      services::AparadoECortado(f("CLI_ENDERECO"), largura::kEnderecoCliente));
    clientes_.Definir(
        "COMPLEMENTOCLIENTE",
        services::AparadoECortado(f("CLI_COMPLEMENTO"), largura::kComplementoCliente));
    clientes_.Definir("NUMEROENDERECOCLIENTE",
                      services::AparadoECortado(f("CLI_NUMERO"), largura::kNumeroEnderecoCliente));
    clientes_.Definir("CEPCLIENTE", services::Cortado(f("CLI_CEP"), largura::kCepCliente));
    clientes_.Definir("IE_ATIVO", "A");
    if (const auto& doc = f("CLI_CPF_CNPJ"); !doc.IsNull()) {
      // The source number as plain digits: a leading zero is already gone.
      clientes_.Definir("CPFCNPJCLIENTE",
                        db::Utf8Left(std::to_string(doc.AsInteger()), largura::kCpfCnpjCliente));
    }
    if (const auto& rg = f("CLI_RG_IE"); !rg.IsNull()) {
      clientes_.Definir("RGCLIENTE",
                        SemBarrasInvertidas(services::AparadoECortado(rg, largura::kRgCliente)));
    }
    if (const auto& obs = f("CLI_OBS"); !obs.IsNull()) {
      clientes_.Definir("MENSAGEMVENDACLIENTE",
                        services::Cortado(obs, largura::kMensagemVendaCliente));
    }
    clientes_.Definir("CODIGOBAIRRO", endereco.bairro);
    clientes_.Definir("CODIGOCIDADE", endereco.cidade);
    if (const auto& uf = f("UF"); !uf.IsNull()) {
      const std::string sigla = uf.AsString();
      if (siglas_.contains(services::FormaNoDestino(sigla))) {
        clientes_.Definir("SIGLAESTADO", sigla);
      }
    }
    clientes_.Definir("TELEFONECLIENTE",
                      services::Cortado(f("CLI_FONE1"), largura::kTelefoneCliente));
    clientes_.Definir("CELULARCLIENTE",
                      services::Cortado(f("CLI_FONE2"), largura::kCelularCliente));
    clientes_.Definir("DATANASCIMENTOCLIENTE", db::DateOrZero(f("DT_NASCIMENTO")));
    clientes_.Definir("EMAILCLIENTE", services::Cortado(f("DS_EMAIL"), largura::kEmailCliente));
  }

  run::ContextoExecucao& ctx_;
  db::PgConnection& destino_;
  db::Query& origem_;
  services::BuscasDestino& buscas_;
  std::int64_t contador_bairro_;
  std::int64_t contador_cidade_;
  InsercoesPendentes clientes_;
  services::LimpezaAdiada limpeza_;  // the names, cleaned a block at a time
  std::size_t posicao_nome_;
  std::size_t posicao_rotulo_;
  EnvioEmParalelo envio_;
  std::unordered_set<std::int64_t> migrados_;  // CODIGOCLIENTEFC in CLIENTE
  std::unordered_set<std::string> siglas_;
  std::int64_t ultimo_codigo_ = 0;
  std::int64_t processados_ = 0;
};

}  // namespace

void MigrarCliente(run::ContextoExecucao& ctx) {
  // The column, the counters and the source query come before the routine's
  // own handler: an error there ends the run.
  auto& destino = ctx.destino;
  destino.ExecuteDirect(pg::kAtributoCodigoClienteFc);
  services::BuscasDestino buscas(destino);
  const std::int64_t maior_bairro = buscas.MaiorCodigoBairro();
  const std::int64_t maior_cidade = buscas.MaiorCodigoCidade();
  // The three tables read at once where the source gives attachments for
  // them; else the joined reading, fetched ahead where it can be.
  db::Query separadas(ctx.origem, sql::origem::qu_dadoscliente);
  std::optional<LeituraAdiante> juntas;
  {
    services::AvisoAberto aviso(ctx.ui, services::kCarregandoDados);
    if (auto clientes = LeituraClientes::Abrir(ctx.origem)) {
      separadas.OpenCursor(std::move(clientes));
    } else {
      juntas.emplace(ctx.origem, sql::origem::qu_dadoscliente);
      juntas->consulta().Open();
    }
  }
  db::Query& origem = juntas ? juntas->consulta() : separadas;
  ExecutarRotina(ctx, {"Migrar Clientes", "Erro ao importar clientes!\n"}, [&](bool&) {
    MigracaoCliente(ctx, origem, buscas, maior_bairro, maior_cidade).Executar();
  });
}

run::SentencasRotina SentencasMigrarCliente() {
  run::SentencasRotina s{{sql::origem::qu_dadoscliente, sql::origem::kContagemClientes,
                          sql::origem::kClientesSemJuncao, sql::origem::kClientesPessoaFisica,
                          sql::origem::kClientesPessoaJuridica},
                         {pg::kAtributoCodigoClienteFc, pg::us_ClienteInsercao,
                          pg::kCodigosClienteFc, pg::kProximoCliente},
                         {{"CLIENTE", "CODIGOCLIENTEFC"}}};
  for (auto& t : services::SentencasBuscas()) s.destino.push_back(std::move(t));
  for (auto& t : SentencasSiglasEstado()) s.destino.push_back(std::move(t));
  return s;
}

}  // namespace migrations
