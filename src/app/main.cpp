// Program start. With --run (or --help, or a usage error) everything happens
// on the console and no window system is touched, so headless runs need no
// display. Otherwise the main window opens.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/argumentos.h"
#include "cli/executar.h"

#ifdef PROJETOIMP_JANELAS
#include "app/tela_importacao.h"
#include "app/tratador_erros.h"
#include "services/configuracao.h"

namespace {

int AbrirJanelas(int argc, char** argv, const cli::Argumentos& a) {
  app::Aplicacao aplicacao(argc, argv);
  app::DesktopQt desktop;
  app::TelaImportacao janela(
      a.config ? std::filesystem::path(*a.config) : services::CaminhoConfigPadrao(), desktop);
  aplicacao.DefinirTratador([&janela](const std::string& texto) { janela.ui().Mensagem(texto); });
  janela.show();
  return aplicacao.exec();
}

}  // namespace
#endif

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
  if (a.executar) return cli::ExecutarSemJanela(a, std::cerr, isatty(STDERR_FILENO) != 0);
#ifdef PROJETOIMP_JANELAS
  return AbrirJanelas(argc, argv, a);
#else
  std::cerr << "projetoimp: esta compilação não tem janelas; use --run\n\n" << cli::kAjuda;
  return cli::kSaidaUso;
#endif
}
