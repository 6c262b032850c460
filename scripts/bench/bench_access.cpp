// Access-layer benchmark: rows per second and peak memory of one phase.
//   bench_access fetch    FDB                 stream every row of BENCH_LINHAS
//   bench_access dataset  FDB PGDB            insert them through an update object, one post each
//   bench_access cached   FDB PGDB            the same with cached updates applied every 1000 rows
//   bench_access prepared FDB PGDB            insert them through one prepared statement
// The target connection comes from PGHOST, PGPORT, PGUSER and PGPASSWORD.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "db/dataset.h"
#include "db/fb_connection.h"
#include "db/pg_connection.h"
#include "db/query.h"

namespace {

const char* kSelect = "SELECT ID, NOME, VALOR, QUANTIDADE, DATA, OBS FROM BENCH_LINHAS";

std::string Env(const char* n) {
  const char* v = std::getenv(n);
  return v ? v : "";
}

db::PgSettings Target(const std::string& database) {
  db::PgSettings s;
  s.host = Env("PGHOST");
  s.port = Env("PGPORT");
  s.database = database;
  s.user = Env("PGUSER");
  s.password = Env("PGPASSWORD");
  return s;
}

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: bench_access fetch|dataset|cached|prepared FDB [PGDB]\n";
    return 2;
  }
  const std::string mode = argv[1];
  db::FbConnection origem;
  db::FbSettings fs;
  fs.host = "embedded";
  fs.database = argv[2];
  fs.user = "SYSDBA";
  origem.Connect(fs);
  db::PgConnection destino;
  if (mode != "fetch") {
    destino.Connect(Target(argc > 3 ? argv[3] : "postgres"));
    destino.ExecuteDirect("TRUNCATE bench_linhas");
  }
  db::Query in(origem, kSelect);
  const auto t0 = std::chrono::steady_clock::now();
  const std::int64_t trips0 = destino.round_trips();
  std::int64_t rows = 0;
  double checksum = 0;
  const db::UpdateSql us{
      "INSERT INTO bench_linhas (id, nome, valor, quantidade, data, obs) "
      "VALUES (:ID, :NOME, :VALOR, :QUANTIDADE, :DATA, :OBS)",
      "", ""};
  db::Dataset ds(destino, "SELECT * FROM bench_linhas WHERE id = -1", us, mode == "cached");
  db::Query ins(destino, us.insert_sql);
  if (mode == "dataset" || mode == "cached") ds.Open();
  if (mode != "fetch") destino.StartTransaction();
  for (in.Open(); !in.Eof(); in.Next()) {
    ++rows;
    if (mode == "fetch") {
      checksum +=
          in.Field("VALOR").AsFloat() + static_cast<double>(in.Field("NOME").AsString().size());
    } else if (mode == "prepared") {
      for (const char* f : {"ID", "NOME", "VALOR", "QUANTIDADE", "DATA", "OBS"}) {
        ins.SetParam(f, in.Field(f));
      }
      ins.ExecSql();
    } else {
      ds.Append();
      for (const char* f : {"ID", "NOME", "VALOR", "QUANTIDADE", "DATA", "OBS"}) {
        ds.Set(f, in.Field(f));
      }
      ds.Post();
      if (mode == "cached" && rows % 1000 == 0) ds.ApplyUpdates();
    }
  }
  if (mode == "cached") ds.ApplyUpdates();
  if (mode != "fetch") destino.Commit();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf(
      "%-9s rows=%lld seconds=%.2f rows_per_second=%.0f round_trips_per_row=%.3f "
      "peak_rss_mb=%.1f%s\n",
      mode.c_str(), static_cast<long long>(rows), s, static_cast<double>(rows) / s,
      rows ? static_cast<double>(destino.round_trips() - trips0) / static_cast<double>(rows) : 0.0,
      static_cast<double>(PeakKb()) / 1024.0, checksum < 0 ? "!" : "");
  return 0;
}
