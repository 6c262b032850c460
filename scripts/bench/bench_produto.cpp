// Products migrated per second and round trips to the target per product.
//   bench_produto SOURCE.fdb TARGETDB      (server and user from PGHOST, PGPORT,
//                                          PGUSER, PGPASSWORD)
// Prepares the target, migrates the groups, then times MigrarProduto alone.
// Writes VERIFICAR.TXT and InfoMigracao.log into the working directory.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "db/fb_connection.h"
#include "db/pg_connection.h"
#include "db/query.h"
#include "migrations/registers/grupo.h"
#include "migrations/registers/produto.h"
#include "platform/interacao.h"
#include "run/contexto.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"

namespace {

// Answers the routines with nobody present: texts go to standard error, apart from the report on
// standard output, each question gets false and each prompt an empty string. The progress and wait
// calls do nothing, so the timing holds no window work.
class Silenciosa final : public services::Interacao {
 public:
  void Mensagem(const std::string& texto) override { std::cerr << "mensagem: " << texto << "\n"; }
  void Erro(const std::string& texto) override { std::cerr << "erro: " << texto << "\n"; }
  bool Pergunta(const std::string&, const std::string&) override { return false; }
  std::string Entrada(const std::string&, const std::string&, const std::string&) override {
    return {};
  }
  void IniciarEtapa(const std::string&, const std::string&) override {}
  void AtualizarRegistro(std::int64_t) override {}
  void ConcluirEtapa() override {}
  void ExibirProgresso() override {}
  void FecharProgresso() override {}
  void ExibirAviso(const std::string&) override {}
  void FecharAviso() override {}
  void ProcessarEventos() override {}
};

// An unset variable becomes an empty string, since a std::string must not be built from a null
// pointer.
std::string Env(const char* nome) {
  const char* v = std::getenv(nome);
  return v ? v : "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: bench_produto SOURCE.fdb TARGETDB\n";
    return 2;
  }
  db::FbConnection origem;
  origem.Connect(db::FbSettings{"embedded", "", argv[1], "SYSDBA", ""});
  db::PgConnection destino;
  destino.Connect(
      db::PgSettings{Env("PGHOST"), Env("PGPORT"), argv[2], Env("PGUSER"), Env("PGPASSWORD"), ""});
  Silenciosa ui;
  run::LogMigracao log;
  log.CriarLog();
  run::ControleMigracao controle(destino, ui);
  run::ParametrosExecucao parametros;
  run::ContextoExecucao ctx{origem, destino, ui, log, controle, parametros, {}};
  // Preparation and groups come before the counter and clock are first read, which keeps their
  // time and trips out of the figures.
  controle.PrepararBaseDestino();
  migrations::MigrarGrupo(ctx);

  // The counter belongs to the connection and already holds the trips of the set-up, so only a
  // difference means anything: 1200 here and 1500 afterwards give 300.
  const std::int64_t idas_antes = destino.round_trips();
  const auto inicio = std::chrono::steady_clock::now();
  migrations::MigrarProduto(ctx);
  const std::chrono::duration<double> tempo = std::chrono::steady_clock::now() - inicio;
  // Taken before CommitAll and the count query, whose own trips would otherwise be added.
  const std::int64_t idas = destino.round_trips() - idas_antes;
  destino.CommitAll();

  db::Query conta(destino, "select count(*) from data.produto");
  conta.Open();
  // This is what the table holds after the commit, so it matches the products of this run only if
  // none were there before the timed call.
  const double produtos = static_cast<double>(conta.FieldAt(0).AsInteger());
  std::printf("produtos migrados:          %.0f\n", produtos);
  std::printf("tempo de MigrarProduto:     %.3f s\n", tempo.count());
  std::printf("produtos por segundo:       %.0f\n", produtos / tempo.count());
  // With 5000 products and 250 trips this prints 0.0500 per product; an empty table prints zero
  // instead of dividing by it.
  std::printf("idas ao destino:            %lld (%.4f por produto)\n", static_cast<long long>(idas),
              produtos > 0 ? static_cast<double>(idas) / produtos : 0.0);
  return 0;
}
