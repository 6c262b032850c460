#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "db/error.h"
#include "db/numeric_sum.h"
#include "db/pending_writes.h"
#include "db/query.h"
#include "routine/envio_paralelo.h"
#include "support/test_env.h"

namespace {

class PgConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.Exec("CREATE TABLE teste (id integer primary key, nome varchar(10))");
    c_.Connect(db_.settings());
  }
  int Count() { return std::stoi(db_.Scalar("SELECT count(*) FROM teste")); }
  testenv::TargetDb db_;
  db::PgConnection c_;
};

// The nesting table: each step, then the depth and whether the server has a
// transaction open.
TEST_F(PgConnectionTest, TransactionDepthFollowsTheNestingRules) {
  struct Step {
    const char* op;
    int depth;
    bool server_tx;
  };
  const Step steps[] = {{"begin", 1, true},     {"begin", 2, true},    {"commit", 1, true},
                        {"begin", 2, true},     {"rollback", 1, true}, {"commit", 0, false},
                        {"rollback", 0, false}, {"begin", 1, true},    {"rollback", 0, false}};
  for (const auto& s : steps) {
    const std::string op = s.op;
    if (op == "begin") c_.StartTransaction();
    if (op == "commit") c_.Commit();
    if (op == "rollback") c_.Rollback();
    EXPECT_EQ(c_.depth(), s.depth) << "after " << op;
    EXPECT_EQ(c_.ServerInTransaction(), s.server_tx) << "after " << op;
  }
}

TEST_F(PgConnectionTest, DataBecomesDurableOnlyWhenTheDepthReturnsToZero) {
  c_.StartTransaction();
  c_.StartTransaction();
  c_.ExecuteDirect("INSERT INTO data.teste VALUES (1, 'a')");
  c_.Commit();
  EXPECT_EQ(Count(), 0);  // still inside the outer level
  c_.Commit();
  EXPECT_EQ(Count(), 1);
}

TEST_F(PgConnectionTest, RollbackInAutoCommitDoesNothing) {
  c_.ExecuteDirect("INSERT INTO data.teste VALUES (1, 'a')");
  EXPECT_NO_THROW(c_.Rollback());
  EXPECT_EQ(c_.depth(), 0);
  EXPECT_EQ(Count(), 1);
}

TEST_F(PgConnectionTest, ACommitPointEndsTheServerTransactionWhateverTheDepth) {
  c_.StartTransaction();
  c_.StartTransaction();
  c_.ExecuteDirect("INSERT INTO data.teste VALUES (1, 'antes')");
  c_.CommitPoint();
  EXPECT_EQ(c_.depth(), 2);
  EXPECT_FALSE(c_.ServerInTransaction());
  c_.ExecuteDirect("INSERT INTO data.teste VALUES (2, 'depois')");  // committed alone
  EXPECT_THROW(c_.ExecuteDirect("INSERT INTO data.teste VALUES (1, 'dup')"), db::Error);
  c_.Rollback();
  c_.Rollback();
  EXPECT_EQ(c_.depth(), 0);
  EXPECT_EQ(Count(), 2);
}

TEST_F(PgConnectionTest, CommittingAFailedTransactionIsNeverReportedAsSuccess) {
  c_.StartTransaction();
  c_.ExecuteDirect("INSERT INTO data.teste VALUES (1, 'a')");
  EXPECT_THROW(c_.ExecuteDirect("INSERT INTO data.teste VALUES (1, 'dup')"), db::Error);
  EXPECT_THROW(c_.Commit(), db::Error);
  EXPECT_EQ(c_.depth(), 0);
  EXPECT_EQ(Count(), 0);
}

TEST_F(PgConnectionTest, AFailedInnerLevelRolledBackLeavesTheOuterLevelsUsable) {
  c_.StartTransaction();
  c_.StartTransaction();
  EXPECT_THROW(c_.ExecuteDirect("INSERT INTO data.nao_existe VALUES (1)"), db::Error);
  c_.Rollback();
  EXPECT_EQ(c_.depth(), 1);
  c_.ExecuteDirect("INSERT INTO data.teste VALUES (1, 'a')");  // not refused
  c_.Commit();
  EXPECT_EQ(Count(), 1);
}

TEST_F(PgConnectionTest, StatementsPreparedBeforeASchemaChangeStillRun) {
  c_.ExecuteDirect("set search_path = data");
  db::Query q(c_, "SELECT * FROM teste");
  q.Open();
  q.Open();  // now a named server statement
  c_.ExecuteDirect("ALTER TABLE teste ADD setorfc varchar(5)");
  q.Open();
  EXPECT_NO_THROW(q.Field("SETORFC"));
  db::Query funcao(
      c_, "select data.create_attribute_if_not_exists('data', 'teste', 'outra', 'integer')");
  funcao.ExecSql();
  q.Open();
  EXPECT_NO_THROW(q.Field("OUTRA"));
}

TEST_F(PgConnectionTest, ClosingTheConnectionKeepsOpenWork) {
  c_.StartTransaction();
  c_.ExecuteDirect("INSERT INTO data.teste VALUES (1, 'a')");
  c_.Disconnect();
  EXPECT_EQ(Count(), 1);
}

TEST_F(PgConnectionTest, AStatementRunManyTimesIsPreparedOnce) {
  c_.ExecuteDirect("set search_path = data");
  db::Query q(c_, "INSERT INTO teste (id, nome) VALUES (:ID, :nome)");
  for (int i = 1; i <= 50; ++i) {
    q.SetParam("id", i);
    q.SetParam("NOME", "n" + std::to_string(i));
    q.ExecSql();
  }
  // Even a new query object with the same text reuses the server statement.
  db::Query again(c_, "INSERT INTO teste (id, nome) VALUES (:ID, :nome)");
  again.SetParam("id", 51);
  again.ExecSql();
  EXPECT_EQ(c_.prepare_count(), 1);
  EXPECT_EQ(Count(), 51);
}

TEST_F(PgConnectionTest, ResultsAreTypedAndNamedWithoutRegardToCase) {
  db::Query q(c_,
              "SELECT 7::int AS codigo, 2.5::numeric(10,2) AS preco, 'Ação'::varchar(8) AS nome, "
              "DATE '2024-03-01' AS dia, true AS ativo, NULL::text AS nada, :P::int + 1 AS soma");
  q.SetParam("p", 41);
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.Field("Codigo").AsInteger(), 7);
  EXPECT_DOUBLE_EQ(q.Field("PRECO").AsFloat(), 2.5);
  EXPECT_EQ(q.Field("nome").AsString(), "Ação");
  EXPECT_EQ(q.columns()[2].width, 8u);
  EXPECT_EQ(q.Field("dia").AsDateTime(), (db::DateTime{2024, 3, 1}));
  EXPECT_TRUE(q.Field("ativo").AsBoolean());
  EXPECT_TRUE(q.Field("nada").IsNull());
  EXPECT_EQ(q.Field("soma").AsInteger(), 42);
  q.Next();
  EXPECT_TRUE(q.Eof());
}

TEST_F(PgConnectionTest, ErrorsKeepTheServerTextAndSqlState) {
  try {
    c_.ExecuteDirect("SELECT * FROM tabela_que_nao_existe");
    FAIL() << "no error";
  } catch (const db::Error& e) {
    EXPECT_EQ(e.sqlstate(), "42P01");
    EXPECT_NE(std::string(e.what()).find("tabela_que_nao_existe"), std::string::npos);
    EXPECT_EQ(e.statement(), "SELECT * FROM tabela_que_nao_existe");
  }
}

TEST_F(PgConnectionTest, ATextMayHoldSeveralStatements) {
  db::Query q(c_,
              "set search_path = data; INSERT INTO teste VALUES (1, 'a'); "
              "INSERT INTO teste VALUES (2, 'b');");
  q.ExecSql();
  EXPECT_EQ(Count(), 2);
}

// Outside a transaction every sync of a pipeline would commit its rows
// alone: a refusal in the second thousand must not leave the first.
TEST_F(PgConnectionTest, RowsSentTogetherOutsideATransactionAreAllOrNothing) {
  db_.Exec("INSERT INTO teste VALUES (1500, 'antes')");
  auto ins = c_.Prepare("INSERT INTO data.teste (id) VALUES (:ID)");
  db::PendingWrites rows(c_);
  for (std::int64_t id = 1; id <= 2000; ++id) rows.Hold(*ins, {db::Value(id)});
  EXPECT_THROW(rows.Apply(), db::Error);
  EXPECT_EQ(Count(), 1);
  EXPECT_FALSE(c_.ServerInTransaction());
  rows.DropFrom(1499);
  rows.Apply();
  EXPECT_EQ(Count(), 1500);
}

TEST(PgConnect, FailuresGiveTheClientsTextAndNeverThePassword) {
  db::PgSettings wrong_password = testenv::Server();
  wrong_password.password = "senha-errada-123";
  db::PgSettings wrong_port = testenv::Server();
  wrong_port.port = "1";
  db::PgSettings missing_db = testenv::Server("banco_que_nao_existe");
  struct Case {
    db::PgSettings s;
    const char* expected;
  };
  for (const auto& c :
       {Case{wrong_password, "password authentication failed"},
        Case{wrong_port, "Connection refused"}, Case{missing_db, "banco_que_nao_existe"}}) {
    db::PgConnection conn;
    try {
      conn.Connect(c.s);
      ADD_FAILURE() << "connected";
    } catch (const db::ConnectionError& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find(c.expected), std::string::npos) << text;
      EXPECT_EQ(text.find(c.s.password), std::string::npos) << text;
    }
    EXPECT_FALSE(conn.connected());
  }
}

}  // namespace

namespace {

// Inside a work unit the program sees the transaction model it always saw,
// but nothing reaches other sessions before the unit ends, and how the unit
// ends decides what stays. Rows 1 and 2 are written before a commit point,
// row 3 after it; each case ends the unit its own way.
TEST_F(PgConnectionTest, AWorkUnitKeepsWhatItsEndSays) {
  struct Caso {
    const char* fim;
    const char* linhas;
  };
  const Caso casos[] = {
      {"concluir", "1,2,3"}, {"ate_o_ponto", "1,2"}, {"abandonar", ""}, {"desconectar", ""}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.fim);
    db_.Exec("DELETE FROM teste");
    if (!c_.connected()) c_.Connect(db_.settings());
    c_.BeginWorkUnit();
    c_.StartTransaction();
    c_.ExecuteDirect("INSERT INTO data.teste VALUES (1, 'a')");
    c_.ExecuteDirect("INSERT INTO data.teste VALUES (2, 'b')");
    c_.Commit();
    c_.StartTransaction();
    c_.ExecuteDirect("INSERT INTO data.teste VALUES (3, 'c')");
    EXPECT_EQ(Count(), 0);  // nothing is visible before the unit ends
    const std::string fim = caso.fim;
    if (fim == "concluir") c_.CommitWorkUnit(false);
    if (fim == "ate_o_ponto") c_.CommitWorkUnit(true);
    if (fim == "abandonar") c_.AbandonWorkUnit();
    if (fim == "desconectar") c_.Disconnect();
    EXPECT_EQ(db_.Scalar("SELECT coalesce(string_agg(id::text, ',' ORDER BY id), '') FROM teste"),
              caso.linhas);
    EXPECT_FALSE(c_.in_work_unit());
    if (c_.connected()) c_.EndAll();
  }
}

// Outside any level each statement is kept or undone alone, as the
// server's auto-commit would do; a rollback at depth 1 goes back to the last
// commit point only.
TEST_F(PgConnectionTest, InsideAWorkUnitStatementsAndLevelsBehaveAsWithoutIt) {
  c_.BeginWorkUnit();
  c_.ExecuteDirect("INSERT INTO data.teste VALUES (1, 'a')");
  EXPECT_THROW(c_.ExecuteDirect("INSERT INTO data.teste VALUES (1, 'dup')"), db::Error);
  auto ins = c_.Prepare("INSERT INTO data.teste VALUES (:ID, 'x')");
  ins->Execute({db::Value(std::int64_t{2})});
  EXPECT_THROW(ins->Execute({db::Value(std::int64_t{2})}), db::Error);
  EXPECT_THROW(c_.ExecuteDirect("SELECT 1 / (id - 2) FROM data.teste"), db::Error);
  EXPECT_FALSE(c_.ServerTransactionFailed());

  c_.StartTransaction();
  ins->Execute({db::Value(std::int64_t{3})});
  EXPECT_TRUE(c_.ServerInTransaction());
  c_.Rollback();
  EXPECT_FALSE(c_.ServerInTransaction());

  c_.StartTransaction();
  ins->Execute({db::Value(std::int64_t{4})});
  EXPECT_THROW(ins->Execute({db::Value(std::int64_t{4})}), db::Error);
  EXPECT_TRUE(c_.ServerTransactionFailed());
  EXPECT_THROW(c_.Commit(), db::Error);  // a failed level never passes for committed
  ins->Execute({db::Value(std::int64_t{5})});
  c_.CommitWorkUnit(false);
  EXPECT_EQ(db_.Scalar("SELECT string_agg(id::text, ',' ORDER BY id) FROM teste"), "1,2,5");
}

}  // namespace

namespace {

// Held rows of three statements, parents before children with foreign keys
// checked row by row, as a sale, its formulas and their ingredients are
// held. `chegada` numbers the rows as they reach the server.
class PendingWritesTest : public ::testing::Test {
 protected:
  static constexpr const char* kInsPai = "INSERT INTO pai (id) VALUES (:ID)";
  static constexpr const char* kInsFilho = "INSERT INTO filho (id, pai) VALUES (:ID, :PAI)";
  static constexpr const char* kInsNeto = "INSERT INTO neto (id, filho) VALUES (:ID, :FILHO)";
  static constexpr int kPais = 500;  // five rows each: 2,500 rows, three syncs

  void SetUp() override {
    db_.Exec(
        "CREATE SEQUENCE chegada; "
        "CREATE TABLE pai (id integer PRIMARY KEY, chegada bigint DEFAULT nextval('chegada')); "
        "CREATE TABLE filho (id integer PRIMARY KEY, pai integer NOT NULL REFERENCES pai, "
        "chegada bigint DEFAULT nextval('chegada')); "
        "CREATE TABLE neto (id integer PRIMARY KEY, filho integer NOT NULL REFERENCES filho, "
        "chegada bigint DEFAULT nextval('chegada'))");
    Connect();
  }
  void Connect() {
    c_.Connect(db_.settings());
    c_.ExecuteDirect("set search_path = data");
    pai_ = c_.Prepare(kInsPai);
    filho_ = c_.Prepare(kInsFilho);
    neto_ = c_.Prepare(kInsNeto);
  }

  // Per parent p: the parent, then for each of its children 2p-1 and 2p the
  // child and its grandchild (numbered as the child). Returns the rows in
  // the order held ("P1,F1,N1,F2,N2,P2,...").
  std::string HoldFamilies(db::PendingWrites& rows) {
    std::string order;
    auto hold = [&](db::Statement& st, const char* kind, const char* name, std::int64_t id,
                    std::int64_t parent) {
      std::vector<db::Value> params{db::Value(id)};
      if (parent != 0) params.emplace_back(parent);
      rows.Hold(st, std::move(params), std::string(name) + " " + std::to_string(id));
      order += (order.empty() ? "" : ",") + std::string(kind) + std::to_string(id);
    };
    for (std::int64_t p = 1; p <= kPais; ++p) {
      hold(*pai_, "P", "Pai", p, 0);
      for (std::int64_t f : {2 * p - 1, 2 * p}) {
        hold(*filho_, "F", "Filho", f, p);
        hold(*neto_, "N", "Neto", f, f);
      }
    }
    return order;
  }

  // The rows of the three tables as `c_` sees them, in arrival order.
  std::string Arrived() {
    db::Query q(c_,
                "SELECT coalesce(string_agg(k || id, ',' ORDER BY chegada), '') FROM ("
                "SELECT 'P' AS k, id, chegada FROM pai UNION ALL "
                "SELECT 'F', id, chegada FROM filho UNION ALL "
                "SELECT 'N', id, chegada FROM neto) t");
    q.Open();
    return q.FieldAt(0).AsString();
  }
  // Applies the held rows inside a work unit of their own; returns the
  // round trips the apply took.
  std::int64_t ApplyInWorkUnit(db::PendingWrites& rows) {
    c_.BeginWorkUnit();
    const std::int64_t before = c_.round_trips();
    rows.Apply();
    const std::int64_t round_trips = c_.round_trips() - before;
    c_.CommitWorkUnit(false);
    return round_trips;
  }
  std::string Counts(const testenv::TargetDb& db) {
    return db.Scalar(
        "SELECT (SELECT count(*) FROM pai) || '/' || (SELECT count(*) FROM filho) || '/' || "
        "(SELECT count(*) FROM neto)");
  }

  testenv::TargetDb db_;
  db::PgConnection c_;
  std::unique_ptr<db::Statement> pai_, filho_, neto_;
};

enum class Around { kAutoCommit, kTransaction, kWorkUnit };
struct AroundCase {
  Around around;
  const char* name;
};
constexpr AroundCase kArounds[] = {{Around::kAutoCommit, "auto-commit"},
                                   {Around::kTransaction, "inside a transaction"},
                                   {Around::kWorkUnit, "inside a work unit"}};

void Open(db::PgConnection& c, Around around) {
  if (around == Around::kTransaction) c.StartTransaction();
  if (around == Around::kWorkUnit) c.BeginWorkUnit();
}
void Close(db::PgConnection& c, Around around) {
  if (around == Around::kTransaction) c.Commit();
  if (around == Around::kWorkUnit) c.CommitWorkUnit(false);
}

// 2,500 rows alternating between three statements travel in one pipeline:
// three syncs, the three statements prepared once before it, and the
// control around the apply: BEGIN and COMMIT in auto-commit, a savepoint and
// its release inside a transaction; inside a work unit the unit answers
// them without the server.
TEST_F(PendingWritesTest, RowsOfAlternatingStatementsTravelTogetherInTheirOrder) {
  struct Case {
    AroundCase around;
    std::int64_t round_trips;
  };
  for (const Case& caso :
       {Case{kArounds[0], 2 + 3 + 3}, Case{kArounds[1], 2 + 3 + 3}, Case{kArounds[2], 0 + 3 + 3}}) {
    SCOPED_TRACE(caso.around.name);
    db_.Exec("DELETE FROM neto; DELETE FROM filho; DELETE FROM pai");
    Connect();  // the statements are not prepared yet
    db::PendingWrites rows(c_);
    const std::string held = HoldFamilies(rows);
    Open(c_, caso.around.around);
    const auto trips = c_.round_trips();
    const auto prepared = c_.prepare_count();
    rows.Apply();
    EXPECT_EQ(c_.round_trips() - trips, caso.round_trips);
    EXPECT_EQ(c_.prepare_count() - prepared, 3);
    EXPECT_EQ(rows.written(), 5u * kPais);
    EXPECT_TRUE(rows.empty());
    Close(c_, caso.around.around);
    EXPECT_EQ(Counts(db_), "500/1000/1000");
    EXPECT_EQ(Arrived(), held);
  }
}

// A duplicate grandchild in the second thousand rows: the apply leaves
// nothing of the batch and names the statement and the server's reason; the
// replay writes exactly the 1,502 rows before it (parents 1 to 301,
// children 1 to 601, grandchildren 1 to 600) and names the refused row.
TEST_F(PendingWritesTest, ARefusedRowLeavesNothingAndTheReplayStopsAtIt) {
  for (const AroundCase& caso : kArounds) {
    SCOPED_TRACE(caso.name);
    db_.Exec("DELETE FROM neto; DELETE FROM filho; DELETE FROM pai");
    db::PendingWrites rows(c_);
    HoldFamilies(rows);
    const std::size_t refused = 5 * 300 + 2;  // parent 301's first grandchild, 601
    rows.params(refused)[0] = db::Value(std::int64_t{1});
    Open(c_, caso.around);
    try {
      rows.Apply();
      ADD_FAILURE() << "the batch was accepted";
    } catch (const db::Error& e) {
      EXPECT_EQ(e.sqlstate(), "23505");
      EXPECT_EQ(e.statement(), kInsNeto);
      EXPECT_NE(std::string(e.what()).find("neto_pkey"), std::string::npos) << e.what();
    }
    EXPECT_EQ(rows.written(), 0u);
    EXPECT_EQ(rows.size(), 5u * kPais);
    EXPECT_FALSE(c_.ServerTransactionFailed());
    EXPECT_EQ(Arrived(), "");

    try {
      rows.ApplyOrReplay(db::PendingWrites::OnRefusal::kStop);
      ADD_FAILURE() << "the replay did not stop";
    } catch (const db::Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Neto 601: ", 0), 0u) << e.what();
      EXPECT_EQ(e.sqlstate(), "23505");
    }
    EXPECT_EQ(rows.written(), refused);
    EXPECT_TRUE(rows.empty());
    Close(c_, caso.around);
    EXPECT_EQ(Counts(db_), "301/601/600");
  }
}

// Sent grouped (parents, then children, then grandchildren): the same rows
// arrive, each table's in the order held, in a handful of statements — one
// COPY per table for plain inserts, multi-row inserts for an insert whose
// values hold an expression; a refusal is replayed row by row in the order
// held, so exactly the rows before the refused one stay.
TEST_F(PendingWritesTest, GroupedRowsTravelTogetherAndReplayInTheirOrder) {
  struct Case {
    const char* name;
    const char* pai;
    // Round trips of a block once the connection knows the statements:
    // three COPYs, or one sync for the multi-row inserts.
    std::int64_t round_trips;
  };
  for (const Case& caso :
       {Case{"by COPY", kInsPai, 3},
        Case{"as multi-row inserts", "INSERT INTO pai (id) VALUES (:ID + 0)", 1}}) {
    SCOPED_TRACE(caso.name);
    auto pai = c_.Prepare(caso.pai);
    std::unique_ptr<db::Statement> filho, neto;
    if (std::string(caso.pai) != kInsPai) {
      filho = c_.Prepare("INSERT INTO filho (id, pai) VALUES (:ID + 0, :PAI)");
      neto = c_.Prepare("INSERT INTO neto (id, filho) VALUES (:ID + 0, :FILHO)");
    }
    std::swap(pai_, pai);
    if (filho) std::swap(filho_, filho);
    if (neto) std::swap(neto_, neto);
    db::PendingWrites rows(c_);
    rows.GroupOnSend({pai_.get(), filho_.get(), neto_.get()});
    std::string expected;
    for (int block = 0; block < 2; ++block) {
      db_.Exec("DELETE FROM neto; DELETE FROM filho; DELETE FROM pai");
      HoldFamilies(rows);
      const std::int64_t round_trips = ApplyInWorkUnit(rows);
      if (block == 1) {
        EXPECT_EQ(round_trips, caso.round_trips);
      }
      EXPECT_EQ(Counts(db_), "500/1000/1000");
    }
    for (const char* k : {"P", "F", "N"}) {
      for (int i = 1; i <= (k[0] == 'P' ? kPais : 2 * kPais); ++i) {
        expected += (expected.empty() ? "" : ",") + std::string(k) + std::to_string(i);
      }
    }
    EXPECT_EQ(Arrived(), expected);

    db_.Exec("DELETE FROM neto; DELETE FROM filho; DELETE FROM pai");
    const std::string held = HoldFamilies(rows);
    const std::size_t refused = 5 * 300 + 2;  // parent 301's first grandchild, 601
    rows.params(refused)[0] = db::Value(std::int64_t{1});
    c_.BeginWorkUnit();
    try {
      rows.ApplyOrReplay(db::PendingWrites::OnRefusal::kStop);
      ADD_FAILURE() << "the replay did not stop";
    } catch (const db::Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Neto 601: ", 0), 0u) << e.what();
    }
    c_.CommitWorkUnit(false);
    EXPECT_EQ(Counts(db_), "301/601/600");
    std::size_t cut = 0;
    for (std::size_t i = 0; i < refused; ++i) cut = held.find(',', cut) + 1;
    EXPECT_EQ(Arrived(), held.substr(0, cut - 1));
    db_.Exec("DELETE FROM neto; DELETE FROM filho; DELETE FROM pai");
    std::swap(pai_, pai);
    if (filho) std::swap(filho_, filho);
    if (neto) std::swap(neto_, neto);
  }
}

// Loaded by COPY, every kind of value is stored exactly as the insert's own
// parameters store it: texts with the characters COPY escapes, a NUL, a
// character the server's encoding lacks, accents; numbers, dates, booleans,
// NULLs and the insert's constants. A table with a rule, which COPY would
// pass by, gets multi-row inserts.
TEST_F(PendingWritesTest, ValuesLoadedByCopyAreStoredAsTheInsertStoresThem) {
  db_.Exec(
      "CREATE TABLE valores (n integer, t varchar(40), x text, d numeric(12,4), f double "
      "precision, dt timestamp, b boolean, h time, z integer, c text, k integer); "
      "CREATE TABLE copia (LIKE valores); "
      "CREATE TABLE com_regra (LIKE valores); CREATE TABLE desviadas (LIKE valores); "
      "CREATE RULE desvia AS ON INSERT TO com_regra DO INSTEAD "
      "INSERT INTO desviadas VALUES (NEW.*)");
  const char* colunas = " (n, t, x, d, f, dt, b, h, z, c, k) VALUES ";
  const std::string valores =
      "(:N, :T, :X, :D, :F, :DT, :B, '00:00', null, 'it''s\\ a\tconstant', -7)";
  auto um_a_um = c_.Prepare(std::string("INSERT INTO valores") + colunas + valores);
  auto em_grupo = c_.Prepare(std::string("INSERT INTO copia") + colunas + valores);
  auto com_regra = c_.Prepare(std::string("INSERT INTO com_regra") + colunas + valores);
  std::vector<std::vector<db::Value>> linhas;
  const std::string textos[] = {"tab\there",
                                "new\nline\r\n",
                                "back\\slash \\N",
                                "\\.",
                                std::string("nul\0byte", 8),
                                "ação çé €",
                                "日本",
                                "",
                                "N"};
  for (std::size_t i = 0; i < std::size(textos); ++i) {
    const auto n = static_cast<std::int64_t>(i);
    linhas.push_back({db::Value(n), db::Value(textos[i]), db::Value(textos[(i + 1) % 9]),
                      db::Value(1234.56789 * static_cast<double>(i) - 3), db::Value(0.1 * n),
                      db::Value(db::DateTime{2024, 2, 29, 13, 5, static_cast<int>(i)}),
                      db::Value(i % 2 == 0)});
  }
  linhas.push_back({db::Value(std::int64_t{99}), db::Value(), db::Value(), db::Value(), db::Value(),
                    db::Value(), db::Value()});
  for (const auto& linha : linhas) um_a_um->Execute(linha);
  db::PendingWrites rows(c_);
  rows.GroupOnSend({em_grupo.get(), com_regra.get()});
  for (const auto& linha : linhas) {
    rows.Hold(*em_grupo, linha);
    rows.Hold(*com_regra, linha);
  }
  c_.BeginWorkUnit();
  rows.Apply();
  c_.CommitWorkUnit(false);
  for (const char* tabela : {"copia", "desviadas"}) {
    SCOPED_TRACE(tabela);
    EXPECT_EQ(db_.Scalar(std::string("SELECT count(*) FROM ") + tabela), "10");
    EXPECT_EQ(db_.Scalar(std::string("SELECT count(*) FROM (SELECT * FROM valores EXCEPT "
                                     "SELECT * FROM ") +
                         tabela + ") d"),
              "0");
  }
  EXPECT_EQ(db_.Scalar("SELECT count(*) FROM com_regra"), "0");
  EXPECT_EQ(db_.Scalar("SELECT x FROM copia WHERE n = 3"), std::string("nul?byte", 8));
  EXPECT_EQ(db_.Scalar("SELECT c FROM copia WHERE n = 99"), "it's\\ a\tconstant");
}

// A grouped insert numbered by a sequence gets the numbers its rows would
// get one insert at a time, in their order: by COPY, with the numbers for
// the block taken in one statement before it; where one sequence numbers
// two columns, as multi-row inserts, since the insert takes its numbers
// alternately. The sequence ends where the inserts leave it.
TEST_F(PendingWritesTest, ASequencesNumbersAreThoseTheInsertGivesRowByRow) {
  struct Case {
    const char* name;
    const char* values;  // the tuple, with SEQ for the sequence
    // Round trips of a block once the connection knows its statements (the
    // third): the numbers and the COPY, or one sync for the multi-row
    // inserts.
    std::int64_t round_trips;
  };
  for (const Case& caso :
       {Case{"by COPY", "(nextval('SEQ'), :N, null)", 2},
        Case{"as a sub-select, by COPY", "((SELECT NEXTVAL('data.SEQ')), :N, null)", 2},
        Case{"twice, as multi-row inserts", "(nextval('SEQ'), :N, nextval('SEQ'))", 1}}) {
    SCOPED_TRACE(caso.name);
    db_.Exec(
        "DROP TABLE IF EXISTS um, grupo; DROP SEQUENCE IF EXISTS s_um, s_grupo; "
        "CREATE SEQUENCE s_um START 10 INCREMENT 3; CREATE SEQUENCE s_grupo START 10 INCREMENT 3; "
        "CREATE TABLE um (id bigint, n integer, outro bigint); CREATE TABLE grupo (LIKE um)");
    const auto texto = [&](const char* tabela, const char* sequencia) {
      std::string t =
          std::string("INSERT INTO ") + tabela + " (id, n, outro) VALUES " + caso.values;
      for (std::size_t at; (at = t.find("SEQ")) != std::string::npos;) t.replace(at, 3, sequencia);
      return t;
    };
    auto um = c_.Prepare(texto("um", "s_um"));
    auto grupo = c_.Prepare(texto("grupo", "s_grupo"));
    db::PendingWrites rows(c_);
    rows.GroupOnSend({grupo.get()});
    for (int block = 0; block < 3; ++block) {
      for (std::int64_t n = 1; n <= 1500; ++n) {
        um->Execute({db::Value(n)});
        rows.Hold(*grupo, {db::Value(n)});
      }
      const std::int64_t round_trips = ApplyInWorkUnit(rows);
      if (block == 2) {
        EXPECT_EQ(round_trips, caso.round_trips);
      }
    }
    EXPECT_EQ(db_.Scalar("SELECT count(*) FROM grupo"), "4500");
    EXPECT_EQ(db_.Scalar("SELECT count(*) FROM (SELECT * FROM um EXCEPT SELECT * FROM grupo) d"),
              "0");
    EXPECT_EQ(db_.Scalar("SELECT max(id) FROM grupo"), db_.Scalar("SELECT max(id) FROM um"));
    EXPECT_EQ(db_.Scalar("SELECT last_value FROM s_grupo"),
              db_.Scalar("SELECT last_value FROM s_um"));
  }
}

// A text of several statements cannot share the pipeline: it runs in its
// place, so the child after it finds the parents it inserted.
TEST_F(PendingWritesTest, ATextOfSeveralStatementsRunsInItsPlace) {
  auto varios = c_.Prepare("INSERT INTO pai (id) VALUES (2); INSERT INTO pai (id) VALUES (3)");
  db::PendingWrites rows(c_);
  rows.Hold(*pai_, {db::Value(std::int64_t{1})});
  rows.Hold(*varios, {});
  rows.Hold(*filho_, {db::Value(std::int64_t{1}), db::Value(std::int64_t{3})});
  rows.Hold(*neto_, {db::Value(std::int64_t{1}), db::Value(std::int64_t{1})});
  rows.Apply();
  EXPECT_EQ(Arrived(), "P1,P2,P3,F1,N1");
}

TEST_F(PendingWritesTest, AStatementOfAnotherConnectionIsRefusedBeforeAnythingIsSent) {
  db::PgConnection other;
  other.Connect(db_.settings());
  auto alheio = other.Prepare("INSERT INTO data.pai (id) VALUES (:ID)");
  db::PendingWrites rows(c_);
  rows.Hold(*pai_, {db::Value(std::int64_t{1})});
  rows.Hold(*alheio, {db::Value(std::int64_t{2})});
  try {
    rows.Apply();
    ADD_FAILURE() << "the rows were sent";
  } catch (const db::Error& e) {
    EXPECT_EQ(e.statement(), alheio->sql());
  }
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_EQ(Counts(db_), "0/0/0");
}

// While a block is sent in the background the connection is the block's:
// a read, a statement or a commit point the routine asks before waiting
// for it is refused at once, and nothing of it reaches the server. Once
// the block is waited for, the target answers again.
TEST_F(PendingWritesTest, AskingTheTargetWhileABlockIsInFlightIsRefused) {
  c_.BeginWorkUnit();
  migrations::EnvioEmParalelo envio(c_, {pai_.get(), filho_.get(), neto_.get()});
  db::PendingWrites rows(c_);
  HoldFamilies(rows);
  envio.Enviar(rows);
  EXPECT_TRUE(rows.empty());
  const struct {
    const char* name;
    std::function<void()> ask;
  } asks[] = {
      {"a read", [&] { db::Query(c_, "SELECT count(*) FROM pai").Open(); }},
      {"a statement", [&] { c_.ExecuteDirect("INSERT INTO pai (id) VALUES (9999)"); }},
      {"a prepared statement", [&] { pai_->Execute({db::Value(std::int64_t{9998})}); }},
      {"a commit point", [&] { c_.CommitPoint(); }},
      {"other held rows",
       [&] {
         db::PendingWrites other(c_);
         other.Hold(*pai_, {db::Value(std::int64_t{9997})});
         other.Apply();
       }},
  };
  for (const auto& a : asks) {
    try {
      a.ask();
      ADD_FAILURE() << a.name << " ran beside the block in flight";
    } catch (const db::Error& e) {
      EXPECT_EQ(e.sqlstate(), "55000") << a.name << ": " << e.what();
    }
  }
  envio.Aguardar();
  EXPECT_FALSE(envio.falhou());
  db::Query seen(c_, "SELECT count(*) FROM pai");
  seen.Open();
  EXPECT_EQ(seen.FieldAt(0).AsInteger(), kPais);
  c_.CommitWorkUnit(false);
  EXPECT_EQ(Counts(db_), "500/1000/1000");
  EXPECT_EQ(db_.Scalar("SELECT count(*) FROM pai WHERE id > 9000"), "0");
}

// The program's sum of doubles is the server's sum() of the same doubles
// sent as parameters to a numeric column: digits and display scale; a sum
// it cannot hold exactly is unknown, not wrong.
TEST_F(PgConnectionTest, ANumericSumIsTheServersSumOfTheSameDoubles) {
  struct Caso {
    std::vector<double> termos;
    bool conhecida;
  };
  const double minimo = std::numeric_limits<double>::denorm_min();
  const std::vector<Caso> casos = {
      {.termos = {}, .conhecida = true},
      {.termos = {1.5, 2.5}, .conhecida = true},
      {.termos = {0.1, 0.2}, .conhecida = true},
      {.termos = {1e-05, 1, 250}, .conhecida = true},
      {.termos = {0.30000000000000004, 3}, .conhecida = true},
      {.termos = {1.5e20, 0.125}, .conhecida = true},
      {.termos = {-2.25, 1}, .conhecida = true},
      {.termos = {0.5, -0.5}, .conhecida = true},
      {.termos = {123456.78901, 0.00001, 99999999.5}, .conhecida = true},
      {.termos = {1e300}, .conhecida = false},
      {.termos = {1, minimo}, .conhecida = false},
      {.termos = {1, std::numeric_limits<double>::quiet_NaN()}, .conhecida = false},
  };
  db_.Exec("CREATE TABLE quantidades (caso integer, q numeric)");
  db::Query insere(c_, "INSERT INTO data.quantidades VALUES (:caso, :q)");
  for (std::size_t i = 0; i < casos.size(); ++i) {
    db::NumericSum soma;
    for (const double t : casos[i].termos) {
      soma.Add(t);
      if (!std::isfinite(t)) continue;
      insere.SetParam("caso", static_cast<std::int64_t>(i));
      insere.SetParam("q", t);
      insere.ExecSql();
    }
    ASSERT_EQ(soma.known(), casos[i].conhecida) << "case " << i;
    if (!soma.known()) continue;
    EXPECT_EQ(soma.Text(), db_.Scalar("SELECT coalesce(sum(q)::text, '0') FROM quantidades "
                                      "WHERE caso = " +
                                      std::to_string(i)))
        << "case " << i;
  }
}

}  // namespace
