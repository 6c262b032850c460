#include "platform/trava_arquivo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace services {
namespace {

// Read and write where the file allows it (a lock over NFS needs a file
// open for writing), read only where it does not: a read-only log in a
// writable folder is still replaced. The reason reported is the first
// one, which says why the file could not be created when it is missing.
Descritor Abrir(const std::filesystem::path& arquivo) {
  Descritor fd(::open(arquivo.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  if (fd.get() >= 0) return fd;
  const int motivo = errno;
  fd = Descritor(::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw ErroArquivo("abrir", arquivo, std::strerror(motivo));
  return fd;
}

bool MesmoArquivo(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

TravaArquivo::TravaArquivo(std::filesystem::path arquivo) : arquivo_(std::move(arquivo)) {
  for (;;) {
    fd_ = Abrir(arquivo_);
    int travou = ::flock(fd_.get(), LOCK_EX);
    while (travou != 0 && errno == EINTR) travou = ::flock(fd_.get(), LOCK_EX);
    // A file system without locks (some network shares) still takes the
    // update, unguarded, as it always did.
    if (travou != 0) return;
    struct stat travado {};
    struct stat atual {};
    if (::fstat(fd_.get(), &travado) != 0) {
      throw ErroArquivo("bloquear", arquivo_, std::strerror(errno));
    }
    if (::stat(arquivo_.c_str(), &atual) == 0) {
      if (MesmoArquivo(travado, atual)) return;
    } else if (errno != ENOENT) {
      throw ErroArquivo("bloquear", arquivo_, std::strerror(errno));
    }
    // Replaced or removed while this process waited: lock the new one.
  }
}

std::string TravaArquivo::Ler() const {
  std::string bytes;
  char bloco[65536];
  for (;;) {
    const ssize_t n = ::pread(fd_.get(), bloco, sizeof bloco, static_cast<off_t>(bytes.size()));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw ErroArquivo("ler", arquivo_, std::strerror(errno));
    }
    bytes.append(bloco, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace services
