#pragma once
// The migration log: every run appends a block (header, one entry per step,
// footer) to a cumulative text file. During a run the lines live in memory;
// when the run ends the file is replaced by its earlier bytes, exactly as
// they were read, followed by the run's lines.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace run {

inline constexpr const char* kArquivoLogPadrao = "InfoMigracao.log";

// Date and time in the machine's regional short-date and long-time formats
// (LC_TIME as resolved from the environment at the call). Without a regional
// setting (C, POSIX) or with a locale that is not installed: "dd/mm/yyyy"
// and 24-hour "hh:mm:ss".
std::string FormatarDataCurta(const std::tm& momento);
std::string FormatarHoraLonga(const std::tm& momento);

// Local broken-down time of an instant.
std::tm HoraLocal(std::chrono::system_clock::time_point instante);

class LogMigracao {
 public:
  using Relogio = std::function<std::chrono::system_clock::time_point()>;

  explicit LogMigracao(
      std::filesystem::path arquivo = kArquivoLogPadrao,
      Relogio relogio = [] { return std::chrono::system_clock::now(); });

  // New empty log; loads the file when it exists, otherwise creates it empty
  // at once.
  void CriarLog();
  // Replaces the lines in memory with the file's (CriarLog when it is missing).
  void CarregarLog();
  // Reloads the file, then appends the run header.
  void IniciarLog(const std::string& observacao = {});
  // Appends an entry; the message is kept as given, line breaks included.
  // Nothing is saved until FinalizarLog.
  void RegistrarLog(const std::string& funcionalidade, const std::string& mensagem);
  // Drops the lines of this run from position `primeira` on (what a step
  // logged before it was undone must not stay as done).
  void DescartarDesde(std::size_t primeira);
  // Appends the run footer and saves: the bytes loaded, then the lines added
  // since, in Windows-1252 with CR LF, starting on a line of their own.
  void FinalizarLog();

  // Every line, those loaded included (decoded from Windows-1252).
  const std::vector<std::string>& linhas() const { return linhas_; }
  const std::filesystem::path& arquivo() const { return arquivo_; }

  // All failures to read or write the file raise std::runtime_error naming
  // the file. A failed save leaves the previous file as it was.

 private:
  bool Existe() const;
  void Ler();
  void Salvar() const;
  std::string DataAtual() const;
  std::string HoraAtual() const;

  std::filesystem::path arquivo_;
  Relogio relogio_;
  std::vector<std::string> linhas_;
  std::string anteriores_;      // the file's bytes as loaded
  std::size_t carregadas_ = 0;  // how many of linhas_ came from them
};

}  // namespace run
