/*
 * Carries a migration from its settings to an exit status without a window. ExecutarSemJanela
 * builds the console and passes it to Executar, which reads the settings, connects the source and
 * then the destination, fills the parameters from the arguments, and either leaves the rest to
 * Verificar or starts the migration. A stage that fails ends the run with one of the kSaida
 * statuses. An interruption replaces whatever status came back.
 */
#include "cli/executar.h"

#include <deque>

#include "cli/console_interacao.h"
#include "db/error.h"
#include "migrations/etapas.h"
#include "platform/conexoes.h"
#include "platform/explicacao_erro.h"
#include "platform/interrupcao.h"
#include "run/base_destino.h"
#include "run/controle_migracao.h"
#include "run/driver.h"
#include "run/log_migracao.h"
#include "run/opcoes.h"
#include "run/verificacao.h"

namespace cli {
namespace {

// Matching is exact and case-sensitive, so "TRUE" is refused. When the result is false, `valor`
// keeps what it held before.
bool LerCaixa(const std::string& texto, bool& valor) {
  if (texto == "1" || texto == "true" || texto == "yes") {
    valor = true;
  } else if (texto == "0" || texto == "false" || texto == "no") {
    valor = false;
  } else {
    return false;
  }
  return true;
}

// The run itself; `interrupcao_avisada` tells whether the run reported a
// signal that stopped it.
// --verificar: the report, one line per missing object, then the count.
int Verificar(db::FbConnection& origem, db::PgConnection& destino,
              const run::ParametrosExecucao& parametros, std::ostream& relatorio) {
  const auto faltas = run::VerificarBases(origem, destino, parametros, migrations::TabelaEtapas());
  for (const auto& linha : run::LinhasFaltas(faltas)) relatorio << linha << "\n";
  relatorio << "Objetos ausentes: " << faltas.size() << "\n";
  relatorio.flush();
  // Missing objects give 2, so a calling script can tell them from a check that failed with an
  // exception, which gives 1.
  return faltas.empty() ? kSaidaOk : kSaidaUso;
}

int Executar(const Argumentos& a, ConsoleInteracao& ui, bool& interrupcao_avisada,
             std::ostream& relatorio) {
  const std::filesystem::path caminho =
      a.config ? std::filesystem::path(*a.config) : services::CaminhoConfigPadrao();
  services::Configuracao cfg;
  db::FbConnection origem;
  db::PgConnection destino;
  try {
    if (!services::LerConfiguracao(caminho, cfg, ui)) return kSaidaUso;
    if (!services::ConectarBaseOrigem(origem, cfg, ui)) return kSaidaConexao;
    if (!services::ConectarBaseDestino(destino, caminho, cfg, ui)) return kSaidaConexao;
    // `interrupcao_avisada` is still false at this point, so ExecutarSemJanela prints the
    // interruption text.
    if (services::Interrompido()) return kSaidaErro;
  } catch (const db::ConversionError& e) {
    // ConversionError is a std::exception too, so its handler has to come first; its text is shown
    // without the added explanation.
    ui.Erro(e.what());
    return kSaidaUso;
  } catch (const std::exception& e) {
    ui.Erro(services::ComExplicacao(e));
    return kSaidaUso;
  }
  try {
    if (auto problema = run::ProblemaBaseDestino(destino)) {
      ui.Erro(*problema);
      return kSaidaUso;
    }
    run::ParametrosExecucao parametros;
    for (const auto& opcao : a.opcoes) {
      try {
        run::MarcarOpcao(parametros, opcao, true, destino);
      } catch (const db::Error& e) {
        ui.Erro(services::ComExplicacao(e));  // the box stays ticked, as in the window
      }
    }
    for (const auto& [nome, texto] : a.definicoes) {
      // A name for which NomeCampo gives a result is a text field and takes the text as it is; any
      // other name is treated as a box and needs a yes or no value.
      if (!run::ParametrosExecucao::NomeCampo(nome).empty()) {
        parametros.DefinirCampo(nome, texto);
        continue;
      }
      bool marcado = false;
      if (!LerCaixa(texto, marcado)) {
        ui.Erro("valor inválido para " + nome + ": " + texto + " (use 1 ou 0)");
        return kSaidaUso;
      }
      parametros.Marcar(nome, marcado);
    }
    if (a.verificar) return Verificar(origem, destino, parametros, relatorio);
    run::LogMigracao log;
    log.CriarLog();
    run::ControleMigracao controle(destino, ui);
    run::ContextoExecucao ctx{origem, destino, ui, log, controle, parametros, {}};
    const run::ResultadoExecucao r =
        run::IniciarMigracao(ctx, migrations::TabelaEtapas(),
                             a.continuar ? run::ModoInicio::kContinuar : run::ModoInicio::kNova);
    // Handed out before the returns below, so that the caller does not announce the same
    // interruption a second time.
    interrupcao_avisada = r.interrompida;
    destino.Disconnect();
    // The first match wins: another run gives 3 whatever the other flags say, and `erro` is looked
    // at last.
    if (r.outra_execucao) return kSaidaConexao;
    if (r.nada_a_continuar || r.entrada_invalida || r.faltam_objetos) return kSaidaUso;
    return r.erro ? kSaidaErro : kSaidaOk;
  } catch (const std::exception& e) {
    ui.Erro(services::ComExplicacao(e));
    return kSaidaErro;
  }
}

}  // namespace

int ExecutarSemJanela(const Argumentos& a, std::ostream& saida, bool terminal,
                      std::ostream& relatorio) {
  ConsoleInteracao ui(saida, a.resposta,
                      std::deque<std::string>(a.entradas.begin(), a.entradas.end()), terminal);
  bool interrupcao_avisada = false;
  const int status = Executar(a, ui, interrupcao_avisada, relatorio);
  // A signal ends the program the same way wherever it came: while
  // connecting, before the run or after its last check.
  if (!services::Interrompido()) return status;
  if (!interrupcao_avisada) ui.Mensagem(services::TextoInterrupcao());
  // The status of Executar is dropped: a check that found nothing missing still ends with 1 if a
  // signal came.
  return kSaidaErro;
}

}  // namespace cli
