// Physician, customer and patient routines on a prepared target: rows per
// second, round trips to the target per source row and peak memory.
//   bench_cliente FDB PGDB medico|cliente|paciente
// The target connection comes from PGHOST, PGPORT, PGUSER and PGPASSWORD.
// Run the three in this order on one target: patients need the customers.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "db/fb_connection.h"
#include "db/pg_connection.h"
#include "db/query.h"
#include "migrations/people/cliente.h"
#include "migrations/people/medico.h"
#include "migrations/people/paciente.h"
#include "run/contexto.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"
#include "run/parametros.h"

namespace {

std::string Env(const char* n) {
  const char* v = std::getenv(n);
  return v ? v : "";
}

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Says nothing; a message box is printed, since it means a failure here.
class Silenciosa final : public services::Interacao {
 public:
  void Mensagem(const std::string& texto) override { std::cerr << texto << "\n"; }
  void Erro(const std::string& texto) override { std::cerr << texto << "\n"; }
  bool Pergunta(const std::string&, const std::string&) override { return false; }
  std::string Entrada(const std::string&, const std::string& prompt, const std::string&) override {
    throw std::runtime_error("no input in a benchmark: " + prompt);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: bench_cliente FDB PGDB medico|cliente|paciente\n";
    return 2;
  }
  const std::string rotina = argv[3];
  const char* fonte = rotina == "medico"    ? "T_MEDICO"
                      : rotina == "cliente" ? "T_CLIENTE"
                                            : "T_PACIENTE WHERE ID_SITUACAO = 'A'";
  db::FbConnection origem;
  db::FbSettings fs;
  fs.host = "embedded";
  fs.database = argv[1];
  fs.user = "SYSDBA";
  origem.Connect(fs);
  db::PgConnection destino;
  destino.Connect({Env("PGHOST"), Env("PGPORT"), argv[2], Env("PGUSER"), Env("PGPASSWORD")});

  Silenciosa ui;
  run::LogMigracao log("/dev/null");
  run::ControleMigracao controle(destino, ui);
  run::ParametrosExecucao parametros;
  run::ContextoExecucao ctx{origem, destino, ui, log, controle, parametros, {}};
  controle.PrepararBaseDestino();
  ui.Mensagem("");  // the first-run notice goes by
  std::int64_t linhas = 0;
  {
    db::Query n(origem, std::string("SELECT COUNT(*) FROM ") + fonte);
    n.Open();
    linhas = n.FieldAt(0).AsInteger();
  }
  const std::int64_t viagens0 = destino.round_trips();
  const auto t0 = std::chrono::steady_clock::now();
  if (rotina == "medico") {
    migrations::MigrarMedico(ctx);
  } else if (rotina == "cliente") {
    migrations::MigrarCliente(ctx);
  } else {
    migrations::MigrarPaciente(ctx);
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const std::int64_t viagens = destino.round_trips() - viagens0;
  destino.CommitAll();
  std::printf(
      "%-8s rows=%lld seconds=%.2f rows_per_second=%.0f round_trips=%lld "
      "round_trips_per_row=%.3f peak_kb=%ld\n",
      rotina.c_str(), static_cast<long long>(linhas), s, linhas / s,
      static_cast<long long>(viagens), static_cast<double>(viagens) / linhas, PeakKb());
  for (const auto& l : log.linhas()) {
    if (!l.empty()) std::printf("  log: %s\n", l.c_str());
  }
  return 0;
}
