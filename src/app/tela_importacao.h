#pragma once
// The main window "Tela Importação": the configured databases, the option
// boxes, the parameter tabs and the three buttons. It owns both connections
// for the life of the program, the log, the configuration and progress
// windows and the interaction port the run uses. Whatever waits on a
// database (opening a connection, a look-up, the run) works on a thread of
// its own while the window keeps painting.
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/janela_interacao.h"
#include "app/janela_log.h"
#include "app/segundo_plano.h"
#include "app/servicos_desktop.h"
#include "app/tela_config_ini.h"
#include "app/tela_progresso.h"
#include "db/fb_connection.h"
#include "db/pg_connection.h"
#include "platform/conexoes.h"
#include "platform/configuracao.h"
#include "run/log_migracao.h"
#include "run/parametros.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace app {

inline constexpr const char* kTituloJanela = "Tela Importação - Tessalvane Postgres - V. 2.5";
inline constexpr const char* kNaoDefinido = "Não Definido";
// The header's word on each connection.
inline constexpr const char* kConectada = "conectada";
inline constexpr const char* kSemConexao = "sem conexão";

class TelaImportacao final : public QWidget {
  Q_OBJECT

 public:
  // Creation reads the configuration and loads the log; nothing touches a
  // database until the window is first shown.
  TelaImportacao(std::filesystem::path config, ServicosDesktop& desktop,
                 std::filesystem::path arquivo_log = run::kArquivoLogPadrao);
  ~TelaImportacao() override;

  // The boxes and fields as the run reads them, and back.
  run::ParametrosExecucao LerParametros() const;
  void EscreverParametros(const run::ParametrosExecucao& p);

  // Handlers. A failure in any of them is shown by the default error handler.
  void OpcaoClick(const std::string& caixa, bool marcado);
  // Refuses with a message, before anything is written, when a connection
  // cannot be opened.
  void btnIniciarClick();
  void btnVisualizaLogClick();
  void btnConfigurarIniClick();
  // The log in the desktop's viewer or, when the desktop has none, in a
  // window of the program's own. On the window thread.
  void AbrirLog();
  bool LerConfiguracao();

  services::Interacao& ui() { return *ui_; }
  TelaProgresso& progresso() { return *progresso_; }
  TelaConfigIni& config_ini() { return *config_ini_; }
  // The program's own view of the log, once it has been needed; else null.
  JanelaLog* janela_log() { return janela_log_.get(); }
  db::PgConnection& destino() { return destino_; }
  db::FbConnection& origem() { return origem_; }

 protected:
  void showEvent(QShowEvent* evento) override;
  // During a run, closing asks whether to stop it; the window closes once
  // the run has stopped.
  void closeEvent(QCloseEvent* evento) override;

 private:
  // "Deseja interromper a migração?": Yes stops the run as SIGINT does,
  // leaving the program open.
  void PedirInterrupcao();
  // Reads Config.Ini again and opens anew a connection whose settings
  // changed or that no longer answers.
  void AtualizarConexoes();
  // Database work on a thread of its own, the window disabled and painting
  // meanwhile; the work shows boxes and progress through the port given.
  void NoBanco(const std::function<void(InteracaoEntreLinhas&)>& trabalho);
  void ConstruirInformacoes();
  void ConstruirOpcoes();
  void ConstruirBotoes();
  void ConstruirPaginas();
  QWidget* Pagina(const char* nome, const char* legenda);
  QLabel* Rotulo(QWidget* pai, const QString& texto, int esquerda, int topo);
  // `e`: an edit the caller made inside `pai`; null for a plain one.
  QLineEdit* Campo(QWidget* pai, const char* nome, int esquerda, int topo, int largura,
                   QLineEdit* e = nullptr);
  QLineEdit* CampoMascarado(QWidget* pai, const char* nome, const QString& mascara, int esquerda,
                            int topo, int largura);
  QCheckBox* CaixaParametro(QWidget* pai, const char* nome, const QString& legenda, int esquerda,
                            int topo);
  void PaginaGrupos(QWidget* pagina, const char* sufixo);
  void PaginaLote(QWidget* pagina, const char* sufixo, bool controlados);
  void GradeOculta(QWidget* pagina, const char* nome);
  void LigarCaixa(QCheckBox* caixa);
  void MostrarConfiguracao(bool valida);
  // The header's state of both connections, as they stand (no round trip).
  void MostrarConexoes();

  std::filesystem::path config_;
  ServicosDesktop& desktop_;
  services::Configuracao cfg_;
  bool mostrada_ = false;

  QTabWidget* pgcFramePrincipal_ = nullptr;
  std::map<std::string, QLabel*> valores_;  // the six header value labels
  QLabel* lblConexaoOrigem_ = nullptr;
  QLabel* lblConexaoDestino_ = nullptr;
  // Why each connection is not open, as its last attempt told.
  services::FalhaConexao falha_origem_;
  services::FalhaConexao falha_destino_;
  bool em_execucao_ = false;
  bool fechar_ao_terminar_ = false;
  int em_segundo_plano_ = 0;  // database work going on (NoBanco)
  std::map<std::string, QCheckBox*> caixas_;
  std::map<std::string, QLineEdit*> campos_;

  // Created in this order after the window itself.
  db::PgConnection destino_;
  db::FbConnection origem_;
  std::unique_ptr<TelaConfigIni> config_ini_;
  std::unique_ptr<TelaProgresso> progresso_;
  std::unique_ptr<JanelaInteracao> ui_;
  run::LogMigracao log_;
  std::unique_ptr<JanelaLog> janela_log_;
};

}  // namespace app
