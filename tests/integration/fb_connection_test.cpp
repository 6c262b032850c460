#include "db/fb_connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "db/encoding.h"
#include "db/error.h"
#include "db/query.h"
#include "db/read_ahead.h"
#include "support/test_env.h"

namespace {

// Every byte value stored in a charset NONE column, one row per byte.
const char* kAllBytes = R"(
CREATE TABLE T_BYTES (B INTEGER NOT NULL PRIMARY KEY, C VARCHAR(1));
SET TERM ^ ;
EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN
  WHILE (I < 256) DO BEGIN INSERT INTO T_BYTES VALUES (:I, ASCII_CHAR(:I)); I = I + 1; END
END^
SET TERM ; ^
)";

const char* kTypes = R"(
CREATE TABLE T_TIPOS (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), SIGLA CHAR(4),
  PRECO NUMERIC(15,4), PESO DOUBLE PRECISION, DATA TIMESTAMP, DIA DATE, OBS BLOB SUB_TYPE 1);
INSERT INTO T_TIPOS VALUES (1, 'Jo' || ASCII_CHAR(227) || 'o D''Ávila', 'AB', 12.3456, 0.25,
  '2024-05-06 07:08:09', '2023-12-31', 'linha 1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'linha 2');
INSERT INTO T_TIPOS (CODIGO) VALUES (2);
INSERT INTO T_TIPOS (CODIGO, NOME) VALUES (3, 'terceiro');
)";

// A source file made from `sql` in a directory of its own, attached through
// the embedded engine; the attachment ends before the directory goes.
struct FonteLocal {
  explicit FonteLocal(const char* sql) {
    testenv::MakeFirebirdDb(arquivo, sql);
    conexao.Connect(testenv::Embedded(arquivo));
  }
  testenv::TempDir dir;
  std::filesystem::path arquivo{dir.path() / "fonte.fdb"};
  db::FbConnection conexao;
};

TEST(FbConnection, ReadsTypedValuesFromALocalFile) {
  FonteLocal fonte(kTypes);
  db::FbConnection& c = fonte.conexao;
  db::Query q(c, "SELECT * FROM T_TIPOS WHERE CODIGO >= :VMI_DE ORDER BY CODIGO");
  q.SetParam("vmi_de", 1);
  q.Open();
  EXPECT_EQ(q.RecordCount(), 3);  // counted by the server, rows still streamed
  EXPECT_EQ(q.Field("nome").AsString(), "João D'Ávila");
  EXPECT_EQ(q.Field("SIGLA").AsString(), "AB  ");
  EXPECT_DOUBLE_EQ(q.Field("PRECO").AsFloat(), 12.3456);
  EXPECT_DOUBLE_EQ(q.Field("PESO").AsFloat(), 0.25);
  EXPECT_EQ(q.Field("DATA").AsDateTime(), (db::DateTime{2024, 5, 6, 7, 8, 9}));
  EXPECT_EQ(q.Field("DIA").AsDateTime(), (db::DateTime{2023, 12, 31}));
  EXPECT_EQ(q.Field("OBS").AsString(), "linha 1\r\nlinha 2");
  EXPECT_EQ(q.columns()[1].width, 30u);
  q.Next();
  EXPECT_TRUE(q.Field("NOME").IsNull());
  EXPECT_TRUE(q.Field("DATA").IsNull());
  EXPECT_EQ(db::DateOrZero(q.Field("DATA")), db::Value(db::kDataZero));
  q.Next();
  q.Next();
  EXPECT_TRUE(q.Eof());
  // Opened again with other parameters, the same statement serves.
  q.SetParam("VMI_DE", 3);
  q.Open();
  EXPECT_EQ(q.Field("NOME").AsString(), "terceiro");
  EXPECT_EQ(q.RecordCount(), 1);
}

TEST(FbConnection, TextParametersReachTheSourceAsWindows1252) {
  FonteLocal fonte(kTypes);
  db::FbConnection& c = fonte.conexao;
  db::Query q(c, "SELECT CODIGO FROM T_TIPOS WHERE NOME = :VMS_NOME OR DATA = :D");
  q.SetParam("VMS_NOME", "João D'Ávila");
  q.SetParam("D", db::DateTime{2099, 1, 1});
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.Field("CODIGO").AsInteger(), 1);
}

// All 256 byte values travel from a Firebird NONE column to a PostgreSQL
// text column: defined characters arrive as themselves, the five undefined
// bytes and NUL (which PostgreSQL text cannot hold) as "?".
TEST(FbConnection, EveryByteValueRoundTripsToTheTarget) {
  testenv::TempDir dir;
  const auto file = dir.path() / "bytes.fdb";
  testenv::MakeFirebirdDb(file, kAllBytes);
  testenv::TargetDb target;
  target.Exec("CREATE TABLE bytes (b integer primary key, c varchar(1))");

  db::FbConnection origem;
  origem.Connect(testenv::Embedded(file));
  db::PgConnection destino;
  destino.Connect(target.settings());
  db::Query in(origem, "SELECT B, C FROM T_BYTES ORDER BY B");
  db::Query out(destino, "INSERT INTO data.bytes (b, c) VALUES (:B, :C)");
  int rows = 0;
  for (in.Open(); !in.Eof(); in.Next(), ++rows) {
    out.SetParam("B", in.Field("B"));
    out.SetParam("C", in.Field("C"));
    out.ExecSql();
  }
  EXPECT_EQ(rows, 256);
  // Code points as the server stores them, worked out from the code page.
  const std::pair<int, int> expected[] = {
      {0, '?'},    {65, 65},    {0x80, 0x20AC}, {0x81, '?'},  {0x8D, '?'},  {0x8F, '?'},
      {0x90, '?'}, {0x9D, '?'}, {0x9F, 0x178},  {0xA0, 0xA0}, {0xE7, 0xE7}, {0xFF, 0xFF}};
  for (const auto& [byte, code_point] : expected) {
    EXPECT_EQ(target.Scalar("SELECT ascii(c) FROM bytes WHERE b = " + std::to_string(byte)),
              std::to_string(code_point))
        << "byte " << byte;
  }
  db::Query back(destino, "SELECT b, c FROM data.bytes ORDER BY b");
  for (back.Open(); !back.Eof(); back.Next()) {
    const int b = static_cast<int>(back.Field("b").AsInteger());
    const bool lost = b == 0 || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(back.Field("c").AsString(), lost ? "?" : db::Cp1252ToUtf8(byte)) << "byte " << b;
  }
}

// Read ahead, in blocks smaller than the result, the rows come in the
// source's order, and a row the source cannot give fails where it stands,
// after every row before it; a cursor left half read closes at once.
TEST(FbConnection, RowsReadAheadComeInOrderAndAFailureWhereItStands) {
  FonteLocal fonte(kAllBytes);
  db::FbConnection& origem = fonte.conexao;
  // Walked through the key's index, so each row is computed as it is fetched.
  auto todas = origem.Prepare("SELECT B, C FROM T_BYTES ORDER BY B");
  auto com_falha = origem.Prepare("SELECT B, 100 / (B - 200) AS Q FROM T_BYTES ORDER BY B");
  for (const std::size_t por_bloco : {1u, 7u, 256u, 1000u}) {
    SCOPED_TRACE(por_bloco);
    db::ReadAheadCursor c(todas->Open({}), por_bloco, 2);
    ASSERT_EQ(c.columns().size(), 2u);
    std::vector<db::Value> row;
    int b = 0;
    for (; c.Fetch(row); ++b) {
      ASSERT_EQ(row.at(0).AsInteger(), b);
      EXPECT_EQ(row.at(1).AsString(), db::Cp1252ToUtf8(std::string(1, static_cast<char>(b))));
    }
    EXPECT_EQ(b, 256);
    EXPECT_FALSE(c.Fetch(row));

    db::ReadAheadCursor f(com_falha->Open({}), por_bloco, 2);
    b = 0;
    try {
      for (; f.Fetch(row); ++b) ASSERT_EQ(row.at(0).AsInteger(), b);
      ADD_FAILURE() << "no failure";
    } catch (const db::Error& e) {
      EXPECT_NE(std::string(e.what()).find("divi"), std::string::npos) << e.what();
    }
    EXPECT_EQ(b, 200);
    EXPECT_FALSE(f.Fetch(row));  // raised once; the cursor has ended
  }
  // Destroyed with its reader waiting on a full queue.
  { db::ReadAheadCursor meio(todas->Open({}), 3, 1); }
  // Through a query, rows read ahead serve as read one by one, and are not
  // counted behind the reader's back.
  db::Query q(origem, "SELECT B FROM T_BYTES WHERE B >= :DE ORDER BY B");
  q.SetReadAhead(true);
  q.SetParam("DE", 250);
  int n = 0;
  for (q.Open(); !q.Eof(); q.Next()) EXPECT_EQ(q.Field("b").AsInteger(), 250 + n++);
  EXPECT_EQ(n, 6);
  EXPECT_THROW(q.RecordCount(), db::Error);
  // Read ahead from a row on: the rows after it come as before.
  db::Query depois(origem, "SELECT B FROM T_BYTES WHERE B >= :DE ORDER BY B");
  depois.SetParam("DE", 250);
  depois.Open();
  depois.Next();
  depois.ReadAheadFromHere();
  for (n = 1; !depois.Eof(); depois.Next()) EXPECT_EQ(depois.Field("b").AsInteger(), 250 + n++);
  EXPECT_EQ(n, 6);
}

// A caller that waits for rows read ahead is told once it has waited a
// while, and again when they came: the slow row here is computed by the
// source for a good fraction of a second.
TEST(FbConnection, AWaitForRowsReadAheadIsToldWhenItLasts) {
  FonteLocal fonte(kAllBytes);
  db::FbConnection& origem = fonte.conexao;
  db::Query q(origem,
              "SELECT B, CASE WHEN B = 100 THEN (SELECT COUNT(*) FROM T_BYTES X, T_BYTES Y, "
              "T_BYTES Z WHERE Z.B < 32) END AS LENTO FROM T_BYTES ORDER BY B");
  std::vector<std::pair<bool, int>> avisos;  // told what, waiting for which row
  int linha = 0;
  q.SetReadAheadWait(std::chrono::milliseconds(100),
                     [&](bool esperando) { avisos.emplace_back(esperando, linha + 1); });
  q.SetReadAhead(true);
  for (q.Open(); !q.Eof(); q.Next()) {
    ASSERT_EQ(q.FieldAt(0).AsInteger(), linha);
    ++linha;
  }
  EXPECT_EQ(linha, 256);
  // Told in pairs, each wait ended; one of them the wait for the first
  // block of rows, which holds the slow one (a block is 256 rows).
  ASSERT_FALSE(avisos.empty());
  ASSERT_EQ(avisos.size() % 2, 0u);
  bool pela_lenta = false;
  for (std::size_t i = 0; i < avisos.size(); i += 2) {
    EXPECT_TRUE(avisos[i].first);
    EXPECT_FALSE(avisos[i + 1].first);
    EXPECT_EQ(avisos[i].second, avisos[i + 1].second);
    if (avisos[i].second == 1) pela_lenta = true;
  }
  EXPECT_TRUE(pela_lenta) << avisos.front().second;
  // Without a wait long enough, nothing is told.
  avisos.clear();
  db::Query rapida(origem, "SELECT B FROM T_BYTES ORDER BY B");
  rapida.SetReadAheadWait(std::chrono::seconds(30),
                          [&](bool esperando) { avisos.emplace_back(esperando, 0); });
  rapida.SetReadAhead(true);
  for (rapida.Open(); !rapida.Eof(); rapida.Next()) {
  }
  EXPECT_TRUE(avisos.empty());
}

// A reading the source is still computing stops with an error when another
// thread cancels it, and the attachment serves the next reading.
TEST(FbConnection, CancellingStopsAReadingStillRunning) {
  FonteLocal fonte(kTypes);
  db::FbConnection& origem = fonte.conexao;
  // Billions of rows to count: it ends only when cancelled.
  auto longa =
      origem.Prepare("SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C, RDB$FIELDS D");
  auto contagem = std::async(std::launch::async, [&] {
    auto c = longa->Open({});
    std::vector<db::Value> row;
    c->Fetch(row);
  });
  // Cancelling before the reading has begun cancels nothing: asked again
  // until it ends.
  while (contagem.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    origem.CancelOperation();
  }
  EXPECT_THROW(contagem.get(), db::Error);
  db::Query q(origem, "SELECT CODIGO FROM T_TIPOS ORDER BY CODIGO");
  q.Open();
  EXPECT_EQ(q.Field("CODIGO").AsInteger(), 1);
}

TEST(FbConnection, ReadsOverTcpFromAServer) {
  testenv::TempDir dir;
  const auto file = dir.path() / "tcp.fdb";
  testenv::MakeFirebirdDb(file, kTypes);
  db::FbSettings s;
  s.host = testenv::RequireEnv("FB_HOST");
  s.port = testenv::RequireEnv("FB_PORT");
  s.database = file.string();
  s.user = "SYSDBA";
  s.password = testenv::RequireEnv("ISC_PASSWORD");
  db::FbConnection c;
  c.Connect(s);
  db::Query q(c, "SELECT COUNT(*) AS N, MAX(NOME) AS M FROM T_TIPOS");
  q.Open();
  EXPECT_EQ(q.Field("N").AsInteger(), 3);
  EXPECT_EQ(q.Field("M").AsString(), "terceiro");
}

TEST(FbConnection, FailuresGiveTheClientsTextAndNeverThePassword) {
  testenv::TempDir dir;
  const auto file = dir.path() / "ok.fdb";
  testenv::MakeFirebirdDb(file, kTypes);
  const auto not_a_db = dir.path() / "texto.fdb";
  std::ofstream(not_a_db) << std::string(40000, 'x');
  // A database of an older on-disk structure (as a 2.1 file is): the ODS
  // major version in the header page set back to 11.
  const auto old_ods = dir.path() / "antigo.fdb";
  std::filesystem::copy_file(file, old_ods);
  {
    std::fstream f(old_ods, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(18);
    f.write("\x0b\x80", 2);
  }

  db::FbSettings tcp;
  tcp.host = testenv::RequireEnv("FB_HOST");
  tcp.port = testenv::RequireEnv("FB_PORT");
  tcp.database = file.string();
  tcp.user = "SYSDBA";
  db::FbSettings wrong_password = tcp;
  wrong_password.password = "senha-errada-987";
  db::FbSettings wrong_port = tcp;
  wrong_port.port = "1";
  wrong_port.password = "outra-senha-555";

  struct Case {
    db::FbSettings s;
    const char* expected;
  };
  for (const auto& c : {Case{wrong_password, "password"}, Case{wrong_port, "connect"},
                        Case{testenv::Embedded(dir.path() / "nao_existe.fdb"), "nao_existe.fdb"},
                        Case{testenv::Embedded(not_a_db), "is not a valid database"},
                        Case{testenv::Embedded(old_ods), "unsupported on-disk structure"}}) {
    db::FbConnection conn;
    try {
      conn.Connect(c.s);
      ADD_FAILURE() << "connected to " << c.s.database;
    } catch (const db::ConnectionError& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find(c.expected), std::string::npos) << text;
      if (!c.s.password.empty()) {
        EXPECT_EQ(text.find(c.s.password), std::string::npos) << text;
      }
    }
    EXPECT_FALSE(conn.connected());
  }
}

}  // namespace
