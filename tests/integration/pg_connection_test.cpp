#include <gtest/gtest.h>

#include "db/error.h"
#include "db/query.h"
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

TEST_F(PgConnectionTest, CommitWorkEndsTheServerTransactionWhateverTheDepth) {
  c_.StartTransaction();
  c_.StartTransaction();
  c_.ExecuteDirect("INSERT INTO data.teste VALUES (1, 'antes')");
  db::Query commit_work(c_, "commit work");
  commit_work.ExecSql();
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
  EXPECT_TRUE(q.HasField("SETORFC"));
  db::Query funcao(
      c_, "select data.create_attribute_if_not_exists('data', 'teste', 'outra', 'integer')");
  funcao.ExecSql();
  q.Open();
  EXPECT_TRUE(q.HasField("OUTRA"));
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
