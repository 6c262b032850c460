#pragma once
// The run: from the ticked options to the steps of the fixed table, with
// the log, the progress window and the migration control around them.
#include <string>
#include <vector>

#include "run/contexto.h"
#include "run/etapas.h"

namespace run {

inline constexpr const char* kMsgSemOpcao = "Selecione ao menos uma opção para migrar os dados";
inline constexpr const char* kMsgConcluido = "Processo concluído";
inline constexpr const char* kPerguntaLog = "Deseja visualizar o arquivo de log?";
inline constexpr const char* kErroRotina = "Erro ao executar";

inline constexpr const char* kMsgOutraExecucao =
    "Outra execução da migração já está em andamento nesta base de destino. Nada foi feito; "
    "aguarde o término dela e inicie novamente.";

inline constexpr const char* kMsgInterrompida = "A execução anterior foi interrompida em '";
inline constexpr const char* kContinuacaoLog = "Continuação da execução interrompida (iniciada em ";
inline constexpr const char* kMsgNadaAContinuar =
    "Não há execução interrompida a continuar nesta base de destino.";

class DiarioExecucao;
struct ExecucaoRegistrada;

// How a start treats a run that was interrupted before it ended: ask
// whether to continue it (the window), continue it (--continuar), or start
// a new run, giving it up (--run).
enum class ModoInicio { kPerguntar, kContinuar, kNova };

struct ResultadoExecucao {
  bool executou = false;          // a run took place (not refused)
  bool erro = false;              // a step logged "Erro ao executar" or the run ended on an error
  bool outra_execucao = false;    // refused: another run holds the target
  bool interrompida = false;      // stopped by a signal
  bool nada_a_continuar = false;  // asked to continue, and no run was interrupted
  bool entrada_invalida = false;  // refused: a field the run reads will not do
  bool faltam_objetos = false;    // refused: a database lacks what a ticked option needs
};

// True when at least one of the 29 option boxes is ticked (hidden ones
// count; the dependency switch does not).
bool AlgumaOpcaoMarcada(const ParametrosExecucao& p);

// Ticked options whose routine does not exist yet, by caption.
std::vector<std::string> OpcoesIndisponiveis(const ParametrosExecucao& p,
                                             const std::vector<Etapa>& etapas);

// Unticks the 23 options that do not carry over to the next run.
void DesmarcarOpcoes(ParametrosExecucao& p);

// The run proper. An error escaping a routine or a control check ends the
// run: the footer is written, the progress window closed and the error
// shown. A run that reaches its end shows its account (ResumoExecucao),
// "Processo concluído" on the first line.
// With a journal, each step's control answer and each routine's start and
// end are recorded; continuing `retomada`, the steps and routines it
// records as ended are not run again, and the answers it recorded stand.
ResultadoExecucao ExecutarMigracao(ContextoExecucao& ctx, const std::vector<Etapa>& etapas,
                                   DiarioExecucao* diario = nullptr,
                                   const ExecucaoRegistrada* retomada = nullptr);

// What the start button does: refuses options not available yet, and
// fields that will not do (the period of "Venda"), before anything runs;
// refuses a run whose options need what the source or the target lacks
// (VerificarBases) before anything is written; takes the target for this
// run alone (a second program running against the same target is refused
// before it writes anything), prepares the target, runs, and at the end
// commits every transaction level still open, so what the run logged as
// written is durable whatever happens to the program afterwards. A signal
// stops the run at its next check. Every run is journalled on the target;
// a run that did not end is offered for continuation as `modo` says.
ResultadoExecucao IniciarMigracao(ContextoExecucao& ctx, const std::vector<Etapa>& etapas,
                                  ModoInicio modo = ModoInicio::kPerguntar);

}  // namespace run
