// The parameter tabs of the main window. Initial texts come from the run's
// own list of fields, so the window and a headless run start alike.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>

#include "app/tela_importacao.h"

namespace app {
namespace {

// "0,00" of the rates: four characters, a blank shown as a space.
const QString kMascaraCotacao = QStringLiteral("9,99; ");
// "99/99/0000" of the dates: day and month digits optional, year required.
const QString kMascaraData = QStringLiteral("00/00/9999;_");

// Captions placed at x 10 have 140 pixels before they would reach a field in this column.
constexpr int kEsquerdaCampo = 150;
constexpr int kLarguraCampo = 80;

std::string Nome(const char* base, const char* sufixo) {
  return std::string(base) + sufixo;
}

// A masked edit that, clicked while nothing is typed in it, puts the cursor
// at its first position, where typing fills the mask from its start.
class EdicaoMascarada final : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void mousePressEvent(QMouseEvent* evento) override {
    // The base class goes first because it sets the cursor from the click position; moving the
    // cursor before this call would be undone by it.
    QLineEdit::mousePressEvent(evento);
    if (Vazia()) setCursorPosition(0);
  }

 private:
  // The text without the mask's blanks keeps only its separators.
  bool Vazia() const {
    const QString t = text();
    // An untouched date mask reads "//" and an untouched rate mask ",", so neither holds a letter
    // or digit and both count as empty. One typed digit is enough to leave the cursor where the
    // click put it.
    return std::none_of(t.begin(), t.end(), [](QChar c) { return c.isLetterOrNumber(); });
  }
};

}  // namespace

// Adds the page after the existing ones, so the order of calls sets the page numbers. The page is
// created without a parent; addTab gives it to the tab widget, which must therefore exist before
// the first call.
QWidget* TelaImportacao::Pagina(const char* nome, const char* legenda) {
  auto* p = new QWidget;
  p->setObjectName(QString::fromLatin1(nome));
  pgcFramePrincipal_->addTab(p, QString::fromUtf8(legenda));
  return p;
}

QLabel* TelaImportacao::Rotulo(QWidget* pai, const QString& texto, int esquerda, int topo) {
  auto* l = new QLabel(texto, pai);
  l->move(esquerda, topo + 3);
  l->resize(l->sizeHint());
  return l;
}

// Names, places and registers a field, and gives it the initial text listed under the same name in
// CamposParametro; a name not listed there leaves the text as it was. An edit passed in `e` must
// already have its parent, since `pai` is used only for one created here.
QLineEdit* TelaImportacao::Campo(QWidget* pai, const char* nome, int esquerda, int topo,
                                 int largura, QLineEdit* e) {
  if (e == nullptr) e = new QLineEdit(pai);
  e->setObjectName(QString::fromLatin1(nome));
  e->setGeometry(esquerda, topo, largura, 21);
  for (const auto& c : run::CamposParametro()) {
    if (std::string_view(c.nome) == nome) e->setText(QString::fromUtf8(c.inicial));
  }
  // The name is the key, so a second field with the same name would replace this one.
  campos_[nome] = e;
  return e;
}

QLineEdit* TelaImportacao::CampoMascarado(QWidget* pai, const char* nome, const QString& mascara,
                                          int esquerda, int topo, int largura) {
  QLineEdit* e = Campo(pai, nome, esquerda, topo, largura, new EdicaoMascarada(pai));
  // Read before the mask is set, because text() then passes through the mask. The text is set
  // again afterwards so that the mask places it: under "9,99" the text 2,00 fills all four
  // positions.
  const QString inicial = e->text();
  e->setInputMask(mascara);
  e->setText(inicial);
  return e;
}

// Unlike Campo, this looks up no initial state, so a new box starts unchecked.
QCheckBox* TelaImportacao::CaixaParametro(QWidget* pai, const char* nome, const QString& legenda,
                                          int esquerda, int topo) {
  auto* c = new QCheckBox(legenda, pai);
  c->setObjectName(QString::fromLatin1(nome));
  c->setGeometry(esquerda, topo, 160, 17);
  caixas_[nome] = c;
  return c;
}

// Pages 0 and 2: the target's group codes and the two exchange rates.
void TelaImportacao::PaginaGrupos(QWidget* pagina, const char* sufixo) {
  auto* painel = new QFrame(pagina);
  painel->setFrameShape(QFrame::StyledPanel);
  painel->setGeometry(8, 8, 300, 190);
  auto* kalendrium = Rotulo(painel, QStringLiteral("Kalendrium:"), 10, 6);
  kalendrium->setObjectName(QString::fromStdString(Nome("lbl_Kalendrium", sufixo)));
  kalendrium->setStyleSheet(QStringLiteral("color: red;"));
  // The suffix "1" gives edt_MP1 and medt_Dolar1, the empty one edt_MP and ed_Dolar. The rate
  // names differ in prefix as well, so Nome cannot build them from one base.
  const bool atualiza = *sufixo != '\0';
  struct Linha {
    const char* rotulo;
    // Holds its own string, so c_str() stays valid throughout the loop below.
    std::string campo;
    bool cotacao;
  };
  const Linha linhas[] = {{"Grupo Matéria-Prima :", Nome("edt_MP", sufixo), false},
                          {"Grupo Embalagem :", Nome("edt_EB", sufixo), false},
                          {"Grupo Revenda :", Nome("edt_RE", sufixo), false},
                          {"Cotação Dolar:", atualiza ? "medt_Dolar1" : "ed_Dolar", true},
                          {"Cotação Paralelo:", atualiza ? "medt_Paralelo1" : "ed_Paralelo", true}};
  // The five rows start at 32, 62, 92, 122 and 152; the last field ends at 173, inside the
  // 190-high panel.
  int topo = 32;
  for (const auto& l : linhas) {
    Rotulo(painel, QString::fromUtf8(l.rotulo), 10, topo);
    if (l.cotacao) {
      CampoMascarado(painel, l.campo.c_str(), kMascaraCotacao, kEsquerdaCampo, topo, 50);
    } else {
      Campo(painel, l.campo.c_str(), kEsquerdaCampo, topo, kLarguraCampo);
    }
    topo += 30;
  }
}

// Pages 6 to 9: one batch kind each.
void TelaImportacao::PaginaLote(QWidget* pagina, const char* sufixo, bool controlados) {
  // The suffix keeps the names of the four pages apart, as in cb_Quantidade and cb_QuantidadeH.
  // The string from Nome lives until the call returns, long enough for the c_str() passed.
  CaixaParametro(pagina, Nome("cb_Quantidade", sufixo).c_str(),
                 QStringLiteral("Importa Quantidade"), 10, 12);
  Rotulo(pagina, QStringLiteral("Fornecedor Interno:"), 10, 40);
  Campo(pagina, Nome("ed_FornecedorInterno", sufixo).c_str(), kEsquerdaCampo, 40, kLarguraCampo);
  Rotulo(pagina, QStringLiteral("Filial Origem:"), 10, 70);
  Campo(pagina, Nome("ed_FilialAlternate", sufixo).c_str(), kEsquerdaCampo, 70, kLarguraCampo);
  Rotulo(pagina, QStringLiteral("Filial Kalendrium:"), 10, 100);
  Campo(pagina, Nome("ed_FilialKalendrium", sufixo).c_str(), kEsquerdaCampo, 100, kLarguraCampo);
  if (controlados) {
    // This name takes no suffix, so `controlados` may be true for one page only; a second would
    // register another box under the same key.
    QCheckBox* c =
        CaixaParametro(pagina, "chkControlados", QStringLiteral("Importar Controlados"), 10, 132);
    LigarCaixa(c);  // wired to the handler of "Grupo"
  }
}

// The form correlation grids stay disabled, below the visible area.
void TelaImportacao::GradeOculta(QWidget* pagina, const char* nome) {
  auto* g = new QTableView(pagina);
  g->setObjectName(QString::fromLatin1(nome));
  // The tab widget is 392 high, so a grid starting at 420 is cut off entirely.
  g->setGeometry(8, 420, 700, 150);
  g->setEnabled(false);
}

void TelaImportacao::ConstruirPaginas() {
  pgcFramePrincipal_ = new QTabWidget(this);
  pgcFramePrincipal_->setObjectName(QStringLiteral("pgcFramePrincipal"));
  pgcFramePrincipal_->setGeometry(2, 225, 731, 392);

  // Page numbers follow from this order, from 0 for tsAtualizaPreco to 14 for tsDescricaoProduto.
  // Inserting or moving a page shifts the ones after it, and pages without fields count too.
  PaginaGrupos(Pagina("tsAtualizaPreco", "&Atualiza Preço"), "1");
  Pagina("tsGrupo", "&Grupo");
  PaginaGrupos(Pagina("tsProduto", "&Produto"), "");
  Pagina("tsMedico", "&Médico");
  Pagina("tsCliente", "C&liente");

  QWidget* formula = Pagina("tsFormulaPadrao", "&Fórmula Padrão");
  Rotulo(formula, QStringLiteral("Grupo Base/Excipiente"), 10, 12);
  Campo(formula, "ed_GrupoBaseExcipiente", kEsquerdaCampo, 12, kLarguraCampo);
  Rotulo(formula, QStringLiteral("Grupo Semi-Acabado"), 10, 42);
  Campo(formula, "ed_GrupoSemiAcabado", kEsquerdaCampo, 42, kLarguraCampo);
  Rotulo(formula, QStringLiteral("Grupo Matéria-Prima"), 10, 72);
  Campo(formula, "ed_GrupoMateriaPrima", kEsquerdaCampo, 72, kLarguraCampo);
  GradeOculta(formula, "db_FormaFarmaceuticaF");

  PaginaLote(Pagina("tsLote", "Lo&te"), "", true);
  PaginaLote(Pagina("tsLoteHomeopatia", "Lote &Homeopátia"), "H", false);
  PaginaLote(Pagina("tsLoteSemiAcabado", "Lote &Semi-Acabado"), "S", false);
  PaginaLote(Pagina("tsLoteEmbalagem", "Lote &Embalagem"), "E", false);

  QWidget* venda = Pagina("tsVenda", "Ven&da");
  Rotulo(venda, QStringLiteral("Data Inicial:"), 10, 12);
  CampoMascarado(venda, "ed_DataInicial", kMascaraData, kEsquerdaCampo, 12, 90);
  Rotulo(venda, QStringLiteral("Data Final:"), 10, 42);
  CampoMascarado(venda, "ed_DataFinal", kMascaraData, kEsquerdaCampo, 42, 90);
  GradeOculta(venda, "db_FormaFarmaceuticaV");

  QWidget* entrega = Pagina("tsEnderecoEntrega", "End. Entrega");
  Campo(entrega, "ed_ClienteInicio", 10, 12, kLarguraCampo);
  Rotulo(entrega, QStringLiteral("a"), 100, 12);
  Campo(entrega, "ed_ClienteFim", 115, 12, kLarguraCampo);

  Pagina("tsGeral", "Geral");
  Pagina("tsAcabado", "Acabado");

  QWidget* descricao = Pagina("tsDescricaoProduto", "Descrição Produto");
  Rotulo(descricao, QStringLiteral("Grupo (zero para todos)"), 10, 12);
  Campo(descricao, "Ed_CodigoGrupoDescricaoProduto", kEsquerdaCampo, 12, kLarguraCampo);
  GradeOculta(descricao, "DBGrid1");
}

}  // namespace app
