// What the boxes tell the technician before a failure's own text, for the
// common kinds of failure of both databases and of the program's files.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/error.h"
#include "migrations/etapas.h"
#include "platform/conexao_perdida.h"
#include "platform/explicacao_erro.h"
#include "run/erro_da_opcao.h"

namespace {

using services::ClasseErro;

// One failure as a database or client library reports it, with the explanation expected for it.
// The cases use designated initializers, which must follow the order of these fields. A field with
// "= {}" may be left out and is then empty; texto and classe are named in every case.
struct Caso {
  // Also becomes part of the GoogleTest name, so it must be unique and made of plain letters,
  // digits or underscores, without accents or spaces.
  const char* nome;
  // Empty when the failure carries no state, as in the refused PostgreSQL connections below; the
  // class must then be found from the text alone.
  std::string sqlstate = {};
  // Firebird's own error codes, left empty for PostgreSQL failures. They matter where the state is
  // ambiguous: 28000 comes with 335544352 for a refused right and with 335544472 for a refused
  // login.
  std::vector<std::int64_t> gds = {};
  std::string texto;
  // Changes the advice. With "Venda" in progress the text ends "antes de Venda."; with none it is
  // just "antes."; and when the option in progress is itself one that creates the column, no
  // advice to migrate is given.
  std::string opcao = {};  // the option in progress
  ClasseErro classe;
  // The bare name in capitals, without quotes or qualifier: f.codigoformulapadraofc gives
  // CODIGOFORMULAPADRAOFC, and data.formulapadrao gives FORMULAPADRAO. It is compared in every
  // case, so classes other than a missing column or table must leave it empty.
  std::string ausente = {};
  // Searched for anywhere in the text. An empty value would be found in any text and prove
  // nothing, so each case of a known class fills it.
  std::string explicado = {};  // a part of the explanation
  // Words that must not appear, used to tell apart neighbouring explanations of one class, such as
  // the two for foreign keys.
  std::string nao_explicado = {};
};

// GoogleTest finds this overload by the argument's type and prints the case's name on a failure,
// instead of the raw bytes of the object.
void PrintTo(const Caso& c, std::ostream* os) {
  *os << c.nome;
}

// Firebird's codes for a statement naming what the source lacks.
const std::vector<std::int64_t> kFbColuna = {335544569, 335544436, 335544578};
// Shares its first two codes with the list for columns; only the last differs, 335544580 here
// against 335544578 there, so a classifier must look past the first code.
const std::vector<std::int64_t> kFbTabela = {335544569, 335544436, 335544580};

// Several cases are pairs that one field alone would confuse. Both foreign key failures have state
// 23503, and only "is still referenced" or "is not present" tells re-migrating a used record from
// a missing one. Firebird's 335544344 comes with a full disk and with a file that does not exist.
// State 08006 with 335544721 is an unreachable server when 335544722 follows, but a lost
// connection when 335544726 does. When adding a case, keep its neighbour so the distinction stays
// tested.
const Caso kCasos[] = {
    {.nome = "ColunaDoClienteNaVenda",
     .sqlstate = "42703",
     .texto = "ERROR:  column \"codigoclientefc\" does not exist\nLINE 1: select codigocliente",
     .opcao = "Venda",
     .classe = ClasseErro::kColunaAusente,
     .ausente = "CODIGOCLIENTEFC",
     .explicado = "Falta na base de destino a coluna CODIGOCLIENTEFC, que a opção "
                  "Cliente/Paciente cria ao ser migrada. Migre Cliente/Paciente antes de Venda."},
    {.nome = "ColunaQualificadaDaFormula",
     .sqlstate = "42703",
     .texto = "ERROR:  column f.codigoformulapadraofc does not exist",
     .opcao = "Venda",
     .classe = ClasseErro::kColunaAusente,
     .ausente = "CODIGOFORMULAPADRAOFC",
     .explicado = "Migre Fórmula Padrão antes de Venda."},
    {.nome = "ColunaDoGrupoNumaGravacao",
     .sqlstate = "42703",
     .texto = "ERROR:  column \"setorfc\" of relation \"grupo\" does not exist",
     .opcao = "Produto",
     .classe = ClasseErro::kColunaAusente,
     .ausente = "SETORFC",
     .explicado = "Migre Grupo antes de Produto."},
    {.nome = "ColunaDaFormaSemOpcaoEmAndamento",
     .sqlstate = "42703",
     .texto = "ERROR:  column \"id_forma_farmaceutica\" does not exist",
     .classe = ClasseErro::kColunaAusente,
     .ausente = "ID_FORMA_FARMACEUTICA",
     .explicado = "Migre Forma Farmacêutica antes."},
    {.nome = "ColunaDaVenda",
     .sqlstate = "42703",
     .texto = "ERROR:  column v.numerovendafc does not exist",
     .opcao = "Lote",
     .classe = ClasseErro::kColunaAusente,
     .ausente = "NUMEROVENDAFC",
     .explicado = "Migre Venda antes de Lote."},
    {.nome = "ColunaQueAPropriaOpcaoCria",
     .sqlstate = "42703",
     .texto = "ERROR:  column \"codigoformulapadraofc\" does not exist",
     .opcao = "Fórmula Padrão Conjugada",
     .classe = ClasseErro::kColunaAusente,
     .ausente = "CODIGOFORMULAPADRAOFC",
     .explicado = "Falta na base de destino a coluna CODIGOFORMULAPADRAOFC. Confira",
     .nao_explicado = "Migre"},
    {.nome = "ColunaQueNenhumaOpcaoCria",
     .sqlstate = "42703",
     .texto = "ERROR:  column \"descricaoextra\" does not exist",
     .opcao = "Venda",
     .classe = ClasseErro::kColunaAusente,
     .ausente = "DESCRICAOEXTRA",
     .explicado = "se a base é a certa e se ela está atualizada",
     .nao_explicado = "Migre"},
    {.nome = "ColunaDaOrigem",
     .sqlstate = "42S22",
     .gds = kFbColuna,
     .texto = "Dynamic SQL Error\n-SQL error code = -206\n-Column unknown\n-P.CODIGOX\n-At line 1",
     .classe = ClasseErro::kColunaAusente,
     .ausente = "CODIGOX",
     .explicado = "Falta na base de origem a coluna CODIGOX."},
    {.nome = "TabelaDaOrigem",
     .sqlstate = "42S02",
     .gds = kFbTabela,
     .texto = "Dynamic SQL Error\nSQL error code = -204\nTable unknown\nT_CONVENIO\nAt line 3",
     .classe = ClasseErro::kTabelaAusente,
     .ausente = "T_CONVENIO",
     .explicado = "Falta na base de origem a tabela T_CONVENIO."},
    {.nome = "TabelaDoDestino",
     .sqlstate = "42P01",
     .texto = "ERROR:  relation \"data.formulapadrao\" does not exist",
     .classe = ClasseErro::kTabelaAusente,
     .ausente = "FORMULAPADRAO",
     .explicado = "Falta na base de destino a tabela FORMULAPADRAO."},
    {.nome = "ChaveAindaUsadaAoMigrarDeNovo",
     .sqlstate = "23503",
     .texto = "ERROR:  update or delete on table \"formafarmaceutica\" violates foreign key "
              "constraint \"fk_formula_forma\" on table \"formulapadrao\"\nDETAIL:  Key "
              "(codigoforma)=(3) is still referenced from table \"formulapadrao\".",
     .opcao = "Forma Farmacêutica",
     .classe = ClasseErro::kChaveEstrangeira,
     .explicado = "não a migre de novo"},
    {.nome = "ChaveQueApontaParaOQueFalta",
     .sqlstate = "23503",
     .texto = "ERROR:  insert or update on table \"venda\" violates foreign key constraint "
              "\"fk_venda_cliente\"\nDETAIL:  Key (codigocliente)=(9) is not present in table "
              "\"cliente\".",
     .classe = ClasseErro::kChaveEstrangeira,
     .explicado = "Migre antes a opção dos registros apontados",
     .nao_explicado = "não a migre de novo"},
    {.nome = "EsperaPorBloqueio",
     .sqlstate = "55P03",
     .texto = "ERROR:  canceling statement due to lock timeout",
     .classe = ClasseErro::kBloqueio,
     .explicado = "Feche o sistema e outros programas que usam a base"},
    {.nome = "Deadlock",
     .sqlstate = "40P01",
     .texto = "ERROR:  deadlock detected",
     .classe = ClasseErro::kBloqueio,
     .explicado = "(bloqueio)"},
    {.nome = "BloqueioNaOrigem",
     .sqlstate = "40001",
     .gds = {335544345, 335544336},
     .texto = "lock conflict on no wait transaction\n-deadlock",
     .classe = ClasseErro::kBloqueio,
     .explicado = "(bloqueio)"},
    {.nome = "DiscoDoServidorCheio",
     .sqlstate = "53100",
     .texto = "ERROR:  could not extend file \"base/16384/2619\": No space left on device",
     .classe = ClasseErro::kDiscoCheio,
     .explicado = "O disco está cheio. Libere espaço"},
    {.nome = "DiscoCheioNaOrigem",
     .sqlstate = "HY000",
     .gds = {335544344},
     .texto = "I/O error during \"write\" operation for file \"/tmp/fb_sort_x\"\n-No space left "
              "on device",
     .classe = ClasseErro::kDiscoCheio,
     .explicado = "O disco está cheio."},
    {.nome = "SemDireitoNoDestino",
     .sqlstate = "42501",
     .texto = "ERROR:  permission denied for table grupo",
     .classe = ClasseErro::kSemPermissao,
     .explicado = "O usuário da base não tem permissão"},
    // Firebird gives a refused right and a refused login the same
    // SQLSTATE; its codes tell them apart.
    {.nome = "SemDireitoNaOrigem",
     .sqlstate = "28000",
     .gds = {335544352},
     .texto = "no permission for read/select access to TABLE T_CLIENTE",
     .classe = ClasseErro::kSemPermissao,
     .explicado = "O usuário da base não tem permissão"},
    {.nome = "SenhaRecusadaNaOrigem",
     .sqlstate = "28000",
     .gds = {335544472},
     .texto = "Your user name and password are not defined. Ask your database administrator",
     .classe = ClasseErro::kAutenticacao,
     .explicado = "O servidor recusou o usuário ou a senha. Confira Usuario e Senha"},
    {.nome = "SenhaRecusadaNoDestino",
     .texto = "connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password "
              "authentication failed for user \"kalendrium\"",
     .classe = ClasseErro::kAutenticacao,
     .explicado = "usuário ou a senha"},
    {.nome = "ServidorDesligado",
     .texto = "connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n\tIs "
              "the server running on that host and accepting TCP/IP connections?",
     .classe = ClasseErro::kSemConexao,
     .explicado = "O servidor não respondeu (desligado, ou Host e Porta errados). Verifique"},
    {.nome = "ServidorDaOrigemDesligado",
     .sqlstate = "08006",
     .gds = {335544721, 335544722},
     .texto = "Unable to complete network request to host \"10.0.0.9\".\n-Failed to establish a "
              "connection.",
     .classe = ClasseErro::kSemConexao,
     .explicado = "O servidor não respondeu"},
    {.nome = "BaseDoDestinoInexistente",
     .texto = "connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  database "
              "\"kalendrium\" does not exist",
     .classe = ClasseErro::kSemConexao,
     .explicado = "A base de dados não foi encontrada no servidor. Confira Banco"},
    {.nome = "ArquivoDaOrigemInexistente",
     .sqlstate = "08001",
     .gds = {335544344},
     .texto = "I/O error during \"open\" operation for file \"/dados/ausente.fdb\"\n-Error while "
              "trying to open file\n-No such file or directory",
     .classe = ClasseErro::kSemConexao,
     .explicado = "A base de dados não foi encontrada"},
    {.nome = "DestinoNaoConectado",
     .sqlstate = db::kSqlStateNotConnected,
     .texto = db::kTargetNotConnected,
     .classe = ClasseErro::kSemConexao,
     .explicado = "Não há conexão aberta com a base de destino."},
    {.nome = "OrigemNaoConectada",
     .sqlstate = db::kSqlStateNotConnected,
     .texto = db::kSourceNotConnected,
     .classe = ClasseErro::kSemConexao,
     .explicado = "Não há conexão aberta com a base de origem."},
    {.nome = "ConexaoCaiuSobUmaInstrucao",
     .sqlstate = db::kSqlStateConnectionLost,
     .texto = "server closed the connection unexpectedly\n\tThis probably means the server "
              "terminated abnormally",
     .classe = ClasseErro::kConexaoPerdida,
     .explicado = "A conexão com a base de dados caiu"},
    {.nome = "ConexaoCaiuSoPeloTexto",
     .texto = "no connection to the server",
     .classe = ClasseErro::kConexaoPerdida,
     .explicado = "inicie novamente: a conexão é aberta de novo."},
    {.nome = "SessaoEncerradaPeloAdministrador",
     .sqlstate = "57P01",
     .texto = "FATAL:  terminating connection due to administrator command",
     .classe = ClasseErro::kConexaoPerdida,
     .explicado = "sessão encerrada"},
    {.nome = "ConexaoDaOrigemCaiu",
     .sqlstate = "08006",
     .gds = {335544721, 335544726},
     .texto = "Unable to complete network request to host \"10.0.0.9\".\n-Error reading data "
              "from the connection.",
     .classe = ClasseErro::kConexaoPerdida,
     .explicado = "A conexão com a base de dados caiu"},
    {.nome = "ChaveDuplicadaNaoTemExplicacao",
     .sqlstate = "23505",
     .texto = "ERROR:  duplicate key value violates unique constraint \"pk_sinonimo\"",
     .classe = ClasseErro::kOutra},
};

// Needs no state of its own: each test gets one case through GetParam and builds the error from
// it, without any database.
class ExplicacaoErroTest : public ::testing::TestWithParam<Caso> {};

TEST_P(ExplicacaoErroTest, TellsWhatHappenedAndWhatToDo) {
  const Caso& c = GetParam();
  db::Error erro(c.texto, c.sqlstate);
  // The Firebird codes are set apart from the text and state; for PostgreSQL cases this sets an
  // empty list.
  erro.set_gds(c.gds);
  // Takes the option in progress and the table of steps besides the error, which lets the advice
  // name options; services::ExplicarErro, used further down, gets the error alone.
  const services::Explicacao e =
      run::ExplicarErroDaOpcao(erro, c.opcao, &migrations::TabelaEtapas());
  EXPECT_EQ(e.classe, c.classe);
  EXPECT_EQ(e.ausente, c.ausente);
  const std::string texto = e.Texto();
  // A failure of no known kind must give no text and no summary at all, rather than a vague
  // explanation.
  if (c.classe == ClasseErro::kOutra) {
    EXPECT_EQ(texto, "");
    EXPECT_EQ(e.resumo, "");
  } else {
    // The whole text is printed on a failure, since the search alone would not show what was said
    // instead. The summary's wording is not fixed here, only that there is one.
    EXPECT_NE(texto.find(c.explicado), std::string::npos) << texto;
    EXPECT_NE(e.resumo, "");
  }
  // The guard is needed because searching for an empty string succeeds at position 0, which would
  // fail every case that leaves this field out.
  if (!c.nao_explicado.empty()) {
    EXPECT_EQ(texto.find(c.nao_explicado), std::string::npos) << texto;
  }
}

// Names each test after its case, as in
// Casos/ExplicacaoErroTest.TellsWhatHappenedAndWhatToDo/Deadlock, so one case can be run by a
// filter and does not depend on its position in the table.
INSTANTIATE_TEST_SUITE_P(Casos, ExplicacaoErroTest, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

// The box: the explanation on its own line, then the failure's text whole;
// a failure of no known kind, or one that explains itself, keeps its text.
TEST(ExplicacaoErro, GoesBeforeTheOriginalTextWhichStaysWhole) {
  const db::Error coluna("ERROR:  column \"codigoclientefc\" does not exist", "42703");
  // The pieces come in a fixed order: the heading, the explanation on the same line, a line break,
  // then the detail passed last. That detail is more than what() here, and its extra line about
  // the last record read must survive too.
  EXPECT_EQ(run::TextoErroDaOpcao(
                coluna, "Venda", &migrations::TabelaEtapas(),
                "ERRO AO MIGRAR VENDA: ", std::string(coluna.what()) + "\nÚltimo registro lido"),
            "ERRO AO MIGRAR VENDA: Falta na base de destino a coluna CODIGOCLIENTEFC, que a "
            "opção Cliente/Paciente cria ao ser migrada. Migre Cliente/Paciente antes de "
            "Venda.\nERROR:  column \"codigoclientefc\" does not exist\nÚltimo registro lido");

  // A plain runtime_error has neither state nor codes, so its wording must be enough to recognise
  // the refused permission.
  const std::runtime_error arquivo("filesystem error: cannot open: Permission denied [x.log]");
  EXPECT_EQ(services::ExplicarErro(arquivo).classe, ClasseErro::kSemPermissao);
  // rfind with position 0 can match only at the start, so this tests that the text begins with the
  // explanation.
  EXPECT_EQ(services::ComExplicacao(arquivo).rfind("O programa não tem permissão", 0), 0u);
  EXPECT_NE(services::ComExplicacao(arquivo).find("\nfilesystem error"), std::string::npos);

  const std::runtime_error outra("valor fora do intervalo");
  // With no explanation there must be no leading line break either: the result equals the original
  // text exactly.
  EXPECT_EQ(services::ComExplicacao(outra), "valor fora do intervalo");
  // As a db::Error with the connection-lost state, a text beginning like this one is classed as a
  // lost connection in the table above. This type must come out as kOutra, so that no second
  // explanation is put before its own message.
  const services::ConexaoPerdida perdida("destino", "server closed the connection unexpectedly");
  EXPECT_EQ(services::ExplicarErro(perdida).classe, ClasseErro::kOutra);
  EXPECT_EQ(services::ComExplicacao(perdida), perdida.what());
}

}  // namespace
