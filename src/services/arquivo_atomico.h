#pragma once
// Files the run writes and must never leave half written: the new content
// goes to a temporary file beside the old one, reaches the disk, and only
// then replaces it. A failure leaves the old file as it was.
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

}  // namespace services
