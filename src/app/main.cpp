// Program start. With --run (or --help, or a usage error) everything happens
// on the console and no window system is touched, so headless runs need no
// display. Otherwise the main window opens.
#include <clocale>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/argumentos.h"
#include "cli/executar.h"
#include "platform/interrupcao.h"
#include "platform/sistema.h"

namespace {

// Every text inside the program is UTF-8, file names too; the Firebird
// client converts a database's file name through the C library's character
// type, which is ASCII until a program sets one, and refuses any other
// character then.
void TextosEmUtf8() {
  std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

#ifdef PROJETOIMP_JANELAS
#include <QDialog>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <cstdlib>
#include <fstream>

#include "app/tela_importacao.h"
#include "app/traducao_qt.h"
#include "app/tratador_erros.h"
#include "platform/configuracao.h"

namespace {

// A signal closes whatever box waits for a person; a run in progress then
// stops at its next check and the program ends once it has (the start
// button's handler sees the signal); an idle window ends at once. The quit
// is queued: a box may be open before the main loop runs (the window reads
// its configuration when created and connects when first shown), where a
// direct quit would be lost.
void AoSinal(const QWidget* janela) {
  services::EsvaziarDescritorSinal();
  if (QWidget* caixa = QApplication::activeModalWidget()) {
    if (auto* dialogo = qobject_cast<QDialog*>(caixa)) {
      dialogo->reject();
    } else {
      caixa->close();
    }
  }
  if (janela == nullptr || janela->isEnabled()) {
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  }
}

// With PROJETOIMP_REGISTRO_PINTURA=FILE, every painting of a window (or of
// a widget in it) is written to FILE as "milliseconds window": what the
// benchmark of the window's responsiveness during a run reads.
class RegistroPintura final : public QObject {
 public:
  explicit RegistroPintura(const char* arquivo) : saida_(arquivo) { relogio_.start(); }
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (evento->type() == QEvent::Paint && objeto->isWidgetType()) {
      const QWidget* janela = static_cast<QWidget*>(objeto)->window();
      saida_ << relogio_.elapsed() << ' ' << janela->objectName().toStdString() << '\n';
      saida_.flush();
    }
    return false;
  }

 private:
  std::ofstream saida_;
  QElapsedTimer relogio_;
};

int AbrirJanelas(int argc, char** argv, const cli::Argumentos& a) {
  app::Aplicacao aplicacao(argc, argv);
  std::unique_ptr<RegistroPintura> pinturas;
  if (const char* arquivo = std::getenv("PROJETOIMP_REGISTRO_PINTURA")) {
    pinturas = std::make_unique<RegistroPintura>(arquivo);
    aplicacao.installEventFilter(pinturas.get());
  }
  TextosEmUtf8();  // Qt took the environment's locale
  app::TraduzirQt(aplicacao);
  const QWidget* janela_aberta = nullptr;
  QSocketNotifier sinal(services::DescritorSinal(), QSocketNotifier::Read);
  QObject::connect(&sinal, &QSocketNotifier::activated, &aplicacao,
                   [&janela_aberta] { AoSinal(janela_aberta); });
  app::DesktopQt desktop;
  app::TelaImportacao janela(
      a.config ? std::filesystem::path(*a.config) : services::CaminhoConfigPadrao(), desktop);
  janela_aberta = &janela;
  aplicacao.DefinirTratador([&janela](const std::string& texto) { janela.ui().Erro(texto); });
  janela.show();
  const int r = aplicacao.exec();
  janela_aberta = nullptr;
  if (!services::Interrompido()) return r;
  std::cerr << services::TextoInterrupcao() << std::endl;
  return cli::kSaidaErro;
}

}  // namespace
#endif

int main(int argc, char** argv) {
  // Before anything else: a signal from here on stops the program cleanly
  // (one before this ends it before it has touched anything).
  services::InstalarTratadoresSinal();
  TextosEmUtf8();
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
  if (a.executar)
    return cli::ExecutarSemJanela(a, std::cerr, services::ErroPadraoEmTerminal(), std::cout);
#ifdef PROJETOIMP_JANELAS
  return AbrirJanelas(argc, argv, a);
#else
  std::cerr << "projetoimp: esta compilação não tem janelas; use --run\n\n" << cli::kAjuda;
  return cli::kSaidaUso;
#endif
}
