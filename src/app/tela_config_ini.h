#pragma once
// The configuration window "Configurar .Ini": host, database and port of
// the source and of the target. Users and passwords are edited by hand in
// the file; this window neither shows nor writes them.
#include <QDialog>
#include <filesystem>

#include "platform/interacao.h"

class QLineEdit;
class QLabel;

namespace app {

class TelaConfigIni final : public QDialog {
  Q_OBJECT

 public:
  TelaConfigIni(std::filesystem::path caminho, services::Interacao& ui, QWidget* pai = nullptr);

  // Fills the six edits from the file (empty when absent).
  void Preencher();
  // "Gerar": writes the six edits as typed, keeping every other line of the
  // file, tells the technician and closes. A failed write is shown and the
  // window stays open.
  void Gerar();

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  QLineEdit* Edicao(const char* nome, int topo, int largura);
  QLabel* Rotulo(const QString& texto, int esquerda, int topo, bool negrito = false);

  std::filesystem::path caminho_;
  services::Interacao& ui_;
  QLineEdit* edtOrigemHost_;
  QLineEdit* edtOrigemBanco_;
  QLineEdit* edtOrigemPorta_;
  QLineEdit* edtDestinoHost_;
  QLineEdit* edtDestinoBanco_;
  QLineEdit* edtDestinoPorta_;
};

}  // namespace app
