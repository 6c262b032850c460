/*
 * Replaces a file in one step: content gathered in memory goes to a randomly named sibling, is
 * synced and closed, and a rename then puts it in place. ArquivoAtomico opens the sibling in its
 * constructor, and Concluir does the rest or removes it. The two Verificar functions make their
 * checks by opening files and write no content. System failures reach the caller as ErroArquivo.
 */
#include "platform/arquivo_atomico.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>
#include <utility>

namespace services {
namespace {

namespace fs = std::filesystem;

void GravarTudo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category());
    }
    // write may take fewer bytes than asked: of 10 with 4 taken, the loop goes round again for the
    // other 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// So the rename itself survives a power cut; best effort.
void SincronizarDiretorio(const fs::path& arquivo) {
  fs::path dir = arquivo.parent_path();
  // A bare name such as "a.txt" has an empty parent, which open would refuse; it lives in the
  // current directory.
  if (dir.empty()) dir = ".";
  const Descritor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

fs::path NomeTemporario(const fs::path& arquivo) {
  static constexpr std::string_view kLetras =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device aleatorio;
  std::uniform_int_distribution<std::size_t> letra(0, kLetras.size() - 1);
  std::string nome = arquivo.string() + ".";
  // Gives "a.txt" a name like "a.txt.k3Xp9QaZ.tmp". Keeping the folder matters: rename cannot
  // cross file systems.
  for (int i = 0; i < 8; ++i) nome += kLetras[letra(aleatorio)];
  return nome + ".tmp";
}

// A new file beside `arquivo` that no one else writes: O_EXCL refuses a
// name already taken (another save's, a killed run's, a planted link), and
// another random name is tried. -1 with errno set on failure.
int CriarTemporario(const fs::path& arquivo, fs::path& nome) {
  constexpr int kTentativas = 100;
  for (int i = 0; i < kTentativas; ++i) {
    nome = NomeTemporario(arquivo);
    const int fd = ::open(nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a taken name is worth another try; any other error would repeat. After the last try
    // errno is still EEXIST.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

// The base class is built first, so the message reads both arguments before they are moved from.
ErroArquivo::ErroArquivo(const std::string& acao, std::filesystem::path arquivo, std::string causa)
    : std::runtime_error("Não foi possível " + acao + " o arquivo " + arquivo.string() + ": " +
                         causa),
      arquivo_(std::move(arquivo)),
      causa_(std::move(causa)) {}

Descritor::~Descritor() {
  if (fd_ >= 0) ::close(fd_);
}

Descritor::Descritor(Descritor&& outro) noexcept : fd_(std::exchange(outro.fd_, -1)) {}

Descritor& Descritor::operator=(Descritor&& outro) noexcept {
  // Without this test a self-move would close the descriptor and keep its number.
  if (this != &outro) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(outro.fd_, -1);
  }
  return *this;
}

int Descritor::Fechar() {
  // The member becomes -1 before close runs, so the destructor cannot close the same number again,
  // even after a failure.
  return ::close(std::exchange(fd_, -1));
}

// Relies on the declaration order in the class: arquivo_ and temporario_ must exist before fd_,
// whose initializer reads one and fills the other.
ArquivoAtomico::ArquivoAtomico(std::filesystem::path arquivo)
    : arquivo_(std::move(arquivo)), fd_(CriarTemporario(arquivo_, temporario_)) {
  if (fd_.get() < 0) {
    throw ErroArquivo("gravar", arquivo_, temporario_.string() + ": " + std::strerror(errno));
  }
}

ArquivoAtomico::~ArquivoAtomico() {
  if (!concluido_) ::unlink(temporario_.c_str());
}

void ArquivoAtomico::Concluir() {
  if (concluido_) return;
  // Set before the work: from here the catch block removes the temporary file, not the destructor,
  // and a second call does nothing.
  concluido_ = true;
  try {
    GravarTudo(fd_.get(), conteudo_);
    // The sync must precede the rename, or a power cut could leave the final name on content that
    // never reached the disk.
    if (::fsync(fd_.get()) != 0) throw std::system_error(errno, std::generic_category());
    if (fd_.Fechar() != 0) throw std::system_error(errno, std::generic_category());
    if (std::rename(temporario_.c_str(), arquivo_.c_str()) != 0) {
      throw std::system_error(errno, std::generic_category());
    }
  } catch (const std::system_error& e) {
    ::unlink(temporario_.c_str());
    throw ErroArquivo("gravar", arquivo_, e.code().message());
  }
  SincronizarDiretorio(arquivo_);
}

void GravarSubstituindo(const std::filesystem::path& arquivo, std::string_view bytes) {
  ArquivoAtomico novo(arquivo);
  novo.Acrescentar(bytes);
  novo.Concluir();
}

void VerificarGravacao(const std::filesystem::path& arquivo) {
  fs::path nome;
  const Descritor fd(CriarTemporario(arquivo, nome));
  if (fd.get() < 0) throw ErroArquivo("gravar", arquivo, std::strerror(errno));
  ::unlink(nome.c_str());
  // A link in the file's place is replaced itself, whatever it points to.
  struct stat atual {};
  // rename cannot put a file over a directory, so this is caught here; a failed lstat, as for a
  // missing file, passes.
  if (::lstat(arquivo.c_str(), &atual) == 0 && S_ISDIR(atual.st_mode)) {
    throw ErroArquivo("gravar", arquivo, std::strerror(EISDIR));
  }
}

void VerificarLeitura(const std::filesystem::path& arquivo) {
  const Descritor fd(::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0 && errno != ENOENT) {
    throw ErroArquivo("ler", arquivo, std::strerror(errno));
  }
}

}  // namespace services
