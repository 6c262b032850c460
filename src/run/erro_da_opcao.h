#pragma once
// A failure as the technician reads it while an option runs: the common
// explanation, and for a target column that an earlier option adds to the
// target ("CODIGOCLIENTEFC" by "Cliente/Paciente", as the routines list the
// columns they add), the option to run first.
#include <exception>
#include <string>
#include <vector>

#include "platform/explicacao_erro.h"
#include "run/contexto.h"

namespace run {

struct Etapa;

// `opcao`: the caption of the option in progress ("Venda"); empty when none.
// `etapas`: the run's steps, whose routines list the columns they add; null
// when unknown (no option is then named to run first).
services::Explicacao ExplicarErroDaOpcao(const std::exception& e, const std::string& opcao,
                                         const std::vector<Etapa>* etapas);

// The box's text: `cabecalho` (the routine's own words), the explanation of
// `e`, then `texto` (the failure's own text, with whatever context).
std::string TextoErroDaOpcao(const std::exception& e, const std::string& opcao,
                             const std::vector<Etapa>* etapas, const std::string& cabecalho,
                             const std::string& texto);

// A failure met while a connection no longer answers is a lost connection,
// whatever the statement that met it said: raises services::ConexaoPerdida
// naming the connection, with `texto` (the failure's own text).
void VerificarConexoes(ContextoExecucao& ctx, const std::string& texto);

}  // namespace run
