#include "migrations/people/paciente.h"

#include <unordered_map>
#include <unordered_set>

#include "db/encoding.h"
#include "db/query.h"
#include "routine/envio_paralelo.h"
#include "routine/insercoes_pendentes.h"
#include "routine/rotina.h"
#include "run/log_migracao.h"
#include "schema/base_origem.h"
#include "schema/codigos.h"
#include "schema/limpeza_adiada.h"
#include "schema/lumivar_pg.h"
#include "schema/texto.h"

namespace migrations {
namespace pg = datamodules::lumivar_pg;

namespace {

// The most records read without a commit point: the next one read makes
// it, so the points come every 1,001 records.
constexpr std::int64_t kMaximoLidosSemPonto = 1000;

// One run of MigrarPaciente from the record count on.
class MigracaoPaciente {
 public:
  MigracaoPaciente(run::ContextoExecucao& ctx, db::Query& origem)
      : ctx_(ctx),
        destino_(ctx.destino),
        origem_(origem),
        pacientes_(destino_, pg::us_PacienteInsercao, InsercoesPendentes::Recusa::kInterrompe),
        limpeza_(destino_, pacientes_.linhas(),
                 services::LimpezaAdiada::Modo::kSomenteCaracteresNormais),
        posicao_nome_(pacientes_.Posicao("NOME")),
        posicao_rotulo_(pacientes_.Posicao("NOMEROTULO")),
        envio_(destino_, {pacientes_.insercao()}, [this] { limpeza_.Completar(); }) {}

  void Executar() {
    const std::int64_t total = origem_.RecordCount();
    ctx_.ui.IniciarEtapa("Importar Paciente", std::to_string(total));
    GuardarGravadosAoFalhar(
        destino_, [this] { Percorrer(); }, [this] { envio_.EnviarAqui(pacientes_.linhas()); });
    ctx_.ui.ConcluirEtapa();
    ReiniciarERegistrar(ctx_, {"PROXIMO_PACIENTE", "PACIENTE", "IDPACIENTE"}, processados_,
                        "Migrar Pacientes", "Pacientes Encontrados: ", total);
  }

 private:
  void CarregarClientes() {
    db::Query q(destino_, pg::kClientesPorCodigoFc);
    // Several customers under one source code: the first the server gives.
    for (q.Open(); !q.Eof(); q.Next()) {
      clientes_.emplace(q.FieldAt(0).AsInteger(), q.FieldAt(1).AsInteger());
    }
  }

  void Percorrer() {
    CarregarClientes();
    existentes_ = CarregarCodigos(destino_, pg::kCodigosPaciente);
    std::int64_t desde_confirmacao = 0;
    envio_.Percorrer(pacientes_.linhas(), [&] {
      while (!origem_.Eof()) {
        ctx_.ui.ProcessarEventos();
        const auto& cliente_fc = origem_.Field("CODIGOCLIENTE");
        const auto cliente =
            cliente_fc.IsNull() ? clientes_.end() : clientes_.find(cliente_fc.AsInteger());
        const std::int64_t id = origem_.Field("IDPACIENTE").AsInteger();
        if (cliente != clientes_.end() && !existentes_.contains(id)) {
          Gravar(id, cliente->second);
          existentes_.insert(id);
        }
        ctx_.ui.AtualizarRegistro(++processados_);
        origem_.Next();
        if (++desde_confirmacao > kMaximoLidosSemPonto) {
          envio_.Enviar(pacientes_.linhas());
          desde_confirmacao = 0;
        }
      }
      if (desde_confirmacao > 0) envio_.EnviarAqui(pacientes_.linhas());
    });
    envio_.Aguardar();
  }

  void Gravar(std::int64_t id, std::int64_t codigo_cliente) {
    const auto& cpf = origem_.Field("CPFCNPJ");
    pacientes_.Nova("Paciente " + std::to_string(id));
    pacientes_.Definir("IDPACIENTE", id);
    pacientes_.Definir("CODIGOCLIENTE", codigo_cliente);
    // The names are cleaned with the block's others before it is sent.
    limpeza_.Pedir(services::Aparar(origem_.Field("NOME").AsString()),
                   [this](std::vector<db::Value>& linha, const std::string& limpo) {
                     linha[posicao_nome_] = db::Utf8Left(limpo, 60);
                   });
    limpeza_.Pedir(services::Aparar(origem_.Field("NOMEROTULO").AsString()),
                   [this](std::vector<db::Value>& linha, const std::string& limpo) {
                     linha[posicao_rotulo_] = db::Utf8Left(limpo, 30);
                   });
    if (!cpf.IsNull()) pacientes_.Definir("CPFCNPJ", db::Utf8Left(cpf.AsString(), 18));
    pacientes_.Definir("DATANASCIMENTO", db::DateOrZero(origem_.Field("DATANASCIMENTO")));
  }

  run::ContextoExecucao& ctx_;
  db::PgConnection& destino_;
  db::Query& origem_;
  InsercoesPendentes pacientes_;
  services::LimpezaAdiada limpeza_;  // the names, cleaned a block at a time
  std::size_t posicao_nome_;
  std::size_t posicao_rotulo_;
  EnvioEmParalelo envio_;
  std::unordered_map<std::int64_t, std::int64_t> clientes_;  // CODIGOCLIENTEFC -> CODIGOCLIENTE
  std::unordered_set<std::int64_t> existentes_;              // IDPACIENTE in PACIENTE
  std::int64_t processados_ = 0;
};

}  // namespace

void MigrarPaciente(run::ContextoExecucao& ctx) {
  // Opening the source comes before the routine's own handler: an error
  // there ends the run.
  db::Query origem(ctx.origem, datamodules::base_origem::qu_DadosPaciente);
  {
    services::AvisoAberto aviso(ctx.ui, "Carregando dados...");
    origem.Open();
  }
  ExecutarRotina(ctx, {"Migrar Pacientes", "Erro ao importar pacientes!\n"},
                 [&](bool&) { MigracaoPaciente(ctx, origem).Executar(); });
}

std::int64_t GarantirPaciente(db::PgConnection& destino, std::int64_t id_paciente,
                              std::int64_t codigo_cliente_fc, const std::string& nome,
                              const std::string& nome_rotulo, const db::DateTime& data_nascimento,
                              std::int64_t genero, const std::string& rg,
                              const std::string& cpf_cnpj) {
  // The patient is looked up first: when it exists, the customer is not
  // needed and the sale pays one round trip.
  {
    db::Query paciente(destino, pg::kPacientePorId);
    paciente.SetParam("idpaciente", id_paciente);
    paciente.Open();
    if (!paciente.Eof()) return paciente.FieldAt(0).AsInteger();
  }
  db::Query cliente(destino, pg::qu_BuscaClienteFC);
  cliente.SetParam("codigoclientefc", codigo_cliente_fc);
  cliente.Open();
  if (cliente.Eof()) {
    db::Query ins(destino, pg::kInserePacienteSemCliente);
    ins.SetParam("IDPACIENTE", id_paciente);
    ins.SetParam("NOME", db::Utf8Left(nome, 60));
    ins.SetParam("NOMEROTULO", db::Utf8Left(nome_rotulo, 30));
    ins.SetParam("DATANASCIMENTO", data_nascimento);
    ins.SetParam("RG", rg);
    ins.SetParam("CPFCNPJ", cpf_cnpj);
    ins.SetParam("GENERO", genero);
    ins.ExecSql();
  } else {
    db::Query ins(destino, pg::kInserePacienteDoCliente);
    ins.SetParam("IDPACIENTE", id_paciente);
    ins.SetParam("NOME", db::Utf8Left(nome, 60));
    ins.SetParam("NOMEROTULO", db::Utf8Left(nome_rotulo, 30));
    ins.SetParam("CODIGOCLIENTE", cliente.FieldAt(0).AsInteger());
    ins.ExecSql();
  }
  return id_paciente;
}

run::SentencasRotina SentencasMigrarPaciente() {
  return {
      {datamodules::base_origem::qu_DadosPaciente},
      {pg::us_PacienteInsercao, pg::kClientesPorCodigoFc, pg::kCodigosPaciente, pg::kPacientePorId,
       pg::qu_BuscaClienteFC, pg::kInserePacienteSemCliente, pg::kInserePacienteDoCliente},
      {}};
}

}  // namespace migrations
