#pragma once
// What the integration tests need from the machine: the throwaway
// PostgreSQL server, fresh target databases, and Firebird files.
#include <filesystem>
#include <string>
#include <vector>

#include "db/fb_connection.h"
#include "db/pg_connection.h"
#include "platform/interacao.h"

namespace testenv {

// The server named by PGHOST, PGPORT, PGUSER and PGPASSWORD.
db::PgSettings Server(const std::string& database = "postgres");

// A new database made from the sample target schema (a template the test
// script loads once); dropped when the object goes.
class TargetDb {
 public:
  TargetDb();
  ~TargetDb();
  TargetDb(const TargetDb&) = delete;
  TargetDb& operator=(const TargetDb&) = delete;
  const std::string& name() const { return name_; }
  db::PgSettings settings() const { return Server(name_); }
  // Runs SQL on its own connection (fixtures, checks) with the search path
  // on the schema data.
  void Exec(const std::string& sql) const;
  // First column of the first row as text ("" for null or no row).
  std::string Scalar(const std::string& sql) const;
  // The migration control's mark for the kind `codigo`: "True", "False",
  // or "" when the kind has no row.
  std::string Importado(int codigo) const;

 private:
  std::string name_;
};

// The rows of `de` (a table, followed by its where clause if any), one line
// each in `ordem`: the `colunas` (column expressions) joined by "|", null
// as "-"; "" when there is no row.
std::string Linhas(const TargetDb& alvo, const std::vector<std::string>& colunas,
                   const std::string& de, const std::string& ordem);

// Every column of every patient, by Linhas, in patient order.
std::string Pacientes(const TargetDb& alvo);

// A directory under the test temp dir, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Creates a Firebird database file (charset NONE) with the embedded engine
// and runs `sql` (isql statements, each ended by ";") in it.
void MakeFirebirdDb(const std::filesystem::path& file, const std::string& sql);

// Settings to open a local file with the embedded engine.
db::FbSettings Embedded(const std::filesystem::path& file);

// The small sample source database built by the test script.
std::filesystem::path SampleSource();

// Writes `arquivo` (a Config.Ini) naming the sample source, opened with
// the embedded engine, and the target database `banco` on the test server
// (at `porta` when one is given).
void GravarConfigIni(const std::filesystem::path& arquivo, const std::string& banco,
                     const std::string& porta = "");

// Records everything the run asks of the screen instead of showing it.
// Questions take the answers queued in `respostas` (No when none is left);
// input boxes take `entradas` and raise when none is left.
class RecordingInteracao final : public services::Interacao {
 public:
  void Mensagem(const std::string& texto) override { mensagens.push_back(texto); }
  // Errors are messages too, and also listed apart.
  void Erro(const std::string& texto) override {
    mensagens.push_back(texto);
    erros.push_back(texto);
  }
  bool Pergunta(const std::string& titulo, const std::string& texto) override;
  std::string Entrada(const std::string& titulo, const std::string& prompt,
                      const std::string& padrao) override;
  void IniciarEtapa(const std::string& funcionalidade, const std::string& total) override;
  void AtualizarRegistro(std::int64_t atual) override { ultimo_registro = atual; }
  void ConcluirEtapa() override { eventos.push_back("ConcluirEtapa"); }
  void ExibirProgresso() override {
    progresso_visivel = true;
    eventos.push_back("ExibirProgresso");
  }
  void FecharProgresso() override {
    progresso_visivel = false;
    eventos.push_back("FecharProgresso");
  }
  void ExibirAviso(const std::string& mensagem) override {
    aviso = mensagem;
    eventos.push_back("ExibirAviso " + mensagem);
  }
  void FecharAviso() override { aviso.clear(); }
  void ProcessarEventos() override {}

  std::vector<std::string> mensagens;
  std::vector<std::string> erros;      // the messages shown as errors
  std::vector<std::string> perguntas;  // "titulo|texto"
  std::vector<bool> respostas;
  std::vector<std::string> entradas;
  std::vector<std::string> etapas;  // "funcionalidade|total"
  std::vector<std::string> eventos;
  std::int64_t ultimo_registro = 0;
  bool progresso_visivel = false;
  std::string aviso;  // the wait window's text while one is shown
};

std::string RequireEnv(const char* name);

}  // namespace testenv

#include "run/contexto.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"

namespace testenv {

// Everything a migration routine needs, on real databases: a fresh prepared
// target, a source file made from `source_sql`, a recording screen and a log
// in a temp dir.
class AmbienteRotina {
 public:
  explicit AmbienteRotina(const std::string& source_sql);
  run::ContextoExecucao& ctx() { return ctx_; }
  TargetDb& target() { return target_; }
  RecordingInteracao& ui() { return ui_; }
  run::LogMigracao& log() { return log_; }
  db::PgConnection& destino() { return destino_; }
  std::string Scalar(const std::string& sql) { return target_.Scalar(sql); }
  std::string Importado(int codigo) { return target_.Importado(codigo); }
  // The log lines written since the environment was made.
  std::vector<std::string> LinhasLog() const { return log_.linhas(); }

 private:
  TempDir dir_;
  TargetDb target_;
  db::FbConnection origem_;
  db::PgConnection destino_;
  RecordingInteracao ui_;
  run::LogMigracao log_;
  run::ControleMigracao controle_;
  run::ParametrosExecucao parametros_;
  run::ContextoExecucao ctx_;
};

}  // namespace testenv
