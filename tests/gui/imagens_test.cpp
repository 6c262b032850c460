// Pictures of the three windows. Always rendered and checked; written to
// $PROJETOIMP_IMAGENS_DIR when it is set (the README's pictures):
//   PROJETOIMP_IMAGENS_DIR=docs build/tests/gui_tests --gtest_filter='Imagens*'
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <set>

#include "app/tela_importacao.h"
#include "desktop_gravador.h"
#include "platform/config_ini.h"
#include "support/test_env.h"

namespace {

// A picture of a window, saved, with more than a blank surface in it.
void Salvar(QWidget& w, const std::filesystem::path& dir, const char* nome) {
  const QImage img = w.grab().toImage();
  EXPECT_EQ(img.size(), w.size()) << nome;
  // Every third pixel in both directions is enough to tell a drawn window from a blank one, which
  // would show a single colour.
  std::set<QRgb> cores;
  for (int y = 0; y < img.height(); y += 3) {
    for (int x = 0; x < img.width(); x += 3) cores.insert(img.pixel(x, y));
  }
  EXPECT_GT(cores.size(), 3u) << nome << " rendered blank";
  const auto arquivo = dir / nome;
  // A failed save has to leave the function here: file_size below throws when the file does not
  // exist.
  ASSERT_TRUE(img.save(QString::fromStdString(arquivo.string()), "PNG")) << arquivo;
  EXPECT_GT(std::filesystem::file_size(arquivo), 1000u);
}

TEST(Imagens, MainConfigurationAndProgressWindows) {
  testenv::TempDir tmp;
  const char* destino = std::getenv("PROJETOIMP_IMAGENS_DIR");
  // An empty variable counts as unset; the pictures then go to the temporary folder.
  const std::filesystem::path dir = destino != nullptr && *destino ? destino : tmp.path();
  services::IniFile ini;
  ini.Set("Origem", "Host", "192.168.0.10");
  ini.Set("Origem", "Banco", "C:\\Tessalvane\\Dados\\FARMACIA.FDB");
  ini.Set("Origem", "Porta", "3050");
  ini.Set("Destino", "Host", "192.168.0.20");
  ini.Set("Destino", "Banco", "kalendrium");
  ini.Set("Destino", "Porta", "5432");
  ini.Save(tmp.path() / "Config.Ini");
  guitest::DesktopGravador desktop;
  app::TelaImportacao w(tmp.path() / "Config.Ini", desktop, tmp.path() / "InfoMigracao.log");
  w.findChild<QCheckBox*>("cb_Fornecedor")->setChecked(true);
  w.findChild<QCheckBox*>("cb_Lote")->setChecked(true);
  // The main window is grabbed without being shown, which Qt allows for a hidden widget.
  Salvar(w, dir, "janela-principal.png");

  // Showing this window is what fills its fields from Config.Ini, so it comes before the picture.
  w.config_ini().show();
  Salvar(w.config_ini(), dir, "janela-configuracao.png");
  w.config_ini().hide();

  // The counts leave the step part done: 5230 of 12500, just under 42%.
  w.ui().IniciarEtapa("Migrar Fornecedor", "12500");
  w.ui().ExibirProgresso();
  w.ui().AtualizarRegistro(5230);
  Salvar(w.progresso(), dir, "janela-progresso.png");
  w.ui().FecharProgresso();
  // None of the steps above may raise a message box.
  EXPECT_TRUE(desktop.mensagens.empty());
}

}  // namespace
