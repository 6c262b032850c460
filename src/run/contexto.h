#pragma once
// What a migration routine receives: the two connections, the screen, the
// log, the migration control and the parameters of the run.
#include <functional>
#include <string>
#include <vector>

#include "db/fb_connection.h"
#include "db/pg_connection.h"
#include "platform/interacao.h"
#include "run/antecipacao.h"
#include "run/parametros.h"

namespace run {

class LogMigracao;
class ControleMigracao;
class ResumoExecucao;
struct Etapa;

struct ContextoExecucao {
  db::FbConnection& origem;
  db::PgConnection& destino;
  services::Interacao& ui;
  LogMigracao& log;
  ControleMigracao& controle;
  ParametrosExecucao& parametros;
  // Opens the log in the desktop's text viewer; empty where there is none.
  std::function<void()> abrir_log;
  // The caption of the option whose routine runs ("Venda"), set by the
  // driver: a failure names what to run before it.
  std::string opcao = {};
  // The last source record a routine read ("Produto 15"), named when the
  // routine fails; each routine's frame starts it empty.
  std::string registro_lido = {};
  // How the routine in progress ended its unit of work: `fecho` (set by the
  // driver) runs inside the unit right before it commits, so the journal
  // records the routine's end exactly when what it wrote is durable.
  struct FimUnidade {
    std::string fecho;
    bool concluida = false;   // committed, `fecho` with it
    bool abandonada = false;  // nothing of it stays
  } unidade = {};
  // The account of the run in progress, told of the files a routine writes
  // beside the log; null outside a run.
  ResumoExecucao* resumo = nullptr;
  // The steps of the run in progress (set by the driver); null outside a
  // run.
  const std::vector<Etapa>* etapas = nullptr;
  // What the run started ahead for its routines (set by the driver); null
  // outside a run.
  Antecipacoes* antecipacoes = nullptr;
};

using Rotina = void (*)(ContextoExecucao&);

// A target column a routine adds itself before it uses it.
struct ColunaAdicionada {
  std::string tabela;  // upper case, as the routine's statements name it
  std::string coluna;
};

// What a routine will run, listed without running it: its source readings
// and its target statements (queries, update objects, look-ups), each a
// single statement in the form the run gives it. Statements that change
// the target's structure are not listed; the columns they add are.
struct SentencasRotina {
  std::vector<std::string> origem;
  std::vector<std::string> destino;
  std::vector<ColunaAdicionada> adicionadas;
};

using ListaSentencas = SentencasRotina (*)();

}  // namespace run
