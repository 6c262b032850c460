#pragma once
// The wait window: a borderless white box with a thin outline and one line
// of large text, shown around single slow operations. It is painted at once
// and then stays as painted until events are next processed.
#include <QWidget>
#include <string>

class QLabel;

namespace app {

class AvisoEspera final : public QWidget {
  Q_OBJECT

 public:
  explicit AvisoEspera(const std::string& mensagem);
  QString texto() const;

 protected:
  void paintEvent(QPaintEvent* evento) override;

 private:
  QLabel* lbl_;
};

}  // namespace app
