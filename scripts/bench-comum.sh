# Shared by the option benchmarks (sourced, not run): a Release build, a
# throwaway server with a fresh target "farmacia", a Config.Ini per target
# database, and `timed`, which runs one option headless and prints its
# figures. Expects $root and $1 (a large sample source, optional).

build="$root/build-bench"
"$root/scripts/install-deps"
"$root/scripts/build" "$build" -DPROJETOIMP_TESTS=OFF -DPROJETOIMP_GUI=OFF \
  -DCMAKE_BUILD_TYPE=Release >/dev/null

work=$(mktemp -d /tmp/projetoimp-bench.XXXXXX)
chmod 755 "$work"
cleanup() { "$root/scripts/pg-server" stop "$work/pg" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT

source_fdb=${1:-}
if [ -z "$source_fdb" ]; then
  echo "building the large sample source..."
  source_fdb="$work/source.fdb"
  "$root/scripts/make-source-db" "$source_fdb" large
fi

"$root/scripts/pg-server" start "$work/pg" >/dev/null
# shellcheck disable=SC1091
. "$work/pg/env"
"$root/scripts/make-target-db" farmacia >/dev/null

umask 077
# Config.Ini for target database $1.
config() {
  cat > "$work/$1.ini" <<INI
[Origem]
Host=embedded
Banco=$source_fdb
[Destino]
Host=127.0.0.1
Banco=$1
Porta=$PGPORT
Usuario=$PGUSER
Senha=$PGPASSWORD
INI
}
config farmacia
config contagem
cd "$work"
program="$build/src/projetoimp"

count() { psql -X -d farmacia -Atc "$1"; }

# timed OPTION ROWS_SQL [ARGS...]: runs one option headless, timed; prints
# wall time (program start-up included), peak memory, the rows ROWS_SQL
# counts per second and the option's log line. With strace installed, the
# same run on a copy of the target counts the round trips per row (strace
# slows the program down, so it is not the timed run).
timed() {
  local option=$1 rows_sql=$2
  shift 2
  local trips=""
  if command -v strace >/dev/null; then
    createdb -T farmacia contagem
    # In a directory of its own, so that its log stays apart.
    mkdir -p "$work/contagem"
    (cd "$work/contagem" && strace -f -c -e trace=sendto -o "$work/trace.txt" "$program" \
      --config ../contagem.ini --run "$option" "$@" >/dev/null 2>&1) || true
    trips=$(awk '$NF == "sendto" { print $4 }' "$work/trace.txt")
    dropdb contagem
  fi
  local before after
  before=$(count "$rows_sql")
  /usr/bin/time -v -o "$work/time.txt" "$program" --config farmacia.ini \
    --run "$option" "$@" >/dev/null 2>"$work/run.txt" || { cat "$work/run.txt" >&2; exit 1; }
  after=$(count "$rows_sql")
  awk -v o="$option" -v rows=$((after - before)) -v trips="$trips" -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, p, ":"); wall = p[n] + (n > 1 ? p[n-1] * 60 : 0) }
    /Maximum resident set size/ { kb = $2 }
    END {
      printf "--run %-26s wall=%.2fs rows=%d rows_per_s=%.0f peak_memory_mb=%.1f", o, wall, rows,
        rows / wall, kb / 1024
      if (trips != "" && rows > 0) printf " round_trips_per_row=%.3f", trips / rows
      printf "\n"
    }' "$work/time.txt"
  iconv -f WINDOWS-1252 -t UTF-8 InfoMigracao.log | tr -d '\r' | grep -E 'Encontrados|Erro' |
    tail -1 | sed 's/^/    log: /'
}
