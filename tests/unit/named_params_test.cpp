#include "db/named_params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using db::ParamStyle;
using db::ParseNamedParams;

struct Case {
  const char* sql;
  ParamStyle style;
  const char* text;
  std::vector<std::string> params;
  bool multiple;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.sql;
}

class NamedParamsTest : public ::testing::TestWithParam<Case> {};

TEST_P(NamedParamsTest, RewritesOnlyRealParameters) {
  const Case& c = GetParam();
  const auto parsed = ParseNamedParams(c.sql, c.style);
  EXPECT_EQ(parsed.text, c.text);
  EXPECT_EQ(parsed.params, c.params);
  EXPECT_EQ(parsed.multiple_statements, c.multiple);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamedParamsTest,
    ::testing::Values(
        Case{"SELECT * FROM T WHERE A = :VMI_A AND B = :vms_b",
             ParamStyle::kDollar,
             "SELECT * FROM T WHERE A = $1 AND B = $2",
             {"VMI_A", "VMS_B"},
             false},
        // A repeated name, in any case, reuses its number on PostgreSQL...
        Case{"UPDATE T SET X = :x WHERE Y = :Y OR Z = :X",
             ParamStyle::kDollar,
             "UPDATE T SET X = $1 WHERE Y = $2 OR Z = $1",
             {"X", "Y"},
             false},
        // ...and is bound once per occurrence on Firebird.
        Case{"UPDATE T SET X = :x WHERE Y = :Y OR Z = :X",
             ParamStyle::kQuestion,
             "UPDATE T SET X = ? WHERE Y = ? OR Z = ?",
             {"X", "Y", "X"},
             false},
        Case{"SELECT :a::integer, x::text FROM t",
             ParamStyle::kDollar,
             "SELECT $1::integer, x::text FROM t",
             {"A"},
             false},
        Case{"SELECT ':not', 'it''s :no', \":nope\" FROM t WHERE a = :yes",
             ParamStyle::kDollar,
             "SELECT ':not', 'it''s :no', \":nope\" FROM t WHERE a = $1",
             {"YES"},
             false},
        Case{"SELECT E'\\' :no' , :p", ParamStyle::kDollar, "SELECT E'\\' :no' , $1", {"P"}, false},
        Case{"SELECT 1 -- :comment\n, :p /* :block */",
             ParamStyle::kDollar,
             "SELECT 1 -- :comment\n, $1 /* :block */",
             {"P"},
             false},
        Case{"DO $body$ BEGIN x := :n; END $body$",
             ParamStyle::kDollar,
             "DO $body$ BEGIN x := :n; END $body$",
             {},
             false},
        Case{"SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE X = :P",
             ParamStyle::kQuestion,
             "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE X = ?",
             {"P"},
             false},
        Case{"SELECT a[1:2] FROM t", ParamStyle::kDollar, "SELECT a[1:2] FROM t", {}, false},
        Case{"set search_path = data; select 1;",
             ParamStyle::kDollar,
             "set search_path = data; select 1;",
             {},
             true},
        Case{"select 1; -- done\n", ParamStyle::kDollar, "select 1; -- done\n", {}, false},
        Case{"insert into t values (';', :a)",
             ParamStyle::kDollar,
             "insert into t values (';', $1)",
             {"A"},
             false}));

// A single-row insert repeated for several rows: copy r numbers its
// placeholders after copy r - 1; quoted texts (with ':' or '$' in them) and
// sub-selects are copied as they are. Anything that is not an insert ending
// with its values tuple has no multi-row form.
TEST(NamedParams, MultiRowInsertRepeatsTheValuesTuple) {
  struct Caso {
    const char* sql;
    std::size_t rows;
    const char* expected;
  };
  for (const Caso& c : {
           Caso{"INSERT INTO t (a, b) VALUES (:A, :B)", 3,
                "INSERT INTO t (a, b) VALUES ($1, $2),\n($3, $4),\n($5, $6)"},
           Caso{"insert into t (a, h, v, w) values (:a, '00:00', :v, :V)\n", 2,
                "insert into t (a, h, v, w) values ($1, '00:00', $2, $2),\n($3, '00:00', $4, $4)"},
           Caso{"insert into m (c, d) values ((SELECT NEXTVAL('s')), :d)", 2,
                "insert into m (c, d) values ((SELECT NEXTVAL('s')), $1),\n((SELECT "
                "NEXTVAL('s')), $2)"},
           Caso{"insert into t (a) values (':x'')', :a)", 2,
                "insert into t (a) values (':x'')', $1),\n(':x'')', $2)"},
           Caso{"INSERT INTO t (a) SELECT c FROM u WHERE c = :c", 2, ""},
           Caso{"INSERT INTO t (a) VALUES (:a) RETURNING a", 2, ""},
           Caso{"INSERT INTO t (a) VALUES (:a) -- one", 2, ""},
           Caso{"UPDATE t SET a = :a WHERE b IN (VALUES (1))", 2, ""},
           Caso{"INSERT INTO t (a) VALUES (:a); INSERT INTO t (a) VALUES (2)", 2, ""},
       }) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(db::MultiRowInsert(ParseNamedParams(c.sql, ParamStyle::kDollar), c.rows), c.expected);
  }
}

// The COPY form of an insert: its table and columns, and each value's
// parameter, constant or sequence. A value that is any other expression (a
// cast, a sub-select, a call, an E'' text, an operator), a quoted name, or
// anything a multi-row form refuses has none.
TEST(NamedParams, CopyFormOfAnInsertOfParametersAndConstants) {
  struct Caso {
    const char* sql;
    const char* copy;   // "" when there is no COPY form
    const char* items;  // each value: $n, a constant in <>, NULL, or a sequence in []
  };
  for (const Caso& c : {
           Caso{"INSERT INTO t (a, b) VALUES (:A, :B)", "COPY t (a, b) FROM STDIN", "$1 $2"},
           Caso{"insert into data.VENDA (A,\n  b, c, d, e, f)\nvalues (:a, 0, '00:00', null, :A, "
                "-12)",
                "COPY data.VENDA (A, b, c, d, e, f) FROM STDIN", "$1 <0> <00:00> NULL $1 <-12>"},
           Caso{"insert into t (a, b) values (:b, 'it''s; (x), :y')", "COPY t (a, b) FROM STDIN",
                "$1 <it's; (x), :y>"},
           Caso{"insert into t (a, b, c) values ((SELECT NEXTVAL('s')), :d, nextval ( 'data.S2' ))",
                "COPY t (a, b, c) FROM STDIN", "[s] $1 [data.S2]"},
           Caso{"insert into t (a) values ((select nextval('s') + 1))", "", ""},
           Caso{"insert into t (a) values (nextval(:s))", "", ""},
           Caso{"insert into t (a) values (nextval('\"S\"'))", "", ""},
           Caso{"insert into t (a) values (currval('s'))", "", ""},
           Caso{"insert into t (a) values ((SELECT 1))", "", ""},
           Caso{"insert into t (a) values (:a::integer)", "", ""},
           Caso{"insert into t (a) values (E'x')", "", ""},
           Caso{"insert into t (a) values (:a + 1)", "", ""},
           Caso{"insert into t (a) values (1.5)", "", ""},
           Caso{"insert into t (a) values (-)", "", ""},
           Caso{"insert into \"T\" (a) values (:a)", "", ""},
           Caso{"insert into t (\"A\") values (:a)", "", ""},
           Caso{"insert into t values (:a)", "", ""},
           Caso{"insert into t (a, b) values (:a)", "", ""},
           Caso{"INSERT INTO t (a) VALUES (:a) RETURNING a", "", ""},
           Caso{"INSERT INTO t (a) SELECT c FROM u WHERE c = :c", "", ""},
           Caso{"INSERT INTO t (a) VALUES (:a); INSERT INTO t (a) VALUES (2)", "", ""},
       }) {
    SCOPED_TRACE(c.sql);
    db::CopyInsert insert;
    const bool has = db::ParseCopyInsert(ParseNamedParams(c.sql, ParamStyle::kDollar), insert);
    EXPECT_EQ(has ? insert.CopySql() : "", c.copy);
    std::string items;
    for (const auto& item : has ? insert.items : std::vector<db::CopyInsert::Item>{}) {
      if (!items.empty()) items += ' ';
      items += item.param >= 0          ? "$" + std::to_string(item.param + 1)
               : item.null              ? "NULL"
               : !item.sequence.empty() ? "[" + item.sequence + "]"
                                        : "<" + item.constant + ">";
    }
    EXPECT_EQ(items, c.items);
  }
}

TEST(NamedParams, UpperAsciiLeavesOtherBytes) {
  EXPECT_EQ(db::UpperAscii("vmi_código"), "VMI_CóDIGO");
}

// A map by name finds a name in any ASCII case, as UpperAscii matches it,
// and nothing else.
TEST(NamedParams, NameMapMatchesNamesAsUpperAsciiDoes) {
  db::NameMap<int> m;
  m.emplace(db::UpperAscii("vmi_código"), 1);
  m.emplace("NOME", 2);
  for (const char* nome : {"vmi_código", "VMI_CóDIGO", "Vmi_CóDigo"}) {
    SCOPED_TRACE(nome);
    ASSERT_TRUE(m.contains(std::string_view(nome)));
    EXPECT_EQ(m.find(std::string_view(nome))->second, 1);
  }
  EXPECT_EQ(m.find(std::string_view("nome"))->second, 2);
  for (const char* outro : {"VMI_CÓDIGO", "NOMES", "NOM", ""}) {
    EXPECT_FALSE(m.contains(std::string_view(outro))) << outro;
  }
}

// The index remembers the names last asked by their address, but answers
// by their text: a buffer asked again after it changed gets its new name's
// position.
TEST(NamedParams, NameIndexAnswersByTheTextAskedNotItsAddress) {
  db::NameIndex index;
  index.Add("NOME", 0);
  index.Add("CODI", 1);
  index.Add("nome", 2);  // the first position given stands
  std::string pedido = "nome";
  for (int vez = 0; vez < 2; ++vez) EXPECT_EQ(index.Find(pedido), 0u);
  pedido.replace(0, 4, "Codi");  // same address, same size
  EXPECT_EQ(index.Find(pedido), 1u);
  pedido.replace(0, 4, "XXXX");
  EXPECT_FALSE(index.Find(pedido).has_value());
  index.Clear();
  pedido.replace(0, 4, "CODI");
  EXPECT_FALSE(index.Find(pedido).has_value());

  // More names than it remembers, asked round after round, and names too
  // long to remember: each still answers its own position.
  db::NameIndex muitos;
  std::vector<std::string> nomes;
  for (std::size_t i = 0; i < 400; ++i) {
    nomes.push_back((i % 7 == 0 ? std::string(60, 'L') : std::string("CAMPO")) + std::to_string(i));
    muitos.Add(nomes.back(), i);
  }
  for (int rodada = 0; rodada < 3; ++rodada) {
    for (std::size_t i = 0; i < nomes.size(); i += 1 + rodada) {
      ASSERT_EQ(muitos.Find(nomes[i]), i) << nomes[i];
    }
  }
  EXPECT_FALSE(muitos.Find("CAMPO400").has_value());
}

// A count does not need the order: a closing ORDER BY of plain columns is
// left out of the counted text; one inside parentheses, quotes or
// comments, or followed by anything that chooses rows, is kept, and so is
// any text that cannot be read through.
TEST(NamedParams, ACountLeavesOutOnlyAClosingOrderThatChoosesNoRows) {
  struct Caso {
    const char* sql;
    const char* esperado;
  };
  const std::vector<Caso> casos = {
      {"SELECT a FROM t ORDER BY a", "SELECT a FROM t "},
      {"SELECT a, b\n  FROM t\n ORDER BY t.A DESC NULLS LAST, 2", "SELECT a, b\n  FROM t\n "},
      {"select a from t order  by a asc;", "select a from t "},
      {"SELECT a FROM (SELECT a FROM t ORDER BY a) x",
       "SELECT a FROM (SELECT a FROM t ORDER BY a) x"},
      {"SELECT a FROM (SELECT a FROM t ORDER BY a) x ORDER BY a",
       "SELECT a FROM (SELECT a FROM t ORDER BY a) x "},
      {"SELECT a FROM t ORDER BY a ROWS 1 TO 10", "SELECT a FROM t ORDER BY a ROWS 1 TO 10"},
      {"SELECT a FROM t ORDER BY a OFFSET 5 ROWS", "SELECT a FROM t ORDER BY a OFFSET 5 ROWS"},
      {"SELECT a FROM t ORDER BY a FOR UPDATE", "SELECT a FROM t ORDER BY a FOR UPDATE"},
      {"SELECT a FROM t ORDER BY UPPER(a)", "SELECT a FROM t ORDER BY UPPER(a)"},
      {"SELECT 'x ORDER BY a' FROM t", "SELECT 'x ORDER BY a' FROM t"},
      {"SELECT \"ORDER\" FROM t -- ORDER BY a", "SELECT \"ORDER\" FROM t -- ORDER BY a"},
      {"SELECT a FROM t /* ORDER BY a */", "SELECT a FROM t /* ORDER BY a */"},
      {"SELECT a FROM t WHERE b = 'it''s' ORDER BY a", "SELECT a FROM t WHERE b = 'it''s' "},
      {"SELECT a FROM t WHERE b = 'open ORDER BY a", "SELECT a FROM t WHERE b = 'open ORDER BY a"},
      {"SELECT a FROM t ORDER BY a UNION SELECT a FROM u",
       "SELECT a FROM t ORDER BY a UNION SELECT a FROM u"},
      {"SELECT BORDER BY_ FROM t", "SELECT BORDER BY_ FROM t"},
      {"SELECT a FROM t", "SELECT a FROM t"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(db::WithoutFinalOrderBy(c.sql), c.esperado) << c.sql;
  }
}

}  // namespace
