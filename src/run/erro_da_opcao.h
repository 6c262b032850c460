#pragma once
// A failure as the technician reads it while an option runs: the common
// explanation, and for a target column that an earlier option adds to the
// target ("CODIGOCLIENTEFC" by "Cliente/Paciente", as the routines list the
// columns they add), the option to run first.
#include <exception>
#include <string>

#include "services/explicacao_erro.h"

namespace run {

// `opcao`: the caption of the option in progress ("Venda"); empty when none.
services::Explicacao ExplicarErroDaOpcao(const std::exception& e, const std::string& opcao);

// The box's text: `cabecalho` (the routine's own words), the explanation of
// `e`, then `texto` (the failure's own text, with whatever context).
std::string TextoErroDaOpcao(const std::exception& e, const std::string& opcao,
                             const std::string& cabecalho, const std::string& texto);

}  // namespace run
