#pragma once
// The wait window: a borderless white box with a thin outline and one line
// of large text, shown around single slow operations. It is painted at once;
// once the wait has lasted a second it shows how long it has lasted.
#include <QWidget>
#include <chrono>
#include <string>

class QLabel;

namespace app {

class AvisoEspera final : public QWidget {
  Q_OBJECT

 public:
  explicit AvisoEspera(const std::string& mensagem);
  QString texto() const;
  // The elapsed time ("00:00:12") from the first second on, empty before.
  QString tempo() const;
  // The elapsed time again, and the window painted anew.
  void Tique();

 protected:
  void paintEvent(QPaintEvent* evento) override;

 private:
  QLabel* lbl_;
  QLabel* lblTempo_;
  std::chrono::system_clock::time_point inicio_ = std::chrono::system_clock::now();
};

}  // namespace app
