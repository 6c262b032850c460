/*
 * Replaces a file by way of a sibling with ".tmp" added to its name. The constructor opens the
 * sibling, Acrescentar gathers bytes in memory, and Concluir runs write, fsync, close and rename,
 * turning a failure of any of them into one ErroArquivo.
 */
#include "services/arquivo_atomico.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

namespace services {
namespace {

namespace fs = std::filesystem;

// One write may take only part of the bytes: if 4 of 10 are accepted, the loop goes on with the
// other 6. A call interrupted by a signal is repeated.
void GravarTudo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category());
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// So the rename itself survives a power cut; best effort.
void SincronizarDiretorio(const fs::path& arquivo) {
  fs::path dir = arquivo.parent_path();
  // A bare file name has no parent path and lives in the current directory.
  if (dir.empty()) dir = ".";
  const Descritor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

ErroArquivo::ErroArquivo(const std::string& acao, std::filesystem::path arquivo, std::string causa)
    : std::runtime_error("Não foi possível " + acao + " o arquivo " + arquivo.string() + ": " +
                         causa),
      arquivo_(std::move(arquivo)),
      causa_(std::move(causa)) {}

Descritor::~Descritor() {
  if (fd_ >= 0) ::close(fd_);
}

int Descritor::Fechar() {
  // The member becomes -1 before the close, so the destructor cannot close the same number again,
  // which by then may belong to another file.
  return ::close(std::exchange(fd_, -1));
}

// The descriptor is opened from temporario_, so the members must stay declared in this order.
// O_TRUNC empties a leftover temporary file.
ArquivoAtomico::ArquivoAtomico(std::filesystem::path arquivo)
    : arquivo_(std::move(arquivo)),
      temporario_(arquivo_.string() + ".tmp"),
      fd_(::open(temporario_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
  if (fd_.get() < 0) {
    throw ErroArquivo("gravar", arquivo_, temporario_.string() + ": " + std::strerror(errno));
  }
}

ArquivoAtomico::~ArquivoAtomico() {
  if (!concluido_) ::unlink(temporario_.c_str());
}

void ArquivoAtomico::Concluir() {
  if (concluido_) return;
  // Set before the work: a second call does nothing, and the destructor leaves the name alone, as
  // the failure path below removes the temporary file itself.
  concluido_ = true;
  try {
    GravarTudo(fd_.get(), conteudo_);
    // The content must reach the disk before the rename, or a crash could leave the final name on
    // incomplete data.
    if (::fsync(fd_.get()) != 0) throw std::system_error(errno, std::generic_category());
    if (fd_.Fechar() != 0) throw std::system_error(errno, std::generic_category());
    if (std::rename(temporario_.c_str(), arquivo_.c_str()) != 0) {
      throw std::system_error(errno, std::generic_category());
    }
  } catch (const std::system_error& e) {
    ::unlink(temporario_.c_str());
    throw ErroArquivo("gravar", arquivo_, e.code().message());
  }
  // The new file is already in place here, so a failed directory sync raises nothing.
  SincronizarDiretorio(arquivo_);
}

void GravarSubstituindo(const std::filesystem::path& arquivo, std::string_view bytes) {
  ArquivoAtomico novo(arquivo);
  novo.Acrescentar(bytes);
  novo.Concluir();
}

}  // namespace services
