/*
 * Checks, on a real target database, the bookkeeping of a data migration: creating the control
 * tables, removing earlier data, deciding whether a step may run, and marking it as imported. The
 * code under test works through c_ and talks to ui_, while results are read through db_, a
 * separate session that sees committed work only. PrepararBaseDestino comes first in most tests,
 * because the checks and marks use the tables it creates. Run on a prepared target it leaves
 * transaction levels open, so tests call CommitAll before reading the outcome.
 */
#include "run/controle_migracao.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/error.h"
#include "support/test_env.h"

namespace {

using Textos = std::vector<std::string>;

// Compared as a whole, so the blanks before the line breaks and the order of the seven names are
// part of what is checked.
const char* const kAvisoLimpeza =
    "É necessário limpar alguns dados da base para posteriormente efetuar a migração de dados! \n"
    "Os dados a serem removidos estão vinculados as seguintes funcionalidades: \n"
    "\n"
    "Fornecedores \nProdutos \nMédicos \nClientes \nVendas \nFórmula Padrão \nLotes";
const char* const kDependenciaPendente =
    "A funcionalidade não pode ser migrada pois depende de outras funcionalidades ainda não "
    "processadas";
// The recorder in ui_ stores an event as the call's name, a blank and the text shown, and these
// constants follow that form.
const char* const kValidando = "ExibirAviso Validando Importação...";
const char* const kRemovendo = "ExibirAviso Removendo dados...";

// Tables the clean-ups touch, plus two that no clean-up may touch (grupo
// survives the first run; formafarmaceutica is never removed). Alphabetical,
// so the lists below read in this order.
const Textos kTabelas = {"cliente",
                         "cliente_endereco_entrega",
                         "embalagemformula",
                         "especialidade",
                         "especialidademedico",
                         "excipiente",
                         "formafarmaceutica",
                         "formulapadrao",
                         "formulavenda",
                         "fornecedor",
                         "fornecedorproduto",
                         "grupo",
                         "itemformulapadrao",
                         "itemformulavenda",
                         "lote",
                         "medico",
                         "paciente",
                         "posologia",
                         "produto",
                         "sinonimo",
                         "venda"};

// One row in each of kTabelas and every sequence of the target moved to 50.
const char* const kDados =
    "TRUNCATE cliente, cliente_endereco_entrega, embalagemformula, especialidade,"
    " especialidademedico, excipiente,"
    " formafarmaceutica, formulapadrao, formulavenda, fornecedor, fornecedorproduto, grupo,"
    " itemformulapadrao, itemformulavenda, lote, medico, paciente, posologia, produto, sinonimo,"
    " venda;"
    "INSERT INTO grupo (codigogrupo, descricaogrupo) VALUES (1, 'GRUPO');"
    "INSERT INTO fornecedor (codigofornecedor) VALUES (1);"
    "INSERT INTO fornecedorproduto VALUES (1, 1, 1);"
    "INSERT INTO produto (codigogrupo, codigoproduto, idproduto) VALUES (1, 1, 1);"
    "INSERT INTO excipiente (codigogrupo, codigoproduto, codigogrupoexcipiente,"
    " codigoprodutoexcipiente) VALUES (1, 1, 1, 2);"
    "INSERT INTO sinonimo (codigogrupo, codigoproduto, codigosinonimo) VALUES (1, 1, 1);"
    "INSERT INTO formafarmaceutica (codigoforma) VALUES (1);"
    "INSERT INTO formulapadrao (codigoformulapadrao, descricaoformulapadrao, codigoforma,"
    " tipoformulapadrao) VALUES (1, 'F', 1, 0);"
    "INSERT INTO itemformulapadrao (codigoformulapadrao, codigogrupo, codigoproduto)"
    " VALUES (1, 1, 1);"
    "INSERT INTO lote (loteinterno, codigogrupo, codigoproduto) VALUES (1, 1, 1);"
    "INSERT INTO especialidade (codigoespecialidade) VALUES (1);"
    "INSERT INTO medico (codigomedico) VALUES (1);"
    "INSERT INTO especialidademedico (codigomedico, codigoespecialidade) VALUES (1, 1);"
    "INSERT INTO cliente (codigocliente) VALUES (1);"
    "INSERT INTO cliente_endereco_entrega (nr_sequencia, codigocliente) VALUES (1, 1);"
    "INSERT INTO paciente (idpaciente) VALUES (1);"
    "INSERT INTO posologia (codigoposologia) VALUES (1);"
    "INSERT INTO venda (numerovenda) VALUES (1);"
    "INSERT INTO formulavenda (numerovenda, numeroformula) VALUES (1, 1);"
    "INSERT INTO itemformulavenda (numerovenda, numeroformula, sequenciaitemformulavenda)"
    " VALUES (1, 1, 1);"
    "INSERT INTO embalagemformula (numerovenda, numeroformula, sequenciaembalagemformula)"
    " VALUES (1, 1, 1);"
    "SELECT setval(format('data.%I', sequencename), 50) FROM pg_sequences"
    " WHERE schemaname = 'data';";

// controle_ is built from c_ and ui_ and has to stay declared after them. It keeps writing to the
// same ui_ object, so tests can assign a new RecordingInteracao to ui_ to clear the record between
// steps.
class ControleMigracaoTest : public ::testing::Test {
 protected:
  // controle_ already exists at this point, built on a connection that was not open yet.
  void SetUp() override { c_.Connect(db_.settings()); }

  // Asks through db_ and not c_. Work that c_ has not committed stays invisible here, which is how
  // the tests tell a durable change from a pending one.
  std::string Q(const std::string& sql) const { return db_.Scalar(sql); }

  // Tables of kTabelas left without rows, comma-separated.
  std::string Vazias() const {
    // Builds a single SELECT with one CASE per table. A table with rows yields null, which
    // concat_ws skips, so the result is empty when every table has rows, and 'lote,venda' when
    // just those two have none. The order is that of kTabelas.
    std::string sql = "SELECT concat_ws(','";
    for (const auto& t : kTabelas) {
      sql += ", CASE WHEN NOT EXISTS (SELECT 1 FROM " + t + ") THEN '" + t + "' END";
    }
    return Q(sql + ")");
  }
  // Sequences restarted since kDados moved them all (a restarted sequence
  // has not been read from yet).
  std::string Reiniciadas() const {
    // setval in kDados leaves last_value at 50, and a restart turns it back to null until the next
    // read. Collation C keeps the order independent of the database's locale.
    return Q(
        "SELECT string_agg(sequencename, ',' ORDER BY sequencename COLLATE \"C\")"
        " FROM pg_sequences WHERE schemaname = 'data' AND last_value IS NULL");
  }
  // The plain WHERE leaves out rows whose importado is null as well as false.
  std::string Importados() const {
    return Q(
        "SELECT string_agg(codigo::text, ',' ORDER BY codigo) FROM controlemigracao"
        " WHERE importado");
  }

  testenv::TargetDb db_;
  db::PgConnection c_;
  testenv::RecordingInteracao ui_;
  run::ControleMigracao controle_{c_, ui_};
};

TEST_F(ControleMigracaoTest, PrimeiraPreparacaoCriaAsTabelasDeControleExatas) {
  controle_.PrepararBaseDestino();

  // Adds three counts that are each zero or more, so 0 means an exact match. The first finds
  // expected rows that are missing and the second finds unexpected ones. The third catches what
  // the filter in gravado hides: a 21st row with importado true would escape both comparisons but
  // give abs(21 - 20) = 1.
  EXPECT_EQ(
      Q("WITH esperado(codigo, sequencia, descricao) AS (VALUES"
        " (1, 13, 'ATUALIZAR PRECO'), (2, 1, 'GRUPO'), (3, 3, 'PRODUTO'),"
        " (4, 4, 'MEDICO'), (5, 5, 'CLIENTE'), (6, 6, 'FORMULA PADRAO'), (7, 7, 'LOTE'),"
        " (8, 8, 'LOTE HOMEOPATIA'), (9, 9, 'LOTE SEMI ACABADO'), (10, 10, 'LOTE EMBALAGEM'),"
        " (11, 11, 'VENDA'), (12, 2, 'FORNECEDOR'), (13, 12, 'CONVENIO'),"
        " (14, 14, 'DESCRICAO ROTULO'), (15, 15, 'ESTOQUE MINIMO'),"
        " (16, 16, 'INCOMPATIBILIDADE'), (17, 17, 'ENDERECO ENTREGA CLIENTE'),"
        " (18, 18, 'ACERTA SINONIMOS'), (19, 18, 'DEFINIR LOTE EM ORDEM'),"
        " (20, 20, 'LOTE EM USO')),"
        " gravado AS (SELECT codigo, sequencia, descricao::text FROM controlemigracao"
        "   WHERE importado = false AND re_importa = true AND dt_migracao IS NULL)"
        " SELECT (SELECT count(*) FROM (SELECT * FROM esperado EXCEPT SELECT * FROM gravado) a)"
        " + (SELECT count(*) FROM (SELECT * FROM gravado EXCEPT SELECT * FROM esperado) b)"
        " + abs((SELECT count(*) FROM controlemigracao) - 20)"),
      "0");

  // Pairs in the order they were written.
  EXPECT_EQ(Q("SELECT string_agg(codigomigracao || ',' || codigodependencia, ' ' ORDER BY ctid)"
              " FROM controlemigracaodependencia"),
            "1,3 2,2 3,2 3,12 4,4 5,5 6,3 7,3 7,12 8,3 8,7 8,12 9,3 9,7 9,12 10,3 10,7 10,12 "
            "11,2 11,3 11,4 11,5 11,6 11,12 11,7 12,12 13,13 14,3 15,3 16,3 17,5 18,3 "
            "19,12 19,7 19,3 20,12 20,3 20,7");

  // Writes a table's columns as one line, for example 'descricao character varying(70)'. Joining
  // text with null gives null, so the coalesce calls drop the length and the default where a
  // column has none. The table name is appended as a quoted literal.
  const std::string colunas =
      "SELECT string_agg(column_name || ' ' || data_type ||"
      " coalesce('(' || character_maximum_length || ')', '') ||"
      " coalesce(' default ' || column_default, '') ||"
      " CASE WHEN is_nullable = 'NO' THEN ' not null' ELSE '' END, ', ' ORDER BY ordinal_position)"
      " FROM information_schema.columns WHERE table_schema = 'data' AND table_name = ";
  EXPECT_EQ(Q(colunas + "'controlemigracao'"),
            "codigo integer not null, sequencia integer, descricao character varying(70), "
            "importado boolean default false, re_importa boolean, "
            "dt_migracao timestamp without time zone");
  EXPECT_EQ(Q(colunas + "'controlemigracaodependencia'"),
            "codigomigracao integer, codigodependencia integer not null");
  // Both columns of the dependency table refer to controlemigracao, so the control rows have to be
  // there before the pairs are written.
  EXPECT_EQ(Q("SELECT string_agg(conname || ' ' || pg_get_constraintdef(oid), '; '"
              " ORDER BY conname) FROM pg_constraint WHERE conrelid IN"
              " ('data.controlemigracao'::regclass, 'data.controlemigracaodependencia'::regclass)"),
            "fk_controledependencia FOREIGN KEY (codigodependencia) REFERENCES "
            "controlemigracao(codigo); "
            "fk_controlemigracao FOREIGN KEY (codigomigracao) REFERENCES "
            "controlemigracao(codigo); "
            "pk_dado PRIMARY KEY (codigo)");
}

TEST_F(ControleMigracaoTest, VisaoDadosBancoCobreTodosOsEsquemas) {
  controle_.PrepararBaseDestino();

  EXPECT_EQ(Q("SELECT string_agg(column_name, ',' ORDER BY ordinal_position)"
              " FROM information_schema.columns"
              " WHERE table_schema = 'data' AND table_name = 'dadosbanco'"),
            "nometabela,nomecoluna");
  // The count is exactly 1, so the view must not list a column of the target twice.
  EXPECT_EQ(Q("SELECT count(*) FROM dadosbanco WHERE nometabela = 'grupo'"
              " AND nomecoluna = 'codigogrupo'"),
            "1");
  // pg_class lives in pg_catalog, outside the schema data, so finding it shows that the view is
  // not limited to the program's own tables.
  EXPECT_EQ(Q("SELECT count(*) FROM dadosbanco WHERE nometabela = 'pg_class'"
              " AND nomecoluna = 'relname'"),
            "1");
}

TEST_F(ControleMigracaoTest, UnidadesFaltantesSaoCriadasUmaVezEAsExistentesFicam) {
  // This unit has a code that the preparation also supplies, but with another description and
  // type. Keeping 'Unid' and 2 shows that the check goes by the code and overwrites nothing.
  db_.Exec("INSERT INTO unidade VALUES ('un', 'Unid', 2)");
  controle_.PrepararBaseDestino();
  controle_.PrepararBaseDestino();
  // The second preparation leaves its levels open. Without this commit db_ would not see units it
  // had added twice, and the checks would pass for the wrong reason.
  c_.CommitAll();

  EXPECT_EQ(Q("SELECT string_agg(siglaunidade || '=' || descricaounidade || '/' || tipounidade,"
              " ',' ORDER BY siglaunidade COLLATE \"C\") FROM unidade"
              " WHERE siglaunidade IN ('un', '%', 'ovl', 'cap')"),
            "%=Porcentagem/0,cap=Cápsula/0,ovl=Óvulo/0,un=Unid/2");
  // The four are the 'un' inserted above and the three units that were missing: %, ovl and cap.
  EXPECT_EQ(Q("SELECT count(*) FROM unidade"), "12");  // 8 of the sample target + 4
}

TEST_F(ControleMigracaoTest, PrimeiraPreparacaoAvisaUmaVezELimpaOsSeteTiposMenosGrupos) {
  db_.Exec(kDados);
  controle_.PrepararBaseDestino();

  EXPECT_EQ(ui_.mensagens, Textos{kAvisoLimpeza});
  EXPECT_TRUE(ui_.perguntas.empty());
  // 19 of the 21 tables in kTabelas; grupo and formafarmaceutica keep their row.
  EXPECT_EQ(Vazias(),
            "cliente,cliente_endereco_entrega,embalagemformula,especialidade,especialidademedico,"
            "excipiente,"
            "formulapadrao,formulavenda,fornecedor,fornecedorproduto,itemformulapadrao,"
            "itemformulavenda,lote,medico,paciente,posologia,produto,sinonimo,venda");
  // proximo_grupo is absent because the groups stay. Restarting it would hand out codes that are
  // already taken.
  EXPECT_EQ(Reiniciadas(),
            "proxima_formulapadrao,proxima_venda,proximo_cliente,proximo_fornecedor,proximo_lote,"
            "proximo_medico,proximo_posologia,proximo_produto");
  EXPECT_EQ(Q("SELECT descricaogrupo FROM grupo WHERE codigogrupo = 1"), "GRUPO");
  // One removal window for each of the seven kinds of data named in the warning.
  EXPECT_EQ(ui_.eventos, Textos(7, kRemovendo));
  EXPECT_EQ(ui_.aviso, "");

  // A prepared target keeps its control rows and its data.
  db_.Exec(kDados);
  // The mark shows whether the next preparation rewrites the control rows, since fresh rows start
  // with importado false. No level is open here, so it is durable at once.
  controle_.MarcarImportado(7);
  ui_ = testenv::RecordingInteracao{};
  controle_.PrepararBaseDestino();
  // Brings whatever the second preparation did into db_'s view, so that a wrong removal would show
  // in the checks below.
  c_.CommitAll();
  EXPECT_TRUE(ui_.mensagens.empty());
  EXPECT_TRUE(ui_.eventos.empty());
  EXPECT_EQ(Vazias(), "");
  EXPECT_EQ(Reiniciadas(), "");
  EXPECT_EQ(Importados(), "7");
  // The number of pairs listed in the first test. Writing them again would give 76, as the table
  // has no key that refuses duplicates.
  EXPECT_EQ(Q("SELECT count(*) FROM controlemigracaodependencia"), "38");
}

TEST_F(ControleMigracaoTest, ControleEmOutroEsquemaContaComoBasePreparada) {
  db_.Exec(kDados);
  // The single column x shows that the table's name alone decides, whatever its schema or layout.
  db_.Exec("CREATE TABLE public.controlemigracao (x integer)");
  controle_.PrepararBaseDestino();
  c_.CommitAll();

  EXPECT_TRUE(ui_.mensagens.empty());
  EXPECT_EQ(Vazias(), "");
  // The pattern covers both control tables, so neither was created in data.
  EXPECT_EQ(Q("SELECT count(*) FROM pg_tables WHERE schemaname = 'data'"
              " AND tablename LIKE 'controlemigracao%'"),
            "0");
}

// Levels opened before the preparation (the option handlers leave one
// open) and whether the target was already prepared. The two preparation
// statements each open a level; only the first run closes them again. The
// first run's control tables and clean-up are durable as soon as the
// preparation ends, whatever levels are still counted.
TEST(ControleMigracaoProfundidade, NiveisDeTransacaoAposAPreparacao) {
  // Holds the levels open before the call, whether the target is prepared, and the depth expected
  // after it.
  struct Caso {
    int niveis_antes;
    bool ja_preparada;
    int profundidade;
  };
  // A first run ends at the depth it started from, and a later run adds two: with one level open
  // before, the results are 1 and 1 + 2 = 3.
  const Caso casos[] = {{0, false, 0}, {1, false, 1}, {0, true, 2}, {1, true, 3}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(testing::Message()
                 << "niveis antes " << caso.niveis_antes << ", preparada " << caso.ja_preparada);
    testenv::TargetDb db;
    db::PgConnection c;
    c.Connect(db.settings());
    testenv::RecordingInteracao ui;
    run::ControleMigracao controle(c, ui);
    // This extra first run is what makes the measured call below a later one. It ends at depth 0,
    // which the next line requires so that the counts start from a known point.
    if (caso.ja_preparada) controle.PrepararBaseDestino();
    ASSERT_EQ(c.depth(), 0);

    for (int i = 0; i < caso.niveis_antes; ++i) c.StartTransaction();
    controle.PrepararBaseDestino();
    EXPECT_EQ(c.depth(), caso.profundidade);
    // In the second row depth() is still 1 while the server has no transaction open. The counter
    // alone therefore does not prove that later work can be rolled back.
    EXPECT_EQ(c.ServerInTransaction(), caso.ja_preparada);

    const std::string criadas =
        "SELECT count(*) FROM pg_tables WHERE schemaname = 'data'"
        " AND tablename LIKE 'controlemigracao%'";
    // Read before CommitAll on purpose. db_ sees the two tables already, so they were committed by
    // a preparation and not by the call below.
    EXPECT_EQ(db.Scalar(criadas), "2");
    c.CommitAll();
    EXPECT_EQ(db.Scalar(criadas), "2");
  }
}

TEST_F(ControleMigracaoTest, ExecutarConsultaDeixaUmNivelAbertoOuMostraOErro) {
  // On success the caller inherits one open level and has to close it, as the Commit below does.
  controle_.ExecutarConsulta("set search_path = data");
  EXPECT_EQ(c_.depth(), 1);
  EXPECT_TRUE(c_.ServerInTransaction());
  EXPECT_TRUE(ui_.mensagens.empty());
  c_.Commit();

  const std::string invalida = "select * from tabela_inexistente";
  std::string erro;
  // Gets the expected text by running the same statement on another connection, so the test does
  // not depend on the wording or language of the server's messages.
  try {
    db::PgConnection outra;
    outra.Connect(db_.settings());
    outra.ExecuteDirect(invalida);
  } catch (const db::Error& e) {
    erro = e.what();
  }
  // If the statement had succeeded, erro would be empty and the comparison at the end would expect
  // a message without a cause.
  ASSERT_NE(erro, "");

  // The error is shown and not thrown, and the level opened for the query is closed, so a caller
  // learns of the failure only through the message.
  EXPECT_NO_THROW(controle_.ExecutarConsulta(invalida));
  EXPECT_EQ(c_.depth(), 0);
  EXPECT_FALSE(c_.ServerInTransaction());
  EXPECT_EQ(ui_.mensagens, Textos{"ERRO AO EXECUTAR QUERY!\n" + erro});
}

TEST_F(ControleMigracaoTest, LimparBaseDestinoRemoveOsDadosDoCodigo) {
  controle_.PrepararBaseDestino();
  // Pairs a code with the tables its clean-up empties and the sequences it restarts, in the form
  // that Vazias and Reiniciadas return.
  struct Caso {
    int codigo;
    const char* vazias;
    const char* reiniciadas;
  };
  // A clean-up reaches beyond its own table. Code 12 empties lote along with the suppliers, and
  // code 2 does the work of code 3 plus grupo. Code 4 empties the formulas of the sales but keeps
  // venda, which codes 5 and 11 empty. Codes 8 and 21 remove nothing; 8 has a control row and 21
  // has none.
  const Caso casos[] = {
      {2, "excipiente,formulapadrao,grupo,itemformulapadrao,produto,sinonimo",
       "proxima_formulapadrao,proximo_grupo,proximo_produto"},
      {3, "excipiente,formulapadrao,itemformulapadrao,produto,sinonimo",
       "proxima_formulapadrao,proximo_produto"},
      {4,
       "embalagemformula,especialidade,especialidademedico,formulavenda,itemformulavenda,"
       "medico",
       "proximo_medico"},
      {5,
       "cliente,cliente_endereco_entrega,embalagemformula,formulavenda,itemformulavenda,"
       "paciente,venda",
       "proxima_venda,proximo_cliente"},
      {6, "formulapadrao,itemformulapadrao", "proxima_formulapadrao"},
      {7, "lote", "proximo_lote"},
      {11, "embalagemformula,formulavenda,itemformulavenda,posologia,venda",
       "proxima_venda,proximo_posologia"},
      {12, "fornecedor,fornecedorproduto,lote", "proximo_fornecedor,proximo_lote"},
      {8, "", ""},
      {21, "", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.codigo);
    // Refills the tables and moves the sequences back to 50, so that a case does not inherit what
    // the one before removed.
    db_.Exec(kDados);
    ui_ = testenv::RecordingInteracao{};
    controle_.LimparBaseDestino(caso.codigo);
    // The clean-up commits its own work, which is also why the checks below can see it through
    // db_.
    EXPECT_EQ(c_.depth(), 0);
    EXPECT_EQ(Vazias(), caso.vazias);
    EXPECT_EQ(Reiniciadas(), caso.reiniciadas);
    // Holds for codes 8 and 21 too: the window opens and closes even when there is nothing to
    // remove.
    EXPECT_EQ(ui_.eventos, Textos{kRemovendo});
    EXPECT_EQ(ui_.aviso, "");
  }
}

TEST_F(ControleMigracaoTest, ErroNaLimpezaChegaAoChamadorEFechaOAviso) {
  controle_.PrepararBaseDestino();
  db_.Exec(kDados);
  // A table outside the clean-up list that holds on to the products.
  db_.Exec(
      "ALTER TABLE produtocodigobarra ADD FOREIGN KEY (codigogrupo, codigoproduto)"
      " REFERENCES produto; INSERT INTO produtocodigobarra VALUES (1, 1, 1, '789')");

  // The foreign key added above makes the server refuse to empty produto. The error passes through
  // to the caller, yet the wait window has to be closed on the way out.
  EXPECT_THROW(controle_.LimparBaseDestino(3), db::Error);
  EXPECT_EQ(ui_.aviso, "");
  c_.Rollback();  // the level the failed clean-up left open
  EXPECT_EQ(Q("SELECT count(*) FROM produto"), "1");
  // sinonimo is on the list for code 3 as well. Its row is still there after the rollback, so a
  // failed clean-up leaves no part of its work behind.
  EXPECT_EQ(Q("SELECT count(*) FROM sinonimo"), "1");
}

// Each case starts from a prepared target with one batch row, the given
// codes imported and every progress window shown.
TEST_F(ControleMigracaoTest, ValidarImportacao) {
  controle_.PrepararBaseDestino();
  // Unless a case says otherwise: re-importing allowed, no answers queued,
  // nothing shown or asked, the batch row kept.
  struct Caso {
    const char* nome;
    // Passed as the third argument. When false, neither the dependencies nor an earlier import
    // hold the step back: the first case accepts code 7, which is already marked, without a
    // question.
    bool valida;
    int codigo;
    // Goes into an IN list, which must not be empty in SQL. The value 0 stands for no code, since
    // the control rows start at 1.
    const char* importados;  // SQL list
    bool re_importa = true;
    // Answers that ui_ gives to questions, in contrast to resposta, which is the result expected
    // from ValidarImportacao.
    std::vector<bool> respostas = {};
    bool resposta;
    Textos mensagens = {};
    Textos perguntas = {};
    Textos eventos;
    bool lote_removido = false;
  };
  const std::string pergunta_lote =
      "Aviso|Funcionalidade 'Importar Lote' já foi importada. Deseja refazer o processo?";
  // Pending dependencies are checked before the earlier import. Code 7 needs 3 and 12, so with
  // just 3 marked it is refused. Code 11 needs seven codes, and with none marked there is still a
  // single message. Code 4 is paired only with itself and passes unmarked, so a code does not
  // count as its own dependency. With 3, 12 and 7 marked, the question or the refusal to re-import
  // follows.
  const Caso casos[] = {
      {.nome = "chave desligada",
       .valida = false,
       .codigo = 7,
       .importados = "7",
       .resposta = true,
       .eventos = {kValidando}},
      {.nome = "chave desligada, sem dependencias",
       .valida = false,
       .codigo = 11,
       .importados = "0",
       .resposta = true,
       .eventos = {kValidando}},
      {.nome = "sete dependencias pendentes, uma mensagem",
       .valida = true,
       .codigo = 11,
       .importados = "0",
       .resposta = false,
       .mensagens = {kDependenciaPendente},
       .eventos = {kValidando}},
      {.nome = "uma dependencia pendente",
       .valida = true,
       .codigo = 7,
       .importados = "3",
       .resposta = false,
       .mensagens = {kDependenciaPendente},
       .eventos = {kValidando}},
      {.nome = "so depende de si mesmo",
       .valida = true,
       .codigo = 4,
       .importados = "0",
       .resposta = true,
       .eventos = {kValidando}},
      {.nome = "codigo sem linha de controle",
       .valida = true,
       .codigo = 21,
       .importados = "0",
       .resposta = true,
       .eventos = {kValidando}},
      {.nome = "dependencias atendidas",
       .valida = true,
       .codigo = 7,
       .importados = "3, 12",
       .resposta = true,
       .eventos = {kValidando}},
      {.nome = "reimportar: sim",
       .valida = true,
       .codigo = 7,
       .importados = "3, 12, 7",
       .respostas = {true},
       .resposta = true,
       .perguntas = {pergunta_lote},
       .eventos = {kValidando, "FecharProgresso", kRemovendo, "ExibirProgresso"},
       .lote_removido = true},
      {.nome = "reimportar: nao",
       .valida = true,
       .codigo = 7,
       .importados = "3, 12, 7",
       .respostas = {false},
       .resposta = false,
       .perguntas = {pergunta_lote},
       .eventos = {kValidando, "FecharProgresso"}},
      {.nome = "reimportacao nao permitida",
       .valida = true,
       .codigo = 7,
       .importados = "3, 12, 7",
       .re_importa = false,
       .respostas = {true},
       .resposta = false,
       .mensagens = {"Funcionalidade 'Importar Lote' já foi importada!"},
       .eventos = {kValidando, "FecharProgresso"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Sets importado on every control row, to true or false, so marks from the case before are
    // overwritten. The batch table goes back to one row for the same reason.
    db_.Exec(std::string("UPDATE controlemigracao SET importado = codigo IN (") + caso.importados +
             "), re_importa = " + (caso.re_importa ? "true" : "false") +
             "; TRUNCATE lote; INSERT INTO lote (loteinterno, codigogrupo, codigoproduto)"
             " VALUES (1, 1, 1)");
    // The replacement comes before the next two lines, because it would wipe the queued answers
    // and the visible progress window.
    ui_ = testenv::RecordingInteracao{};
    ui_.respostas = caso.respostas;
    ui_.progresso_visivel = true;

    EXPECT_EQ(controle_.ValidarImportacao(caso.codigo, "Importar Lote", caso.valida),
              caso.resposta);
    EXPECT_EQ(ui_.mensagens, caso.mensagens);
    EXPECT_EQ(ui_.perguntas, caso.perguntas);
    EXPECT_EQ(ui_.eventos, caso.eventos);
    EXPECT_EQ(ui_.aviso, "");
    // The progress window is closed before the question or the refusal and comes back only after a
    // Yes. back() is valid here because each case lists at least one event.
    EXPECT_EQ(ui_.progresso_visivel, caso.eventos.back() != "FecharProgresso");
    // The batch row goes only when the user answers Yes; a No or a refusal leaves the old data in
    // place.
    EXPECT_EQ(Q("SELECT count(*) FROM lote"), caso.lote_removido ? "0" : "1");
    EXPECT_EQ(c_.depth(), 0);
  }
  // Removing the data for a new run does not undo the mark.
  EXPECT_EQ(Importados(), "3,7,12");
}

// "Fórmula Padrão" and "Fórmula Padrão Oficinais" share code 6: the first
// step marks it, so the second meets the question, and Yes removes the
// formulas the first step wrote.
TEST_F(ControleMigracaoTest, PassosComCodigoCompartilhado) {
  controle_.PrepararBaseDestino();
  for (const bool sim : {true, false}) {
    SCOPED_TRACE(sim ? "sim" : "nao");
    // Marks code 3 alone, which is the one dependency of code 6, and clears the mark that the
    // first pass left on 6. ON CONFLICT lets the second pass meet the pharmaceutical form that the
    // first one inserted.
    db_.Exec(
        "UPDATE controlemigracao SET importado = codigo = 3; TRUNCATE formulapadrao;"
        " INSERT INTO formafarmaceutica (codigoforma) VALUES (1) ON CONFLICT DO NOTHING");
    ui_ = testenv::RecordingInteracao{};
    ui_.respostas = {sim};

    ASSERT_TRUE(controle_.ValidarImportacao(6, "Importar Formula Padrao", true));
    // Acts as a migration step does: it opens a level, writes, and lets MarcarImportado commit.
    // The formula and the mark become durable together.
    c_.StartTransaction();
    c_.ExecuteDirect(
        "INSERT INTO formulapadrao (codigoformulapadrao, descricaoformulapadrao, codigoforma,"
        " tipoformulapadrao) VALUES (1, 'F', 1, 0)");
    controle_.MarcarImportado(6);
    ASSERT_EQ(c_.depth(), 0);
    EXPECT_TRUE(ui_.perguntas.empty());

    // The same code with another title. The check goes by the code, so the second step counts as
    // already imported although it has not run.
    EXPECT_EQ(controle_.ValidarImportacao(6, "Importar Formula Padrao Oficinais", true), sim);
    EXPECT_EQ(ui_.perguntas, Textos{"Aviso|Funcionalidade 'Importar Formula Padrao Oficinais' já "
                                    "foi importada. Deseja refazer o processo?"});
    EXPECT_EQ(Q("SELECT count(*) FROM formulapadrao"), sim ? "0" : "1");
  }
}

TEST_F(ControleMigracaoTest, MarcarImportadoConfirmaUmNivel) {
  controle_.PrepararBaseDestino();
  // The depth goes 2, 1, 0 and stays at 0 over the three marks. A call closes one level even when
  // its code has no control row, so callers must open one level for each mark they want confirmed.
  c_.StartTransaction();
  c_.StartTransaction();
  controle_.MarcarImportado(5);
  EXPECT_EQ(c_.depth(), 1);
  EXPECT_EQ(Importados(), "");    // the outer level is still open
  controle_.MarcarImportado(21);  // no control row: nothing changes
  EXPECT_EQ(c_.depth(), 0);
  EXPECT_EQ(Importados(), "5");
  controle_.MarcarImportado(12);  // auto-commit: nothing to confirm
  EXPECT_EQ(c_.depth(), 0);
  EXPECT_EQ(Importados(), "5,12");
}

TEST_F(ControleMigracaoTest, LeiturasDoControle) {
  controle_.PrepararBaseDestino();
  // Code 2 gets nulls to show that both readings take null as false. Code 3 keeps the values the
  // preparation wrote.
  db_.Exec(
      "UPDATE controlemigracao SET importado = true, re_importa = false WHERE codigo = 1;"
      " UPDATE controlemigracao SET importado = null, re_importa = null WHERE codigo = 2");
  struct Caso {
    int codigo;
    bool ja_importado;
    bool permite;
  };
  // Code 21 has no control row and reads false for both. It therefore counts as not imported,
  // which is why ValidarImportacao lets it run.
  const Caso casos[] = {{1, true, false}, {2, false, false}, {3, false, true}, {21, false, false}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.codigo);
    EXPECT_EQ(controle_.JaImportado(caso.codigo), caso.ja_importado);
    EXPECT_EQ(controle_.PermiteReimportar(caso.codigo), caso.permite);
  }
}

}  // namespace
