/*
 * Runs the group and pharmaceutical-form migrations against a source built from SQL text and
 * checks what they leave in the target. Each fixture holds its own environment, so each test
 * starts from fresh databases. A test first shapes the target, then calls the routine with the
 * environment's context, and last reads the written rows back as one string ordered by code. The
 * log lines, message boxes, import marks and transaction depth are checked as well, because a
 * failed step must report itself and leave the connection usable for the next one.
 */
#include <gtest/gtest.h>

#include "migrations/registers/forma_farmaceutica.h"
#include "migrations/registers/grupo.h"
#include "support/fontes.h"
#include "support/test_env.h"

namespace {

// The T_GRUPO rows are inserted out of code order on purpose: the expected results number 3 before
// 7 before 12. Of the CADGRPRO rows, 1 and 47 are migrated, while 4 is neither migrated nor
// counted as found.
const std::string kGrupos = std::string(testenv::kFonteGrupo) + R"(
INSERT INTO T_GRUPO VALUES (7, 'Sete');
INSERT INTO T_GRUPO VALUES (12, 'Matérias-primas');
INSERT INTO T_GRUPO VALUES (3, 'Três');
CREATE TABLE CADGRPRO (COD_GRUPO INTEGER NOT NULL PRIMARY KEY, NOM_GRUPO VARCHAR(50));
INSERT INTO CADGRPRO VALUES (1, 'Cosméticos');
INSERT INTO CADGRPRO VALUES (4, 'Fora da lista');
INSERT INTO CADGRPRO VALUES (47, 'Florais');
)";

class GrupoTest : public ::testing::Test {
 protected:
  testenv::AmbienteRotina amb_{kGrupos};
  // A null in any joined column would make the whole row null and string_agg would drop it
  // silently, hence the coalesce on setorfc. The column must exist by the time this runs.
  std::string Grupos() {
    return amb_.Scalar(
        "select string_agg(codigogrupo || ':' || descricaogrupo || ':' || tipogrupo || ':' || "
        "coalesce(setorfc, '-'), ', ' order by codigogrupo) from grupo");
  }
};

TEST_F(GrupoTest, SourceGroupsOnceAndTheFixedGroupsOnEveryRun) {
  amb_.target().Exec(
      "INSERT INTO grupo (codigogrupo, descricaogrupo, tipogrupo) VALUES (40, 'x', 0)");
  // The UPDATE has no WHERE, so group 40 takes '7' and stands for source group 7 as already
  // migrated.
  amb_.target().Exec("ALTER TABLE grupo ADD setorfc varchar(5); UPDATE grupo SET setorfc = '7'");
  migrations::MigrarGrupo(amb_.ctx());
  // Group 7 exists already (SETORFC "7"); codes follow the highest one, 40.
  EXPECT_EQ(Grupos(),
            "40:x:0:7, 41:Três:0:3, 42:Matérias-primas:0:12, 43:CAPSULAS:4:-, 44:ACABADO:2:-, "
            "45:SEMI-ACABADO:1:-, 46:BASE EXCIPIENTE:0:-");
  migrations::MigrarGrupo(amb_.ctx());
  // Group 40 plus the two added by the first run; the second run recognises all three by setorfc.
  EXPECT_EQ(amb_.Scalar("select count(*) from grupo where setorfc is not null"), "3");
  // The fixed groups carry no setorfc, and each run adds them again.
  EXPECT_EQ(amb_.Scalar("select count(*) from grupo where descricaogrupo = 'CAPSULAS'"), "2");
  const auto& l = amb_.LinhasLog();
  // Stops the test before the indexing below if the log is too short.
  ASSERT_GE(l.size(), 6u);
  EXPECT_EQ(l[0], "Funcionalidade: Migrar Grupos");
  EXPECT_EQ(l[1], "Grupos Encontrados: 3 | Gravados: 3");  // the existing one counts
  EXPECT_EQ(amb_.Importado(2), "True");
  EXPECT_EQ(amb_.destino().depth(), 0);
  EXPECT_TRUE(amb_.ui().mensagens.empty());
}

// Source codes are shifted by 10: 1 becomes 11 and 47 becomes 57. With 2 groups written and 57 the
// highest code, the sequence gives 59 next.
TEST_F(GrupoTest, FinishedProductGroupsKeepTheirShiftedCodes) {
  migrations::MigrarGrupoAcabado(amb_.ctx());
  EXPECT_EQ(Grupos(), "11:Cosméticos:2:A, 57:Florais:2:A");
  EXPECT_EQ(amb_.LinhasLog()[1], "Grupos Acabados Encontrados: 2 | Gravados: 2");
  // The sequence restarts at written count + highest code.
  EXPECT_EQ(amb_.Scalar("select nextval('proximo_grupo')"), "59");
}

TEST_F(GrupoTest, AnErrorIsLoggedShownAndDoesNotPoisonTheRun) {
  // The column is added beforehand so that the constraint can name it. The check refuses source
  // group 12, the last in code order, so two groups are written before the error and the fixed
  // groups are never reached.
  amb_.target().Exec(
      "ALTER TABLE grupo ADD setorfc varchar(5); "
      "ALTER TABLE grupo ADD CONSTRAINT sem_tres CHECK (setorfc <> '12')");
  migrations::MigrarGrupo(amb_.ctx());
  ASSERT_EQ(amb_.ui().mensagens.size(), 1u);
  EXPECT_EQ(amb_.ui().mensagens[0].rfind("ERRO AO IMPORTAR GRUPOS !\n", 0), 0u);
  EXPECT_EQ(amb_.LinhasLog().back(), "");
  EXPECT_EQ(amb_.LinhasLog()[amb_.LinhasLog().size() - 2], "Erro ao executar");
  EXPECT_EQ(amb_.destino().depth(), 0);
  // In a failed transaction PostgreSQL refuses further statements until a rollback, which would
  // break the steps that follow.
  EXPECT_FALSE(amb_.destino().ServerTransactionFailed());
  // Groups 3 and 7 came before the failing 12 and were committed.
  EXPECT_EQ(Grupos(), "1:Três:0:3, 2:Sete:0:7");
  EXPECT_EQ(amb_.Importado(2), "False");
}

// NR_ORDEM differs from the insertion order and decides the new codes: XY, c, HG, C become 1 to 4.
// L is inactive and is left out. The pair 'c' and 'C' shows that the type lookup is
// case-sensitive: 'C' gets type 0, while 'c' gets 1, as the unlisted XY does.
const char* kFormas = R"(
CREATE TABLE T_TIPO_FORMA_FARMACEUTICA (ID_FORMA_FARMACEUTICA VARCHAR(2) NOT NULL PRIMARY KEY,
  DS_FORMA_FARMACEUTICA VARCHAR(30), NR_ORDEM INTEGER, QT_DIAS_VALIDADE INTEGER,
  VL_MINIMO NUMERIC(12,2), ID_ATIVO CHAR(1));
INSERT INTO T_TIPO_FORMA_FARMACEUTICA VALUES ('HG', ' Homeopatia glóbulos ', 3, 90, 12.5, 'S');
INSERT INTO T_TIPO_FORMA_FARMACEUTICA VALUES ('XY', 'Outra', 1, NULL, NULL, 'S');
INSERT INTO T_TIPO_FORMA_FARMACEUTICA VALUES ('c', 'Cápsula minúscula', 2, 30, 0, 'S');
INSERT INTO T_TIPO_FORMA_FARMACEUTICA VALUES ('C', 'Cápsula', 4, 30, 0, 'S');
INSERT INTO T_TIPO_FORMA_FARMACEUTICA VALUES ('L', 'Inativa', 5, 30, 0, 'N');
)";

class FormaTest : public ::testing::Test {
 protected:
  testenv::AmbienteRotina amb_{kFormas};
  // Null parts would drop a form from the result, so XY appearing with 0:0 also proves that its
  // null validity and minimum were written as zeros.
  std::string Formas() {
    return amb_.Scalar(
        "select string_agg(codigoforma || ':' || descricaoforma || ':' || tipoforma || ':' || "
        "validadeforma || ':' || valorminimoforma || ':' || usoforma || ':' || "
        "id_forma_farmaceutica, ', ' order by codigoforma) from formafarmaceutica");
  }
};

TEST_F(FormaTest, ActiveFormsReplaceTheTargetsAndGetTheirTypes) {
  amb_.target().Exec(
      "INSERT INTO formafarmaceutica (codigoforma, descricaoforma) VALUES (99, 'antiga')");
  const std::string esperado =
      "1:Outra:1:0:0:INTERNO:XY, 2:Cápsula minúscula:1:30:0:INTERNO:c, "
      "3:Homeopatia glóbulos:2:90:12.5:INTERNO:HG, 4:Cápsula:0:30:0:INTERNO:C";
  migrations::MigrarFormaFarmaceutica(amb_.ctx());
  EXPECT_EQ(Formas(), esperado);
  migrations::MigrarFormaFarmaceutica(amb_.ctx());  // a second run gives the same forms
  EXPECT_EQ(Formas(), esperado);
  EXPECT_TRUE(amb_.LinhasLog().empty());  // nothing logged on success
  EXPECT_EQ(amb_.ui().etapas.back(), "Migrar Forma Farmacêutica|4");
  EXPECT_EQ(amb_.Scalar("select count(*) from controlemigracao where importado"), "0");
}

// The standard formula refers to form 99, so the foreign key refuses the delete that precedes the
// inserts, and the old form stays alone.
TEST_F(FormaTest, AReferencedFormBlocksTheDeleteAndNothingIsMigrated) {
  amb_.target().Exec(
      "INSERT INTO formafarmaceutica (codigoforma, descricaoforma) VALUES (99, 'antiga');"
      "INSERT INTO formulapadrao (codigoformulapadrao, descricaoformulapadrao, codigoforma, "
      "tipoformulapadrao) VALUES (1, 'f', 99, 0)");
  migrations::MigrarFormaFarmaceutica(amb_.ctx());
  ASSERT_EQ(amb_.ui().mensagens.size(), 1u);
  EXPECT_EQ(amb_.ui().mensagens[0].rfind("ERRO AO MIGRAR FORMA FARMACEUTICA: ", 0), 0u);
  // An error box that says why, and what to do, before the database's text.
  ASSERT_EQ(amb_.ui().erros, amb_.ui().mensagens);
  const std::string& msg = amb_.ui().erros[0];
  const std::size_t explicacao = msg.find("(chave estrangeira). Esta opção já foi migrada");
  const std::size_t original = msg.find("violates foreign key constraint");
  ASSERT_NE(explicacao, std::string::npos) << msg;
  ASSERT_NE(original, std::string::npos) << msg;
  // The explanation must come before the database's own text.
  EXPECT_GT(original, explicacao) << msg;
  EXPECT_EQ(amb_.LinhasLog(), (std::vector<std::string>{"Funcionalidade: Migrar Forma Farmaceutica",
                                                        "Erro ao executar", ""}));
  EXPECT_EQ(
      amb_.Scalar("select string_agg(codigoforma || descricaoforma, ',') from formafarmaceutica"),
      "99antiga");
  EXPECT_EQ(amb_.destino().depth(), 0);
}

}  // namespace
