/*
 * Checks how a file is replaced through a temporary file beside it, and that the check made
 * beforehand predicts the outcome. The first test keeps two replacements of one file open
 * together. The second walks a table of folder states, running VerificarGravacao and then
 * GravarSubstituindo on each and holding both to the same errno reason.
 */
#include "platform/arquivo_atomico.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "support/arquivos.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;

using testenv::EscreverArquivo;
using testenv::LerArquivo;
using testenv::NomesNaPasta;

TEST(ArquivoAtomico, TwoReplacementsOfOneFileAtOnceEachWriteTheirOwnTemporaryFile) {
  const testenv::TempDir dir;
  const fs::path arquivo = dir.path() / "VERIFICAR.TXT";
  EscreverArquivo(arquivo, "antigo\r\n");

  // Both are open before either concludes, so the folder must hold the old file and two temporary
  // ones: three names.
  services::ArquivoAtomico primeiro(arquivo);
  services::ArquivoAtomico segundo(arquivo);
  const auto nomes = NomesNaPasta(dir.path());
  ASSERT_EQ(nomes.size(), 3U) << "the two replacements share a temporary file";
  for (const auto& nome : nomes) {
    if (nome == "VERIFICAR.TXT") continue;
    EXPECT_TRUE(nome.starts_with("VERIFICAR.TXT.") && nome.ends_with(".tmp")) << nome;
  }

  primeiro.Acrescentar("primeiro\r\n");
  segundo.Acrescentar("segundo\r\n");
  // The target changes at Concluir, and the later one wins with its whole text, not a mix of both.
  primeiro.Concluir();
  EXPECT_EQ(LerArquivo(arquivo), "primeiro\r\n");
  segundo.Concluir();
  EXPECT_EQ(LerArquivo(arquivo), "segundo\r\n");
  EXPECT_EQ(NomesNaPasta(dir.path()), std::set<std::string>{"VERIFICAR.TXT"});
}

// The check says what the replacement itself meets: each case is then
// replaced for real, which fails exactly when the check did, for the same
// reason. Nothing is left behind and an existing file is not touched.
TEST(VerificarGravacao, RaisesWhatTheReplacementWouldMeet) {
  // preparar is a plain function pointer, so its lambdas can capture nothing; the long-name case
  // therefore rebuilds its string instead of using longo.
  struct Caso {
    const char* nome;
    void (*preparar)(const fs::path& pasta);
    const char* arquivo;  // relative to the folder
    int motivo;           // 0: can be replaced
  };
  const auto nada = [](const fs::path&) {};
  // 246 + 4 gives 250 characters, within the usual 255-byte limit for a name, while the temporary
  // name adds a dot, a distinguishing part and ".tmp" and passes it. The string must outlive the
  // table, which keeps its c_str().
  const std::string longo = std::string(246, 'x') + ".log";
  const Caso casos[] = {
      {"missing file", nada, "VERIFICAR.TXT", 0},
      {"existing file", [](const fs::path& p) { EscreverArquivo(p / "VERIFICAR.TXT", "antigo"); },
       "VERIFICAR.TXT", 0},
      {"existing read-only file, renamed over all the same",
       [](const fs::path& p) {
         EscreverArquivo(p / "VERIFICAR.TXT", "antigo");
         // Renaming over a file needs write permission on the folder, not on the file.
         fs::permissions(p / "VERIFICAR.TXT", fs::perms::owner_read);
       },
       "VERIFICAR.TXT", 0},
      {"a link to a folder in the file's place, replaced itself",
       [](const fs::path& p) {
         fs::create_directory(p / "outra");
         fs::create_directory_symlink(p / "outra", p / "VERIFICAR.TXT");
       },
       "VERIFICAR.TXT", 0},
      {"a folder in the file's place",
       [](const fs::path& p) { fs::create_directory(p / "VERIFICAR.TXT"); }, "VERIFICAR.TXT",
       EISDIR},
      {"its folder is a file", [](const fs::path& p) { EscreverArquivo(p / "pasta", ""); },
       "pasta/VERIFICAR.TXT", ENOTDIR},
      {"its folder is missing", nada, "pasta/VERIFICAR.TXT", ENOENT},
      // The file's own name fits; the temporary file's beside it does not.
      {"a name too long for the temporary file",
       [](const fs::path& p) { EscreverArquivo(p / (std::string(246, 'x') + ".log"), "antigo"); },
       longo.c_str(), ENAMETOOLONG},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const testenv::TempDir dir;
    c.preparar(dir.path());
    const fs::path arquivo = dir.path() / c.arquivo;
    const auto antes = NomesNaPasta(dir.path());
    // symlink_status looks at the entry itself and does not follow it, so the link to a folder is
    // not taken for a file to read.
    const bool regular = fs::is_regular_file(fs::symlink_status(arquivo));
    const std::string conteudo = regular ? LerArquivo(arquivo) : "";

    // Both wrong outcomes are caught: passing when a reason is expected fails on motivo, and
    // raising when none is expected fails because the cause would have to be the text of errno 0.
    try {
      services::VerificarGravacao(arquivo);
      EXPECT_EQ(c.motivo, 0) << "the check passed";
    } catch (const services::ErroArquivo& e) {
      EXPECT_EQ(e.causa(), std::strerror(c.motivo));
      EXPECT_EQ(e.arquivo(), arquivo);
    }
    EXPECT_EQ(NomesNaPasta(dir.path()), antes);
    if (regular) {
      EXPECT_EQ(LerArquivo(arquivo), conteudo);
    }

    try {
      services::GravarSubstituindo(arquivo, "novo");
      EXPECT_EQ(c.motivo, 0) << "the replacement succeeded";
      EXPECT_EQ(LerArquivo(arquivo), "novo");
    } catch (const services::ErroArquivo& e) {
      // The replacement may put words before the system's reason, so only the ending is compared,
      // while the check above must give exactly the reason.
      EXPECT_TRUE(e.causa().ends_with(std::strerror(c.motivo))) << e.causa();
    }
  }
}

}  // namespace
