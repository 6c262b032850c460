#pragma once
// Files and folders for the tests of the files the program writes.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace testenv {

inline std::string LerArquivo(const std::filesystem::path& arquivo) {
  std::ifstream in(arquivo, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void EscreverArquivo(const std::filesystem::path& arquivo, const std::string& bytes) {
  std::ofstream(arquivo, std::ios::binary) << bytes;
}

// The names in a folder, temporary files included.
inline std::set<std::string> NomesNaPasta(const std::filesystem::path& pasta) {
  std::set<std::string> nomes;
  for (const auto& e : std::filesystem::directory_iterator(pasta)) {
    nomes.insert(e.path().filename().string());
  }
  return nomes;
}

// A folder that takes no new file while the object lives, for tests of
// what the program does where it cannot write. Permissions do not bind
// root, so as root the folder is made immutable instead (ext4, xfs, btrfs
// allow it); the folder is probed, and where neither way holds, Ativa() is
// false for the test to skip. Undone when the object goes.
class PastaSemGravacao {
 public:
  explicit PastaSemGravacao(std::filesystem::path pasta) : pasta_(std::move(pasta)) {
    if (::geteuid() == 0) {
      imutavel_ = MudarImutavel(true);
    } else {
      struct stat st {};
      if (::stat(pasta_.c_str(), &st) == 0 && ::chmod(pasta_.c_str(), 0555) == 0) {
        modo_ = st.st_mode & 07777;
      }
    }
    const auto sonda = pasta_ / "sonda";
    const int fd = ::open(sonda.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    motivo_ = errno;
    if (fd >= 0) {
      ::close(fd);
      ::unlink(sonda.c_str());
      motivo_ = 0;
    }
  }
  ~PastaSemGravacao() {
    if (imutavel_) MudarImutavel(false);
    if (modo_ != 0) ::chmod(pasta_.c_str(), modo_);
  }
  PastaSemGravacao(const PastaSemGravacao&) = delete;
  PastaSemGravacao& operator=(const PastaSemGravacao&) = delete;

  bool Ativa() const { return motivo_ != 0; }
  // What creating a file there meets (EACCES, or EPERM when immutable).
  int Motivo() const { return motivo_; }

 private:
  bool MudarImutavel(bool ligar) const {
    const int fd = ::open(pasta_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;  // the kernel reads an int, whatever the macro says
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = ligar ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }

  std::filesystem::path pasta_;
  bool imutavel_ = false;
  mode_t modo_ = 0;
  int motivo_ = 0;
};

}  // namespace testenv
