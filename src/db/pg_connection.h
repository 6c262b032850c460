#pragma once
// The PostgreSQL target connection: client encoding WIN1252 with conversion
// at this boundary, statements prepared once per connection and text, the
// nested transaction depth, and batches sent in one round trip.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/connection.h"
#include "db/error.h"
#include "db/sql_text.h"

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;
typedef struct pg_cancel PGcancel;

namespace db {

struct PgSettings {
  std::string host;
  std::string port;  // empty: the client's default
  std::string database;
  std::string user;      // empty: the client's default (PGUSER, login name)
  std::string password;  // empty: PGPASSWORD or ~/.pgpass apply
  // Server options for the session ("-c name=value"); the environment's
  // PGOPTIONS follows them, so a setting it names wins.
  std::string options;
};

class PgConnection final : public Connection {
 public:
  PgConnection() = default;
  ~PgConnection() override;
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // Throws ConnectionError with the client's text (never the password).
  void Connect(const PgSettings& settings);
  // Closing never discards writes: a server transaction still open is
  // committed first.
  void Disconnect();
  bool connected() const override { return conn_ != nullptr; }
  // Whether the server still answers: false once the connection broke (a
  // server stopped, a session terminated). One round trip.
  bool Alive();
  // Whether a statement already found the connection broken; no round trip.
  bool broken() const;
  // Another session to the same database with the settings of the last
  // Connect: its statements are kept or undone on their own, whatever this
  // session's transaction does.
  std::unique_ptr<PgConnection> ConnectAgain() const;

  std::unique_ptr<Statement> Prepare(std::string_view sql) override;
  // Has the server parse and plan `sql` (a single statement with `:NAME`
  // parameters) as its first run would, without running it: raises the
  // server's refusal (a missing table or column) as Error. Nothing is kept:
  // the plan goes to the unnamed statement, which every later text
  // replaces, and a refusal inside an open server transaction is undone to
  // a savepoint, so the transaction goes on as before.
  void PrepareOnly(std::string_view sql);
  // Runs a text without parameters (it may hold several statements).
  void ExecuteDirect(const std::string& sql);

  // Transaction depth. Begin at depth 0 opens a server transaction; commit
  // and rollback at depth 1 end it; deeper levels only count. Rollback at
  // depth 0 does nothing; commit at depth 0 is a program fault and raises.
  void StartTransaction();
  void Commit();
  void Rollback();
  // Commits every level still open.
  void CommitAll();

  // The commit point of a routine: inside a unit of work, what was written
  // so far becomes the point a later failure goes back to (no round trip:
  // the point travels with the next statement); outside one, an open server
  // transaction is committed ("commit work"). The transaction depth is left
  // as it is.
  void CommitPoint();

  // A block of held rows sent on another thread. From BeginBackgroundSend
  // until EndBackgroundSend the connection belongs to the thread that runs
  // the block inside RunAsBackgroundSend: a statement, read or commit point
  // asked from any other thread is refused (Error, SQLSTATE 55000) instead
  // of running beside the block.
  void BeginBackgroundSend();
  void EndBackgroundSend();
  void RunAsBackgroundSend(const std::function<void()>& body);
  bool background_send() const { return background_send_.load(std::memory_order_relaxed); }

  // A unit of work: everything from BeginWorkUnit to its end runs in one
  // server transaction, so a program stopped from outside (killed, crashed,
  // cut off) leaves nothing of it on the server. Inside it the transaction
  // model above holds as the program sees it: a commit that would reach the
  // server (depth 1, "commit work") becomes a commit point, a rollback goes
  // back to the last point, and a statement outside any transaction is kept
  // or undone alone, as the server's auto-commit would. A transaction the
  // server had open is committed first. Units do not nest.
  void BeginWorkUnit();
  // Ends the unit durably: all of it, or (`up_to_last_point`) only what its
  // last commit point holds, as a failure handled at that point leaves it.
  // `closing_sql` (no parameters), when given, runs right before the commit
  // and becomes durable with it, or not at all.
  void CommitWorkUnit(bool up_to_last_point, const std::string& closing_sql = {});
  // Ends the unit leaving nothing of it.
  void AbandonWorkUnit();
  bool in_work_unit() const { return unit_; }

  // Called while a statement waits for a lock another session holds: with
  // the attempt (1 to kLockRetries) before each wait, and with 0 when the
  // wait is over. It may raise to stop waiting.
  using LockWaitHook = std::function<void(int attempt)>;
  void SetLockWaitHook(LockWaitHook hook) { lock_wait_hook_ = std::move(hook); }
  const LockWaitHook& lock_wait_hook() const { return lock_wait_hook_; }
  void NotifyLockWait(int attempt) const {
    if (lock_wait_hook_) lock_wait_hook_(attempt);
  }
  static constexpr int kLockRetries = 40;
  static constexpr std::chrono::milliseconds kLockWait{250};
  // Lock wait of one statement when the session sets none (lock_timeout 0).
  static constexpr const char* kDefaultLockTimeout = "2s";

  // Asks the server to cancel the statement running now, and marks the
  // connection cancelled: from then on a lock wait is not retried and held
  // rows are neither sent nor replayed (each would wait again for what the
  // cancel ended). Safe to call from a signal handler; false when there is
  // nothing to cancel. Connecting again clears the mark.
  bool CancelFromSignal();
  bool cancel_requested() const { return cancel_requested_.load(); }
  // Statements run normally again (a stop asked from the window is over).
  void ClearCancelRequest() { cancel_requested_ = false; }
  int depth() const { return depth_; }
  bool auto_commit() const { return depth_ == 0; }
  // Whether the server has a transaction block open (a "commit work" ends
  // it whatever the depth).
  bool ServerInTransaction() const;
  // Runs `body` so that a failure undoes only what it did and leaves the
  // server transaction usable: inside a savepoint when the server has a
  // transaction open, else in a transaction of its own (committed when
  // `body` succeeds). A single statement outside a transaction is atomic by
  // itself and runs bare. The failure is rethrown.
  void Atomically(const std::function<void()>& body, bool single_statement = false);
  // Whether the server transaction was aborted by an error: nothing of it
  // can be committed any more.
  bool ServerTransactionFailed() const;

  // Loads rows by `copy_sql` ("COPY table (columns) FROM STDIN", text
  // format) inside the open server transaction (a program fault outside
  // one): `fill` appends rows to the buffer it is given, and returns false
  // once it has none left. One round trip. A refusal is raised with
  // `copy_sql`; the transaction is then aborted, as after any refused
  // statement.
  void CopyIn(const std::string& copy_sql, const std::function<bool(std::string&)>& fill);
  // Whether COPY writes into `table` (as a statement names it) what an
  // insert would: a plain or partitioned table without rules. Asked once
  // per table and connection.
  bool CopyAccepted(const std::string& table);
  // Closes every open level: commits them, or rolls them back when the
  // server transaction already failed (committing it would be a rollback
  // reported as a commit).
  void EndAll();

  // Statements prepared on the server since connecting (for tests and
  // benchmarks: a text run many times is prepared once).
  std::int64_t prepare_count() const { return prepare_count_; }
  // Round trips to the server since connecting.
  std::int64_t round_trips() const { return round_trips_; }

  // Internals shared with the statement and cursor classes and the held
  // rows.
  struct Prepared;
  // One execution: a statement and its parameter row.
  struct PipelineEntry {
    Prepared* prepared;
    const std::vector<Value>* params;
  };
  std::shared_ptr<Prepared> Lookup(const std::string& sql);
  // What stands behind a statement this connection prepared; raises for a
  // statement of another connection.
  Prepared& PreparedOf(Statement& statement);
  PGresult* Run(Prepared& p, const std::vector<Value>& params);
  // Runs the entries in their order in one pipeline, however they alternate
  // between statements, with a sync every 1000 rows: N rows cost
  // ceil(N / 1000) round trips, besides preparing the statements not yet
  // prepared. Stops at the first error, raised with the refused statement's
  // text; outside a transaction nothing of the pipelined rows then stays. A
  // text of several statements, or transaction control, cannot be pipelined:
  // it runs alone in its place, kept or undone as a statement alone is.
  void RunPipeline(const std::vector<PipelineEntry>& entries);
  [[noreturn]] void Fail(PGresult* res, const std::string& sql);

 private:
  // kSqlStateConnectionLost when the connection broke, else empty.
  std::string LostState() const { return broken() ? kSqlStateConnectionLost : ""; }
  PGresult* Exec(const std::string& sql);
  PGresult* ExecOnServer(const std::string& text, const std::string& sql);
  PGresult* RunAfterPoint(Prepared& p, const char* const* values, int n, bool unnamed);
  void RunPipelineOnServer(const std::vector<PipelineEntry>& entries, std::size_t first,
                           std::size_t end);
  std::string SendPipelined(const std::vector<PipelineEntry>& entries, std::size_t start,
                            std::size_t stop, std::vector<std::string_view>& sent);
  PGresult* RunOnServer(Prepared& p, const std::vector<Value>& params);
  void EnsurePrepared(Prepared& p);
  void ConfigureSession();

  // Raises when a block is being sent in the background by another thread.
  void RefuseIfBlockInFlight(std::string_view sql) const;
  bool Autocommitted() const;  // a statement now is kept or undone alone
  void UnitControl(TxControl c, bool* rolled_back = nullptr);
  void UnitRollbackToPoint();
  void SendPendingPoint();  // inside an open pipeline
  struct SyncResults;
  SyncResults ReadUntilSync(int keep);
  // Runs one statement as the unit and the server's auto-commit want it:
  // lock waits retried, an auto-committed statement kept or undone alone.
  template <typename Send>
  PGresult* Guarded(bool reads_only, Send send);

  PGconn* conn_ = nullptr;
  PgSettings settings_;
  std::atomic<PGcancel*> cancel_{nullptr};
  std::atomic<bool> cancel_requested_{false};
  std::atomic<bool> background_send_{false};
  bool unit_ = false;
  bool unit_in_tx_ = false;     // the program's model has a transaction open
  bool point_pending_ = false;  // the state now must become the next point
  LockWaitHook lock_wait_hook_;
  int depth_ = 0;
  std::int64_t next_statement_ = 0;
  std::int64_t prepare_count_ = 0;
  std::int64_t round_trips_ = 0;
  std::int64_t schema_generation_ = 0;
  std::unordered_map<std::string, std::shared_ptr<Prepared>> cache_;
  std::unordered_map<std::string, bool> copy_accepted_;
  std::string copy_buffer_;
};

// Rows affected by a command result.
std::int64_t AffectedRows(PGresult* res);

}  // namespace db
