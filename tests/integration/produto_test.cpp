// The product migration against real databases: the mapping of every
// column, the groups it finds or creates, its batch commits, a refused
// insert, and the look-ups it keeps answers of.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "migrations/registers/produto.h"
#include "migrations/registers/produto_buscas.h"
#include "platform/config_ini.h"
#include "support/ambiente.h"
#include "support/arquivos.h"
#include "support/fontes.h"
#include "support/test_env.h"

namespace {

const std::string kTabelas = std::string(testenv::kFonteProduto) + R"(
INSERT INTO T_TRIBUTACAO VALUES (1, 18, '000');
INSERT INTO T_TRIBUTACAO VALUES (2, NULL, '060');
INSERT INTO T_PRODUTO_PSICOTROPICO VALUES (1, 'AM');
INSERT INTO T_PRODUTO_PSICOTROPICO VALUES (2, 'B1');
INSERT INTO T_PRODUTO_PSICOTROPICO VALUES (3, 'XX');
INSERT INTO T_PRODUTO_PSICOTROPICO VALUES (4, '  ');
)";

// Columns: code, group, description, unit, cost, profit, dilution, procedure,
// DCB, date, controlled list, NCM, density, tax class, barcode.
// Code 2 comes twice, which a source without the key allows.
const char* kProdutos = R"(
ALTER TABLE T_PRODUTO DROP CONSTRAINT PK_T_PRODUTO;
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO, TP_UNIDADE, VL_CUSTO, PC_LUCRO,
  FT_DILUICAO, DS_PROCEDIMENTO, CD_DCB, DT_ULT_ALT_PRECO, CD_PSICOTROPICO, NR_NCM, NR_DENSIDADE,
  CD_TRIBUTACAO, CD_BARRA) VALUES (1, 1, 'ACIDO ASCORBICO', 'grama', 10, 50, 1.5,
  '  Guardar' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'bem  ', ' 00123 ', '2023-05-04 10:30:00',
  1, '29362700', 1.25, 1, '78912345678901');
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO, TP_UNIDADE, VL_CUSTO, PC_LUCRO,
  FT_DILUICAO, DS_PROCEDIMENTO, CD_DCB, CD_PSICOTROPICO, CD_BARRA)
  VALUES (2, 1, 'Agua', 'MILILITRO', 2E23, 10, 0, '   ', '99999', 2, '');
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO, TP_UNIDADE, VL_CUSTO)
  VALUES (2, 1, 'Duplicado', 'GRAMA', 1);
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO, TP_UNIDADE, VL_CUSTO, PC_LUCRO,
  DS_PROCEDIMENTO, CD_PSICOTROPICO, CD_TRIBUTACAO)
  VALUES (3, 1, 'Caixa', 'CAIXA', 10, -100, 'Diz "a\b" d''agua', 3, 2);
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO, TP_UNIDADE, VL_CUSTO, PC_LUCRO,
  FT_DILUICAO, CD_PSICOTROPICO)
  VALUES (4, 1, 'Kilo', 'KILO', 3.123456789, 0, 2, 4);
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO, TP_UNIDADE, DS_PROCEDIMENTO)
  VALUES (5, 1, 'Xpto', 'XPTO', 'Proteção');
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO, TP_UNIDADE, VL_CUSTO)
  VALUES (6, 45, 'Sem grupo', 'GRAMA', 1);
INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO, TP_UNIDADE, VL_CUSTO, PC_LUCRO)
  VALUES (7, 10, 'Dez', 'MICROGRAMA', 0, 50);
)";

// Groups "M" (5) and "10" (6); new group codes follow 20.
const char* kGruposDestino =
    "ALTER TABLE grupo ADD setorfc varchar(5);"
    "INSERT INTO grupo (codigogrupo, descricaogrupo, tipogrupo, setorfc) VALUES "
    "(5, 'MP', 0, 'M'), (6, 'Dez', 0, '10'), (7, 'Sem setor', 0, NULL);"
    "SELECT setval('proximo_grupo', 20);"
    "INSERT INTO dcb VALUES (7, '00123');"
    "INSERT INTO ncm VALUES (9, '29362700');"
    "INSERT INTO listacontrolado VALUES ('AM'), ('B1');";

// Runs in a directory of its own: the routine writes VERIFICAR.TXT into the
// working directory. No locale configured: the decimal comma.
class ProdutoTest : public ::testing::Test {
 protected:
  explicit ProdutoTest(const std::string& fonte = kTabelas + kProdutos) : amb_(fonte) {
    anterior_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  ~ProdutoTest() override { std::filesystem::current_path(anterior_); }

  std::string Verificar() {
    std::ifstream in(dir_.path() / "VERIFICAR.TXT", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  testenv::TempDir dir_;
  testenv::AmbienteRotina amb_;
  std::filesystem::path anterior_;
  const testenv::Ambiente lc_all_{"LC_ALL", std::nullopt};
  const testenv::Ambiente lc_numeric_{"LC_NUMERIC", std::nullopt};
  const testenv::Ambiente lang_{"LANG", std::nullopt};
};

TEST_F(ProdutoTest, EveryColumnFollowsItsRule) {
  amb_.target().Exec(kGruposDestino);
  migrations::MigrarProduto(amb_.ctx());
  ASSERT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];

  // code|group|description|unit|stock unit|calc|cost|ref cost|ref factor|
  // DCB id|DCB|NCM id|NCM|class|list|barcode|tax situation|rate|density|
  // correction|dilution|last purchase|id
  EXPECT_EQ(
      amb_.Scalar(
          "select string_agg(concat_ws('|', codigoproduto, codigogrupo, descricaoproduto, "
          "siglaunidade, siglaunidadeestoque, calculoproduto, valorcustoproduto::float8, "
          "coalesce(custoreferenciaproduto::float8::text, '-'), "
          "coalesce(fatorreferenciaproduto::float8::text, '-'), coalesce(iddcb::text, '-'), "
          "coalesce(codigodcb, '-'), coalesce(idncm::text, '-'), coalesce(codigoncm, '-'), "
          "coalesce(classeterapeutica::text, '-'), coalesce(codigolistacontrolado, '-'), "
          "coalesce(codigobarraproduto, '-'), situacaotributariaproduto, "
          "aliquotaicmsproduto::float8, densidadeproduto::float8, "
          "coalesce(fatorcorrecaoproduto::float8::text, '-'), coalesce(diluicaoproduto::text, "
          "'-'), "
          "coalesce(ultimacompraproduto::text, '-'), inativoproduto, idproduto), "
          "E'\\n' order by codigoproduto) from produto"),
      "1|21|ACIDO ASCORBICO|mg|g|1|10|10|50|7|00123|9|29362700|1|AM|78912345678901|0|18|1.25|1.5|-|"
      "2023-05-04|0|1\n"
      "2|21|Agua|ml|ml|0|0|0|0|-|-|-|-|2|B1|-|1|0|0|-|-|-|0|2\n"
      "3|21|Caixa|un|un|1|10|0|0|-|-|-|-|0|-|-|1|0|0|-|-|-|0|3\n"
      "4|21|Kilo|kg|kg|1|3.12346|3.12346|0|-|-|-|-|-|-|-|1|0|0|2|-|-|0|4\n"
      "5|21|Xpto|un|un|1|0|0|0|-|-|-|-|-|-|-|1|0|0|-|-|-|0|5\n"
      "7|6|Dez|mcg|mcg|1|0|0|0|-|-|-|-|-|-|-|1|0|0|-|-|-|0|6");
  // Line breaks come back from the target's cleaning function escaped;
  // quotes and backslashes reach it intact.
  EXPECT_EQ(amb_.Scalar("select string_agg(codigoproduto || ':' || "
                        "coalesce(observacaoproduto, '-') || ':' || "
                        "coalesce(observacaovendaproduto, '-'), ' # ' order by codigoproduto) "
                        "from produto"),
            R"(1:Guardar\\015\\012bem:- # 2:-:- # 3:Diz "a\b" d'agua:- # 4:-:- # )"
            R"(5:Proteção:- # 7:-:-)");
  // Source group 1 is a prefix of "10" but has no group of its own.
  EXPECT_EQ(amb_.Scalar("select string_agg(codigogrupo || ':' || descricaogrupo || ':' || "
                        "tipogrupo || ':' || setorfc, ',') from grupo where setorfc = '1'"),
            "21:1 - NOVO GRUPO:0:1");
  EXPECT_EQ(Verificar(),
            "Produto : 21-1 ACIDO ASCORBICO Fator de correcao: 1,5\r\n"
            "Produto : 21-4 Kilo Fator de correcao: 2\r\n");
  EXPECT_EQ(amb_.LinhasLog()[1], "Produtos Encontrados: 8 | Gravados: 6");
  EXPECT_EQ(amb_.ui().etapas,
            (std::vector<std::string>{"Importar Produto|8", "Atualizando Produto|1"}));
  EXPECT_EQ(amb_.ui().ultimo_registro, 6);
  // Highest product code 7 plus the 6 written.
  EXPECT_EQ(amb_.Scalar("select nextval('proximo_produto')"), "13");
  EXPECT_EQ(amb_.Importado(3), "True");
  EXPECT_FALSE(amb_.destino().ServerInTransaction());
}

TEST_F(ProdutoTest, TheUnitCorrectionCoversProductsWrittenBefore) {
  amb_.target().Exec(kGruposDestino);
  amb_.target().Exec(
      "INSERT INTO produto (codigogrupo, codigoproduto, siglaunidade, calculoproduto, "
      "dosemaximaproduto) VALUES (5, 100, 'g', 1, NULL), (5, 101, 'g', 0, NULL), "
      "(5, 102, 'g', 1, 3)");
  migrations::MigrarProduto(amb_.ctx());
  EXPECT_EQ(
      amb_.Scalar("select string_agg(codigoproduto || siglaunidade, ',' order by codigoproduto) "
                  "from produto where codigoproduto >= 100"),
      "100mg,101g,102g");
  // The sequence counts from the highest code in the table, 102.
  EXPECT_EQ(amb_.Scalar("select nextval('proximo_produto')"), "108");
}

TEST_F(ProdutoTest, WithoutSectorGroupsNothingIsTouched) {
  amb_.target().Exec(
      "ALTER TABLE grupo ADD setorfc varchar(5);"
      "INSERT INTO grupo (codigogrupo, descricaogrupo) VALUES (1, 'x')");
  try {
    migrations::MigrarProduto(amb_.ctx());
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(),
                 "Nenhum grupo foi localizado!\r\nPara continuar a importação cadastre as "
                 "referências dos grupos na tabela GRUPO do kalendrium.");
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "VERIFICAR.TXT"));
  EXPECT_TRUE(amb_.LinhasLog().empty());
  EXPECT_EQ(amb_.Scalar("select count(*) from produto"), "0");
  EXPECT_EQ(amb_.Importado(3), "False");
}

TEST_F(ProdutoTest, AnEmptySourceStillCorrectsCommitsAndMarks) {
  testenv::AmbienteRotina vazio(kTabelas);
  vazio.target().Exec(kGruposDestino);
  vazio.target().Exec(
      "INSERT INTO produto (codigogrupo, codigoproduto, siglaunidade, "
      "calculoproduto) VALUES (5, 40, 'g', 1)");
  migrations::MigrarProduto(vazio.ctx());
  EXPECT_EQ(vazio.LinhasLog()[1], "Produtos Encontrados: 0 | Gravados: 0");
  EXPECT_EQ(vazio.Scalar("select siglaunidade from produto"), "mg");
  EXPECT_EQ(vazio.Scalar("select nextval('proximo_produto')"), "40");
  EXPECT_EQ(vazio.Importado(3), "True");
  EXPECT_EQ(vazio.ui().etapas.back(), "Atualizando Produto|0");
  EXPECT_EQ(Verificar(), "");
}

// A check list that cannot be saved fails the step with the file's name and
// the system's reason; the list of an earlier run is left as it was. When a
// product was refused as well, both reasons are shown.
TEST_F(ProdutoTest, ACheckListThatCannotBeSavedFailsTheStep) {
  namespace fs = std::filesystem;
  const auto diretorio = [] { fs::create_directory("VERIFICAR.TXT"); };
  struct Caso {
    const char* nome;
    void (*preparar)();
    bool pasta_sem_gravacao;  // the working directory takes no new file
    int motivo;               // for a folder that takes none: what it meets
    const char* resta;        // the earlier list's content, nullptr for the directory
    const char* restricao;    // a constraint that refuses the products, or nullptr
  };
  const Caso casos[] = {
      {"a directory in the file's place", diretorio, false, EISDIR, nullptr, nullptr},
      {"a folder that takes no new file",
       [] { std::ofstream("VERIFICAR.TXT", std::ios::binary) << "antigo\r\n"; }, true, 0,
       "antigo\r\n", nullptr},
      {"a refused product, then a directory in the file's place", diretorio, false, EISDIR, nullptr,
       "sem_produtos"},
  };
  bool pulado = false;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    testenv::AmbienteRotina amb(kTabelas + kProdutos);
    amb.target().Exec(kGruposDestino);
    if (c.restricao != nullptr) {
      amb.target().Exec(std::string("ALTER TABLE produto ADD CONSTRAINT ") + c.restricao +
                        " CHECK (false)");
    }
    c.preparar();
    int motivo = c.motivo;
    {
      std::optional<testenv::PastaSemGravacao> pasta;
      if (c.pasta_sem_gravacao) {
        pasta.emplace(dir_.path());
        motivo = pasta->Motivo();
        if (!pasta->Ativa()) {
          pulado = true;
          fs::remove_all("VERIFICAR.TXT");
          continue;
        }
      }
      migrations::MigrarProduto(amb.ctx());
    }
    ASSERT_EQ(amb.ui().mensagens.size(), 1u);
    const std::string& mensagem = amb.ui().mensagens[0];
    EXPECT_EQ(mensagem.rfind("Erro ao importar produto!\r", 0), 0u) << mensagem;
    // The reason may name the temporary file beside it.
    EXPECT_NE(mensagem.find("o arquivo VERIFICAR.TXT: "), std::string::npos) << mensagem;
    EXPECT_NE(mensagem.find(std::string(": ") + std::strerror(motivo)), std::string::npos)
        << mensagem;
    if (c.restricao != nullptr) {
      EXPECT_NE(mensagem.find(c.restricao), std::string::npos) << mensagem;
    }
    EXPECT_EQ(amb.LinhasLog(),
              (std::vector<std::string>{"Funcionalidade: Migrar Produto", "Erro ao executar", ""}));
    EXPECT_EQ(amb.Importado(3), "False");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1)
        << "temporary file left";
    if (c.resta == nullptr) {
      EXPECT_TRUE(fs::is_directory("VERIFICAR.TXT"));
    } else {
      EXPECT_EQ(Verificar(), c.resta);
    }
    fs::remove_all("VERIFICAR.TXT");
  }
  if (pulado) GTEST_SKIP() << "this folder cannot be made to refuse new files";
}

// A source group code of three digits or more must not stop the query (its
// text used to be read in two characters, which Firebird refuses).
TEST_F(ProdutoTest, GroupCodesOfThreeOrFourDigitsMigrate) {
  testenv::AmbienteRotina amb(
      kTabelas +
      "INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO, TP_UNIDADE, "
      "VL_CUSTO) VALUES (1, 1234, 'Grupo grande', 'GRAMA', 1);");
  amb.target().Exec(kGruposDestino);
  amb.target().Exec(
      "INSERT INTO grupo (codigogrupo, descricaogrupo, tipogrupo, setorfc) "
      "VALUES (30, 'Grande', 0, '1234')");
  migrations::MigrarProduto(amb.ctx());
  ASSERT_TRUE(amb.ui().mensagens.empty()) << amb.ui().mensagens[0];
  EXPECT_EQ(amb.Scalar("select codigogrupo || ':' || codigoproduto from produto"), "30:1");
}

// N products in group 1, codes 1..N, dilution 2 on the codes listed.
std::string Muitos(int n, const std::string& diluidos) {
  return kTabelas +
         "SET TERM ^;\n"
         "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= " +
         std::to_string(n) +
         ") DO BEGIN INSERT INTO T_PRODUTO (CD_PRODUTO, CD_GRUPO, DS_PRODUTO, TP_UNIDADE, "
         "VL_CUSTO, PC_LUCRO, FT_DILUICAO, DS_PROCEDIMENTO) VALUES (:i, 1, 'P' || :i, 'GRAMA', 1, "
         "10, IIF(:i IN (" +
         diluidos +
         "), 2, NULL), IIF(MOD(:i, 2) = 0, 'obs ' || :i, NULL)); i = i + 1; END END^\n"
         "SET TERM ;^\n";
}

class ProdutoLoteTest : public ProdutoTest {
 protected:
  ProdutoLoteTest() : ProdutoTest(Muitos(2500, "1199, 1200, 1201")) {}
  void Preparar() {
    amb_.target().Exec(
        "ALTER TABLE grupo ADD setorfc varchar(5);"
        "INSERT INTO grupo (codigogrupo, descricaogrupo, tipogrupo, setorfc) VALUES (3, 'MP', 0, "
        "'1');"
        // Each product row records the transaction that wrote it.
        // and the block between two commit points (the xmin it got).
        "CREATE TABLE transacao_produto (codigoproduto integer, xid bigint, bloco text);"
        "CREATE FUNCTION registra_transacao() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "INSERT INTO transacao_produto VALUES (NEW.codigoproduto, txid_current(), "
        "(SELECT p.xmin::text FROM produto p WHERE p.codigogrupo = NEW.codigogrupo AND "
        "p.codigoproduto = NEW.codigoproduto)); RETURN NEW; "
        "END $$;"
        "CREATE TRIGGER produto_transacao AFTER INSERT ON produto FOR EACH ROW EXECUTE FUNCTION "
        "registra_transacao();");
  }
  // "first-last" of the product codes written by each transaction.
  std::string Transacoes() {
    return amb_.Scalar(
        "select string_agg(faixa, ',' order by primeiro) from (select min(codigoproduto) as "
        "primeiro, min(codigoproduto) || '-' || max(codigoproduto) as faixa from "
        "transacao_produto group by xid) t");
  }
  // The same by commit point of the routine's one transaction.
  std::string PontosDeConfirmacao() {
    return amb_.Scalar(
        "select string_agg(faixa, ',' order by primeiro) from (select min(codigoproduto) as "
        "primeiro, min(codigoproduto) || '-' || max(codigoproduto) as faixa from "
        "transacao_produto where codigoproduto > 0 group by bloco) t");
  }
};

TEST_F(ProdutoLoteTest, CommitsAfterEveryThousandAndAtTheEnd) {
  Preparar();
  // A level left open before the routine: what it holds is made durable
  // before the routine's own transaction begins.
  amb_.destino().StartTransaction();
  amb_.destino().ExecuteDirect("INSERT INTO transacao_produto VALUES (0, txid_current(), '')");
  migrations::MigrarProduto(amb_.ctx());
  ASSERT_TRUE(amb_.ui().mensagens.empty()) << amb_.ui().mensagens[0];
  EXPECT_EQ(Transacoes(), "0-0,1-2500");
  EXPECT_EQ(PontosDeConfirmacao(), "1-1000,1001-2000,2001-2500");
  EXPECT_EQ(amb_.Scalar("select count(*) from produto where observacaoproduto = 'obs ' || "
                        "codigoproduto"),
            "1250");
  EXPECT_EQ(amb_.Scalar("select min(idproduto) || '-' || max(idproduto) from produto"), "1-2500");
  EXPECT_EQ(amb_.Scalar("select count(*) from produto where idproduto <> codigoproduto"), "0");
  EXPECT_EQ(amb_.LinhasLog()[1], "Produtos Encontrados: 2500 | Gravados: 2500");
  amb_.destino().CommitAll();
}

TEST_F(ProdutoLoteTest, ARefusedInsertKeepsTheProductsBeforeIt) {
  Preparar();
  amb_.target().Exec("ALTER TABLE produto ADD CONSTRAINT sem_1200 CHECK (codigoproduto <> 1200)");
  migrations::MigrarProduto(amb_.ctx());
  ASSERT_EQ(amb_.ui().mensagens.size(), 1u);
  EXPECT_EQ(amb_.ui().mensagens[0].rfind("Erro ao importar produto!\r", 0), 0u);
  EXPECT_NE(amb_.ui().mensagens[0].find("sem_1200"), std::string::npos);
  EXPECT_EQ(amb_.LinhasLog(),
            (std::vector<std::string>{"Funcionalidade: Migrar Produto", "Erro ao executar", ""}));
  EXPECT_EQ(amb_.Scalar("select count(*) || ':' || max(codigoproduto) from produto"), "1199:1199");
  // The refused product had its line; none came after it.
  EXPECT_EQ(Verificar(),
            "Produto : 3-1199 P1199 Fator de correcao: 2\r\n"
            "Produto : 3-1200 P1200 Fator de correcao: 2\r\n");
  EXPECT_EQ(amb_.Importado(3), "False");
  // Not restarted: that would be past 1199 + 1199.
  EXPECT_EQ(amb_.Scalar("select nextval('proximo_produto') < 2398"), "True");
  EXPECT_FALSE(amb_.destino().ServerTransactionFailed());
}

// A source row the product query cannot read (its cost overflows the price
// expression) ends the routine with the rows before it kept, and the error
// names that row and the column that failed, not the last row read.
TEST_F(ProdutoTest, AnUnreadableSourceRowIsNamedExactly) {
  testenv::AmbienteRotina amb(Muitos(20, "0") +
                              "UPDATE T_PRODUTO SET VL_CUSTO = 1.7976931348623157e308 "
                              "WHERE CD_PRODUTO = 6;");
  amb.target().Exec(
      "ALTER TABLE grupo ADD setorfc varchar(5);"
      "INSERT INTO grupo (codigogrupo, descricaogrupo, tipogrupo, setorfc) VALUES (3, 'MP', 0, "
      "'1');");
  migrations::MigrarProduto(amb.ctx());
  ASSERT_EQ(amb.ui().mensagens.size(), 1u);
  const std::string& erro = amb.ui().mensagens[0];
  EXPECT_NE(erro.find("Registro da origem que não pôde ser lido: Produto CDPRO 6 (valor da "
                      "coluna "),
            std::string::npos)
      << erro;
  EXPECT_EQ(erro.find("Último registro lido"), std::string::npos) << erro;
  EXPECT_EQ(amb.Scalar("select string_agg(codigoproduto::text, ',' order by codigoproduto) "
                       "from produto"),
            "1,2,3,4,5");
}

TEST_F(ProdutoTest, LookupsAnswerAsTheTargetWould) {
  amb_.target().Exec(kGruposDestino);
  amb_.target().Exec(
      "INSERT INTO grupo (codigogrupo, descricaogrupo, setorfc) VALUES (8, 'a', '1_'), (9, 'b', "
      "'12');"
      "INSERT INTO produto (codigogrupo, codigoproduto, codigocas) VALUES (5, 1, '50-00-0');"
      "INSERT INTO dcb VALUES (3, 'D1'), (4, 'D1 ');");
  migrations::produto::TGrupos grupos;
  migrations::produto::CarregarGruposSetor(amb_.destino(), grupos);
  ASSERT_EQ(grupos.size(), 4u);
  migrations::produto::BuscasProduto b(amb_.destino(), grupos);

  struct Setor {
    const char* setor;
    bool existe;
  };
  for (const Setor& c : std::initializer_list<Setor>{{"1", true},
                                                     {"10", true},
                                                     {"12", true},
                                                     {"2", false},
                                                     {"M", true},
                                                     {"m", false},
                                                     {"1_", true},
                                                     {"_", true},
                                                     {"%", true},
                                                     {"", true}}) {
    EXPECT_EQ(b.ExisteGrupoSetor(c.setor), c.existe) << c.setor;
  }
  int antes = 0;
  EXPECT_EQ(b.GrupoDoSetor(10, [&] { ++antes; }), 6);
  EXPECT_EQ(antes, 0);
  EXPECT_EQ(b.GrupoDoSetor(4, [&] { ++antes; }), 21);
  EXPECT_EQ(b.GrupoDoSetor(4, [&] { ++antes; }), 21);
  EXPECT_EQ(antes, 1);
  EXPECT_TRUE(b.ExisteGrupoSetor("4"));

  EXPECT_EQ(b.BuscarIdDcb("D1"), 3);
  EXPECT_EQ(b.BuscarIdDcb("D1 "), 4);
  EXPECT_EQ(b.BuscarIdDcb("d1"), 0);
  EXPECT_EQ(b.BuscarIdNcm("29362700"), 9);

  for (const auto& [codigo, classe] : std::initializer_list<std::pair<const char*, int>>{
           {"AM", 1}, {"AA", 1}, {"B1", 2}, {"b1", 0}, {"B1 ", 0}, {"C9", 0}}) {
    EXPECT_EQ(b.ClassificarListaControlado(codigo), classe) << codigo;
  }
  // A CAS number goes to the first product that brings it: not to one a
  // target product has, nor twice in a batch, nor again after a commit.
  EXPECT_FALSE(b.RegistrarCodigoCas("50-00-0"));
  EXPECT_TRUE(b.RegistrarCodigoCas("64-17-5"));
  EXPECT_FALSE(b.RegistrarCodigoCas("64-17-5"));
  b.EsvaziarCasPendentes();
  EXPECT_FALSE(b.RegistrarCodigoCas("64-17-5"));
  EXPECT_TRUE(b.RegistrarCodigoCas("7732-18-5"));

  EXPECT_TRUE(b.ExisteUnidade("g"));
  EXPECT_FALSE(b.ExisteUnidade("cx"));
  EXPECT_FALSE(b.FornecedorPorCnpj("123").has_value());
}

// The whole step through the program, after the groups.
TEST(ProdutoCliTest, GroupsThenProductsHeadless) {
  testenv::TempDir dir;
  testenv::TargetDb db;
  services::IniFile ini;
  ini.Set("Origem", "Host", "embedded");
  ini.Set("Origem", "Banco", testenv::SampleSource().string());
  ini.Set("Destino", "Host", testenv::RequireEnv("PGHOST"));
  ini.Set("Destino", "Banco", db.name());
  ini.Set("Destino", "Porta", testenv::RequireEnv("PGPORT"));
  ini.Set("Destino", "Usuario", testenv::RequireEnv("PGUSER"));
  ini.Set("Destino", "Senha", testenv::RequireEnv("PGPASSWORD"));
  ini.Save(dir.path() / "Config.Ini");
  for (const char* opcao : {"cb_Grupo", "cb_Produto"}) {
    const std::string cmd = "cd '" + dir.path().string() + "' && '" + PROJETOIMP_BIN +
                            "' --config Config.Ini --run " + opcao + " > out.txt 2>&1 < /dev/null";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << opcao;
  }
  // The sample places every 29th product in group 45, which has no group.
  const std::string total = db.Scalar("select count(*) from produto");
  EXPECT_EQ(total, "58");
  EXPECT_EQ(db.Importado(3), "True");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "VERIFICAR.TXT"));
}

}  // namespace
