#pragma once
// What the windows ask of the desktop: modal message boxes, the Yes/No
// question, the input box, and opening a file in the desktop's viewer.
// Behind an interface so that tests record them instead of blocking on a
// modal box or starting a viewer.
#include <string>

class QWidget;

namespace app {

class ServicosDesktop {
 public:
  virtual ~ServicosDesktop() = default;
  virtual void Mensagem(QWidget* pai, const std::string& texto) = 0;
  // A message box with the error icon.
  virtual void Erro(QWidget* pai, const std::string& texto) = 0;
  // True for Yes.
  virtual bool Pergunta(QWidget* pai, const std::string& titulo, const std::string& texto) = 0;
  // The text entered; the default text when the box is cancelled.
  virtual std::string Entrada(QWidget* pai, const std::string& titulo, const std::string& prompt,
                              const std::string& padrao) = 0;
  // Starts the desktop's viewer on the file and returns at once; false when
  // no viewer could be started (the desktop has none for the file).
  virtual bool AbrirArquivo(const std::string& caminho) = 0;
};

// The real boxes (QMessageBox, QInputDialog) and viewer (QDesktopServices,
// xdg-open when that fails).
class DesktopQt final : public ServicosDesktop {
 public:
  void Mensagem(QWidget* pai, const std::string& texto) override;
  void Erro(QWidget* pai, const std::string& texto) override;
  bool Pergunta(QWidget* pai, const std::string& titulo, const std::string& texto) override;
  std::string Entrada(QWidget* pai, const std::string& titulo, const std::string& prompt,
                      const std::string& padrao) override;
  bool AbrirArquivo(const std::string& caminho) override;
};

}  // namespace app
