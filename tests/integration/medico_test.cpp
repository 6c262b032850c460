/*
 * Runs MigrarMedico from a small source script into a target database and compares the rows,
 * codes, sequence, messages and log lines it leaves with exact values. The fixture seeds the
 * target with rows that meet the source rows and opens two transaction levels before the routine
 * starts. Expected codes and counts therefore follow from the seed and the script together, and a
 * row changed in either shifts them. The refusal tests add a CHECK constraint first and roll both
 * levels back afterwards, so what they read is what the routine had already committed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "migrations/people/medico.h"
#include "support/fontes.h"
#include "support/test_env.h"

namespace {

// Only the link's own id is unique and nothing references the other tables, so the source can hold
// the repeated pair (1, 2), the unknown speciality 99 and a NULL one. Must stay above kMedicos and
// kVazio, which copy it during initialisation in order of definition.
const std::string kTabelas = std::string(testenv::kFonteMedico) + R"(
CREATE TABLE T_ESPECIALIZACAO (CD_ESPECIALIZACAO INTEGER NOT NULL PRIMARY KEY,
  DS_ESPECIALIZACAO VARCHAR(50));
CREATE TABLE T_MEDICO_ESPECIALIZACAO (ID_MEDICO_ESPECIALIZACAO INTEGER NOT NULL PRIMARY KEY,
  CD_MEDICO INTEGER NOT NULL, CD_ESPECIALIZACAO INTEGER);
)";

// Physician 2 is already in the target; 1 finds the neighbourhood "Centro"
// there; "centro" and "Centro " are other neighbourhoods; 5 and 6 share a
// new one. States: "S" passes the list, "" and "mg" do not; council states
// are looked up trimmed in ESTADO ("XX" and "sp" are not there).
const std::string kMedicos = kTabelas + R"(
INSERT INTO T_ESPECIALIZACAO VALUES (1, 'Clínica');
INSERT INTO T_ESPECIALIZACAO VALUES (2, '  Dermatologia  ');
INSERT INTO T_ESPECIALIZACAO VALUES (3, 'Pediatria');
INSERT INTO T_MEDICO VALUES (1, 'CRM-MG 12345678', ' Dra. Ana Sá ', ' Rua A, 10 ', 'Centro',
  'Belo Horizonte', 'MG', '30100-000', '(31) 3333-4444', '(31) 9999-0000', 'ana@x.br',
  '1970-01-01', 'MG');
INSERT INTO T_MEDICO VALUES (2, '1', 'Novo', NULL, 'Lourdes', NULL, 'MG', NULL, NULL, NULL, NULL,
  NULL, NULL);
INSERT INTO T_MEDICO VALUES (3, NULL, 'Dr. Bartolomeu de Gusmao Lourenco Voador da Silva Pereira Pi',
  NULL, 'centro', 'Belo Horizonte', 'S', NULL, NULL, NULL, NULL, NULL, 'XX');
INSERT INTO T_MEDICO VALUES (4, '  77 ', 'Dr. Quatro', 'Av. B', 'Centro ', NULL, '', '1', '2', NULL,
  NULL, NULL, 'sp');
INSERT INTO T_MEDICO VALUES (5, '5', 'Dr. Cinco', NULL, 'Savassi', NULL, 'mg', NULL, NULL, NULL,
  NULL, NULL, 'SP');
INSERT INTO T_MEDICO VALUES (6, '6', 'Dr. Seis', NULL, 'Savassi', NULL, NULL, NULL, NULL, NULL,
  NULL, NULL, NULL);
INSERT INTO T_MEDICO_ESPECIALIZACAO VALUES (1, 1, 2);
INSERT INTO T_MEDICO_ESPECIALIZACAO VALUES (2, 1, 99);
INSERT INTO T_MEDICO_ESPECIALIZACAO VALUES (3, 1, NULL);
INSERT INTO T_MEDICO_ESPECIALIZACAO VALUES (4, 1, 2);
INSERT INTO T_MEDICO_ESPECIALIZACAO VALUES (5, 3, 1);
INSERT INTO T_MEDICO_ESPECIALIZACAO VALUES (6, 3, 3);
INSERT INTO T_MEDICO_ESPECIALIZACAO VALUES (7, 2, 3);
)";

// Joins the columns with '|' so that one comparison covers the whole row. NULL shows as '-' and an
// empty text as nothing: "M|-|6||" reads as type M, no council state, number 6, empty address. The
// two names have no coalesce, so a NULL in either would make the whole line NULL.
std::string Medico(testenv::AmbienteRotina& amb, int codigo) {
  return amb.Scalar(
      "select nomemedico || '|' || nomerotulomedico || '|' || coalesce(tipocrmedico, '-') || '|' "
      "|| coalesce(siglaestadocrmmedico, '-') || '|' || coalesce(crmmedico, '-') || '|' || "
      "coalesce(enderecomedico, '-') || '|' || coalesce(cepmedico, '-') || '|' || "
      "coalesce(codigobairro::text, '-') || '|' || coalesce(codigocidade::text, '-') || '|' || "
      "coalesce(siglaestado, '-') || '|' || coalesce(emailmedico, '-') || '|' || "
      "coalesce(dataaniversariomedico::text, '-') || '|' || coalesce(telefonemedico, '-') "
      "from medico where codigomedico = " +
      std::to_string(codigo));
}

class MedicoTest : public ::testing::Test {
 protected:
  // gtest constructs the fixture anew for each test, so no test sees rows, log lines or messages
  // left by another.
  testenv::AmbienteRotina amb_{kMedicos};

  // Each seed row drives an expectation: physician 2 must keep 'Antigo', speciality 1 must keep
  // 'Existente' although the source calls it 'Clínica', and neighbourhood 5 makes the first new
  // one 6.
  void SetUp() override {
    amb_.target().Exec(
        "INSERT INTO medico (codigomedico, nomemedico, nomerotulomedico) VALUES (2, 'Antigo', 'A');"
        "INSERT INTO especialidade VALUES (1, 'Existente');"
        "INSERT INTO bairro VALUES (5, 'Centro');");
    // As in a run: the target preparation leaves two levels open.
    amb_.destino().StartTransaction();
    amb_.destino().StartTransaction();
  }
};

// Covers in one run the trimming and cutting of texts, the states, the neighbourhood, city and
// speciality codes, and the totals reported at the end.
TEST_F(MedicoTest, EveryColumnRuleAndTheLookUps) {
  migrations::MigrarMedico(amb_.ctx());
  EXPECT_TRUE(amb_.ui().mensagens.empty());
  // The repeated speciality is refused by the server during the run; that refusal must not leave
  // the transaction in the failed state, where PostgreSQL rejects further statements.
  EXPECT_FALSE(amb_.destino().ServerTransactionFailed());
  amb_.destino().CommitAll();

  struct Caso {
    int codigo;
    const char* linha;
  };
  // Lengths at work: the council number 'CRM-MG 12345678' keeps 10 characters, '30100-000' keeps 8
  // and the label name 30. Physician 3's name is cut at 50, which ends in a space, and that space
  // goes too, leaving 49. Missing texts become empty, while missing codes, states and dates stay
  // NULL.
  const Caso casos[] = {
      {1,
       "Dra. Ana Sá|Dra. Ana Sá|M|MG|CRM-MG 123|Rua A, 10|30100-00|5|1|MG|ana@x.br|-|"
       "(31) 3333-4444"},
      {2, "Antigo|A|-|-|-|-|-|-|-|-|-|-|-"},  // present already: not rewritten
      {3,
       "Dr. Bartolomeu de Gusmao Lourenco Voador da Silva|Dr. Bartolomeu de Gusmao Loure|M|"
       "-||||6|1|S||-|"},
      {4, "Dr. Quatro|Dr. Quatro|M|-|77|Av. B|1|7|-|-||-|2"},
      {5, "Dr. Cinco|Dr. Cinco|M|SP|5|||8|-|-||-|"},
      {6, "Dr. Seis|Dr. Seis|M|-|6|||8|-|-||-|"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(Medico(amb_, c.codigo), c.linha) << "physician " << c.codigo;

  // New codes continue from the seeded 5 in the order the physicians are walked. 'Lourdes' is
  // absent because its only physician, 2, was already present.
  EXPECT_EQ(amb_.Scalar("select string_agg(codigobairro || ':' || nomebairro, ', ' "
                        "order by codigobairro) from bairro"),
            "5:Centro, 6:centro, 7:Centro , 8:Savassi");
  // Physicians 1 and 3 name the same city, so it is created once and both rows carry code 1.
  EXPECT_EQ(amb_.Scalar("select string_agg(codigocidade || ':' || nomecidade, ', ') from cidade"),
            "1:Belo Horizonte");
  EXPECT_EQ(amb_.Scalar("select string_agg(codigoespecialidade || ':' || descricaoespecialidade, "
                        "', ' order by codigoespecialidade) from especialidade"),
            "1:Existente, 2:Dermatologia, 3:Pediatria");
  // The repeated speciality of physician 1 is refused and left out, the
  // unknown 99 skipped; physician 2 was not written, nor its speciality.
  EXPECT_EQ(
      amb_.Scalar("select string_agg(codigomedico || ':' || codigoespecialidade || ':' || "
                  "codigoespecialidademedico, ', ' order by codigomedico, codigoespecialidade) "
                  "from especialidademedico"),
      "1:2:1, 3:1:1, 3:3:1");

  // Physician 2 counts in the totals although its row was left alone: 6 are walked, 5 inserted.
  EXPECT_EQ(amb_.ui().etapas.back(), "Importar Médicos|6");
  EXPECT_EQ(amb_.ui().ultimo_registro, 6);
  EXPECT_EQ(amb_.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Migrar Medico",
                                      "Medicos Encontrados: 6 | Gravados: 6", ""}));
  EXPECT_EQ(amb_.Importado(4), "True");
  // Highest code 6 plus the 6 physicians walked.
  EXPECT_EQ(amb_.Scalar("select nextval('proximo_medico')"), "12");
}

// On the second run all six codes are already in the target, so the routine adds no physician,
// speciality link or neighbourhood.
TEST_F(MedicoTest, ASecondRunWritesNothingNewAndStillCountsEveryPhysician) {
  migrations::MigrarMedico(amb_.ctx());
  amb_.destino().CommitAll();
  const std::string antes = amb_.Scalar(
      "select count(*) || '/' || (select count(*) from especialidademedico) || '/' || "
      "(select count(*) from bairro) from medico");
  migrations::MigrarMedico(amb_.ctx());
  EXPECT_EQ(amb_.Scalar("select count(*) || '/' || (select count(*) from especialidademedico) || "
                        "'/' || (select count(*) from bairro) from medico"),
            antes);
  // Six physicians, three speciality links and four neighbourhoods, the seeded one included.
  // Pinning the numbers keeps the comparison above from passing on two equally empty results.
  EXPECT_EQ(antes, "6/3/4");
  // A run logs three lines, the last one empty, so index 4 is the second line of the second run.
  EXPECT_EQ(amb_.LinhasLog()[4], "Medicos Encontrados: 6 | Gravados: 6");
  EXPECT_TRUE(amb_.ui().mensagens.empty());
}

// The constraint accepts the seeded 'Antigo', so it can be added, and first bites at physician 5,
// after 1, 3 and 4 have gone through.
TEST_F(MedicoTest, ARefusedPhysicianEndsTheRoutineAndKeepsThoseBeforeIt) {
  amb_.target().Exec(
      "ALTER TABLE medico ADD CONSTRAINT sem_cinco CHECK (nomemedico <> 'Dr. Cinco')");
  migrations::MigrarMedico(amb_.ctx());
  // ASSERT stops the test here, because the next line reads element 0.
  ASSERT_EQ(amb_.ui().mensagens.size(), 1u);
  const std::string& msg = amb_.ui().mensagens[0];
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // server's own text free.
  EXPECT_EQ(msg.rfind("Erro ao migrar medicos !\nMedico 5: ", 0), 0u) << msg;
  EXPECT_NE(msg.find("sem_cinco"), std::string::npos) << msg;
  // The heading differs from a completed run's, 'Migrar Medicos' against 'Migrar Medico', and no
  // counts are logged.
  EXPECT_EQ(amb_.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Migrar Medicos", "Erro ao executar", ""}));
  EXPECT_FALSE(amb_.destino().ServerTransactionFailed());
  // The rows before the refused one were committed: undoing the open
  // levels does not take them away.
  amb_.destino().Rollback();
  amb_.destino().Rollback();
  EXPECT_EQ(
      amb_.Scalar("select string_agg(codigomedico::text, ',' order by codigomedico) from medico"),
      "1,2,3,4");
  EXPECT_EQ(amb_.Scalar("select count(*) from especialidademedico"), "3");
  EXPECT_EQ(amb_.Importado(4), "False");
}

// Physician 4 is refused when the rows held before physician 5's new
// neighbourhood are sent, ahead of creating it: the routine ends there, as
// when each physician is written at once, and Savassi is never created.
TEST_F(MedicoTest, ARefusalMetBeforeANewNeighbourhoodLeavesItUncreated) {
  amb_.target().Exec(
      "ALTER TABLE medico ADD CONSTRAINT sem_quatro CHECK (nomemedico <> 'Dr. Quatro')");
  migrations::MigrarMedico(amb_.ctx());
  ASSERT_EQ(amb_.ui().mensagens.size(), 1u);
  EXPECT_EQ(amb_.ui().mensagens[0].rfind("Erro ao migrar medicos !\nMedico 4: ", 0), 0u)
      << amb_.ui().mensagens[0];
  // One call for each level SetUp opened; the codes left are the seeded 2 and the committed 1 and
  // 3.
  amb_.destino().Rollback();
  amb_.destino().Rollback();
  EXPECT_EQ(
      amb_.Scalar("select string_agg(codigomedico::text, ',' order by codigomedico) from medico"),
      "1,2,3");
  EXPECT_EQ(amb_.Scalar("select count(*) from bairro where nomebairro = 'Savassi'"), "0");
}

const std::string kVazio = kTabelas;

// Uses no fixture, since MedicoTest would bring the six physicians and a seeded target; each case
// builds its own environment so the sequence starts untouched.
TEST(MedicoSemRegistros, NoPhysiciansGiveZeroCountsAndASequencePastTheHighestCode) {
  struct Caso {
    const char* alvo;
    const char* proximo;
  };
  // An empty MEDICO leaves the sequence as it is; otherwise it restarts past
  // the highest code, which is in use.
  const Caso casos[] = {{"", "1"},
                        {"INSERT INTO medico (codigomedico, nomemedico) VALUES (57, 'x');", "58"}};
  for (const auto& c : casos) {
    testenv::AmbienteRotina amb(kVazio);
    if (*c.alvo) amb.target().Exec(c.alvo);
    migrations::MigrarMedico(amb.ctx());
    EXPECT_EQ(amb.ui().etapas.back(), "Importar Médicos|0");
    EXPECT_EQ(amb.LinhasLog()[1], "Medicos Encontrados: 0 | Gravados: 0");
    // With 57 as the highest code and nobody walked, adding the two would give 57, already taken,
    // so 58 is expected.
    EXPECT_EQ(amb.Scalar("select nextval('proximo_medico')"), c.proximo);
    EXPECT_TRUE(amb.ui().mensagens.empty());
  }
}

}  // namespace
