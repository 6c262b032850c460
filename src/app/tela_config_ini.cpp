/*
 * Builds a fixed-size dialog by hand, with no layouts, and moves six text values between its edits
 * and the configuration file. Showing the dialog loads the file into the edits; the button
 * collects them into two records, writes them, reports and closes. Both paths run inside Protegido
 * with the same interaction port, so a failure while reading or writing is reported there.
 */
#include "app/tela_config_ini.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/tratador_erros.h"
#include "platform/configuracao.h"

namespace app {
namespace {

constexpr int kEsquerdaEdicao = 80;
constexpr int kLarguraEdicao = 240;

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
std::string S(const QLineEdit* e) {
  return e->text().toStdString();
}

}  // namespace

TelaConfigIni::TelaConfigIni(std::filesystem::path caminho, services::Interacao& ui, QWidget* pai)
    : QDialog(pai), caminho_(std::move(caminho)), ui_(ui) {
  setObjectName(QStringLiteral("frm_ConfigIni"));
  setWindowTitle(QStringLiteral("Configurar .Ini"));
  setFixedSize(353, 304);
  // The panel is a sibling of the labels and edits, not their parent. It has to be created first,
  // because later siblings are stacked above it and would otherwise be covered.
  auto* painel = new QFrame(this);
  painel->setObjectName(QStringLiteral("pnlConfig"));
  painel->setFrameShape(QFrame::StyledPanel);
  painel->setGeometry(4, 4, 345, 296);

  // Each label of an edit sits 3 pixels below the top of that edit (37 against 34 for the first),
  // which lines up their texts.
  Rotulo(QStringLiteral("Dados Origem"), 12, 10, true);
  Rotulo(QStringLiteral("Host: "), 20, 37);
  edtOrigemHost_ = Edicao("edtOrigemHost", 34, kLarguraEdicao);
  Rotulo(QStringLiteral("Banco:"), 20, 64);
  edtOrigemBanco_ = Edicao("edtOrigemBanco", 61, kLarguraEdicao);
  Rotulo(QStringLiteral("Porta:"), 20, 91);
  edtOrigemPorta_ = Edicao("edtOrigemPorta", 88, kLarguraEdicao / 2);

  Rotulo(QStringLiteral("Dados Destino"), 12, 125, true);
  Rotulo(QStringLiteral("Host:"), 20, 152);
  edtDestinoHost_ = Edicao("edtDestinoHost", 149, kLarguraEdicao);
  Rotulo(QStringLiteral("Banco:"), 20, 179);
  edtDestinoBanco_ = Edicao("edtDestinoBanco", 176, kLarguraEdicao);
  Rotulo(QStringLiteral("Porta:"), 20, 206);
  edtDestinoPorta_ = Edicao("edtDestinoPorta", 203, kLarguraEdicao / 2);

  auto* gerar = new QPushButton(QStringLiteral("Gerar"), this);
  gerar->setObjectName(QStringLiteral("btn1"));
  QFont negrito = gerar->font();
  negrito.setBold(true);
  gerar->setFont(negrito);
  gerar->setGeometry(126, 250, 100, 28);
  // Push buttons in a QDialog are auto-default; without this, Enter in an edit would press the
  // button and write the file.
  gerar->setAutoDefault(false);
  connect(gerar, &QPushButton::clicked, this, [this] { Protegido(ui_, [this] { Gerar(); }); });
}

QLineEdit* TelaConfigIni::Edicao(const char* nome, int topo, int largura) {
  auto* e = new QLineEdit(this);
  e->setObjectName(QString::fromLatin1(nome));
  e->setGeometry(kEsquerdaEdicao, topo, largura, 21);
  return e;
}

QLabel* TelaConfigIni::Rotulo(const QString& texto, int esquerda, int topo, bool negrito) {
  auto* l = new QLabel(texto, this);
  if (negrito) {
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
  }
  l->move(esquerda, topo);
  // No layout sizes the label, so it takes its size hint, and only after the font is set, since
  // bold text is wider.
  l->resize(l->sizeHint());
  return l;
}

void TelaConfigIni::showEvent(QShowEvent* evento) {
  // The main window keeps one dialog and runs it again on each use, so refilling here drops text
  // left over from a cancelled visit.
  Protegido(ui_, [this] { Preencher(); });
  QDialog::showEvent(evento);
}

void TelaConfigIni::Preencher() {
  // The file is read completely before the first edit changes; if reading throws, the edits keep
  // what they had.
  const services::Configuracao c = services::LerArquivoConfiguracao(caminho_);
  edtOrigemHost_->setText(Q(c.origem.host));
  edtOrigemBanco_->setText(Q(c.origem.banco));
  edtOrigemPorta_->setText(Q(c.origem.porta));
  edtDestinoHost_->setText(Q(c.destino.host));
  edtDestinoBanco_->setText(Q(c.destino.banco));
  edtDestinoPorta_->setText(Q(c.destino.porta));
}

void TelaConfigIni::Gerar() {
  services::DadosBase origem;
  origem.host = S(edtOrigemHost_);
  origem.banco = S(edtOrigemBanco_);
  origem.porta = S(edtOrigemPorta_);
  services::DadosBase destino;
  destino.host = S(edtDestinoHost_);
  destino.banco = S(edtDestinoBanco_);
  destino.porta = S(edtDestinoPorta_);
  // The write comes first: if it throws, neither the message nor accept() is reached.
  services::GravarConfiguracao(caminho_, origem, destino);
  ui_.Mensagem(services::kMsgConfigGerada);
  accept();
}

}  // namespace app
