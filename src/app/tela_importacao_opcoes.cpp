// The upper half of the main window: the configured databases, the option
// boxes, and the three buttons at the bottom.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <tuple>

#include "app/tela_importacao.h"

namespace app {
namespace {

// Coordinates are relative to the options panel, not to the window.
struct Posicao {
  const char* nome;
  int esquerda;
  int topo;
};

// Where each option box sits inside the options panel.
constexpr Posicao kPosicoes[] = {
    {"cb_Grupo", 20, 30},
    {"cb_GrupoAcabado", 84, 30},
    {"cb_Produto", 20, 50},
    {"cb_Acabado", 84, 50},
    {"cb_CodigoBarra", 84, 70},
    {"cb_Medico", 20, 70},
    {"cb_Cliente", 20, 90},
    {"cb_FormulaPadrao", 20, 110},
    {"cb_FormulaPadraoOficinais", 20, 129},
    {"cb_FormulaPadraoConjugada", 200, 129},
    {"cb_Fornecedor", 200, 30},
    {"cb_Lote", 200, 50},
    {"cb_LoteSemiAcabado", 200, 70},
    {"cb_LoteEmbalagem", 200, 90},
    {"cb_LoteHomeopatia", 200, 110},
    {"cb_DescricaoProduto", 200, 128},
    {"cb_formafarmaceutica", 380, 30},
    {"cb_venda", 380, 50},
    {"cb_Convenio", 380, 70},
    {"cb_atualizapreco", 380, 90},
    {"cb_descricaorotulo", 380, 110},
    {"cb_estoqueminimo", 380, 130},
    {"cb_incompatibilidade", 384, 6},
    {"cb_excipiente", 560, 30},
    {"cb_enderecoEntregaCliente", 560, 50},
    {"cb_AcertaSinonimo", 560, 70},
    {"cb_DefineLoteOrdem", 560, 90},
    {"cb_LoteUso", 560, 110},
    {"cb_CustoVendaProduto", 560, 128},
    {run::kValidaDependencia, 559, 10},
};

// The main columns start at 20, 200, 380 and 560, 180 apart, which leaves 10 pixels between boxes;
// the last ends at 560 + 170 = 730, the panel's full width.
constexpr int kLarguraCaixa = 170;
constexpr int kAlturaCaixa = 17;

// Every box listed by run::CaixasOpcao() needs an entry in kPosicoes: a missing one throws while
// the window is being built. The reference points into the static table, so it stays valid.
const Posicao& PosicaoDe(const char* nome) {
  for (const auto& p : kPosicoes) {
    if (std::string_view(p.nome) == nome) return p;
  }
  throw std::logic_error(std::string("option box without a position: ") + nome);
}

// A panel with a bold title; what it holds keeps the window's own font.
QGroupBox* PainelTitulado(QWidget* pai, const char* nome, const QString& titulo, QRect geometria) {
  auto* g = new QGroupBox(titulo, pai);
  g->setObjectName(QString::fromLatin1(nome));
  QFont f = pai->font();
  f.setBold(true);
  g->setFont(f);
  g->setGeometry(geometria);
  return g;
}

// The weight is set even when it is normal, because a child of a titled panel would otherwise
// inherit the panel's bold. It starts from the window's font, which must therefore be set before
// the panels are built.
QFont Fonte(const QWidget* janela, bool negrito) {
  QFont f = janela->font();
  f.setBold(negrito);
  return f;
}

}  // namespace

// Fills valores_ and both connection labels, which MostrarConfiguracao and MostrarConexoes use
// without checking, so it has to run before either of them.
void TelaImportacao::ConstruirInformacoes() {
  auto* painel = PainelTitulado(this, "pnlInformacoes", QStringLiteral("Informações Migração"),
                                QRect(3, 3, 730, 69));
  struct Linha {
    const char* rotulo;
    const char* valor;
    int esquerda;
    int topo;
  };
  constexpr Linha linhas[] = {{"Host Origem:", "lblHostOrigem", 10, 18},
                              {"Banco Origem:", "lblBancoOrigem", 10, 33},
                              {"Porta Origem:", "lblPortaOrigem", 10, 48},
                              {"Host Destino:", "lblHostDestino", 380, 18},
                              {"Banco Destino:", "lblBancoDestino", 380, 33},
                              {"Porta Destino:", "lblPortaDestino", 380, 48}};
  for (const auto& l : linhas) {
    auto* r = new QLabel(QString::fromUtf8(l.rotulo), painel);
    r->setFont(Fonte(this, false));
    r->move(l.esquerda, l.topo);
    r->resize(r->sizeHint());
    auto* v = new QLabel(QString::fromUtf8(kNaoDefinido), painel);
    v->setObjectName(QString::fromLatin1(l.valor));
    v->setFont(Fonte(this, true));
    v->move(l.esquerda + 85, l.topo);
    v->resize(v->sizeHint());
    // The key is also the name MostrarConfiguracao looks up with at(), which throws for an unknown
    // one; rename both together.
    valores_[l.valor] = v;
  }
  // The labels were sized for the placeholder text and no layout will grow them, so they get room
  // here for the real values.
  for (auto& [nome, v] : valores_) {
    v->setMinimumWidth(nome == "lblBancoOrigem" ? 250 : 200);
  }
  // Whether each connection is open, beside its port (five digits at most),
  // up to the end of its block.
  constexpr int kLarguraPorta = 50;
  // The first element is the address of the member to fill. For the source, the port value starts
  // at 10 + 85 = 95, so the state label starts at 95 + 50 + 5 = 150 and is 375 - 150 = 225 wide.
  // MostrarConexao cuts its text to this width.
  for (const auto& [rotulo, nome, porta, fim] :
       {std::tuple{&lblConexaoOrigem_, "lblConexaoOrigem", "lblPortaOrigem", 375},
        std::tuple{&lblConexaoDestino_, "lblConexaoDestino", "lblPortaDestino", 725}}) {
    QLabel* valor_porta = valores_.at(porta);
    // Replaces the minimum of 200 given above, since a fixed width sets both minimum and maximum.
    valor_porta->setFixedWidth(kLarguraPorta);
    const int esquerda = valor_porta->x() + kLarguraPorta + 5;
    *rotulo = new QLabel(painel);
    (*rotulo)->setObjectName(QString::fromLatin1(nome));
    (*rotulo)->setFont(Fonte(this, false));
    (*rotulo)->setGeometry(esquerda, valor_porta->y(), fim - esquerda, valor_porta->height());
  }
  // The source database is usually a long path: cut in the label, whole in
  // its tool-tip.
  valores_.at("lblBancoOrigem")->setFixedWidth(250);
}

void TelaImportacao::ConstruirOpcoes() {
  auto* pnl1 =
      PainelTitulado(this, "pnl1", QStringLiteral("Opçoes de Migração"), QRect(3, 78, 730, 149));
  for (const auto& c : run::CaixasOpcao()) {
    const Posicao& pos = PosicaoDe(c.nome);
    auto* caixa = new QCheckBox(QString::fromUtf8(c.legenda), pnl1);
    caixa->setObjectName(QString::fromLatin1(c.nome));
    caixa->setFont(Fonte(this, false));
    caixa->setGeometry(pos.esquerda, pos.topo, kLarguraCaixa, kAlturaCaixa);
    caixa->setEnabled(c.habilitada);
    caixa->setVisible(c.visivel);
    // Hidden and disabled boxes are registered too, so LerParametros and EscreverParametros cover
    // them like the others.
    caixas_[c.nome] = caixa;
    // LigarCaixa takes the box's name from its object name, which must be set by now. A box with
    // code 0 gets no handler; its tick is simply read by LerParametros.
    if (c.codigo != 0) LigarCaixa(caixa);
  }
  // The switch of the dependency checks: bold red Arial, never shown.
  QCheckBox* valida = caixas_.at(run::kValidaDependencia);
  QFont arial(QStringLiteral("Arial"), font().pointSize());
  arial.setBold(true);
  valida->setFont(arial);
  valida->setStyleSheet(QStringLiteral("color: red;"));
}

void TelaImportacao::ConstruirBotoes() {
  struct Botao {
    const char* nome;
    const char* legenda;
    int esquerda;
    // A pointer to member function lets one loop connect all the buttons.
    void (TelaImportacao::*acao)();
  };
  const Botao botoes[] = {
      {"btnIniciar", "&Iniciar Migração de Dados", 4, &TelaImportacao::btnIniciarClick},
      {"btnVisualizaLog", "&Visualizar Log", 248, &TelaImportacao::btnVisualizaLogClick},
      {"btnConfigurarIni", "&Configurar .Ini", 492, &TelaImportacao::btnConfigurarIniClick}};
  // Buttons 240 wide at 4, 248 and 492 leave gaps of 4 pixels; their bottom edge, 617 + 25 = 642,
  // just fits the window height of 643.
  for (const auto& b : botoes) {
    auto* botao = new QPushButton(QString::fromUtf8(b.legenda), this);
    botao->setObjectName(QString::fromLatin1(b.nome));
    botao->setFont(Fonte(this, true));
    botao->setGeometry(b.esquerda, 617, 240, 25);
    // The member pointer is copied into the lambda because the table is gone once this function
    // returns. No Protegido is needed around the call, as the handlers apply it themselves.
    connect(botao, &QPushButton::clicked, this, [this, acao = b.acao] { (this->*acao)(); });
  }
}

}  // namespace app
