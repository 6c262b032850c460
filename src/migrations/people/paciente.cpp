/*
 * Copies the active patients into the target, attaching each to the target customer found through
 * its source customer code. Rows gather in a pending list while their names wait in a deferred
 * cleaning, and both are handed over block by block to a parallel sender. The customers must be in
 * the target beforehand, because their codes are loaded once, before the first patient is read.
 */
#include "migrations/people/paciente.h"

#include <unordered_map>
#include <unordered_set>

#include "db/encoding.h"
#include "db/query.h"
#include "migrations/people/paciente_sql.h"
#include "routine/envio_paralelo.h"
#include "routine/insercoes_pendentes.h"
#include "routine/leitura_adiante.h"
#include "routine/rotina.h"
#include "run/log_migracao.h"
#include "schema/buscas.h"
#include "schema/codigos.h"
#include "schema/larguras.h"
#include "schema/limpeza_adiada.h"
#include "schema/lumivar_pg.h"
#include "schema/texto.h"

namespace migrations {
namespace largura = services::largura;
namespace pg = sql::destino;

namespace {

// The most records read without a commit point: the next one read makes
// it, so the points come every 1,001 records.
constexpr std::int64_t kMaximoLidosSemPonto = 1000;

// One run of MigrarPaciente from the record count on.
class MigracaoPaciente {
 public:
  // limpeza_ works on the rows of pacientes_, and envio_ uses both, so the three must stay
  // declared in this order. The reading is only referenced and has to outlive this object.
  MigracaoPaciente(run::ContextoExecucao& ctx, LeituraAdiante& leitura)
      : ctx_(ctx),
        destino_(ctx.destino),
        leitura_(leitura),
        origem_(leitura.consulta()),
        pacientes_(destino_, pg::us_PacienteInsercao, InsercoesPendentes::Recusa::kInterrompe),
        limpeza_(destino_, pacientes_.linhas(),
                 services::LimpezaAdiada::Modo::kSomenteCaracteresNormais),
        posicao_nome_(pacientes_.Posicao("NOME")),
        posicao_rotulo_(pacientes_.Posicao("NOMEROTULO")),
        envio_(destino_, {pacientes_.insercao()}, [this] { return limpeza_.Separar(); }) {}

  void Executar() {
    const std::int64_t total = leitura_.Contar();
    ctx_.ui.IniciarEtapa("Importar Paciente", std::to_string(total));
    GuardarGravadosAoFalhar(
        destino_, [this] { Percorrer(); }, [this] { envio_.EnviarAqui(pacientes_.linhas()); });
    ctx_.ui.ConcluirEtapa();
    // processados_ includes the skipped patients, so it tells how many were read and not how many
    // were inserted.
    ReiniciarERegistrar(ctx_, {"PROXIMO_PACIENTE", "PACIENTE", "IDPACIENTE"}, processados_,
                        "Migrar Pacientes", "Pacientes Encontrados: ", total);
  }

 private:
  void Percorrer() {
    {
      // A large history's customers take a while: the wait says so.
      services::AvisoAberto aviso(ctx_.ui, services::kCarregandoDados);
      clientes_ = services::CarregarClientesPorCodigoFc(destino_);
      existentes_ = CarregarCodigos(destino_, pg::kCodigosPaciente);
    }
    std::int64_t desde_confirmacao = 0;
    envio_.Percorrer(pacientes_.linhas(), [&] {
      while (!origem_.Eof()) {
        ctx_.ui.ProcessarEventos();
        // A null customer code is treated as a customer not found, and the patient is skipped
        // without the code being converted.
        const auto& cliente_fc = origem_.Field("CODIGOCLIENTE");
        const auto cliente =
            cliente_fc.IsNull() ? clientes_.end() : clientes_.find(cliente_fc.AsInteger());
        const std::int64_t id = origem_.Field("IDPACIENTE").AsInteger();
        if (cliente != clientes_.end() && !existentes_.contains(id)) {
          Gravar(id, cliente->second);
          // Keeps a patient repeated in the source from being held twice, which the insert, having
          // no conflict clause, would not absorb.
          existentes_.insert(id);
        }
        ctx_.ui.AtualizarRegistro(++processados_);
        origem_.Next();
        // Skipped records count too, so a block may hold far fewer rows than records read. With
        // 2,500 records, blocks leave after 1,001 and 2,002, and the last 498 are left to the send
        // below the loop.
        if (++desde_confirmacao > kMaximoLidosSemPonto) {
          envio_.Enviar(pacientes_.linhas());
          desde_confirmacao = 0;
        }
      }
      // Nothing is left over when the source is empty or its size is a multiple of 1,001.
      if (desde_confirmacao > 0) envio_.EnviarAqui(pacientes_.linhas());
    });
    // Waiting here keeps Executar from closing the step and recording the count while blocks are
    // still on their way.
    envio_.Aguardar();
  }

  // Precondition: the caller has found the customer and ruled out a patient already present. The
  // two names are not set here but written into the row later by the callbacks.
  void Gravar(std::int64_t id, std::int64_t codigo_cliente) {
    const auto& cpf = origem_.Field("CPFCNPJ");
    pacientes_.Nova("Paciente " + std::to_string(id));
    pacientes_.Definir("IDPACIENTE", id);
    pacientes_.Definir("CODIGOCLIENTE", codigo_cliente);
    // The names are cleaned with the block's others before it is sent.
    limpeza_.Pedir(services::Aparar(origem_.Field("NOME").AsString()),
                   [this](std::vector<db::Value>& linha, const std::string& limpo) {
                     // Cut after the cleaning, so the width applies to the text that is stored.
                     // The row comes as an argument because the callback runs later, when other
                     // rows may have been added.
                     linha[posicao_nome_] = db::Utf8Left(limpo, largura::kNomePaciente);
                   });
    limpeza_.Pedir(services::Aparar(origem_.Field("NOMEROTULO").AsString()),
                   [this](std::vector<db::Value>& linha, const std::string& limpo) {
                     linha[posicao_rotulo_] = db::Utf8Left(limpo, largura::kNomeRotuloPaciente);
                   });
    if (!cpf.IsNull())
      pacientes_.Definir("CPFCNPJ", services::Cortado(cpf, largura::kCpfCnpjPaciente));
    pacientes_.Definir("DATANASCIMENTO", db::DateOrZero(origem_.Field("DATANASCIMENTO")));
  }

  run::ContextoExecucao& ctx_;
  db::PgConnection& destino_;
  LeituraAdiante& leitura_;
  // The query inside leitura_, not a second one: moving it moves that same reading.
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
  LeituraAdiante leitura(ctx.origem, sql::origem::qu_DadosPaciente);
  {
    services::AvisoAberto aviso(ctx.ui, services::kCarregandoDados);
    leitura.Abrir();
  }
  // The object made here keeps a reference to leitura, which lives until this function returns.
  ExecutarRotina(ctx, {"Migrar Pacientes", "Erro ao importar pacientes!\n"},
                 [&](bool&) { MigracaoPaciente(ctx, leitura).Executar(); });
}

// Includes the texts behind the two sets loaded before the walk; a new statement in the routine
// belongs here as well.
run::SentencasRotina SentencasMigrarPaciente() {
  return {{sql::origem::qu_DadosPaciente},
          {pg::us_PacienteInsercao, pg::kClientesPorCodigoFc, pg::kCodigosPaciente},
          {}};
}

}  // namespace migrations
