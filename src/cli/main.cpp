// Program start. With --run the migration runs headless; otherwise the main
// window opens.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/argumentos.h"
#include "cli/executar.h"

// Bad arguments print the help on stderr and end with 2; help that was asked for goes to stdout
// and ends with 0, with or without --run.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  cli::Argumentos a;
  try {
    a = cli::LerArgumentos(args);
  } catch (const std::invalid_argument& e) {
    std::cerr << "projetoimp: " << e.what() << "\n\n" << cli::kAjuda;
    return cli::kSaidaUso;
  }
  if (a.ajuda) {
    std::cout << cli::kAjuda;
    return 0;
  }
  if (!a.executar) {
    std::cerr << "projetoimp: esta compilação não tem janelas; use --run\n\n" << cli::kAjuda;
    return cli::kSaidaUso;
  }
  // Messages go to stderr, so that is the stream tested for a terminal.
  return cli::ExecutarSemJanela(a, std::cerr, isatty(STDERR_FILENO) != 0);
}
