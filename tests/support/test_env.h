#pragma once
// What the integration tests need from the machine: the throwaway
// PostgreSQL server, fresh target databases, and Firebird files.
#include <filesystem>
#include <string>
#include <vector>

#include "db/fb_connection.h"
#include "db/pg_connection.h"
#include "services/interacao.h"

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

 private:
  std::string name_;
};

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

// Records every message instead of showing it.
class RecordingInteracao final : public services::Interacao {
 public:
  void Mensagem(const std::string& texto) override { mensagens.push_back(texto); }
  std::vector<std::string> mensagens;
};

std::string RequireEnv(const char* name);

}  // namespace testenv
