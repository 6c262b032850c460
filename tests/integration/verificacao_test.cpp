// The check before a run, on real databases: what the ticked options need
// and the source or the target lacks, named per option, and nothing run or
// written meanwhile.
#include "run/verificacao.h"
#include "migrations/etapas.h"

#include <gtest/gtest.h>

#include "db/query.h"

#include "run/controle_migracao.h"
#include "run/driver.h"
#include "run/log_migracao.h"
#include "run/opcoes.h"
#include "support/test_env.h"

namespace {

using Faltas = std::vector<run::Falta>;

// The sales tables, with the order's branch left out of T_ORCAMENTO, and
// no supplier table at all.
const char* kFonteSemEmpresa = R"(
CREATE TABLE T_ORCAMENTO (NR_ORCAMENTO NUMERIC(10,0) NOT NULL, DT_ORCAMENTO TIMESTAMP,
  CD_CLIENTE INTEGER, VL_ORCAMENTO NUMERIC(15,2), DT_PROMETIDA TIMESTAMP, CD_PACIENTE INTEGER);
CREATE TABLE T_ORC_ITEM (NR_ORCAMENTO NUMERIC(10,0) NOT NULL, CD_EMPRESA INTEGER NOT NULL,
  NR_ITEM INTEGER NOT NULL, CD_MEDICO INTEGER, DT_ENTREGA TIMESTAMP, DS_OBSERVACAO VARCHAR(200),
  ID_FORMA_FARMACEUTICA VARCHAR(2), QT_RECIPIENTE NUMERIC(15,4), QT_VOLUME NUMERIC(15,4),
  TP_UNIDADE_VOLUME VARCHAR(10), QT_EMBALAGEM INTEGER, DS_POSOLOGIA VARCHAR(200),
  NR_REGISTRO INTEGER, VL_ITEM NUMERIC(15,4), DS_ROTULO VARCHAR(200));
CREATE TABLE T_MEDICO (CD_MEDICO INTEGER NOT NULL, NM_MEDICO VARCHAR(60));
CREATE TABLE T_PACIENTE (CD_PACIENTE INTEGER NOT NULL, CD_CLIENTE INTEGER,
  NM_PACIENTE VARCHAR(80), DT_NASCIMENTO DATE, ID_SEXO CHAR(1), NR_RG VARCHAR(20),
  NR_CPF VARCHAR(14));
CREATE TABLE T_ORC_MATERIA_PRIMA (NR_ORCAMENTO NUMERIC(10,0) NOT NULL, CD_EMPRESA INTEGER,
  NR_ITEM INTEGER, NR_ORDEM_RECEITA INTEGER, CD_PRODUTO NUMERIC(15,0), CD_SINONIMO INTEGER,
  TP_UNIDADE_MAN_ORC VARCHAR(10), QT_MANIPULADA_ORC NUMERIC(18,5), ID_QSP_ORC CHAR(1),
  PC_FORMULA_ORC NUMERIC(18,5), QT_DOSAGEM NUMERIC(18,5), TP_UNIDADE_DOS VARCHAR(10));
)";

class VerificacaoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    origem_.Connect(testenv::Embedded(testenv::SampleSource()));
    // As the program connects: unqualified names are those of the schema data.
    db::PgSettings s = db_.settings();
    s.options = "-c search_path=data";
    destino_.Connect(s);
  }
  Faltas Verificar(std::initializer_list<const char*> caixas) {
    run::ParametrosExecucao p;
    for (const char* c : caixas) p.Marcar(c, true);
    return run::VerificarBases(origem_, destino_, p, migrations::TabelaEtapas());
  }

  testenv::TargetDb db_;
  db::FbConnection origem_;
  db::PgConnection destino_;
};

// Every statement of every option prepares on the sample source and a new
// target: the lists match what the routines run, and the columns the
// options add themselves are not taken for missing ones.
TEST_F(VerificacaoTest, TheSampleLayoutLacksNothingForAnyOption) {
  run::ParametrosExecucao p;
  for (const auto& e : migrations::TabelaEtapas()) p.Marcar(e.caixa, true);
  EXPECT_EQ(
      run::LinhasFaltas(run::VerificarBases(origem_, destino_, p, migrations::TabelaEtapas())),
      std::vector<std::string>{});
  // Nothing was written: no control tables, no columns added.
  EXPECT_EQ(db_.Scalar("select count(*) from pg_tables where tablename like 'controle%'"), "0");
  EXPECT_EQ(db_.Scalar("select count(*) from information_schema.columns where column_name in "
                       "('setorfc', 'codigoclientefc', 'numerovendafc')"),
            "0");
}

TEST_F(VerificacaoTest, ASourceLackingATableAndAColumnIsNamedPerOption) {
  testenv::TempDir dir;
  const auto arquivo = dir.path() / "sem_empresa.fdb";
  testenv::MakeFirebirdDb(arquivo, kFonteSemEmpresa);
  origem_.Connect(testenv::Embedded(arquivo));
  // The columns Cliente and Forma Farmacêutica add exist, as after those runs.
  db_.Exec(
      "ALTER TABLE cliente ADD codigoclientefc integer;"
      "ALTER TABLE formafarmaceutica ADD id_forma_farmaceutica varchar(2)");
  EXPECT_EQ(run::LinhasFaltas(Verificar({"cb_venda", "cb_Fornecedor"})),
            (std::vector<std::string>{
                "Fornecedor: a tabela T_FORNECEDOR não existe na base de origem",
                "Venda: a coluna T_ORCAMENTO.CD_EMPRESA não existe na base de origem"}));
}

TEST_F(VerificacaoTest, ATargetLackingAColumnNoOptionAddsIsNamed) {
  db_.Exec("ALTER TABLE fornecedor DROP COLUMN emailfornecedor; DROP TABLE bairro CASCADE");
  EXPECT_EQ(run::LinhasFaltas(Verificar({"cb_Fornecedor"})),
            (std::vector<std::string>{
                "Fornecedor: a coluna FORNECEDOR.EMAILFORNECEDOR não existe na base de destino",
                "Fornecedor: a tabela BAIRRO não existe na base de destino"}));
}

// A column an earlier option adds is missing only when that option is
// neither ticked nor marked as imported; the line names it.
TEST_F(VerificacaoTest, AColumnAnEarlierOptionAddsNeedsThatOptionTickedOrImported) {
  const std::string falta =
      "Produto: a coluna GRUPO.SETORFC não existe na base de destino; execute antes a opção Grupo";
  struct Caso {
    const char* nome;
    std::vector<const char*> caixas;
    bool importado;  // the groups' kind marked as imported
    std::vector<std::string> esperado;
  };
  for (const Caso& c : {Caso{"Produto sozinho", {"cb_Produto"}, false, {falta}},
                        Caso{"com Grupo", {"cb_Produto", "cb_Grupo"}, false, {}},
                        Caso{"Grupo importado", {"cb_Produto"}, true, {}}}) {
    db_.Exec("DROP TABLE IF EXISTS controlemigracao");
    if (c.importado) {
      db_.Exec(
          "CREATE TABLE controlemigracao (codigo integer primary key, importado boolean);"
          "INSERT INTO controlemigracao VALUES (2, true), (3, false)");
    }
    run::ParametrosExecucao p;
    for (const char* caixa : c.caixas) p.Marcar(caixa, true);
    EXPECT_EQ(
        run::LinhasFaltas(run::VerificarBases(origem_, destino_, p, migrations::TabelaEtapas())),
        c.esperado)
        << c.nome;
  }
}

// Ticking "Produto" leaves a transaction level open on the target (its
// group look-ups); a statement refused inside it must not abort it.
TEST_F(VerificacaoTest, ARefusalInsideAnOpenTransactionLeavesItUsable) {
  db_.Exec("ALTER TABLE produto DROP COLUMN densidadeproduto");
  run::ParametrosExecucao p;
  run::MarcarOpcao(p, "cb_Produto", true, destino_);
  ASSERT_TRUE(destino_.ServerInTransaction());
  const int nivel = destino_.depth();
  const auto faltas = run::VerificarBases(origem_, destino_, p, migrations::TabelaEtapas());
  ASSERT_FALSE(faltas.empty());
  EXPECT_NE(run::LinhasFaltas(faltas).front().find("DENSIDADEPRODUTO"), std::string::npos)
      << run::LinhasFaltas(faltas).front();
  EXPECT_FALSE(destino_.ServerTransactionFailed());
  EXPECT_EQ(destino_.depth(), nivel);
  destino_.ExecuteDirect("select 1");  // the transaction still answers
}

// A table another session holds locked cannot be checked now; it is not
// missing, the check does not wait the whole lock wait for it, and the
// session's own lock wait is left as it was.
TEST_F(VerificacaoTest, ATableAnotherSessionHoldsIsNotTakenForMissing) {
  const auto sessao = [this] {
    db::Query q(destino_,
                "select current_setting('lock_timeout') || ' ' || "
                "current_setting('application_name') as sessao");
    q.Open();
    return q.Field("sessao").AsString();
  };
  destino_.ExecuteDirect("SET lock_timeout = '30s'; SET application_name = 'projetoimp'");
  db::PgConnection outra;
  outra.Connect(db_.settings());
  outra.ExecuteDirect("begin; lock table data.fornecedor in access exclusive mode");
  EXPECT_EQ(run::LinhasFaltas(Verificar({"cb_Fornecedor"})), std::vector<std::string>{});
  EXPECT_EQ(sessao(), "30s projetoimp");
  outra.ExecuteDirect("rollback");
}

// The start button refuses such a run before the journal, the control
// tables or the first-run clean-up touch the target.
TEST_F(VerificacaoTest, ARefusedRunWritesNothing) {
  db_.Exec("ALTER TABLE fornecedor DROP COLUMN emailfornecedor");
  db_.Exec("INSERT INTO fornecedor (codigofornecedor, nomefornecedor) VALUES (7, 'Fica')");
  testenv::TempDir dir;
  testenv::RecordingInteracao ui;
  run::LogMigracao log{dir.path() / "InfoMigracao.log"};
  log.CriarLog();
  run::ControleMigracao controle{destino_, ui};
  run::ParametrosExecucao p;
  p.Marcar("cb_Fornecedor", true);
  run::ContextoExecucao ctx{origem_, destino_, ui, log, controle, p, {}};
  const run::ResultadoExecucao r = run::IniciarMigracao(ctx, migrations::TabelaEtapas());
  EXPECT_TRUE(r.faltam_objetos);
  EXPECT_FALSE(r.executou);
  ASSERT_EQ(ui.mensagens.size(), 1u);
  EXPECT_EQ(ui.mensagens[0],
            "A migração não foi iniciada: as opções marcadas usam o que as bases não têm. Nada "
            "foi gravado.\nFornecedor: a coluna FORNECEDOR.EMAILFORNECEDOR não existe na base de "
            "destino");
  EXPECT_EQ(db_.Scalar("select count(*) from pg_tables where tablename like 'controle%'"), "0");
  EXPECT_EQ(db_.Scalar("select string_agg(nomefornecedor, ',') from fornecedor"), "Fica");
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "InfoMigracao.log"), 0u);
}

}  // namespace
