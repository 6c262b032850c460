#include "app/tela_importacao.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>

#include "app/fonte.h"
#include "app/tratador_erros.h"
#include "db/error.h"
#include "migrations/etapas.h"
#include "platform/conexoes.h"
#include "platform/explicacao_erro.h"
#include "platform/interrupcao.h"
#include "run/controle_migracao.h"
#include "run/driver.h"
#include "run/opcoes.h"

namespace app {
namespace {

constexpr const char* kPerguntaInterromper = "Deseja interromper a migração?";

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The text of an edit as the run reads it: a masked edit gives its blanks as
// spaces and keeps its literals ("  /  /    " for an empty date).
std::string TextoCampo(const QLineEdit* e) {
  if (e->inputMask().isEmpty()) return e->text().toStdString();
  QString t = e->displayText();
  t.replace(QLatin1Char('_'), QLatin1Char(' '));
  return t.toStdString();
}

bool MesmaBase(const services::DadosBase& a, const services::DadosBase& b) {
  return a.host == b.host && a.banco == b.banco && a.porta == b.porta && a.usuario == b.usuario &&
         a.senha == b.senha;
}

// One connection's state in the header: open, or "sem conexão" with a few
// words on why, the whole story in its tool-tip.
void MostrarConexao(QLabel& rotulo, bool aberta, const services::FalhaConexao& falha) {
  QString texto = QString::fromUtf8(kConectada);
  if (!aberta) {
    texto = QString::fromUtf8(kSemConexao) + QStringLiteral(": ") +
            Q(falha.resumo.empty() ? "não conectada" : falha.resumo);
  }
  rotulo.setText(rotulo.fontMetrics().elidedText(texto, Qt::ElideRight, rotulo.width()));
  rotulo.setToolTip(aberta ? QString() : texto + QStringLiteral("\n\n") + Q(falha.texto));
  rotulo.setStyleSheet(aberta ? QStringLiteral("color: #006400;")
                              : QStringLiteral("color: #c00000;"));
}

// Keeps the main window disabled while work goes on, whatever happens; the
// outermost one enables it again.
class JanelaDesabilitada {
 public:
  explicit JanelaDesabilitada(QWidget& w) : w_(w), antes_(w.isEnabled()) { w_.setEnabled(false); }
  ~JanelaDesabilitada() { w_.setEnabled(antes_); }
  JanelaDesabilitada(const JanelaDesabilitada&) = delete;
  JanelaDesabilitada& operator=(const JanelaDesabilitada&) = delete;

 private:
  QWidget& w_;
  bool antes_;
};

}  // namespace

TelaImportacao::TelaImportacao(std::filesystem::path config, ServicosDesktop& desktop,
                               std::filesystem::path arquivo_log)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      config_(std::move(config)),
      desktop_(desktop),
      log_(std::move(arquivo_log)) {
  setObjectName(QStringLiteral("frm_TelaImportacao"));
  setWindowTitle(QString::fromUtf8(kTituloJanela));
  setFont(FonteJanela());
  setFixedSize(739, 643);
  if (const QScreen* tela = screen()) {
    move(tela->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  }
  ConstruirInformacoes();
  ConstruirOpcoes();
  ConstruirPaginas();
  ConstruirBotoes();

  // The windows and the port the handlers below report through.
  progresso_ = std::make_unique<TelaProgresso>(this);
  ui_ = std::make_unique<JanelaInteracao>(desktop_, *this, *progresso_);
  config_ini_ = std::make_unique<TelaConfigIni>(config_, *ui_, this);
  progresso_->AoPedirInterrupcao([this] { PedirInterrupcao(); });

  // Creation: the configuration file and the log only, no database.
  Protegido(*ui_, [this] {
    pgcFramePrincipal_->setCurrentIndex(0);
    LerConfiguracao();
    log_.CriarLog();
    pgcFramePrincipal_->setCurrentIndex(0);
  });
}

TelaImportacao::~TelaImportacao() = default;

void TelaImportacao::showEvent(QShowEvent* evento) {
  QWidget::showEvent(evento);
  if (mostrada_) return;
  mostrada_ = true;
  Protegido(*ui_, [this] {
    NoBanco([this](InteracaoEntreLinhas& ui) {
      services::ConectarBases(origem_, destino_, config_, cfg_, ui, &falha_origem_,
                              &falha_destino_);
    });
    MostrarConfiguracao(services::ConfiguracaoValida(cfg_));
  });
  MostrarConexoes();
}

void TelaImportacao::NoBanco(const std::function<void(InteracaoEntreLinhas&)>& trabalho) {
  {
    const JanelaDesabilitada desabilitada(*this);
    InteracaoEntreLinhas ui(*ui_);
    ++em_segundo_plano_;
    try {
      EmSegundoPlano([&] { trabalho(ui); });
    } catch (...) {
      --em_segundo_plano_;
      throw;
    }
    --em_segundo_plano_;
  }
  if (em_execucao_ || em_segundo_plano_ > 0) return;  // a run handles what follows itself
  // A signal that arrived meanwhile ends the program, and a close asked
  // meanwhile closes the window, now that it is idle again.
  if (services::Interrompido() && !services::InterrompidoPeloTecnico()) {
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  } else if (fechar_ao_terminar_) {
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

bool TelaImportacao::LerConfiguracao() {
  const bool valida = services::LerConfiguracao(config_, cfg_, *ui_);
  MostrarConfiguracao(valida);
  return valida;
}

void TelaImportacao::MostrarConexoes() {
  MostrarConexao(*lblConexaoOrigem_, origem_.connected(), falha_origem_);
  if (destino_.broken()) {
    // Lost under a statement of the run: said so until it is opened again.
    const services::Explicacao perdida =
        services::ExplicarErro(db::kSqlStateConnectionLost, {}, "");
    falha_destino_ = {perdida.resumo, perdida.Texto()};
  }
  MostrarConexao(*lblConexaoDestino_, destino_.connected() && !destino_.broken(), falha_destino_);
}

void TelaImportacao::MostrarConfiguracao(bool valida) {
  const auto texto = [&](const std::string& s) { return valida ? Q(s) : QString(); };
  valores_.at("lblHostOrigem")->setText(texto(cfg_.origem.host));
  valores_.at("lblPortaOrigem")->setText(texto(cfg_.origem.porta));
  valores_.at("lblBancoOrigem")->setText(texto(cfg_.origem.banco));
  valores_.at("lblBancoOrigem")->setToolTip(texto(cfg_.origem.banco));
  valores_.at("lblHostDestino")->setText(texto(cfg_.destino.host));
  valores_.at("lblPortaDestino")->setText(texto(cfg_.destino.porta));
  valores_.at("lblBancoDestino")->setText(texto(cfg_.destino.banco));
}

run::ParametrosExecucao TelaImportacao::LerParametros() const {
  run::ParametrosExecucao p;
  for (const auto& [nome, campo] : campos_) p.DefinirCampo(nome, TextoCampo(campo));
  for (const auto& [nome, caixa] : caixas_) p.Marcar(nome, caixa->isChecked());
  return p;
}

void TelaImportacao::EscreverParametros(const run::ParametrosExecucao& p) {
  for (const auto& [nome, campo] : campos_) {
    if (TextoCampo(campo) != p.Campo(nome)) campo->setText(Q(p.Campo(nome)));
  }
  // Changing a box fires its handler, as clicking it would.
  for (const auto& [nome, caixa] : caixas_) caixa->setChecked(p.Marcado(nome));
}

void TelaImportacao::LigarCaixa(QCheckBox* caixa) {
  const std::string nome = caixa->objectName().toStdString();
  connect(caixa, &QCheckBox::toggled, this,
          [this, nome](bool marcado) { Protegido(*ui_, [&] { OpcaoClick(nome, marcado); }); });
}

void TelaImportacao::OpcaoClick(const std::string& caixa, bool marcado) {
  // "Grupo Acabado" and "Importar Controlados" run the handler of "Grupo",
  // which looks at "Grupo" only; every other handler acts on a tick alone.
  const bool handler_do_grupo = caixa == "cb_GrupoAcabado" || caixa == "chkControlados";
  if (!marcado && !handler_do_grupo) return;
  run::ParametrosExecucao p = LerParametros();
  const int pagina = run::PaginaDaOpcao(caixa, p);
  if (pagina >= 0) pgcFramePrincipal_->setCurrentIndex(pagina);
  if (!marcado) return;
  try {
    // A few small look-ups: done here, so the box keeps the focus.
    run::MarcarOpcao(p, caixa, true, destino_);
  } catch (...) {
    EscreverParametros(p);  // what the look-ups found before failing stays
    throw;
  }
  EscreverParametros(p);
}

void TelaImportacao::AtualizarConexoes() {
  const services::Configuracao anterior = cfg_;
  if (!LerConfiguracao()) return;
  // Settings that changed, and a connection that no longer answers (a
  // server restarted), are opened anew: a run always uses the databases
  // the header names.
  // The header follows whatever happens below, a failure included.
  struct AoSair {
    TelaImportacao& w;
    ~AoSair() { w.MostrarConexoes(); }
  } mostrar{*this};
  NoBanco([&](InteracaoEntreLinhas& ui) {
    if (!MesmaBase(anterior.origem, cfg_.origem) || (origem_.connected() && !origem_.Alive())) {
      origem_.Disconnect();
    }
    if (!MesmaBase(anterior.destino, cfg_.destino) || (destino_.connected() && !destino_.Alive())) {
      destino_.Disconnect();
    }
    if (!origem_.connected()) services::ConectarBaseOrigem(origem_, cfg_, ui, &falha_origem_);
    if (!destino_.connected()) {
      services::ConectarBaseDestino(destino_, config_, cfg_, ui, &falha_destino_);
    }
  });
  MostrarConfiguracao(services::ConfiguracaoValida(cfg_));
}

void TelaImportacao::PedirInterrupcao() {
  if (!em_execucao_ || services::Interrompido()) return;
  if (ui_->Pergunta("Aviso", kPerguntaInterromper)) services::SolicitarInterrupcao();
}

void TelaImportacao::closeEvent(QCloseEvent* evento) {
  if (!em_execucao_ && em_segundo_plano_ > 0) {
    // A connection being opened: the window closes once it is.
    evento->ignore();
    fechar_ao_terminar_ = true;
    return;
  }
  if (!em_execucao_) {
    QWidget::closeEvent(evento);
    return;
  }
  // Never a run going on without a window to show it.
  evento->ignore();
  PedirInterrupcao();
  if (services::InterrompidoPeloTecnico()) fechar_ao_terminar_ = true;
}

void TelaImportacao::btnIniciarClick() {
  em_execucao_ = true;
  Protegido(*ui_, [this] {
    const JanelaDesabilitada desabilitada(*this);
    AtualizarConexoes();
    for (const auto& [aberta, base] :
         {std::pair{origem_.connected(), "origem"}, std::pair{destino_.connected(), "destino"}}) {
      if (!aberta) {
        ui_->Erro(std::string("Não há conexão com a base de ") + base +
                  ". Verifique o servidor e o Config.Ini (&Configurar .Ini) e inicie "
                  "novamente; nada foi executado.");
        return;
      }
    }
    run::ParametrosExecucao p = LerParametros();
    NoBanco([&](InteracaoEntreLinhas& ui) {
      run::ControleMigracao controle(destino_, ui);
      run::ContextoExecucao ctx{
          origem_, destino_, ui, log_, controle, p, [&] { ui.NaJanela([this] { AbrirLog(); }); }};
      run::IniciarMigracao(ctx, migrations::TabelaEtapas());
    });
    EscreverParametros(p);
  });
  em_execucao_ = false;
  MostrarConexoes();
  if (services::Interrompido() && !services::InterrompidoPeloTecnico()) {
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  } else if (fechar_ao_terminar_) {
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

void TelaImportacao::btnVisualizaLogClick() {
  Protegido(*ui_, [this] {
    if (!std::filesystem::exists(log_.arquivo())) log_.CriarLog();
    AbrirLog();
  });
}

void TelaImportacao::btnConfigurarIniClick() {
  Protegido(*ui_, [this] {
    config_ini_->exec();
    AtualizarConexoes();
  });
}

void TelaImportacao::AbrirLog() {
  if (!std::filesystem::exists(log_.arquivo())) return;
  const std::filesystem::path arquivo = std::filesystem::absolute(log_.arquivo());
  if (desktop_.AbrirArquivo(arquivo.string())) return;
  if (!janela_log_) janela_log_ = std::make_unique<JanelaLog>(this);
  janela_log_->Mostrar(arquivo);
}

}  // namespace app
