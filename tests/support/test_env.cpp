#include "support/test_env.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#include "db/encoding.h"
#include "db/query.h"
#include "platform/config_ini.h"

namespace testenv {

// A variable that is set but blank counts as missing, so the run stops here with the variable's
// name and not later at a connection.
std::string RequireEnv(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') {
    throw std::runtime_error(std::string("integration tests need ") + name +
                             "; run them through scripts/test");
  }
  return v;
}

db::PgSettings Server(const std::string& database) {
  db::PgSettings s;
  s.host = RequireEnv("PGHOST");
  s.port = RequireEnv("PGPORT");
  s.user = RequireEnv("PGUSER");
  s.password = RequireEnv("PGPASSWORD");
  s.database = database;
  return s;
}

namespace {

// The counter separates names within one process, the process id separates test programs running
// side by side, and the random part makes a clash with leftovers of a reused process id unlikely.
// A result such as "4711_0_58213" holds only digits and underscores, so "t_" plus it is a valid
// SQL name without quotes.
std::string UniqueSuffix() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  return std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" +
         std::to_string(rd() % 100000);
}

// Works from the "postgres" database because PostgreSQL does not let a session drop the database
// it is connected to.
void AdminExec(const std::string& sql) {
  db::PgConnection c;
  c.Connect(Server("postgres"));
  c.ExecuteDirect(sql);
}

}  // namespace

TargetDb::TargetDb() : name_("t_" + UniqueSuffix()) {
  const std::string templ = RequireEnv("PROJETOIMP_TARGET_TEMPLATE");
  AdminExec("CREATE DATABASE " + name_ + " TEMPLATE " + templ);
}

TargetDb::~TargetDb() {
  try {
    // FORCE ends sessions still open on the database, which would otherwise make the drop fail.
    // Errors are swallowed because an exception leaving a destructor ends the program; a failed
    // drop leaves the database on the server.
    AdminExec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  } catch (...) {
  }
}

void TargetDb::Exec(const std::string& sql) const {
  db::PgConnection c;
  c.Connect(settings());
  c.ExecuteDirect("set search_path = data; " + sql);
}

std::string TargetDb::Scalar(const std::string& sql) const {
  db::PgConnection c;
  c.Connect(settings());
  c.ExecuteDirect("set search_path = data");
  db::Query q(c, sql);
  q.Open();
  return q.Eof() ? std::string() : q.FieldAt(0).AsString();
}

std::string TargetDb::Importado(int codigo) const {
  return Scalar("select importado from controlemigracao where codigo = " + std::to_string(codigo));
}

std::string Linhas(const TargetDb& alvo, const std::vector<std::string>& colunas,
                   const std::string& de, const std::string& ordem) {
  std::string linha;
  for (const auto& c : colunas) {
    // Each column gets its own coalesce: in SQL, joining a null with || makes the whole line null,
    // and string_agg skips nulls, so the row would vanish. Columns a and b give
    // coalesce((a)::text, '-') || '|' || coalesce((b)::text, '-').
    linha += (linha.empty() ? "" : " || '|' || ") + ("coalesce((" + c + ")::text, '-')");
  }
  return alvo.Scalar("select string_agg(" + linha + ", E'\\n' order by " + ordem + ") from " + de);
}

std::string Pacientes(const TargetDb& alvo) {
  return Linhas(alvo,
                {"idpaciente", "codigocliente", "nome", "nomerotulo", "numerodocumento",
                 "orgaoexpedidor", "dataexpedicao", "datanascimento", "rg", "ufexpedidor",
                 "cpfcnpj", "genero", "acao", "observacao"},
                "paciente", "idpaciente");
}

TempDir::TempDir() {
  path_ = std::filesystem::temp_directory_path() / ("projetoimp_" + UniqueSuffix());
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void MakeFirebirdDb(const std::filesystem::path& file, const std::string& sql) {
  const std::filesystem::path script = file.string() + ".sql";
  {
    // The inner block closes the script, and so flushes it, before isql-fb reads it.
    std::ofstream out(script, std::ios::binary);
    // BAIL stops isql at the first failing statement; together with -b this gives the non-zero
    // exit status tested below.
    out << "SET BAIL ON;\nCREATE DATABASE '" << file.string()
        << "' PAGE_SIZE 8192 DEFAULT CHARACTER SET NONE;\n"
        << db::Utf8ToCp1252(sql) << "\nCOMMIT;\n";  // texts stored as Windows-1252 bytes
  }
  const std::string cmd = "ISC_USER=SYSDBA isql-fb -q -b -i '" + script.string() + "' > '" +
                          file.string() + ".log' 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    std::ifstream log(file.string() + ".log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    throw std::runtime_error("isql-fb failed: " + text);
  }
}

db::FbSettings Embedded(const std::filesystem::path& file) {
  db::FbSettings s;
  s.host = "embedded";
  s.database = file.string();
  s.user = "SYSDBA";
  return s;
}

bool RecordingInteracao::Pergunta(const std::string& titulo, const std::string& texto) {
  // The question is recorded even when no answer is queued and the reply falls back to No.
  perguntas.push_back(titulo + "|" + texto);
  if (respostas.empty()) return false;
  const bool r = respostas.front();
  respostas.erase(respostas.begin());
  return r;
}

std::string RecordingInteracao::Entrada(const std::string&, const std::string& prompt,
                                        const std::string&) {
  if (entradas.empty()) throw std::runtime_error("no input prepared for: " + prompt);
  std::string r = entradas.front();
  entradas.erase(entradas.begin());
  return r;
}

void RecordingInteracao::IniciarEtapa(const std::string& funcionalidade, const std::string& total) {
  etapas.push_back(funcionalidade + "|" + total);
  eventos.push_back("IniciarEtapa " + funcionalidade);
}

std::filesystem::path SampleSource() {
  return RequireEnv("PROJETOIMP_SOURCE_FDB");
}

void GravarConfigIni(const std::filesystem::path& arquivo, const std::string& banco,
                     const std::string& porta) {
  services::IniFile ini;
  ini.Set("Origem", "Host", "embedded");
  ini.Set("Origem", "Banco", SampleSource().string());
  ini.Set("Destino", "Host", RequireEnv("PGHOST"));
  ini.Set("Destino", "Banco", banco);
  ini.Set("Destino", "Porta", porta.empty() ? RequireEnv("PGPORT") : porta);
  ini.Set("Destino", "Usuario", RequireEnv("PGUSER"));
  ini.Set("Destino", "Senha", RequireEnv("PGPASSWORD"));
  ini.Save(arquivo);
}

}  // namespace testenv

namespace testenv {

// Members are built in declaration order, so the folder exists before the log path inside it is
// formed. They go in reverse, so both connections are destroyed before the target database is
// dropped and the folder removed.
AmbienteRotina::AmbienteRotina(const std::string& source_sql)
    : log_(dir_.path() / "InfoMigracao.log"), controle_(destino_, ui_), ctx_{origem_,   destino_,
                                                                             ui_,       log_,
                                                                             controle_, parametros_,
                                                                             {}} {
  const auto fdb = dir_.path() / "origem.fdb";
  MakeFirebirdDb(fdb, source_sql);
  origem_.Connect(Embedded(fdb));
  destino_.Connect(target_.settings());
  controle_.PrepararBaseDestino();
  // Scalar and Importado read through connections of their own, which see the prepared target only
  // once it is committed.
  destino_.CommitAll();
  ui_.mensagens.clear();  // the first-run clean-up notice
  log_.CriarLog();
}

}  // namespace testenv
