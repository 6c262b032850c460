#pragma once
// A headless run, start to end, with its exit status.
#include <ostream>

#include "cli/argumentos.h"

namespace cli {

inline constexpr int kSaidaOk = 0;
inline constexpr int kSaidaErro = 1;
inline constexpr int kSaidaUso = 2;
inline constexpr int kSaidaConexao = 3;

// Messages and progress go to `saida`; the report of --verificar to
// `relatorio`.
int ExecutarSemJanela(const Argumentos& a, std::ostream& saida, bool terminal,
                      std::ostream& relatorio);

}  // namespace cli
