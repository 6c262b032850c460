/*
 * Drives a db::Dataset against a real PostgreSQL table to pin down how appended and edited rows
 * become SQL. A test opens a query, sets fields by name and posts. Without the cached flag the
 * statement goes out at Post, while with it rows wait in memory until ApplyUpdates. Writes go
 * through c_, and results are read back through db_, so the checks see only committed data.
 */
#include "db/dataset.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "db/error.h"
#include "support/test_env.h"

namespace {

// The INSERT names all five columns, so each needs a bound value even when a test sets only one or
// two. The UPDATE writes nome alone.
const db::UpdateSql kUsTeste{
    "INSERT INTO teste (id, nome, obs, texto, situacao) VALUES (:ID, :NOME, :OBS, :TEXTO, "
    ":SITUACAO)",
    "UPDATE teste SET nome = :NOME WHERE id = :OLD_ID", ""};

class DatasetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.Exec(
        "CREATE TABLE teste (id integer primary key, nome varchar(5), obs varchar(300), "
        "texto text, situacao char(1) default 'A')");
    c_.Connect(db_.settings());
    // The statements say plain teste, which this session must resolve to data.teste.
    c_.ExecuteDirect("set search_path = data");
  }
  std::string Scalar(const std::string& sql) { return db_.Scalar(sql); }
  testenv::TargetDb db_;
  db::PgConnection c_;
};

TEST_F(DatasetTest, PostInsertsEveryParameterAndUnsetFieldsAreNull) {
  // No row has id -1, so the result is empty but still describes the columns.
  db::Dataset ds(c_, "SELECT * FROM teste WHERE id = -1", kUsTeste);
  ds.Open();
  ds.Append();
  ds.Set("id", 1);
  ds.Set("Nome", "Ana");
  ds.Post();
  EXPECT_EQ(Scalar("SELECT nome FROM teste WHERE id = 1"), "Ana");
  // The column default does not apply to a field the routine did not set.
  EXPECT_EQ(Scalar("SELECT count(*) FROM teste WHERE situacao IS NULL AND obs IS NULL"), "1");
}

TEST_F(DatasetTest, TextsAreCutInCharactersToTheFieldWidth) {
  db::Dataset ds(c_, "SELECT * FROM teste WHERE id = -1", kUsTeste);
  ds.Open();
  const std::string longo(2000, 'x');
  ds.Append();
  ds.Set("ID", 1);
  // Seven letters of two UTF-8 bytes each: five characters take ten bytes, while a cut at five
  // bytes would split the third letter.
  ds.Set("NOME", "ÁÉÍÓÚÇÃ");  // declared varchar(5)
  ds.Set("TEXTO", longo);     // no declared width: never cut
  ds.Post();
  EXPECT_EQ(Scalar("SELECT nome FROM teste"), "ÁÉÍÓÚ");
  EXPECT_EQ(Scalar("SELECT length(texto) FROM teste"), "2000");
}

TEST_F(DatasetTest, EditPostsTheModifyStatementWithOldValues) {
  db_.Exec("INSERT INTO teste (id, nome) VALUES (5, 'velho')");
  db::Dataset ds(c_, "SELECT * FROM teste WHERE id = :VMI_ID", kUsTeste);
  ds.SetParam("vmi_id", 5);
  ds.Open();
  ASSERT_FALSE(ds.Eof());
  ds.Edit();
  ds.Set("ID", 6);  // OLD_ID still finds the row
  ds.Set("NOME", "novo");
  ds.Post();
  // The new ID 6 is not in the UPDATE's SET list, so the row keeps id 5.
  EXPECT_EQ(Scalar("SELECT nome FROM teste WHERE id = 5"), "novo");
}

TEST_F(DatasetTest, CachedRowsAreHeldUntilAppliedAndSentTogether) {
  db::Dataset ds(c_, "SELECT * FROM teste WHERE id = -1", kUsTeste, true);
  ds.Open();
  for (int i = 1; i <= 2500; ++i) {
    ds.Append();
    ds.Set("ID", i);
    ds.Set("NOME", "n");
    ds.Post();
  }
  ds.Append();  // a row still being edited is posted by the apply
  ds.Set("ID", 2501);
  EXPECT_EQ(Scalar("SELECT count(*) FROM teste"), "0");
  EXPECT_EQ(ds.PendingCount(), 2500u);
  const auto trips_before = c_.round_trips();
  ds.ApplyUpdates();
  EXPECT_EQ(Scalar("SELECT count(*) FROM teste"), "2501");
  EXPECT_EQ(ds.PendingCount(), 0u);
  // One trip per row would cost at least 2501.
  EXPECT_LT(c_.round_trips() - trips_before, 10);
}

TEST_F(DatasetTest, AFailedApplyWritesNothingAndKeepsTheRowsHeld) {
  // The third cached row will hit this primary key after rows 1 and 2 were accepted.
  db_.Exec("INSERT INTO teste (id) VALUES (3)");
  for (bool in_transaction : {false, true}) {
    SCOPED_TRACE(in_transaction ? "inside a transaction" : "auto-commit");
    if (in_transaction) c_.StartTransaction();
    db::Dataset ds(c_, "SELECT * FROM teste WHERE id = -1", kUsTeste, true);
    ds.Open();
    for (int id : {1, 2, 3}) {
      ds.Append();
      ds.Set("ID", id);
      ds.Post();
    }
    EXPECT_THROW(ds.ApplyUpdates(), db::Error);
    EXPECT_EQ(ds.PendingCount(), 3u);
    if (in_transaction) {
      // The transaction is still usable after the failed apply.
      c_.ExecuteDirect("INSERT INTO teste (id) VALUES (10)");
      // Had rows 1 and 2 survived the failed apply, this commit would make them visible to the
      // count below.
      c_.Commit();
    }
    EXPECT_EQ(Scalar("SELECT count(*) FROM teste WHERE id IN (1, 2)"), "0");
  }
  EXPECT_EQ(Scalar("SELECT count(*) FROM teste WHERE id = 10"), "1");
}

TEST_F(DatasetTest, ALockConflictWaitsAndStartsAgainWritingTheRowsOnce) {
  // Milliseconds: a single attempt gives up at 150 while the lock is held for about 700, so only
  // repeated attempts succeed.
  c_.ExecuteDirect("SET lock_timeout = 150");
  db::Dataset ds(c_, "SELECT * FROM teste WHERE id = -1", kUsTeste, true);
  ds.Open();
  for (int id : {1, 2}) {
    ds.Append();
    ds.Set("ID", id);
    ds.Post();
  }
  db::PgConnection other;
  other.Connect(db_.settings());
  other.StartTransaction();
  other.ExecuteDirect("LOCK TABLE data.teste IN ACCESS EXCLUSIVE MODE");
  std::thread release([&other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    other.Commit();
  });
  const auto start = std::chrono::steady_clock::now();
  ds.ApplyUpdates();
  const auto waited = std::chrono::steady_clock::now() - start;
  release.join();
  // The 100 ms of slack covers the release thread starting its sleep before the clock is read.
  EXPECT_GE(waited, std::chrono::milliseconds(600));
  EXPECT_EQ(Scalar("SELECT count(*) FROM teste"), "2");
}

}  // namespace
