#pragma once
// A file several processes update by reading it and replacing it whole
// (ArquivoAtomico): each update runs under an exclusive lock on the file,
// so none of them rewrites from content another has since replaced.
//
// The lock is taken on the file itself, not on a file beside it, so the
// folder holds nothing new. A replacement puts another file at the path,
// so a lock taken on the file it replaced guards nothing: the lock is kept
// only once the locked file is still the one at the path, and taken again
// otherwise. A missing file is created empty so there is one to lock.
//
// Only processes that lock before they replace are held off; a program
// that writes the file without locking it is not, nor is anyone where the
// file system offers no lock (the object then guards nothing). flock: the
// lock belongs to this object's open file, so two objects in one process
// exclude each other too, and a process that dies releases it.
#include <filesystem>
#include <string>

#include "platform/arquivo_atomico.h"

namespace services {

class TravaArquivo {
 public:
  // Blocks until the file at `arquivo` is this object's. Raises ErroArquivo
  // when it can be neither opened nor created.
  explicit TravaArquivo(std::filesystem::path arquivo);
  TravaArquivo(const TravaArquivo&) = delete;
  TravaArquivo& operator=(const TravaArquivo&) = delete;

  // The locked file's whole content. Raises ErroArquivo.
  std::string Ler() const;

 private:
  std::filesystem::path arquivo_;
  Descritor fd_{-1};
};

}  // namespace services
