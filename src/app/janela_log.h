#pragma once
// The log in a window of the program's own, for a desktop that cannot open
// it in a text viewer: the file's text (Windows-1252) read only and
// scrollable, with its full path in the title and above the text.
#include <QWidget>
#include <filesystem>

class QLabel;
class QPlainTextEdit;

namespace app {

class JanelaLog final : public QWidget {
  Q_OBJECT

 public:
  explicit JanelaLog(QWidget* pai = nullptr);

  // Reads the file afresh and shows it, its last lines (the latest run) in
  // sight. A file that cannot be read raises services::ErroArquivo.
  void Mostrar(const std::filesystem::path& arquivo);

  QString Texto() const;
  QString Caminho() const;

 private:
  QLabel* caminho_ = nullptr;
  QPlainTextEdit* texto_ = nullptr;
};

}  // namespace app
