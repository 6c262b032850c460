#include "db/pg_connection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "db/encoding.h"
#include "db/error.h"
#include "db/named_params.h"
#include "db/pg_values.h"
#include "db/sql_text.h"

namespace db {

struct PgConnection::Prepared {
  std::string sql;
  TxControl tx = TxControl::kNone;
  bool reads_only = false;
  ParsedSql parsed;
  std::string name;  // server-side name once prepared
  std::int64_t uses = 0;
  std::int64_t generation = 0;  // schema generation it was prepared in
  bool changes_schema = false;

  // Several statements in one text, and transaction control (which a work
  // unit answers itself), cannot travel in a pipeline.
  bool pipelinable() const { return !parsed.multiple_statements && tx == TxControl::kNone; }
};

namespace {

constexpr std::size_t kPipelineChunk = 1000;

// The savepoint that marks a work unit's last commit point.
constexpr const char* kPointRelease = "RELEASE SAVEPOINT projetoimp_ponto";
constexpr const char* kPointSet = "SAVEPOINT projetoimp_ponto";
constexpr const char* kPointRollback = "ROLLBACK TO SAVEPOINT projetoimp_ponto";
constexpr const char* kPointReleaseName = "pi_ponto_libera";
constexpr const char* kPointSetName = "pi_ponto_marca";

bool IsLockWait(const Error& e) {
  return e.sqlstate() == "55P03" || e.sqlstate() == "40P01";
}
constexpr std::size_t kUnpreparedCacheLimit = 4096;

// Text-format parameter values; kept alive while the call runs.
struct BoundParams {
  std::vector<std::string> storage;
  std::vector<const char*> values;

  explicit BoundParams(const std::vector<Value>& params) {
    storage.resize(params.size());
    values.resize(params.size(), nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) {
      std::optional<std::string> text = PgParamText(params[i]);
      if (!text) continue;
      storage[i] = std::move(*text);
      values[i] = storage[i].c_str();
    }
  }
};

std::string TrimMessage(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

class PgCursor final : public Cursor {
 public:
  explicit PgCursor(PGresult* res) : res_(res) {
    const int n = PQnfields(res_);
    columns_.reserve(static_cast<std::size_t>(n));
    types_.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      Column c;
      c.name = UpperAscii(PQfname(res_, i));
      const Oid t = PQftype(res_, i);
      const int mod = PQfmod(res_, i);
      if ((t == kPgVarchar || t == kPgBpchar) && mod > 4)
        c.width = static_cast<std::size_t>(mod - 4);
      columns_.push_back(std::move(c));
      types_.push_back(t);
    }
    rows_ = PQntuples(res_);
  }
  ~PgCursor() override { PQclear(res_); }
  PgCursor(const PgCursor&) = delete;
  PgCursor& operator=(const PgCursor&) = delete;

  const std::vector<Column>& columns() const override { return columns_; }

  bool Fetch(std::vector<Value>& row) override {
    if (next_ >= rows_) return false;
    row.resize(columns_.size());
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) {
      auto& cell = row[static_cast<std::size_t>(i)];
      if (PQgetisnull(res_, next_, i)) {
        cell = Value();
      } else {
        cell = FromPgText(std::string_view(PQgetvalue(res_, next_, i),
                                           static_cast<std::size_t>(PQgetlength(res_, next_, i))),
                          types_[static_cast<std::size_t>(i)]);
      }
    }
    ++next_;
    return true;
  }

  std::optional<std::int64_t> KnownRowCount() const override { return rows_; }

 private:
  PGresult* res_;
  std::vector<Column> columns_;
  std::vector<Oid> types_;
  int rows_ = 0;
  int next_ = 0;
};

class PgStatement final : public Statement {
 public:
  PgStatement(PgConnection& c, std::shared_ptr<PgConnection::Prepared> p)
      : conn_(c), p_(std::move(p)) {}

  const std::vector<std::string>& param_names() const override;
  const std::string& sql() const override;

  std::unique_ptr<Cursor> Open(const std::vector<Value>& params) override {
    return std::make_unique<PgCursor>(conn_.Run(*p_, params));
  }

  std::int64_t Execute(const std::vector<Value>& params) override {
    PGresult* res = conn_.Run(*p_, params);
    const std::int64_t n = AffectedRows(res);
    PQclear(res);
    return n;
  }

  const PgConnection& connection() const { return conn_; }
  PgConnection::Prepared& prepared() const { return *p_; }

 private:
  PgConnection& conn_;
  std::shared_ptr<PgConnection::Prepared> p_;
};

const std::vector<std::string>& PgStatement::param_names() const {
  return p_->parsed.params;
}
const std::string& PgStatement::sql() const {
  return p_->sql;
}

}  // namespace

std::int64_t AffectedRows(PGresult* res) {
  const char* t = PQcmdTuples(res);
  return (t && *t) ? std::atoll(t) : 0;
}

PgConnection::~PgConnection() {
  Disconnect();
}

void PgConnection::Connect(const PgSettings& s) {
  Disconnect();
  std::vector<const char*> keys;
  std::vector<const char*> values;
  auto add = [&](const char* k, const std::string& v) {
    if (v.empty()) return;
    keys.push_back(k);
    values.push_back(v.c_str());
  };
  add("host", s.host);
  add("port", s.port);
  add("dbname", s.database);
  add("user", s.user);
  add("password", s.password);
  // libpq reads PGOPTIONS only when no options are given: ours go first, as
  // defaults, and the environment's after them.
  std::string options = s.options;
  if (const char* env = std::getenv("PGOPTIONS"); env != nullptr && *env != '\0') {
    if (!options.empty()) options += ' ';
    options += env;
  }
  add("options", options);
  const std::string encoding = "WIN1252";
  const std::string app = "projetoimp";
  const std::string timeout = "15";
  add("client_encoding", encoding);
  add("application_name", app);
  add("connect_timeout", timeout);
  keys.push_back(nullptr);
  values.push_back(nullptr);
  PGconn* c = PQconnectdbParams(keys.data(), values.data(), 0);
  if (c == nullptr) throw ConnectionError("out of memory opening the target connection");
  if (PQstatus(c) != CONNECTION_OK) {
    std::string msg = TrimMessage(PQerrorMessage(c));
    PQfinish(c);
    if (!s.password.empty()) {
      // The client never repeats a password, but keep it out of any text.
      for (auto pos = msg.find(s.password); pos != std::string::npos; pos = msg.find(s.password)) {
        msg.replace(pos, s.password.size(), "****");
      }
    }
    throw ConnectionError(msg);
  }
  // Server notices ("there is no transaction in progress" after a
  // "commit work") are expected in this transaction model; keep them off
  // the technician's console.
  PQsetNoticeProcessor(
      c, [](void*, const char*) {}, nullptr);
  conn_ = c;
  settings_ = s;
  cancel_requested_ = false;
  depth_ = 0;
  unit_ = unit_in_tx_ = point_pending_ = false;
  cache_.clear();
  round_trips_ = prepare_count_ = 0;
  ConfigureSession();
}

void PgConnection::ConfigureSession() {
  // A lock another session holds must never hold a run silently: each
  // wait is bounded, then retried a known number of times. A limit the
  // server or the session options already set is kept.
  PGresult* res = ExecOnServer("SHOW lock_timeout", "SHOW lock_timeout");
  const std::string current = PQntuples(res) > 0 ? PQgetvalue(res, 0, 0) : "0";
  PQclear(res);
  if (current == "0") {
    PQclear(ExecOnServer(std::string("SET lock_timeout = '") + kDefaultLockTimeout + "'",
                         "SET lock_timeout"));
  }
  // A run's statements are short and repeated thousands of times: compiling
  // one whose estimate looks large (a correlated look-up) costs far more
  // than it can save.
  if (PQserverVersion(conn_) >= 110000) PQclear(ExecOnServer("SET jit = off", "SET jit"));
  // The two statements that move a work unit's commit point, parsed once:
  // they travel with many statements of a run.
  for (const auto& [name, sql] :
       {std::pair{kPointReleaseName, kPointRelease}, std::pair{kPointSetName, kPointSet}}) {
    ++round_trips_;
    PGresult* prepared = PQprepare(conn_, name, sql, 0, nullptr);
    if (PQresultStatus(prepared) != PGRES_COMMAND_OK) Fail(prepared, sql);
    PQclear(prepared);
  }
  cancel_.store(PQgetCancel(conn_));
}

bool PgConnection::broken() const {
  return conn_ != nullptr && PQstatus(conn_) == CONNECTION_BAD;
}

bool PgConnection::Alive() {
  if (conn_ == nullptr) return false;
  if (PQstatus(conn_) != CONNECTION_OK) return false;
  ++round_trips_;
  PGresult* res = PQexec(conn_, "");
  PQclear(res);
  return PQstatus(conn_) == CONNECTION_OK;
}

std::unique_ptr<PgConnection> PgConnection::ConnectAgain() const {
  if (conn_ == nullptr) throw Error(kTargetNotConnected, kSqlStateNotConnected);
  auto other = std::make_unique<PgConnection>();
  other->Connect(settings_);
  return other;
}

bool PgConnection::CancelFromSignal() {
  // Marked first: the statement the cancel ends sees the mark when it fails.
  cancel_requested_ = true;
  PGcancel* c = cancel_.load();
  if (c == nullptr) return false;
  char erro[256];
  return PQcancel(c, erro, sizeof erro) == 1;
}

void PgConnection::Disconnect() {
  if (conn_ == nullptr) return;
  if (PGcancel* c = cancel_.exchange(nullptr)) PQfreeCancel(c);
  // An open work unit was not finished: it is undone, as a program stopped
  // from outside would leave it. Otherwise writes are never discarded.
  if (unit_) {
    PQclear(PQexec(conn_, "ROLLBACK"));
  } else if (PQtransactionStatus(conn_) == PQTRANS_INTRANS) {
    PQclear(PQexec(conn_, "COMMIT"));
  }
  PQfinish(conn_);
  conn_ = nullptr;
  depth_ = 0;
  unit_ = unit_in_tx_ = point_pending_ = false;
  cache_.clear();
}

bool PgConnection::ServerInTransaction() const {
  if (unit_) return unit_in_tx_;
  if (conn_ == nullptr) return false;
  const auto st = PQtransactionStatus(conn_);
  return st == PQTRANS_INTRANS || st == PQTRANS_INERROR;
}

void PgConnection::Atomically(const std::function<void()>& body, bool single_statement) {
  const bool nested = ServerInTransaction();
  if (single_statement && !nested) {
    body();
    return;
  }
  ExecuteDirect(nested ? "SAVEPOINT projetoimp_bloco" : "BEGIN");
  try {
    body();
  } catch (...) {
    ExecuteDirect(nested ? "ROLLBACK TO SAVEPOINT projetoimp_bloco; "
                           "RELEASE SAVEPOINT projetoimp_bloco"
                         : "ROLLBACK");
    throw;
  }
  ExecuteDirect(nested ? "RELEASE SAVEPOINT projetoimp_bloco" : "COMMIT");
}

bool PgConnection::ServerTransactionFailed() const {
  if (unit_ && !unit_in_tx_) return false;
  return conn_ != nullptr && PQtransactionStatus(conn_) == PQTRANS_INERROR;
}

void PgConnection::EndAll() {
  if (ServerTransactionFailed()) {
    depth_ = std::min(depth_, 1);
    Rollback();
    return;
  }
  CommitAll();
}

void PgConnection::Fail(PGresult* res, const std::string& sql) {
  std::string msg;
  std::string state;
  if (res != nullptr) {
    msg = PQresultErrorMessage(res);
    const char* st = PQresultErrorField(res, PG_DIAG_SQLSTATE);
    if (st) state = st;
    PQclear(res);
  }
  if (msg.empty() && conn_ != nullptr) msg = PQerrorMessage(conn_);
  msg = TrimMessage(Cp1252ToUtf8(msg));
  // The client's own texts carry no SQLSTATE; a connection that broke under
  // the statement is told by its status.
  if (state.empty()) state = LostState();
  if (state == "55P03") {
    msg += "\nanother session holds a lock this statement needs: " + sql.substr(0, 300);
  }
  throw Error(msg, state, sql);
}

bool PgConnection::Autocommitted() const {
  if (unit_) return !unit_in_tx_;
  return conn_ != nullptr && PQtransactionStatus(conn_) == PQTRANS_IDLE;
}

template <typename Send>
PGresult* PgConnection::Guarded(bool reads_only, Send send) {
  const bool alone = Autocommitted();
  for (int attempt = 1;; ++attempt) {
    try {
      PGresult* res = send();
      // What an auto-committed statement wrote is kept: the next statement
      // begins a new commit point. A read leaves nothing to keep.
      if (unit_ && alone && !reads_only) point_pending_ = true;
      if (attempt > 1) NotifyLockWait(0);
      return res;
    } catch (const Error& e) {
      // Outside a transaction a refused statement leaves nothing behind,
      // so it can be sent again.
      if (unit_ && alone) UnitRollbackToPoint();
      if (!alone || !IsLockWait(e) || attempt > kLockRetries || cancel_requested()) {
        if (attempt > 1) NotifyLockWait(0);
        throw;
      }
      NotifyLockWait(attempt);
      std::this_thread::sleep_for(kLockWait);
    }
  }
}

PGresult* PgConnection::ExecOnServer(const std::string& text, const std::string& sql) {
  if (conn_ == nullptr) throw Error(kTargetNotConnected, kSqlStateNotConnected, sql);
  ++round_trips_;
  PGresult* res = PQexec(conn_, Utf8ToCp1252(text).c_str());
  const auto st = PQresultStatus(res);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY) Fail(res, sql);
  if (ChangesSchema(sql)) ++schema_generation_;
  return res;
}

PGresult* PgConnection::Exec(const std::string& sql) {
  if (conn_ == nullptr) throw Error(kTargetNotConnected, kSqlStateNotConnected, sql);
  RefuseIfBlockInFlight(sql);
  if (unit_) {
    const TxControl c = ClassifyTransaction(sql);
    if (c != TxControl::kNone) {
      UnitControl(c);
      return PQmakeEmptyPGresult(conn_, PGRES_COMMAND_OK);
    }
  }
  return Guarded(ReadsOnly(sql), [&] {
    if (!(unit_ && point_pending_)) return ExecOnServer(sql, sql);
    // The new commit point travels in the same round trip.
    point_pending_ = false;
    return ExecOnServer(std::string(kPointRelease) + "; " + kPointSet + "; " + sql, sql);
  });
}

void PgConnection::UnitControl(TxControl c, bool* rolled_back) {
  switch (c) {
    case TxControl::kNone:
      return;
    case TxControl::kBegin:
      unit_in_tx_ = true;
      return;
    case TxControl::kCommit:
      if (!unit_in_tx_) return;
      unit_in_tx_ = false;
      if (PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        // The server would turn this commit into a rollback.
        UnitRollbackToPoint();
        if (rolled_back != nullptr) *rolled_back = true;
      } else {
        point_pending_ = true;
      }
      return;
    case TxControl::kRollback:
      if (!unit_in_tx_) return;
      unit_in_tx_ = false;
      UnitRollbackToPoint();
      return;
  }
}

void PgConnection::UnitRollbackToPoint() {
  // With a point pending nothing was sent since the last commit point.
  if (point_pending_ || PQstatus(conn_) != CONNECTION_OK) return;
  PQclear(ExecOnServer(kPointRollback, kPointRollback));
}

void PgConnection::SendPendingPoint() {
  if (!(unit_ && point_pending_)) return;
  for (const char* name : {kPointReleaseName, kPointSetName}) {
    if (PQsendQueryPrepared(conn_, name, 0, nullptr, nullptr, nullptr, 0) != 1) {
      Fail(nullptr, name);
    }
  }
  point_pending_ = false;
}

void PgConnection::BeginWorkUnit() {
  if (conn_ == nullptr) throw Error(kTargetNotConnected, kSqlStateNotConnected);
  if (unit_) throw Error("a unit of work is already open");
  const auto st = PQtransactionStatus(conn_);
  const bool was_open = st == PQTRANS_INTRANS;
  if (st == PQTRANS_INERROR) PQclear(ExecOnServer("ROLLBACK", "ROLLBACK"));
  if (was_open) PQclear(ExecOnServer("COMMIT", "COMMIT"));
  PQclear(ExecOnServer(std::string("BEGIN; ") + kPointSet, "BEGIN"));
  unit_ = true;
  unit_in_tx_ = was_open && depth_ > 0;
  point_pending_ = false;
}

void PgConnection::CommitWorkUnit(bool up_to_last_point, const std::string& closing_sql) {
  if (!unit_) return;
  const bool failed = PQtransactionStatus(conn_) == PQTRANS_INERROR;
  try {
    if (failed || (up_to_last_point && !point_pending_)) {
      PQclear(ExecOnServer(kPointRollback, kPointRollback));
    }
    if (!closing_sql.empty()) PQclear(ExecOnServer(closing_sql, closing_sql));
    PGresult* res = ExecOnServer("COMMIT", "COMMIT");
    const std::string tag = PQcmdStatus(res);
    PQclear(res);
    if (tag == "ROLLBACK") throw Error("the unit of work was rolled back by the server");
  } catch (...) {
    AbandonWorkUnit();
    throw;
  }
  unit_ = unit_in_tx_ = point_pending_ = false;
}

void PgConnection::AbandonWorkUnit() {
  if (!unit_) return;
  unit_ = unit_in_tx_ = point_pending_ = false;
  if (conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK &&
      PQtransactionStatus(conn_) != PQTRANS_IDLE) {
    ++round_trips_;
    PQclear(PQexec(conn_, "ROLLBACK"));
  }
}

void PgConnection::ExecuteDirect(const std::string& sql) {
  PQclear(Exec(sql));
}

std::shared_ptr<PgConnection::Prepared> PgConnection::Lookup(const std::string& sql) {
  auto it = cache_.find(sql);
  if (it != cache_.end()) return it->second;
  if (cache_.size() >= kUnpreparedCacheLimit) {
    // Texts composed per record and run once would otherwise pile up.
    std::erase_if(cache_, [](const auto& kv) {
      return kv.second->name.empty() && kv.second.use_count() == 1;
    });
  }
  auto p = std::make_shared<Prepared>();
  p->sql = sql;
  p->tx = ClassifyTransaction(sql);
  p->reads_only = ReadsOnly(sql);
  p->parsed = ParseNamedParams(sql, ParamStyle::kDollar);
  p->parsed.text = Utf8ToCp1252(p->parsed.text);
  p->changes_schema = ChangesSchema(sql);
  if (p->parsed.multiple_statements && !p->parsed.params.empty()) {
    throw Error("a text with parameters must hold a single statement", {}, sql);
  }
  cache_.emplace(sql, p);
  return p;
}

std::unique_ptr<Statement> PgConnection::Prepare(std::string_view sql) {
  return std::make_unique<PgStatement>(*this, Lookup(std::string(sql)));
}

void PgConnection::PrepareOnly(std::string_view sql) {
  if (conn_ == nullptr) throw Error("the target database is not connected", {}, std::string(sql));
  ParsedSql parsed = ParseNamedParams(sql, ParamStyle::kDollar);
  const std::string text = Utf8ToCp1252(parsed.text);
  const bool em_transacao = ServerInTransaction();
  constexpr const char* kMarca = "SAVEPOINT projetoimp_verifica";
  constexpr const char* kDesfaz = "ROLLBACK TO SAVEPOINT projetoimp_verifica";
  constexpr const char* kLibera = "RELEASE SAVEPOINT projetoimp_verifica";
  if (em_transacao) PQclear(ExecOnServer(kMarca, kMarca));
  ++round_trips_;
  PGresult* res =
      PQprepare(conn_, "", text.c_str(), static_cast<int>(parsed.params.size()), nullptr);
  if (PQresultStatus(res) != PGRES_COMMAND_OK) {
    if (em_transacao) {
      try {
        PQclear(ExecOnServer(kDesfaz, kDesfaz));
        PQclear(ExecOnServer(kLibera, kLibera));
      } catch (const Error&) {
        // The refusal below says what matters; a broken session says it again.
      }
    }
    Fail(res, std::string(sql));
  }
  PQclear(res);
  if (em_transacao) PQclear(ExecOnServer(kLibera, kLibera));
}

PgConnection::Prepared& PgConnection::PreparedOf(Statement& statement) {
  const auto* pg = dynamic_cast<const PgStatement*>(&statement);
  if (pg == nullptr || &pg->connection() != this) {
    throw Error("the statement was not prepared on this target connection", {}, statement.sql());
  }
  return pg->prepared();
}

void PgConnection::EnsurePrepared(Prepared& p) {
  if (!p.name.empty() && p.generation == schema_generation_) return;
  if (!p.name.empty()) {
    // Prepared before the schema changed: a plan of "SELECT *" would no
    // longer match its table, so the statement is prepared anew.
    const std::string deallocate = "DEALLOCATE " + p.name;
    PQclear(ExecOnServer(deallocate, deallocate));
    p.name.clear();
  }
  p.generation = schema_generation_;
  const std::string name = "pi" + std::to_string(++next_statement_);
  ++round_trips_;
  PGresult* res = PQprepare(conn_, name.c_str(), p.parsed.text.c_str(),
                            static_cast<int>(p.parsed.params.size()), nullptr);
  if (PQresultStatus(res) != PGRES_COMMAND_OK) Fail(res, p.sql);
  PQclear(res);
  p.name = name;
  ++prepare_count_;
}

PGresult* PgConnection::Run(Prepared& p, const std::vector<Value>& params) {
  if (conn_ == nullptr) throw Error(kTargetNotConnected, kSqlStateNotConnected, p.sql);
  RefuseIfBlockInFlight(p.sql);
  if (unit_ && p.tx != TxControl::kNone) {
    UnitControl(p.tx);
    return PQmakeEmptyPGresult(conn_, PGRES_COMMAND_OK);
  }
  if (p.parsed.multiple_statements) return Exec(p.sql);
  return Guarded(p.reads_only, [&] { return RunOnServer(p, params); });
}

PGresult* PgConnection::RunOnServer(Prepared& p, const std::vector<Value>& params) {
  const BoundParams bound(params);
  const int n = static_cast<int>(params.size());
  // A text seen once is sent unnamed (parse, bind and run in one trip);
  // from its second run on it is a named server statement.
  const bool unnamed = p.name.empty() && p.uses == 0;
  if (!unnamed) EnsurePrepared(p);
  PGresult* res = nullptr;
  if (unit_ && point_pending_) {
    res = RunAfterPoint(p, bound.values.data(), n, unnamed);
  } else if (unnamed) {
    ++round_trips_;
    res = PQexecParams(conn_, p.parsed.text.c_str(), n, nullptr, bound.values.data(), nullptr,
                       nullptr, 0);
  } else {
    ++round_trips_;
    res = PQexecPrepared(conn_, p.name.c_str(), n, bound.values.data(), nullptr, nullptr, 0);
  }
  ++p.uses;
  const auto st = PQresultStatus(res);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY) Fail(res, p.sql);
  if (p.changes_schema) ++schema_generation_;
  return res;
}

struct PgConnection::SyncResults {
  PGresult* first_error = nullptr;
  int first_error_query = -1;  // which statement since the last sync (from 0)
  PGresult* kept = nullptr;
  std::string broken;  // the connection's text when it broke
};

// Reads what one pipeline sync brought back: each sent statement yields its
// results and a null, then comes the sync. Keeps the first error and the
// result of the statement numbered `keep` (from 0; -1 keeps none).
PgConnection::SyncResults PgConnection::ReadUntilSync(int keep) {
  SyncResults r;
  int query = 0;
  for (;;) {
    PGresult* res = PQgetResult(conn_);
    if (res == nullptr) {
      ++query;
      if (PQstatus(conn_) == CONNECTION_BAD) {
        r.broken = PQerrorMessage(conn_);
        return r;
      }
      continue;
    }
    const auto st = PQresultStatus(res);
    if (st == PGRES_PIPELINE_SYNC) {
      PQclear(res);
      return r;
    }
    if (st == PGRES_FATAL_ERROR && r.first_error == nullptr) {
      r.first_error = res;
      r.first_error_query = query;
    } else if (query == keep && r.kept == nullptr && st != PGRES_PIPELINE_ABORTED) {
      r.kept = res;
    } else {
      PQclear(res);
    }
  }
}

// The statement sent right after the new commit point, in one round trip.
PGresult* PgConnection::RunAfterPoint(Prepared& p, const char* const* values, int n, bool unnamed) {
  if (PQenterPipelineMode(conn_) != 1) Fail(nullptr, p.sql);
  std::string broken;
  try {
    SendPendingPoint();
  } catch (const Error& e) {
    broken = e.what();
  }
  if (broken.empty()) {
    const int sent =
        unnamed ? PQsendQueryParams(conn_, p.parsed.text.c_str(), n, nullptr, values, nullptr,
                                    nullptr, 0)
                : PQsendQueryPrepared(conn_, p.name.c_str(), n, values, nullptr, nullptr, 0);
    if (sent != 1 || PQpipelineSync(conn_) != 1) broken = PQerrorMessage(conn_);
  }
  SyncResults r;
  if (broken.empty()) {
    ++round_trips_;
    r = ReadUntilSync(2);  // 0 and 1: the point; 2: the statement
    broken = r.broken;
  }
  PQexitPipelineMode(conn_);
  if (!broken.empty()) {
    PQclear(r.kept);
    PQclear(r.first_error);
    throw Error(TrimMessage(Cp1252ToUtf8(broken)), LostState(), p.sql);
  }
  if (r.first_error != nullptr) {
    PQclear(r.kept);
    return r.first_error;
  }
  return r.kept != nullptr ? r.kept : PQmakeEmptyPGresult(conn_, PGRES_COMMAND_OK);
}

void PgConnection::RunPipeline(const std::vector<PipelineEntry>& entries) {
  if (entries.empty()) return;
  if (conn_ == nullptr) {
    throw Error(kTargetNotConnected, kSqlStateNotConnected, entries.front().prepared->sql);
  }
  RefuseIfBlockInFlight(entries.front().prepared->sql);
  for (std::size_t first = 0; first < entries.size();) {
    const PipelineEntry& alone = entries[first];
    if (!alone.prepared->pipelinable()) {
      PQclear(Run(*alone.prepared, *alone.params));
      ++first;
      continue;
    }
    std::size_t end = first + 1;
    while (end < entries.size() && entries[end].prepared->pipelinable()) ++end;
    Guarded(false, [&]() -> PGresult* {
      RunPipelineOnServer(entries, first, end);
      return nullptr;
    });
    first = end;
  }
}

void PgConnection::RunPipelineOnServer(const std::vector<PipelineEntry>& entries, std::size_t first,
                                       std::size_t end) {
  bool changes_schema = false;
  for (std::size_t i = first; i < end; ++i) {
    EnsurePrepared(*entries[i].prepared);
    changes_schema = changes_schema || entries[i].prepared->changes_schema;
  }
  // Outside a transaction every sync would commit its rows alone: more
  // rows than one sync carries travel in a transaction of their own, so a
  // refusal leaves none of them and a retry after a lock wait sends none
  // twice.
  const bool own_tx = !unit_ && Autocommitted() && end - first > kPipelineChunk;
  if (PQenterPipelineMode(conn_) != 1) Fail(nullptr, entries[first].prepared->sql);
  // The statement of each query sent since the last sync, to name the one
  // the server refused.
  std::vector<std::string_view> sent;
  if (unit_ && point_pending_) sent = {kPointRelease, kPointSet};
  std::string broken;
  try {
    SendPendingPoint();
  } catch (const Error& e) {
    broken = e.what();
  }
  auto send_control = [&](const char* sql) {
    sent.emplace_back(sql);
    if (PQsendQueryParams(conn_, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) {
      broken = PQerrorMessage(conn_);
    }
  };
  if (broken.empty() && own_tx) send_control("BEGIN");
  PGresult* first_error = nullptr;
  std::string_view refused;
  for (std::size_t start = first; start < end && broken.empty(); start += kPipelineChunk) {
    const std::size_t stop = std::min(end, start + kPipelineChunk);
    broken = SendPipelined(entries, start, stop, sent);
    if (broken.empty() && own_tx && stop == end) send_control("COMMIT");
    if (broken.empty() && PQpipelineSync(conn_) != 1) broken = PQerrorMessage(conn_);
    if (!broken.empty()) break;
    ++round_trips_;
    SyncResults r = ReadUntilSync(-1);
    broken = r.broken;
    if (r.first_error != nullptr) {
      first_error = r.first_error;
      const auto query = static_cast<std::size_t>(r.first_error_query);
      refused = query < sent.size() ? sent[query] : sent.back();
      break;
    }
    sent.clear();
  }
  PQexitPipelineMode(conn_);
  if (changes_schema) ++schema_generation_;
  const bool failed = first_error != nullptr || !broken.empty();
  if (failed && own_tx && PQstatus(conn_) == CONNECTION_OK &&
      PQtransactionStatus(conn_) != PQTRANS_IDLE) {
    ++round_trips_;
    PQclear(PQexec(conn_, "ROLLBACK"));
  }
  if (!broken.empty()) {
    PQclear(first_error);
    const std::string sql(sent.empty() ? std::string_view(entries[first].prepared->sql)
                                       : sent.back());
    throw Error(TrimMessage(Cp1252ToUtf8(broken)), LostState(), sql);
  }
  if (first_error != nullptr) Fail(first_error, std::string(refused));
}

// Sends the entries from `start` to `stop` (not included) into the open
// pipeline, noting each in `sent`. Returns the connection's text when it
// broke, else "".
std::string PgConnection::SendPipelined(const std::vector<PipelineEntry>& entries,
                                        std::size_t start, std::size_t stop,
                                        std::vector<std::string_view>& sent) {
  for (std::size_t i = start; i < stop; ++i) {
    const Prepared& p = *entries[i].prepared;
    const std::vector<Value>& params = *entries[i].params;
    const BoundParams bound(params);
    sent.push_back(p.sql);
    if (PQsendQueryPrepared(conn_, p.name.c_str(), static_cast<int>(params.size()),
                            bound.values.data(), nullptr, nullptr, 0) != 1) {
      return PQerrorMessage(conn_);
    }
  }
  return {};
}

void PgConnection::CopyIn(const std::string& copy_sql,
                          const std::function<bool(std::string&)>& fill) {
  if (conn_ == nullptr) throw Error(kTargetNotConnected, kSqlStateNotConnected, copy_sql);
  RefuseIfBlockInFlight(copy_sql);
  if (!ServerInTransaction()) throw Error("COPY outside a transaction", {}, copy_sql);
  if (unit_ && point_pending_) {
    PQclear(ExecOnServer(std::string(kPointRelease) + "; " + kPointSet, kPointSet));
    point_pending_ = false;
  }
  ++round_trips_;
  PGresult* start = PQexec(conn_, Utf8ToCp1252(copy_sql).c_str());
  if (PQresultStatus(start) != PGRES_COPY_IN) Fail(start, copy_sql);
  PQclear(start);
  std::string broken;
  // Kept from one load to the next, with its room: a load fills it a block
  // at a time, and the sales load a few tables per block of orders.
  std::string& buffer = copy_buffer_;
  try {
    for (bool more = true; more && broken.empty();) {
      buffer.clear();
      more = fill(buffer);
      if (!buffer.empty() &&
          PQputCopyData(conn_, buffer.data(), static_cast<int>(buffer.size())) != 1) {
        broken = PQerrorMessage(conn_);
      }
    }
  } catch (...) {
    // The server is told the load failed, so nothing of it stays.
    PQputCopyEnd(conn_, "the rows could not be prepared");
    while (PGresult* r = PQgetResult(conn_)) PQclear(r);
    throw;
  }
  if (broken.empty() && PQputCopyEnd(conn_, nullptr) != 1) broken = PQerrorMessage(conn_);
  PGresult* refused = nullptr;
  while (PGresult* r = PQgetResult(conn_)) {
    if (PQresultStatus(r) != PGRES_COMMAND_OK && refused == nullptr) {
      refused = r;
    } else {
      PQclear(r);
    }
  }
  if (!broken.empty() && refused == nullptr) {
    throw Error(TrimMessage(Cp1252ToUtf8(broken)), LostState(), copy_sql);
  }
  if (refused != nullptr) Fail(refused, copy_sql);
}

bool PgConnection::CopyAccepted(const std::string& table) {
  const auto known = copy_accepted_.find(table);
  if (known != copy_accepted_.end()) return known->second;
  auto st = Prepare(
      "select 1 from pg_class c where c.oid = to_regclass(:TABELA) "
      "and c.relkind in ('r', 'p') and not c.relhasrules");
  auto cursor = st->Open({Value(table)});
  std::vector<Value> row;
  const bool accepted = cursor->Fetch(row);
  copy_accepted_.emplace(table, accepted);
  return accepted;
}

void PgConnection::StartTransaction() {
  if (depth_ == 0) ExecuteDirect("BEGIN");
  ++depth_;
}

void PgConnection::Commit() {
  if (depth_ == 0) throw Error("commit without an open transaction");
  if (depth_ > 1) {
    --depth_;
    return;
  }
  if (unit_) {
    depth_ = 0;
    bool rolled_back = false;
    UnitControl(TxControl::kCommit, &rolled_back);
    if (rolled_back) {
      throw Error("the transaction had failed and was rolled back; nothing of it was committed");
    }
    return;
  }
  // A transaction aborted by an earlier error "commits" as a rollback:
  // that must never pass for a commit.
  const bool aborted = conn_ != nullptr && PQtransactionStatus(conn_) == PQTRANS_INERROR;
  PGresult* res = Exec("COMMIT");
  const std::string tag = PQcmdStatus(res);
  PQclear(res);
  depth_ = 0;
  if (aborted || tag == "ROLLBACK") {
    throw Error("the transaction had failed and was rolled back; nothing of it was committed");
  }
}

void PgConnection::Rollback() {
  if (depth_ == 0) return;
  if (depth_ > 1) {
    --depth_;
    if (ServerTransactionFailed()) {
      // Nothing of an aborted server transaction can be kept, and left as
      // it is it would refuse every later statement of the run: it is
      // rolled back and a new one carries the outer levels.
      if (unit_) {
        UnitRollbackToPoint();
        return;
      }
      ExecuteDirect("ROLLBACK");
      ExecuteDirect("BEGIN");
    }
    return;
  }
  depth_ = 0;
  ExecuteDirect("ROLLBACK");
}

void PgConnection::CommitAll() {
  while (depth_ > 0) Commit();
}

void PgConnection::CommitPoint() {
  if (!unit_) {
    ExecuteDirect("commit work");
    return;
  }
  RefuseIfBlockInFlight("commit work");
  UnitControl(TxControl::kCommit);
}

namespace {
// The connection whose block the running thread sends, if any.
thread_local const PgConnection* background_sender = nullptr;
}  // namespace

void PgConnection::BeginBackgroundSend() {
  background_send_.store(true, std::memory_order_relaxed);
}

void PgConnection::EndBackgroundSend() {
  background_send_.store(false, std::memory_order_relaxed);
}

void PgConnection::RunAsBackgroundSend(const std::function<void()>& body) {
  background_sender = this;
  try {
    body();
  } catch (...) {
    background_sender = nullptr;
    throw;
  }
  background_sender = nullptr;
}

void PgConnection::RefuseIfBlockInFlight(std::string_view sql) const {
  if (!background_send_.load(std::memory_order_relaxed) || background_sender == this) return;
  throw Error(
      "the target was asked while a block of held rows is still being sent; wait for "
      "the block before asking",
      "55000", std::string(sql));
}

}  // namespace db
