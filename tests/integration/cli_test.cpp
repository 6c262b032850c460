// The headless contract, through the real program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/config_ini.h"
#include "support/test_env.h"

namespace {

// Outcome of one run of the program: its exit code, or -1 if the shell did not exit normally, and
// the text of both output streams.
struct Saida {
  int status;
  std::string erro;
  std::string saida;  // standard output
};

// Reads the file in one go. A file that cannot be opened yields an empty string, not an error.
std::string Ler(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets its own temporary directory and target, writes Config.Ini, starts the program as
// a separate process and judges it by exit code, output, log file and what the target then holds.
class CliTest : public ::testing::Test {
 protected:
  // Takes fonte_ and usuario_ as they are at the time of the call, so a test that changes either
  // must do so before calling this or ConfigBoa.
  void Config(const std::string& banco, const std::string& porta, const std::string& senha) {
    services::IniFile ini;
    ini.Set("Origem", "Host", "embedded");
    ini.Set("Origem", "Banco", fonte_.string());
    ini.Set("Destino", "Host", testenv::RequireEnv("PGHOST"));
    ini.Set("Destino", "Banco", banco);
    ini.Set("Destino", "Porta", porta);
    ini.Set("Destino", "Usuario", usuario_);
    ini.Set("Destino", "Senha", senha);
    ini.Save(dir_.path() / "Config.Ini");
  }
  void ConfigBoa() {
    Config(db_.name(), testenv::RequireEnv("PGPORT"), testenv::RequireEnv("PGPASSWORD"));
  }

  // Runs the program in the temp dir with the given arguments.
  Saida Rodar(const std::string& args) {
    const auto err = dir_.path() / "stderr.txt";
    const auto out = dir_.path() / "stdout.txt";
    // Changing directory makes the relative Config.Ini resolve to the test's own file and puts the
    // log beside it. PGPASSWORD is removed so that the password can only come from Config.Ini;
    // otherwise a wrong one there might go unnoticed. With /dev/null as input the program cannot
    // wait for an answer. The arguments are left unquoted so that the shell splits them into
    // words.
    const std::string cmd = "cd '" + dir_.path().string() + "' && env -u PGPASSWORD '" +
                            PROJETOIMP_BIN + "' --config Config.Ini " + args + " > '" +
                            out.string() + "' 2> '" + err.string() + "' < /dev/null";
    const int raw = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512
    // and has to be unpacked.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Ler(err), Ler(out)};
  }
  // The control table serves as the sign that a run has prepared the target; its absence shows
  // that the program stopped earlier.
  bool Preparado() {
    return db_.Scalar("select count(*) from pg_tables where tablename = 'controlemigracao'") == "1";
  }

  testenv::TempDir dir_;
  testenv::TargetDb db_;
  std::filesystem::path fonte_ = testenv::SampleSource();
  std::string usuario_ = testenv::RequireEnv("PGUSER");
};

TEST_F(CliTest, UsageErrorsNameWhatIsWrongAndExitWith2) {
  // The configuration is valid, so the arguments are the only thing left to refuse.
  ConfigBoa();
  struct Case {
    const char* args;
    const char* texto;
  };
  for (const auto& c :
       {Case{"--run cb_Nada", "opção desconhecida: cb_Nada"},
        Case{"--run cb_Grupo --set", "falta o valor de --set"},
        Case{"--run cb_Grupo --set ed_Nada=1", "campo desconhecido: ed_Nada"},
        Case{"--run cb_Grupo --set ed_Dolar", "--set espera NOME=TEXTO"},
        Case{"--run cb_Grupo --answer talvez", "--answer espera yes ou no"},
        Case{"--run", "falta o valor de --run"}, Case{"--frobnicate", "argumento desconhecido"}}) {
    const Saida s = Rodar(c.args);
    EXPECT_EQ(s.status, 2) << c.args;
    EXPECT_NE(s.erro.find(c.texto), std::string::npos) << c.args << "\n" << s.erro;
  }
  // All cases share one target, so a single look after the loop covers every one of them.
  EXPECT_FALSE(Preparado());
}

TEST_F(CliTest, BadConfigurationAndConnectionsGetTheirStatusAndWriteNothing) {
  // A distinctive value, so that searching the error output for it proves the password is never
  // printed.
  const std::string senha_errada = "senha-errada-777";
  struct Case {
    std::string banco, porta, senha;
    int status;
    const char* texto;
  };
  const std::string porta = testenv::RequireEnv("PGPORT");
  const std::string senha = testenv::RequireEnv("PGPASSWORD");
  // Faults in the configuration exit with 2 and a failed login with 3. The last case logs in
  // successfully, but to a database without the schema data, which counts as configuration.
  for (const auto& c : {Case{"", porta, senha, 2, "Arquivo Config.Ini precisa ser configurado!"},
                        Case{db_.name(), "54x", senha, 2, "'54x' is not a valid integer value"},
                        Case{db_.name(), porta, senha_errada, 3,
                             "Conexão com Banco de Dados para Importação não realizada !"},
                        Case{"postgres", porta, senha, 2, "esquema \"data\""}}) {
    Config(c.banco, c.porta, c.senha);
    const Saida s = Rodar("--run cb_Grupo");
    EXPECT_EQ(s.status, c.status) << s.erro;
    EXPECT_NE(s.erro.find(c.texto), std::string::npos) << s.erro;
    EXPECT_EQ(s.erro.find(senha_errada), std::string::npos) << s.erro;
  }
  EXPECT_FALSE(Preparado());
}

TEST_F(CliTest, ARunWithNoOptionPreparesTheTargetAndIsRefused) {
  ConfigBoa();
  // This option alone selects nothing to migrate, so the run is refused with a message and still
  // exits with 0, after the target has been prepared.
  const Saida s = Rodar("--run chkValidaDependencia");
  EXPECT_EQ(s.status, 0) << s.erro;
  EXPECT_NE(s.erro.find("Selecione ao menos uma opção para migrar os dados"), std::string::npos);
  EXPECT_TRUE(Preparado());
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "InfoMigracao.log"));
  EXPECT_EQ(std::filesystem::file_size(dir_.path() / "InfoMigracao.log"), 0u);
}

TEST_F(CliTest, AFailedStepDoesNotStopTheNextOnAPreparedTarget) {
  ConfigBoa();
  ASSERT_EQ(Rodar("--run chkValidaDependencia").status, 0);  // prepares the target
  // NOT VALID skips the rows already there, but CHECK (false) refuses every later insert or
  // update, so the group step fails whatever the table holds.
  db_.Exec(
      "ALTER TABLE grupo ADD setorfc varchar(5); "
      "ALTER TABLE grupo ADD CONSTRAINT nenhum CHECK (false) NOT VALID");
  const Saida s = Rodar("--run cb_formafarmaceutica,cb_Grupo");
  // One failed step is enough for exit code 1, even though the other step wrote its rows.
  EXPECT_EQ(s.status, 1) << s.erro;
  EXPECT_NE(s.erro.find("ERRO AO IMPORTAR GRUPOS !"), std::string::npos) << s.erro;
  EXPECT_EQ(s.erro.find("ERRO AO MIGRAR FORMA"), std::string::npos) << s.erro;
  EXPECT_NE(db_.Scalar("select count(*) from formafarmaceutica"), "0");
}

// The end of a run says, step by step, what each step logged (its counts,
// or that it failed) and where the products' check list was written; the
// console prints it as the window's box shows it.
TEST_F(CliTest, TheEndOfARunSummarisesEachStepAndNamesTheCheckList) {
  ConfigBoa();
  ASSERT_EQ(Rodar("--run cb_Grupo").status, 0);  // prepares the target, with SETORFC
  // Makes one of the two steps fail, so that the summary has to show both a count and a failure.
  db_.Exec("ALTER TABLE formafarmaceutica ADD CONSTRAINT nenhuma CHECK (false) NOT VALID");
  // The directory is resolved first because the program prints the real path, which differs if the
  // temporary directory is reached through a symbolic link. The file name is added afterwards, as
  // canonical needs an existing path.
  const auto verificar = std::filesystem::canonical(dir_.path()) / "VERIFICAR.TXT";
  ASSERT_FALSE(std::filesystem::exists(verificar));
  const Saida s = Rodar("--run cb_formafarmaceutica,cb_Produto");
  EXPECT_EQ(s.status, 1) << s.erro;
  ASSERT_TRUE(std::filesystem::exists(verificar));

  // The run's entries, as the log file holds them.
  std::ifstream in(dir_.path() / "InfoMigracao.log", std::ios::binary);
  std::vector<std::string> linhas;
  // The stream is binary, so a carriage return stays at the end of the line and is cut here.
  // Without one, find returns npos and substr keeps the whole line.
  for (std::string l; std::getline(in, l);) linhas.push_back(l.substr(0, l.find('\r')));
  std::vector<std::string> entradas;
  // Walks back from the end of the log to the last "Inicio: " line, so entries of the earlier run
  // are left out. Inserting at the front restores the order of the file.
  for (std::size_t i = linhas.size(); i-- > 0 && linhas[i].rfind("Inicio: ", 0) != 0;) {
    if (linhas[i].rfind("Funcionalidade: ", 0) == 0) {
      // "Funcionalidade: " has 16 characters, so the rest is the step's name; the line after it
      // holds the result.
      entradas.insert(entradas.begin(), linhas[i].substr(16) + ": " + linhas[i + 1]);
    }
  }
  ASSERT_EQ(entradas.size(), 2u) << s.erro;
  // The count is read from the target, which keeps the test independent of how many products the
  // sample holds.
  const std::string gravados = " | Gravados: " + db_.Scalar("select count(*) from produto");
  // The products come first although --run names them last: the entries follow the program's
  // order, not that of the arguments.
  EXPECT_EQ(entradas[0].rfind("Migrar Produtos: Produtos Encontrados: ", 0), 0u) << entradas[0];
  EXPECT_TRUE(entradas[0].ends_with(gravados)) << entradas[0];
  EXPECT_EQ(entradas[1], "Migrar Forma Farmaceutica: Erro ao executar");
  // Built from the log's own entries, so the box on the console and the log file must agree word
  // for word.
  const std::string resumo = "--- Mensagem ---\nProcesso concluído\n\nImportar Produto\n  " +
                             entradas[0] + "\nImportar Forma Farmaceutica\n  " + entradas[1] +
                             "\n\nArquivo VERIFICAR.TXT gravado em " + verificar.string() +
                             "\n----------------\n";
  EXPECT_NE(s.erro.find(resumo), std::string::npos) << s.erro;
}

// The period of "Venda" is checked before the target is prepared.
TEST_F(CliTest, AnInvalidSalesDateIsAUsageErrorAndWritesNothing) {
  ConfigBoa();
  const Saida s =
      Rodar("--run cb_venda --set ed_DataInicial=31/02/2024 --set ed_DataFinal=31/12/2024");
  EXPECT_EQ(s.status, 2) << s.erro;
  EXPECT_NE(s.erro.find("Data Inicial: '31/02/2024' não é uma data válida"), std::string::npos)
      << s.erro;
  EXPECT_FALSE(Preparado());
  // This overload of file_size throws if the file is missing, so the line also requires that the
  // log was created.
  EXPECT_EQ(std::filesystem::file_size(dir_.path() / "InfoMigracao.log"), 0u);
}

// The product boxes break lines with a bare CR or CR LF; printed as they
// are, a bare CR makes the text overwrite itself on a terminal.
TEST_F(CliTest, MessageLineBreaksArePrintedAsLineFeeds) {
  ConfigBoa();
  ASSERT_EQ(Rodar("--run cb_Grupo").status, 0);  // prepares the target, with SETORFC
  struct Caso {
    const char* preparo;
    const char* texto;
  };
  // The constraint of the first case stays in place during the second, which must still report the
  // missing groups and not the failed import.
  for (const auto& c : {
           Caso{"ALTER TABLE produto ADD CONSTRAINT nenhum CHECK (false) NOT VALID",
                "--- Mensagem ---\nErro ao importar produto!\n"},
           Caso{"UPDATE grupo SET setorfc = NULL",
                "--- Mensagem ---\nNenhum grupo foi localizado!\nPara continuar"},
       }) {
    db_.Exec(c.preparo);
    const Saida s = Rodar("--run cb_Produto");
    EXPECT_NE(s.erro.find(c.texto), std::string::npos) << s.erro;
    EXPECT_EQ(s.erro.find('\r'), std::string::npos) << s.erro;
  }
}

// A source file whose path holds characters beyond ASCII is opened by the
// embedded engine and migrated.
TEST_F(CliTest, ASourcePathBeyondAsciiIsOpened) {
  // Set before ConfigBoa, which writes this path to Config.Ini. Both the directory and the file
  // name carry an accent.
  fonte_ = dir_.path() / "farmácia" / "farmácia.fdb";
  std::filesystem::create_directories(fonte_.parent_path());
  std::filesystem::copy_file(testenv::SampleSource(), fonte_);
  ConfigBoa();
  const Saida s = Rodar("--run cb_Grupo");
  EXPECT_EQ(s.status, 0) << s.erro;
  EXPECT_NE(db_.Scalar("select count(*) from grupo"), "0");
  std::ifstream in(dir_.path() / "InfoMigracao.log", std::ios::binary);
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_EQ(log.str().find("Erro ao executar"), std::string::npos) << log.str();
}

// A target user without the rights the run needs on the schema data is
// told so, naming the user and the rights, before anything is written.
TEST_F(CliTest, AUserWithoutRightsOnTheSchemaIsAUsageError) {
  // Roles belong to the whole server and not to one database, so the process id keeps test
  // processes running at the same time from sharing a name.
  const std::string papel = "projetoimp_sem_direitos_" + std::to_string(getpid());
  const std::string senha = "senha-do-papel";
  // Names and password are constants of the test, quoted by format().
  const auto no_servidor = [&](const std::string& comando) {
    db_.Exec("DO $$ BEGIN EXECUTE format('" + comando + "', '" + papel + "', '" + senha +
             "'); END $$");
  };
  no_servidor("CREATE ROLE %I LOGIN PASSWORD %L");
  struct Caso {
    const char* concessao;  // what the user is given on the schema, or nothing
    const char* faltam;
  };
  for (const Caso& c :
       {Caso{.concessao = nullptr, .faltam = "USAGE, CREATE"},
        Caso{.concessao = "GRANT USAGE ON SCHEMA data TO %I", .faltam = "CREATE"},
        Caso{.concessao = "GRANT CREATE ON SCHEMA data TO %I", .faltam = "USAGE"}}) {
    SCOPED_TRACE(c.faltam);
    // Clears what the previous case granted, so that exactly the rights listed in faltam are
    // missing.
    no_servidor("REVOKE ALL ON SCHEMA data FROM %I");
    if (c.concessao) no_servidor(c.concessao);
    usuario_ = papel;
    Config(db_.name(), testenv::RequireEnv("PGPORT"), senha);
    const Saida s = Rodar("--run cb_Grupo");
    EXPECT_EQ(s.status, 2) << s.erro;
    EXPECT_NE(s.erro.find("O usuário " + papel +
                          " não tem permissão de acesso ao esquema data da base de destino "
                          "(direitos que faltam: " +
                          c.faltam + ")"),
              std::string::npos)
        << s.erro;
  }
  // PostgreSQL refuses to drop a role that still holds privileges, and the last case granted it
  // one.
  no_servidor("REVOKE ALL ON SCHEMA data FROM %I");
  no_servidor("DROP ROLE %I");
  EXPECT_FALSE(Preparado());
}

TEST_F(CliTest, HelpPrintsTheContract) {
  // No Config.Ini is written here, so the help has to work without any configuration.
  const std::string cmd =
      std::string("'") + PROJETOIMP_BIN + "' --help > '" + (dir_.path() / "out.txt").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(dir_.path() / "out.txt");
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_NE(s.str().find("--run NOMES"), std::string::npos);
  EXPECT_NE(s.str().find("Código de saída"), std::string::npos);
}

// The whole target as pg_dump writes it, schema and rows, without the
// dump's own random restrict key.
std::string Despejo(const std::string& banco) {
  testenv::TempDir dir;
  const auto arquivo = dir.path() / "despejo.sql";
  // After C++ unescaping, grep gets a pattern for lines that begin with a backslash, an optional
  // "un" and "restrict". Their key changes with every dump and would make two equal targets look
  // different.
  const std::string cmd = "pg_dump --no-owner -d '" + banco +
                          "' | grep -v '^\\\\\\(un\\)\\?restrict ' > '" + arquivo.string() + "'";
  // A pipeline's status is that of its last command. If pg_dump writes nothing, grep selects no
  // line and exits with 1, so an empty dump is noticed here.
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return Ler(arquivo);
}

// --verificar only checks, and a run the check refuses writes nothing
// either: the target is dumped alike before and after.
TEST_F(CliTest, TheCheckAloneAndARefusedRunLeaveTheTargetAsItWas) {
  ConfigBoa();
  const std::string falta =
      "Fornecedor: a coluna FORNECEDOR.EMAILFORNECEDOR não existe na base de destino";
  struct Caso {
    const char* args;
    bool sem_coluna;
    int status;
    std::string saida;
    std::string erro;  // found in standard error
  };
  // The intact target has to come first, because a dropped column stays dropped for the cases
  // after it. IF EXISTS lets the third case repeat the drop.
  for (const Caso& c :
       {Caso{"--run cb_Grupo,cb_Fornecedor --verificar", false, 0, "Objetos ausentes: 0\n", ""},
        Caso{"--run cb_Fornecedor,cb_Grupo --verificar", true, 2, falta + "\nObjetos ausentes: 1\n",
             ""},
        Caso{"--run cb_Fornecedor", true, 2, "", falta}}) {
    if (c.sem_coluna) db_.Exec("ALTER TABLE fornecedor DROP COLUMN IF EXISTS emailfornecedor");
    const std::string antes = Despejo(db_.name());
    // Makes sure the dump really holds the schema, since two useless dumps would also compare
    // equal.
    ASSERT_NE(antes.find("CREATE TABLE data.fornecedor"), std::string::npos);
    const Saida s = Rodar(c.args);
    EXPECT_EQ(s.status, c.status) << c.args << "\n" << s.erro;
    EXPECT_EQ(s.saida, c.saida) << c.args;
    EXPECT_NE(s.erro.find(c.erro), std::string::npos) << c.args << "\n" << s.erro;
    // Compared inside EXPECT_TRUE so that a difference does not print two complete dumps.
    EXPECT_TRUE(Despejo(db_.name()) == antes) << c.args;
    EXPECT_FALSE(Preparado()) << c.args;
  }
  const auto log = dir_.path() / "InfoMigracao.log";
  // Existence is tested first because file_size throws on a missing file; either no log or an
  // empty one is accepted.
  EXPECT_TRUE(!std::filesystem::exists(log) || std::filesystem::file_size(log) == 0);
  EXPECT_EQ(Rodar("--verificar").status, 2);  // without --run
}

}  // namespace
