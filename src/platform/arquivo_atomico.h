#pragma once
// Files the run writes and must never leave half written: the new content
// goes to a temporary file beside the old one, reaches the disk, and only
// then replaces it. A failure leaves the old file as it was.
//
// Every replacement has a temporary file of its own (created exclusively
// under a random name), so two processes, or two replacements in one
// process, never write into each other's. A process killed in the middle
// of a replacement leaves its temporary file behind; the file it was
// replacing is untouched.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace services {

// A failure to read or write a file: names the file and the system's reason.
class ErroArquivo : public std::runtime_error {
 public:
  ErroArquivo(const std::string& acao, std::filesystem::path arquivo, std::string causa);
  const std::filesystem::path& arquivo() const { return arquivo_; }
  // The system's reason, with the temporary file's name when it was that
  // file that failed.
  const std::string& causa() const { return causa_; }

 private:
  std::filesystem::path arquivo_;
  std::string causa_;
};

// A POSIX file descriptor, closed when it goes.
class Descritor {
 public:
  explicit Descritor(int fd) : fd_(fd) {}
  ~Descritor();
  Descritor(Descritor&& outro) noexcept;
  Descritor& operator=(Descritor&& outro) noexcept;
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;

  int get() const { return fd_; }
  // Closes now, so a deferred write error reported by close is not lost.
  int Fechar();

 private:
  int fd_;
};

// The replacement of one file. The temporary file is created at once, so a
// place that cannot be written is known before any work is done; the
// content is held until Concluir writes it.
class ArquivoAtomico {
 public:
  explicit ArquivoAtomico(std::filesystem::path arquivo);
  // Without Concluir the temporary file is removed and the old file stays.
  ~ArquivoAtomico();
  ArquivoAtomico(const ArquivoAtomico&) = delete;
  ArquivoAtomico& operator=(const ArquivoAtomico&) = delete;

  void Acrescentar(std::string_view bytes) { conteudo_ += bytes; }
  // Writes the content, syncs it, closes and renames over the file. Raises
  // ErroArquivo; once called, whatever its outcome, nothing more is written.
  void Concluir();

 private:
  std::filesystem::path arquivo_;
  std::filesystem::path temporario_;
  Descritor fd_;
  std::string conteudo_;
  bool concluido_ = false;
};

// Replaces `arquivo` with `bytes` as above.
void GravarSubstituindo(const std::filesystem::path& arquivo, std::string_view bytes);

// Whether `arquivo` could be replaced as above, asked before work whose
// account would otherwise be lost at its end. Raises ErroArquivo ("gravar",
// the file, the system's reason) when its folder takes no new file
// (missing, not a folder, read-only, a read-only file system, a name too
// long for the temporary file) or when a directory stands in its place.
// The file need not exist, and an existing one need not be writable
// itself: the replacement renames a new file over it. Creates, changes and
// leaves nothing. A file some other program has made immutable, or one in
// a sticky folder that belongs to someone else, passes and still fails
// when it is replaced.
void VerificarGravacao(const std::filesystem::path& arquivo);

// Whether an existing `arquivo` can be read. Raises ErroArquivo ("ler", the
// file, the system's reason) when it exists and cannot be opened for
// reading; a missing file passes.
void VerificarLeitura(const std::filesystem::path& arquivo);

}  // namespace services
