// Standard formulas on real databases: headers, then items, with the
// checks that keep formulas and items out.
#include <gtest/gtest.h>

#include <string>

#include "migrations/etapas.h"
#include "migrations/formulas/formula_padrao.h"
#include "run/driver.h"
#include "support/fontes.h"
#include "support/test_env.h"

namespace {

const std::string kTabelas = R"(
CREATE TABLE T_FORMULA (NR_FORMULA INTEGER NOT NULL PRIMARY KEY, DS_FORMULA VARCHAR(80),
  TP_UNIDADE VARCHAR(10), QT_RECIPIENTE NUMERIC(15,4), CD_PRODUTO NUMERIC(15,0),
  ID_FORMA_FARMACEUTICA VARCHAR(2), DS_OBSERVACAO VARCHAR(500), VL_FORMULA NUMERIC(15,4),
  CD_PRO_RECIPIENTE NUMERIC(15,0), CD_PRO_EMBALAGEM NUMERIC(15,0), QT_ITEM NUMERIC(15,4),
  DS_POSOLOGIA VARCHAR(200), QT_PRODUTO NUMERIC(15,4));
CREATE TABLE T_FORMULA_MATERIA_PRIMA (NR_FORMULA INTEGER NOT NULL, NR_ITEM INTEGER NOT NULL,
  CD_MATERIA_PRIMA NUMERIC(15,0), TP_UNIDADE VARCHAR(10), QT_MATERIA_PRIMA NUMERIC(18,6),
  PC_MATERIA_PRIMA NUMERIC(18,6), ID_QSP CHAR(1), CD_SINONIMO INTEGER,
  PRIMARY KEY (NR_FORMULA, NR_ITEM));
)";

// 1: a cream yielding product 50, base 0 (100), form L (type 1).
// 2: a gel yielding the product of its own name, unit " mg ", form G (type 4).
// 3: capsules with an empty unit, form C (type 0).
// 4: raw materials the target does not know. 5: the description of 1 again.
// 6: no items. 7: an unknown form id (form 2) and no unit.
const std::string kFormulas = kTabelas + R"(
INSERT INTO T_FORMULA (NR_FORMULA, DS_FORMULA, TP_UNIDADE, QT_RECIPIENTE, CD_PRODUTO,
  ID_FORMA_FARMACEUTICA) VALUES (1, '  Creme A  ', 'ML', 0, 50, 'L');
INSERT INTO T_FORMULA (NR_FORMULA, DS_FORMULA, TP_UNIDADE, QT_RECIPIENTE, CD_PRODUTO,
  ID_FORMA_FARMACEUTICA) VALUES (2, 'Gel Base', ' mg ', 30, NULL, 'G');
INSERT INTO T_FORMULA (NR_FORMULA, DS_FORMULA, TP_UNIDADE, QT_RECIPIENTE, CD_PRODUTO,
  ID_FORMA_FARMACEUTICA) VALUES (3, 'Cápsulas X', '', 60, 777, 'C');
INSERT INTO T_FORMULA (NR_FORMULA, DS_FORMULA, TP_UNIDADE, QT_RECIPIENTE, CD_PRODUTO,
  ID_FORMA_FARMACEUTICA) VALUES (4, 'Desconhecida', 'G', 10, NULL, 'L');
INSERT INTO T_FORMULA (NR_FORMULA, DS_FORMULA, TP_UNIDADE, QT_RECIPIENTE, CD_PRODUTO,
  ID_FORMA_FARMACEUTICA) VALUES (5, 'Creme A', 'ML', 10, NULL, 'L');
INSERT INTO T_FORMULA (NR_FORMULA, DS_FORMULA, TP_UNIDADE, QT_RECIPIENTE, CD_PRODUTO,
  ID_FORMA_FARMACEUTICA) VALUES (6, 'Sem itens', 'G', 10, NULL, 'L');
INSERT INTO T_FORMULA (NR_FORMULA, DS_FORMULA, TP_UNIDADE, QT_RECIPIENTE, CD_PRODUTO,
  ID_FORMA_FARMACEUTICA) VALUES (7, 'Forma Nova', NULL, 40, NULL, 'XX');
INSERT INTO T_FORMULA_MATERIA_PRIMA VALUES (1, 1, 10, 'GRAMA', 5, 0, 'N', NULL);
INSERT INTO T_FORMULA_MATERIA_PRIMA VALUES (1, 2, 11, 'GTS', 0, 2.5, NULL, NULL);
INSERT INTO T_FORMULA_MATERIA_PRIMA VALUES (1, 3, 10, 'GRAMA', 7, 0, 'S', NULL);
INSERT INTO T_FORMULA_MATERIA_PRIMA VALUES (2, 1, 10, 'MG', 3, 0, 'S', NULL);
INSERT INTO T_FORMULA_MATERIA_PRIMA VALUES (2, 2, 11, 'MILIGRAMA', 1, 0, 'N', NULL);
INSERT INTO T_FORMULA_MATERIA_PRIMA VALUES (3, 1, 11, 'UI', 2, 0, NULL, NULL);
INSERT INTO T_FORMULA_MATERIA_PRIMA VALUES (3, 2, 12, 'GRAMA', 1, 0, 'N', NULL);
INSERT INTO T_FORMULA_MATERIA_PRIMA VALUES (4, 1, 99, 'GRAMA', 1, 0, 'N', NULL);
INSERT INTO T_FORMULA_MATERIA_PRIMA VALUES (5, 1, 10, 'GRAMA', 1, 0, 'N', NULL);
INSERT INTO T_FORMULA_MATERIA_PRIMA VALUES (7, 1, 11, 'LITRO', 4, 0, 'N', NULL);
)";

// Groups of raw materials (1, 3), semi-finished (6), finished (9); the
// forms by their source ids; products 10 and 11 raw materials, 50 the
// cream, 60 the gel found by its description.
const char* kDestino =
    "INSERT INTO grupo (codigogrupo, descricaogrupo, tipogrupo) VALUES (1, 'MP', 0), "
    "(3, 'BASE', 0), (6, 'SEMI', 1), (9, 'ACABADO', 2);"
    "ALTER TABLE formafarmaceutica ADD id_forma_farmaceutica varchar(2);"
    "INSERT INTO formafarmaceutica (codigoforma, descricaoforma, tipoforma, "
    "id_forma_farmaceutica) VALUES (1, 'Loção', 1, 'L'), (2, 'Outras', 1, NULL), "
    "(3, 'Cápsula', 0, 'C'), (4, 'Gel', 4, 'G');"
    "INSERT INTO produto (codigogrupo, codigoproduto, descricaoproduto) VALUES "
    "(1, 10, 'Ácido'), (1, 11, 'Água'), (9, 50, 'Creme Pronto'), (6, 60, 'Gel Base');";

class FormulaPadraoTest : public ::testing::Test {
 protected:
  explicit FormulaPadraoTest(const std::string& fonte = kFormulas) : amb_(fonte) {
    amb_.target().Exec(kDestino);
  }
  std::string Cabecalhos() {
    return amb_.Scalar(
        "select string_agg(concat_ws(';', codigoformulapadrao, codigoformulapadraofc, "
        "descricaoformulapadrao, codigoforma, tipoformulapadrao, "
        "coalesce(volumebaseformulapadrao::text, '-'), "
        "coalesce(capsulasbaseformulapadrao::text, '-'), coalesce(siglaunidade, '-'), "
        "coalesce(codigogrupo || '/' || codigoproduto, '-'), desmembrarformula), ' | ' "
        "order by codigoformulapadrao) from formulapadrao");
  }
  std::string Itens() {
    return amb_.Scalar(
        "select string_agg(concat_ws(';', codigoformulapadrao, sequenciaitem, codigogrupo, "
        "codigoproduto, coalesce(quantidadeitemformula::float8::text, '-'), "
        "coalesce(siglaunidade, '-'), calculoitemformula, faseitemformula), ' | ' "
        "order by sequenciaitem) from itemformulapadrao");
  }
  testenv::AmbienteRotina amb_;
};

// Every rule of both passes on one small source, and a second run that
// writes nothing again.
TEST_F(FormulaPadraoTest, HeadersThenItemsOnTheirOwnFormulasAndASecondRunAddsNothing) {
  migrations::MigrarFormulaPadrao(amb_.ctx());
  ASSERT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];
  // 4 (unknown materials), 5 (a description already written) and 6 (no
  // items) are not written; codes follow the highest (none).
  const std::string cabecalhos =
      "1;1;Creme A;1;0;100;-;ml;9/50;0 | "
      "2;2;Gel Base;4;0;30;-;g;6/60;0 | "
      "3;3;Cápsulas X;3;2;-;60;-;-;0 | "
      "4;7;Forma Nova;2;0;40;-;g;-;0";
  EXPECT_EQ(Cabecalhos(), cabecalhos);
  // Positions run over the whole pass; 1/3 repeats a material; 2/2's unit
  // is not a unit in a form-4 formula; 3/2's product is unknown; formulas 4
  // and 5 were not written. Form 1 keeps the unit ("gt" is unknown: "un").
  const std::string itens =
      "1;1;1;10;5;g;1;0 | 1;2;1;11;2.5;un;1;0 | 2;4;1;10;3;-;2;0 | 3;6;1;11;-;-;0;0 | "
      "4;10;1;11;4;-;0;0";
  EXPECT_EQ(Itens(), itens);
  EXPECT_EQ(amb_.Scalar("select calculoproduto from produto where codigoproduto = 60"), "2");
  EXPECT_EQ(amb_.Scalar("select coalesce(calculoproduto::text, '-') from produto where "
                        "codigoproduto = 50"),
            "-");
  EXPECT_EQ(amb_.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Migrar Formula Padrao",
                                      "Formulas Encontrados: 7 | Gravados: 7", ""}));
  EXPECT_EQ(amb_.ui().etapas, (std::vector<std::string>{"Importar Formula Padrao|7",
                                                        "Importar Itens Formula Padrao|10"}));
  // Restarted past the highest code, never at a code in use.
  EXPECT_EQ(amb_.Scalar("select nextval('proxima_formulapadrao')"), "5");
  EXPECT_EQ(amb_.Importado(6), "True");

  migrations::MigrarFormulaPadrao(amb_.ctx());
  EXPECT_TRUE(amb_.ui().mensagens.empty());
  EXPECT_EQ(Cabecalhos(), cabecalhos);
  EXPECT_EQ(Itens(), itens);
}

// Group fields that name no group of their kind are asked for until a
// valid one is given; with no answer left the routine fails quoting the
// prompt, before anything is written.
TEST_F(FormulaPadraoTest, InvalidGroupsAreAskedForUntilValid) {
  amb_.ctx().parametros.DefinirCampo("ed_GrupoSemiAcabado", "1");  // tipogrupo 0, not 1
  amb_.ctx().parametros.DefinirCampo("ed_GrupoMateriaPrima", "abc");
  // Raw material: 6 (a semi-finished group), "x", then 3; none left for the
  // semi-finished group.
  amb_.ui().entradas = {"6", "x", "3"};
  try {
    migrations::MigrarFormulaPadrao(amb_.ctx());
    FAIL() << "no answer was left for the semi-finished group";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find(
                  "Referência para o grupo de semi-acabados não localizado!\r\n6 SEMI\r\n"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(amb_.Scalar("select count(*) from formulapadrao"), "0");

  amb_.ui().entradas = {"6", "sobra"};
  amb_.ctx().parametros.DefinirCampo("ed_GrupoMateriaPrima", "1");
  migrations::MigrarFormulaPadrao(amb_.ctx());
  EXPECT_EQ(amb_.ui().entradas, (std::vector<std::string>{"sobra"}));  // asked once
  EXPECT_EQ(amb_.Scalar("select count(*) from formulapadrao"), "4");
}

}  // namespace

namespace {

// Official preparations (70, 71) and combined products (80, 81).
const std::string kOficinaisConjugadas =
    kTabelas + testenv::kFonteProduto + testenv::kFonteComposicao + R"(
INSERT INTO T_PRODUTO (CD_PRODUTO, DS_PRODUTO, TP_UNIDADE, ID_FORMA_FARMACEUTICA)
  VALUES (70, 'Pomada Oficinal', 'GRAMA', 'L');
INSERT INTO T_PRODUTO (CD_PRODUTO, DS_PRODUTO, TP_UNIDADE, ID_FORMA_FARMACEUTICA)
  VALUES (71, 'Creme A', 'GRAMA', 'L');
INSERT INTO T_PRODUTO (CD_PRODUTO, DS_PRODUTO, TP_UNIDADE) VALUES (80, 'Kit Conjugado', 'UN');
INSERT INTO T_PRODUTO (CD_PRODUTO, DS_PRODUTO, TP_UNIDADE) VALUES (81, 'Kit Unitario', 'UN');
INSERT INTO T_PRODUTO_FORMULA VALUES (70, 10, 'GTS', 5, 'N', NULL);
INSERT INTO T_PRODUTO_FORMULA VALUES (70, 11, 'GRAMA', 3, 'S', NULL);
INSERT INTO T_PRODUTO_FORMULA VALUES (70, 10000000001, 'GRAMA', 1, 'N', NULL);
INSERT INTO T_PRODUTO_FORMULA VALUES (71, 10, 'GRAMA', 1, 'N', NULL);
INSERT INTO T_PRODUTO_CONJUGADO VALUES (80, 10, 'GRAMA', 2, 'N', 'L');
INSERT INTO T_PRODUTO_CONJUGADO VALUES (80, 11, 'UNITARIO', 1, 'N', 'L');
INSERT INTO T_PRODUTO_CONJUGADO VALUES (81, 10, 'UNITARIO', 1, 'N', 'L');
INSERT INTO T_FORMULA (NR_FORMULA, DS_FORMULA, TP_UNIDADE, QT_RECIPIENTE, ID_FORMA_FARMACEUTICA)
  VALUES (1, 'Padrao', 'G', 10, 'L');
INSERT INTO T_FORMULA_MATERIA_PRIMA VALUES (1, 1, 10, 'GRAMA', 5, 0, 'N', NULL);
)";

class FormulaOficinalConjugadaTest : public FormulaPadraoTest {
 protected:
  FormulaOficinalConjugadaTest() : FormulaPadraoTest(kOficinaisConjugadas) {}
};

// The header unit goes through the unit table ("GRAMA" is "g"), "GTS" is
// not translated for items, codes from 10000000000 on and 'UNITARIO'
// components are left out, a description the target holds is not written
// again, and combined formulas are split when sold.
TEST_F(FormulaOficinalConjugadaTest, OfficialThenCombinedFormulas) {
  amb_.target().Exec(
      "ALTER TABLE formulapadrao ADD codigoformulapadraofc numeric;"
      "INSERT INTO formulapadrao (codigoformulapadrao, descricaoformulapadrao, codigoforma, "
      "tipoformulapadrao, codigoformulapadraofc) VALUES (5, 'Creme A', 1, 0, 999)");
  migrations::MigrarFormulaPadraoOficinais(amb_.ctx());
  ASSERT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];
  EXPECT_EQ(Cabecalhos(), "5;999;Creme A;1;0;-;-;-;- | 6;70;Pomada Oficinal;1;0;100;-;g;-;0");
  EXPECT_EQ(Itens(), "6;1;1;10;5;ml;1;0 | 6;2;1;11;3;g;1;0");
  // Past the highest code by the formulas walked.
  EXPECT_EQ(amb_.Scalar("select nextval('proxima_formulapadrao')"), "8");

  migrations::MigrarFormulaPadraoConjugada(amb_.ctx());
  ASSERT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];
  EXPECT_EQ(amb_.Scalar("select concat_ws(';', codigoformulapadraofc, descricaoformulapadrao, "
                        "volumebaseformulapadrao, siglaunidade, desmembrarformula) from "
                        "formulapadrao where codigoformulapadrao = 7"),
            "80;Kit Conjugado;100;g;1");
  EXPECT_EQ(amb_.Scalar("select count(*) from formulapadrao"), "3");
  EXPECT_EQ(amb_.Scalar("select string_agg(concat_ws(';', sequenciaitem, codigoproduto, "
                        "quantidadeitemformula::float8, siglaunidade), ' | ') from "
                        "itemformulapadrao where codigoformulapadrao = 7"),
            "1;10;2;g");
  EXPECT_EQ(amb_.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Migrar Formula Padrao Oficinal",
                                      "Formulas Encontrados: 2 | Gravados: 2", "",
                                      "Funcionalidade: Migrar Formula Padrao Conjugada",
                                      "Formulas Encontrados: 1 | Gravados: 1", ""}));
}

// The form of an official preparation is read from whichever table holds
// it: the product (as in the sample) or the composition.
TEST(FormulaOficinalLayoutTest, TheFormIsFoundInTheProductOrInTheComposition) {
  const std::string produtos = kTabelas + testenv::kFonteProduto + testenv::kFonteComposicao;
  struct Caso {
    const char* nome;
    std::string fonte;
  };
  for (const Caso& c : {Caso{"no produto", produtos + R"(
INSERT INTO T_PRODUTO (CD_PRODUTO, DS_PRODUTO, TP_UNIDADE, ID_FORMA_FARMACEUTICA)
  VALUES (70, 'Pomada Oficinal', 'GRAMA', 'L');
INSERT INTO T_PRODUTO_FORMULA VALUES (70, 10, 'GRAMA', 5, 'N', NULL);
INSERT INTO T_PRODUTO_FORMULA VALUES (70, 11, 'GRAMA', 3, 'S', NULL);
)"},
                        Caso{"na composição", produtos + R"(
ALTER TABLE T_PRODUTO DROP ID_FORMA_FARMACEUTICA;
ALTER TABLE T_PRODUTO_FORMULA ADD ID_FORMA_FARMACEUTICA VARCHAR(2);
INSERT INTO T_PRODUTO (CD_PRODUTO, DS_PRODUTO, TP_UNIDADE) VALUES (70, 'Pomada Oficinal', 'GRAMA');
INSERT INTO T_PRODUTO_FORMULA VALUES (70, 10, 'GRAMA', 5, 'N', NULL, 'L');
INSERT INTO T_PRODUTO_FORMULA VALUES (70, 11, 'GRAMA', 3, 'S', NULL, 'L');
)"}}) {
    testenv::AmbienteRotina amb(c.fonte);
    amb.target().Exec(kDestino);
    migrations::MigrarFormulaPadraoOficinais(amb.ctx());
    EXPECT_EQ(amb.ui().mensagens, std::vector<std::string>{}) << c.nome;
    // Form L is the target's form 1; both items are written.
    EXPECT_EQ(amb.Scalar("select concat_ws(';', codigoformulapadraofc, descricaoformulapadrao, "
                         "codigoforma, (select count(*) from itemformulapadrao i where "
                         "i.codigoformulapadrao = f.codigoformulapadrao)) from formulapadrao f"),
              "70;Pomada Oficinal;1;2")
        << c.nome;
  }
}

// The three options share code 6: with dependency validation on, the
// second is asked about as already imported; confirming removes every
// formula before it runs, declining skips it.
TEST_F(FormulaOficinalConjugadaTest, TheSharedCodeSixAsksBeforeTheSecondAndThird) {
  amb_.target().Exec("UPDATE controlemigracao SET importado = true WHERE codigo = 3");
  auto& p = amb_.ctx().parametros;
  for (const char* caixa : {"cb_FormulaPadrao", "cb_FormulaPadraoOficinais",
                            "cb_FormulaPadraoConjugada", "chkValidaDependencia"}) {
    p.Marcar(caixa, true);
  }
  amb_.ui().respostas = {true, false};
  const run::ResultadoExecucao r = run::IniciarMigracao(amb_.ctx(), migrations::TabelaEtapas());
  EXPECT_FALSE(r.erro);
  ASSERT_EQ(amb_.ui().perguntas.size(), 3u);  // the last is about opening the log
  EXPECT_EQ(amb_.ui().perguntas[0],
            "Aviso|Funcionalidade 'Importar Formula Padrao Oficinais' já foi importada. Deseja "
            "refazer o processo?");
  EXPECT_EQ(amb_.ui().perguntas[1],
            "Aviso|Funcionalidade 'Importar Formula Padrao Conjugada' já foi importada. Deseja "
            "refazer o processo?");
  // The standard formula was removed by the confirmed re-import.
  EXPECT_EQ(amb_.Scalar("select string_agg(codigoformulapadraofc::text, ',' order by 1) from "
                        "formulapadrao"),
            "70,71");
}

}  // namespace

namespace {

// Item 2 of formula 8 is a product of group 0: the target gives no group
// for it, so the technician is asked.
const std::string kGrupoPerguntado = kTabelas + R"(
INSERT INTO T_FORMULA (NR_FORMULA, DS_FORMULA, TP_UNIDADE, QT_RECIPIENTE, ID_FORMA_FARMACEUTICA)
  VALUES (8, 'Com Grupo Zero', 'G', 10, 'L');
INSERT INTO T_FORMULA_MATERIA_PRIMA VALUES (8, 1, 10, 'GRAMA', 1, 0, 'N', NULL);
INSERT INTO T_FORMULA_MATERIA_PRIMA VALUES (8, 2, 13, 'GRAMA', 2, 0, 'N', NULL);
)";

class FormulaGrupoDoItemTest : public FormulaPadraoTest {
 protected:
  FormulaGrupoDoItemTest() : FormulaPadraoTest(kGrupoPerguntado) {
    amb_.target().Exec(
        "INSERT INTO grupo (codigogrupo, descricaogrupo, tipogrupo) VALUES (0, 'ZERO', 0);"
        "INSERT INTO produto (codigogrupo, codigoproduto, descricaoproduto) VALUES "
        "(0, 13, 'Sem grupo')");
  }
};

// Unanswered, the routine fails quoting the prompt and keeps the rows
// written before; answered (a text that is no number asks again), the item
// takes the group given.
TEST_F(FormulaGrupoDoItemTest, TheItemGroupIsAskedForWhenTheTargetHasNone) {
  migrations::MigrarFormulaPadrao(amb_.ctx());
  ASSERT_EQ(amb_.ui().mensagens.size(), 1u);
  EXPECT_NE(amb_.ui().mensagens[0].find(
                "Erro ao importar formula padrao!\r"
                "no input prepared for: Referência para o grupo do produto 13 não localizado no "
                "kalendrium!\r\nInforme um código de grupo para o produto 13 para continuar. "
                "Ex.(1, 9, 15)"),
            std::string::npos)
      << amb_.ui().mensagens[0];
  EXPECT_EQ(amb_.LinhasLog()[1], "Erro ao executar");
  EXPECT_EQ(Itens(), "1;1;1;10;1;g;1;0");

  amb_.ui().mensagens.clear();
  amb_.ui().entradas = {"abc", "9"};
  migrations::MigrarFormulaPadrao(amb_.ctx());
  EXPECT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];
  EXPECT_TRUE(amb_.ui().entradas.empty());
  EXPECT_EQ(Itens(), "1;1;1;10;1;g;1;0 | 1;2;9;13;2;g;1;0");
}

}  // namespace
