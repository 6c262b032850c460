// The main window without a database: layout, option boxes, tabs, the
// page-switching handlers, and the default error handler.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <fstream>
#include <set>

#include "app/tela_importacao.h"
#include "app/tratador_erros.h"
#include "desktop_gravador.h"
#include "platform/config_ini.h"
#include "support/test_env.h"

namespace {

// Each test builds its own window through Criar and reads back what it did to desktop_, which
// records messages and opened files. The windows are locals of the test bodies, so they are gone
// before dir_ and desktop_, which they work on.
class TelaImportacaoTest : public ::testing::Test {
 protected:
  // The window comes back unshown. Creating it already reads Config.Ini and creates the log, so a
  // test that wants a configuration must save the file before this call. Messages from creation
  // land in desktop_, and a second window in the same test adds to the same list.
  std::unique_ptr<app::TelaImportacao> Criar() {
    return std::make_unique<app::TelaImportacao>(dir_.path() / "Config.Ini", desktop_,
                                                 dir_.path() / "InfoMigracao.log");
  }
  // findChild searches the whole subtree, so passing a page instead of the window also checks on
  // which page the widget lies. A missing widget throws, which fails the test with the widget's
  // name and lets EXPECT_NO_THROW serve as a presence check.
  template <class T>
  static T* Filho(QWidget& w, const char* nome) {
    T* f = w.findChild<T*>(QString::fromLatin1(nome));
    if (f == nullptr) throw std::runtime_error(std::string("no widget ") + nome);
    return f;
  }
  // Takes a snapshot of the run parameters by name, read the way a run reads them, so that two
  // states of the window can be compared in one expectation.
  static std::map<std::string, std::string> Campos(const app::TelaImportacao& w) {
    const run::ParametrosExecucao p = w.LerParametros();
    std::map<std::string, std::string> r;
    for (const auto& c : run::CamposParametro()) r[c.nome] = p.Campo(c.nome);
    return r;
  }

  testenv::TempDir dir_;
  guitest::DesktopGravador desktop_;
};

TEST_F(TelaImportacaoTest, WindowCaptionSizeAndButtons) {
  auto w = Criar();
  EXPECT_EQ(w->objectName(), "frm_TelaImportacao");
  EXPECT_EQ(w->windowTitle().toStdString(), "Tela Importação - Tessalvane Postgres - V. 2.5");
  EXPECT_EQ(w->size(), QSize(739, 643));
  EXPECT_EQ(w->minimumSize(), w->maximumSize());  // single border: no resizing
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(Filho<QGroupBox>(*w, "pnl1")->title().toStdString(), "Opçoes de Migração");
  EXPECT_EQ(Filho<QGroupBox>(*w, "pnl1")->geometry(), QRect(3, 78, 730, 149));
  struct Botao {
    const char* nome;
    const char* legenda;
    int esquerda;
  };
  // The three buttons stand in one row with gaps of 4 pixels: 4 + 240 = 244, next at 248; 248 +
  // 240 = 488, next at 492. A new width or left edge has to keep this chain.
  for (const auto& b : {Botao{"btnIniciar", "&Iniciar Migração de Dados", 4},
                        Botao{"btnVisualizaLog", "&Visualizar Log", 248},
                        Botao{"btnConfigurarIni", "&Configurar .Ini", 492}}) {
    auto* botao = Filho<QPushButton>(*w, b.nome);
    EXPECT_EQ(botao->text().toStdString(), b.legenda);
    EXPECT_EQ(botao->geometry(), QRect(b.esquerda, 617, 240, 25)) << b.nome;
    EXPECT_TRUE(botao->font().bold()) << b.nome;
  }
}

TEST_F(TelaImportacaoTest, FifteenOptionsShownTheOthersHiddenAndAllUnticked) {
  auto w = Criar();
  // isVisible is true only when the ancestors are shown too, so without this call the set of
  // visible boxes would stay empty.
  w->show();
  const std::set<std::string> esperadas = {"Grupo",
                                           "Produto",
                                           "Médico",
                                           "Cliente/Paciente",
                                           "Fórmula Padrão",
                                           "Fórmula Padrão Oficinais",
                                           "Fórmula Padrão Conjugada",
                                           "Fornecedor",
                                           "Lote",
                                           "Forma Farmacêutica",
                                           "Venda",
                                           "Excipiente",
                                           "Acerta Sinonimos",
                                           "Lote em Uso",
                                           "Custo/Venda Produto"};
  // A set, because the order in which findChildren returns the boxes does not matter here.
  std::set<std::string> mostradas;
  auto* pnl1 = Filho<QGroupBox>(*w, "pnl1");
  for (QCheckBox* c : pnl1->findChildren<QCheckBox*>()) {
    EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
    if (c->isVisible()) mostradas.insert(c->text().toStdString());
  }
  // Counts hidden boxes as well: 30 exist and 15 captions are expected on screen, so the others
  // must be present but hidden.
  EXPECT_EQ(pnl1->findChildren<QCheckBox*>().size(), 30);
  EXPECT_EQ(mostradas, esperadas);

  struct Caixa {
    const char* nome;
    const char* legenda;
    int esquerda, topo;
    bool visivel, habilitada;
  };
  // The sample covers the three combinations in use: visible and enabled, hidden but enabled,
  // hidden and disabled. Positions are relative to pnl1. Hidden boxes may lie on visible ones:
  // cb_DescricaoProduto at (200, 128) is one pixel above cb_FormulaPadraoConjugada at (200, 129).
  for (const auto& c :
       {Caixa{"cb_Grupo", "Grupo", 20, 30, true, true},
        Caixa{"cb_GrupoAcabado", "Grupo Acabado", 84, 30, false, true},
        Caixa{"cb_CodigoBarra", "Código Barras", 84, 70, false, true},
        Caixa{"cb_FormulaPadraoConjugada", "Fórmula Padrão Conjugada", 200, 129, true, true},
        Caixa{"cb_LoteSemiAcabado", "Lote Semi-Acabado", 200, 70, false, false},
        Caixa{"cb_DescricaoProduto", "Descricao Produto", 200, 128, false, true},
        Caixa{"cb_atualizapreco", "Atualiza Preço", 380, 90, false, false},
        Caixa{"cb_incompatibilidade", "Incompatibilidade", 384, 6, false, false},
        Caixa{"cb_enderecoEntregaCliente", "Endereço Entrega Cliente", 560, 50, false, true},
        Caixa{"cb_DefineLoteOrdem", "Definir Lote em Ordem", 560, 90, false, false},
        Caixa{"cb_CustoVendaProduto", "Custo/Venda Produto", 560, 128, true, true},
        Caixa{"chkValidaDependencia", "Válida Dependencias", 559, 10, false, true}}) {
    auto* caixa = Filho<QCheckBox>(*pnl1, c.nome);
    EXPECT_EQ(caixa->text().toStdString(), c.legenda);
    EXPECT_EQ(caixa->pos(), QPoint(c.esquerda, c.topo)) << c.nome;
    EXPECT_EQ(caixa->isVisible(), c.visivel) << c.nome;
    EXPECT_EQ(caixa->isEnabled(), c.habilitada) << c.nome;
  }
  auto* valida = Filho<QCheckBox>(*pnl1, "chkValidaDependencia");
  EXPECT_TRUE(valida->font().bold());
  EXPECT_EQ(valida->font().family(), "Arial");
}

TEST_F(TelaImportacaoTest, FifteenTabsWithTheirCaptionsFieldsAndInitialTexts) {
  auto w = Criar();
  w->show();  // the pages get their real size
  auto* pgc = Filho<QTabWidget>(*w, "pgcFramePrincipal");
  // The tabs end where the buttons begin: 225 + 392 = 617, the top used for the button row.
  EXPECT_EQ(pgc->geometry(), QRect(2, 225, 731, 392));
  // The position in this list is the page index that the other tests switch to, so moving a tab
  // changes their numbers as well. tabText keeps the ampersand that marks the shortcut letter.
  const std::vector<std::string> legendas = {
      "&Atualiza Preço", "&Grupo",           "&Produto",
      "&Médico",         "C&liente",         "&Fórmula Padrão",
      "Lo&te",           "Lote &Homeopátia", "Lote &Semi-Acabado",
      "Lote &Embalagem", "Ven&da",           "End. Entrega",
      "Geral",           "Acabado",          "Descrição Produto"};
  // Has to stop the test, because the loop below indexes legendas by the window's own tab count.
  ASSERT_EQ(pgc->count(), 15);
  for (int i = 0; i < pgc->count(); ++i) EXPECT_EQ(pgc->tabText(i).toStdString(), legendas[i]);
  EXPECT_EQ(pgc->currentIndex(), 0);

  struct Campo {
    const char* nome;
    int pagina;
    const char* texto;  // as the run reads it
  };
  for (const auto& c :
       {Campo{"medt_Dolar1", 0, "1,00"}, Campo{"medt_Paralelo1", 0, "1,00"},
        Campo{"edt_MP1", 0, ""}, Campo{"edt_RE", 2, ""}, Campo{"ed_Dolar", 2, "1,00"},
        Campo{"ed_Paralelo", 2, "1,00"}, Campo{"ed_GrupoBaseExcipiente", 5, "3"},
        Campo{"ed_GrupoSemiAcabado", 5, "6"}, Campo{"ed_GrupoMateriaPrima", 5, "1"},
        Campo{"ed_FornecedorInterno", 6, "1"}, Campo{"ed_FilialAlternate", 6, "0"},
        Campo{"ed_FilialKalendriumH", 7, "0"}, Campo{"ed_FornecedorInternoS", 8, "1"},
        Campo{"ed_FilialAlternateE", 9, "0"}, Campo{"ed_DataInicial", 10, "  /  /    "},
        Campo{"ed_DataFinal", 10, "  /  /    "}, Campo{"ed_ClienteInicio", 11, "0"},
        Campo{"ed_ClienteFim", 11, "999999"}, Campo{"Ed_CodigoGrupoDescricaoProduto", 14, "0"}}) {
    // Two checks in one: Filho throws unless the field lies on the expected page, and the text is
    // then compared through LerParametros rather than through the widget, whose own text can
    // differ for a masked field.
    auto* pagina = pgc->widget(c.pagina);
    auto* e = Filho<QLineEdit>(*pagina, c.nome);
    EXPECT_EQ(w->LerParametros().Campo(c.nome), c.texto) << c.nome;
    (void)e;
  }
  EXPECT_EQ(Filho<QLineEdit>(*w, "ed_Dolar")->maxLength(), 4);
  EXPECT_EQ(Filho<QLineEdit>(*w, "ed_DataInicial")->maxLength(), 10);
  // The placeholders exist only on screen. The run reads blanks in their place, so an empty date
  // is ten characters: two blanks, a slash, two blanks, a slash, four blanks.
  EXPECT_EQ(Filho<QLineEdit>(*w, "ed_DataInicial")->displayText(), "__/__/____");
  EXPECT_EQ(Filho<QLabel>(*w, "lbl_Kalendrium")->text(), "Kalendrium:");
  EXPECT_NO_THROW(Filho<QCheckBox>(*pgc->widget(6), "chkControlados"));
  // Calls findChild directly because absence is the expected result and Filho would throw.
  EXPECT_EQ(pgc->widget(7)->findChild<QCheckBox*>("chkControlados"), nullptr);
  EXPECT_NO_THROW(Filho<QCheckBox>(*pgc->widget(9), "cb_QuantidadeE"));
  for (const auto& [nome, pagina] :
       {std::pair{"db_FormaFarmaceuticaF", 5}, std::pair{"db_FormaFarmaceuticaV", 10},
        std::pair{"DBGrid1", 14}}) {
    // A page gets its final height once it is the current one, and the check below compares
    // against that height.
    pgc->setCurrentIndex(pagina);
    auto* grade = Filho<QTableView>(*pgc->widget(pagina), nome);
    EXPECT_FALSE(grade->isEnabled()) << nome;
    // A child that starts at or below its parent's bottom edge is clipped entirely, so the grid
    // exists without being seen.
    EXPECT_GE(grade->y(), pgc->widget(pagina)->height()) << nome << " must be out of sight";
  }
}

// Covers both directions: text typed into a field comes out of LerParametros unchanged, and a
// value set in the parameters goes back into the field through EscreverParametros.
TEST_F(TelaImportacaoTest, TypedDatesReachTheRunAsTyped) {
  auto w = Criar();
  auto* data = Filho<QLineEdit>(*w, "ed_DataInicial");
  data->setText("01/02/2024");
  EXPECT_EQ(w->LerParametros().Campo("ed_DataInicial"), "01/02/2024");
  // Starts from the current reading and changes one field, so that writing it back carries the
  // present values of the other fields.
  run::ParametrosExecucao p = w->LerParametros();
  p.DefinirCampo("ed_DataFinal", "31/12/2024");
  w->EscreverParametros(p);
  EXPECT_EQ(Filho<QLineEdit>(*w, "ed_DataFinal")->text(), "31/12/2024");
}

TEST_F(TelaImportacaoTest, TickingBringsTheOptionsPageUntickingChangesNothing) {
  auto w = Criar();
  auto* pgc = Filho<QTabWidget>(*w, "pgcFramePrincipal");
  struct Caso {
    const char* caixa;
    int pagina;  // -1: no page of its own
  };
  // Several boxes share a page: 12 serves cb_formafarmaceutica, cb_excipiente and cb_Convenio.
  // cb_Produto and cb_FormulaPadraoOficinais are left out because ticking them queries the
  // database and, without a connection, shows a message; they have their own test below.
  for (const auto& c :
       {Caso{"cb_Grupo", 1}, Caso{"cb_Medico", 3}, Caso{"cb_Cliente", 4}, Caso{"cb_Lote", 6},
        Caso{"cb_venda", 10}, Caso{"cb_formafarmaceutica", 12}, Caso{"cb_excipiente", 12},
        Caso{"cb_CustoVendaProduto", 14}, Caso{"cb_Acabado", 13}, Caso{"cb_CodigoBarra", 13},
        Caso{"cb_Convenio", 12}, Caso{"cb_enderecoEntregaCliente", 11},
        Caso{"cb_DescricaoProduto", 14}, Caso{"cb_Fornecedor", -1}, Caso{"cb_AcertaSinonimo", -1},
        Caso{"cb_LoteUso", -1}, Caso{"cb_descricaorotulo", -1}}) {
    auto* caixa = Filho<QCheckBox>(*w, c.caixa);
    // No case leads to page 7 or 8, so starting from them makes a switch, or a switch that should
    // not happen, visible. Using a different page for the unticking step also tells it apart from
    // the ticking step.
    pgc->setCurrentIndex(7);
    caixa->setChecked(true);
    EXPECT_EQ(pgc->currentIndex(), c.pagina < 0 ? 7 : c.pagina) << c.caixa;
    // Taken after the tick, so it isolates what unticking does to the fields.
    const auto campos = Campos(*w);
    pgc->setCurrentIndex(8);
    caixa->setChecked(false);
    EXPECT_EQ(pgc->currentIndex(), 8) << c.caixa << ": unticking moved the page";
    EXPECT_EQ(Campos(*w), campos) << c.caixa;
  }
  EXPECT_TRUE(desktop_.mensagens.size() == 1) << "only the configuration message at creation";
}

// The handler behind chkControlados and cb_GrupoAcabado tests whether cb_Grupo is ticked, not the
// box that was toggled. With cb_Grupo unticked, ticking chkControlados leaves page 6 in place;
// with it ticked, either box brings page 1.
TEST_F(TelaImportacaoTest, GroupHandlerLooksOnlyAtGrupo) {
  auto w = Criar();
  auto* pgc = Filho<QTabWidget>(*w, "pgcFramePrincipal");
  auto* controlados = Filho<QCheckBox>(*w, "chkControlados");
  pgc->setCurrentIndex(6);
  controlados->setChecked(true);
  EXPECT_EQ(pgc->currentIndex(), 6);
  Filho<QCheckBox>(*w, "cb_Grupo")->setChecked(true);
  // Ticking cb_Grupo has just moved to page 1, so the page is set back to make the next switch
  // observable.
  pgc->setCurrentIndex(6);
  // Even unticking moves the page here, since only the state of cb_Grupo counts.
  controlados->setChecked(false);
  EXPECT_EQ(pgc->currentIndex(), 1);
  pgc->setCurrentIndex(0);
  Filho<QCheckBox>(*w, "cb_GrupoAcabado")->setChecked(true);
  EXPECT_EQ(pgc->currentIndex(), 1);
}

TEST_F(TelaImportacaoTest, DatabaseErrorInALookUpIsShownAndTheBoxStaysTicked) {
  auto w = Criar();  // never shown: the target stays disconnected
  auto* pgc = Filho<QTabWidget>(*w, "pgcFramePrincipal");
  // Drops the message shown at creation, so that the count of one below belongs to the look-up
  // alone.
  desktop_.mensagens.clear();
  for (const auto& [caixa, pagina] :
       {std::pair{"cb_Produto", 2}, std::pair{"cb_FormulaPadraoOficinais", 5}}) {
    // Taken before the tick: a failed look-up must leave the fields as they were, although the
    // page switch still takes place.
    const auto campos = Campos(*w);
    Filho<QCheckBox>(*w, caixa)->setChecked(true);
    EXPECT_TRUE(Filho<QCheckBox>(*w, caixa)->isChecked()) << caixa;
    EXPECT_EQ(pgc->currentIndex(), pagina) << caixa;
    EXPECT_EQ(Campos(*w), campos) << caixa;
    // Stops the test when the list is empty, because the next expectation reads its first element.
    ASSERT_EQ(desktop_.mensagens.size(), 1u) << caixa;
    EXPECT_NE(desktop_.mensagens[0].find("not connected"), std::string::npos)
        << desktop_.mensagens[0];
    desktop_.mensagens.clear();
  }
  EXPECT_TRUE(w->isEnabled());
}

TEST_F(TelaImportacaoTest, StartButtonDisablesTheWindowForTheRunAndEnablesItWhateverHappens) {
  auto w = Criar();
  desktop_.mensagens.clear();
  std::vector<bool> habilitada;
  // Records, at the moment a message is shown, whether the window is enabled. That state cannot be
  // seen afterwards, because click() returns only when the handler has finished and enabled the
  // window again.
  desktop_.ao_mostrar = [&](const std::string&) { habilitada.push_back(w->isEnabled()); };
  Filho<QPushButton>(*w, "btnIniciar")->click();
  // Without connections the start is refused, naming the missing one, while
  // the window is disabled; afterwards it is usable again with nothing left
  // open.
  ASSERT_FALSE(desktop_.mensagens.empty());
  // rfind with start 0 can match only at the beginning, so this is a prefix test; more text may
  // follow the sentence.
  EXPECT_EQ(desktop_.mensagens.back().rfind("Não há conexão com a base de origem.", 0), 0U)
      << desktop_.mensagens.back();
  // The last entry belongs to the last message, which is the refusal checked above.
  EXPECT_EQ(habilitada.back(), false);
  EXPECT_TRUE(w->isEnabled());
  EXPECT_FALSE(w->progresso().isVisible());
}

TEST_F(TelaImportacaoTest, ConfigurationAtCreationAndFirstShow) {
  {
    // The inner block destroys this window before the second one is created from a saved
    // configuration.
    auto w = Criar();  // no Config.Ini
    EXPECT_EQ(desktop_.mensagens, std::vector<std::string>{services::kMsgConfigIncompleta});
    EXPECT_EQ(Filho<QLabel>(*w, "lblHostOrigem")->text(), "");
    w->show();
    // The first show tries to connect, which adds a second message to the one from creation.
    EXPECT_EQ(desktop_.mensagens.size(), 2u);
    w->hide();
    w->show();
    EXPECT_EQ(desktop_.mensagens.size(), 2u) << "connecting happens at the first show only";
  }
  // desktop_ is shared by both windows, so the first one's messages must go before the list is
  // expected to be empty.
  desktop_.mensagens.clear();
  const std::string banco =
      "/var/lib/firebird/dados/uma/pasta/bem/comprida/FARMACIA_TESSALVANE.FDB";
  // Saved before Criar, because the labels are filled at creation. The window is not shown
  // afterwards, so no connection is tried and no message is due.
  services::IniFile ini;
  ini.Set("Origem", "Host", "servidor-fb");
  ini.Set("Origem", "Banco", banco);
  ini.Set("Destino", "Host", "servidor-pg");
  ini.Set("Destino", "Banco", "kalendrium");
  ini.Set("Destino", "Porta", "5433");
  ini.Save(dir_.path() / "Config.Ini");
  auto w = Criar();
  EXPECT_TRUE(desktop_.mensagens.empty());
  EXPECT_EQ(Filho<QLabel>(*w, "lblHostOrigem")->text(), "servidor-fb");
  // Origem has no Porta in the file: the label stays empty instead of showing a default port.
  EXPECT_EQ(Filho<QLabel>(*w, "lblPortaOrigem")->text(), "");
  EXPECT_EQ(Filho<QLabel>(*w, "lblBancoDestino")->text(), "kalendrium");
  EXPECT_EQ(Filho<QLabel>(*w, "lblPortaDestino")->text(), "5433");
  auto* lbl = Filho<QLabel>(*w, "lblBancoOrigem");
  EXPECT_EQ(lbl->text().toStdString(), banco);
  EXPECT_EQ(lbl->toolTip().toStdString(), banco);
  EXPECT_EQ(lbl->width(), 250);
  // sizeHint is the width the whole text would need. As the label keeps its 250 pixels, the
  // tooltip is where the full path can be read.
  EXPECT_LT(lbl->width(), lbl->sizeHint().width()) << "the long path is cut in the label";
  EXPECT_TRUE(lbl->font().bold());
}

TEST_F(TelaImportacaoTest, ViewLogRecreatesAMissingLogAndOpensIt) {
  auto w = Criar();
  const auto log = dir_.path() / "InfoMigracao.log";
  ASSERT_TRUE(std::filesystem::exists(log)) << "created empty with the window";
  // Removes the log created with the window, so that the click has to create it again before
  // handing its absolute path to the desktop.
  std::filesystem::remove(log);
  Filho<QPushButton>(*w, "btnVisualizaLog")->click();
  EXPECT_TRUE(std::filesystem::exists(log));
  EXPECT_EQ(std::filesystem::file_size(log), 0u);
  EXPECT_EQ(desktop_.abertos, std::vector<std::string>{std::filesystem::absolute(log).string()});
  EXPECT_EQ(w->janela_log(), nullptr) << "the desktop's viewer opened it";
}

// On a desktop with no viewer for the file, the log is shown in a window of
// the program's own: read only, decoded from Windows-1252, with its path.
TEST_F(TelaImportacaoTest, ViewLogWithoutADesktopViewerShowsTheLogInItsOwnWindow) {
  auto w = Criar();
  const auto log = std::filesystem::absolute(dir_.path() / "InfoMigracao.log");
  // Must come after Criar, which creates the log. Binary mode writes the line ends exactly as
  // given, and the temporary stream closes at the end of the statement, so the click sees the full
  // content. The escape \xEA ends at the letter u, which is no hexadecimal digit.
  std::ofstream(log, std::ios::binary) << "Funcionalidade: Migrar Forma Farmac\xEAutica\r\n"
                                          "Formas Encontrados: 2 | Gravados: 2\r\n\r\n";
  // The desktop now reports that it could not open the file, which leads to the program's own
  // window; the request is still recorded in abertos.
  desktop_.abre = false;
  Filho<QPushButton>(*w, "btnVisualizaLog")->click();
  EXPECT_EQ(desktop_.abertos, std::vector<std::string>{log.string()})
      << "the desktop is asked first";
  app::JanelaLog* janela = w->janela_log();
  ASSERT_NE(janela, nullptr);
  EXPECT_TRUE(janela->isVisible());
  // CR LF becomes LF and the final line end is dropped: the file ends in two line ends after the
  // second line, and the text keeps one.
  EXPECT_EQ(janela->Texto().toStdString(),
            "Funcionalidade: Migrar Forma Farmacêutica\nFormas Encontrados: 2 | Gravados: 2\n");
  EXPECT_EQ(janela->Caminho().toStdString(), log.string());
  EXPECT_NE(janela->windowTitle().toStdString().find(log.string()), std::string::npos);
  EXPECT_TRUE(Filho<QPlainTextEdit>(*janela, "txtLog")->isReadOnly());

  // Shown again, it reads the file afresh.
  std::ofstream(log, std::ios::app | std::ios::binary) << "Fim\r\n";
  Filho<QPushButton>(*w, "btnVisualizaLog")->click();
  // The second click reuses the same window object, so a pointer taken earlier stays valid.
  EXPECT_EQ(w->janela_log(), janela);
  // The blank line is complete again now that text follows it, and the line end after Fim is the
  // one dropped.
  EXPECT_EQ(
      janela->Texto().toStdString(),
      "Funcionalidade: Migrar Forma Farmacêutica\nFormas Encontrados: 2 | Gravados: 2\n\nFim");
}

// Sends press and release directly to the widget, without needing the real mouse or an active
// window. The buttons argument is the state after the event: left held on press, none on release.
// sendEvent returns after the widget has handled the event, so the cursor can be checked at once.
void Clicar(QWidget* alvo, QPoint ponto) {
  for (const auto tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent evento(tipo, ponto, alvo->mapToGlobal(ponto), Qt::LeftButton,
                       tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                       Qt::NoModifier);
    QCoreApplication::sendEvent(alvo, &evento);
  }
}

// Works for digits only: the key code is Key_0 plus the distance from '0', so '7' gives Key_7.
// Separators are not typed, as the field's mask supplies them.
void Digitar(QWidget* alvo, const QString& texto) {
  for (const QChar c : texto) {
    QKeyEvent evento(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - u'0'), Qt::NoModifier,
                     QString(c));
    QCoreApplication::sendEvent(alvo, &evento);
  }
}

// Clicked anywhere while empty, a date starts at its first position, so
// what is typed fills it from the day on; with a date in it, the click
// puts the cursor where it lands.
TEST_F(TelaImportacaoTest, ClickingIntoAnEmptyDateStartsAtItsFirstPosition) {
  auto w = Criar();
  w->show();
  // The date fields are on page 10; making it current lays them out, so that the width used for
  // the click is the real one.
  Filho<QTabWidget>(*w, "pgcFramePrincipal")->setCurrentIndex(10);
  for (const char* nome : {"ed_DataInicial", "ed_DataFinal"}) {
    SCOPED_TRACE(nome);
    auto* data = Filho<QLineEdit>(*w, nome);
    // Near the right edge and at half height, so an ordinary click would put the cursor towards
    // the end rather than at 0.
    const QPoint fim(data->width() - 4, data->height() / 2);
    Clicar(data, fim);
    EXPECT_EQ(data->cursorPosition(), 0);
    Digitar(data, QStringLiteral("01022024"));
    EXPECT_EQ(data->text().toStdString(), "01/02/2024");
    Clicar(data, fim);
    // Past position 5 means behind "01/02", so this time the cursor followed the click and was not
    // sent back to the start.
    EXPECT_GT(data->cursorPosition(), 5);
  }
}

// Throws from event() itself for QEvent::User, so no handler of the window is around to catch the
// error. Other events take the normal way.
class Explosivo : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("falha fora de um tratador");
    return QObject::event(e);
  }
};

TEST_F(TelaImportacaoTest, AnErrorEscapingAnEventIsShownAndTheProgramGoesOn) {
  auto w = Criar();
  desktop_.mensagens.clear();
  // The test program has to run with an app::Aplicacao as its application object; otherwise there
  // is no error handler to set.
  auto* aplicacao = dynamic_cast<app::Aplicacao*>(QCoreApplication::instance());
  ASSERT_NE(aplicacao, nullptr);
  // Sends the text through the window's own message path, which ends in desktop_.mensagens.
  aplicacao->DefinirTratador([&](const std::string& t) { w->ui().Mensagem(t); });
  Explosivo alvo;
  QEvent evento(QEvent::User);
  // Delivery passes through the application object, which must stop the exception. Were it to
  // leave sendEvent, the test would fail here.
  QCoreApplication::sendEvent(&alvo, &evento);
  // The handler refers to w, a local, while the application object outlives this test, so it is
  // removed before w goes away.
  aplicacao->DefinirTratador({});
  EXPECT_EQ(desktop_.mensagens, std::vector<std::string>{"falha fora de um tratador"});
}

}  // namespace
