#pragma once
// The migration log: every run appends a block (header, one entry per step,
// footer) to a cumulative text file, in Windows-1252 with CR LF.
//
// The block is saved as the run goes: after the header, after every entry
// and every discard (or once a hold on them ends, GravacaoAdiada), and with
// the footer at the end; so a run killed half-way leaves its block as far
// as it got, without a footer. Each save
// locks the file, reads it afresh and replaces this run's block where it is
// (BlocoNoLog), keeping every other byte as it is: two runs started from
// one folder at once each keep their block, and content written before
// either is never re-encoded.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "run/bloco_log.h"

namespace run {

inline constexpr const char* kArquivoLogPadrao = "InfoMigracao.log";

// The lines of a log file decoded from Windows-1252, as a load reads them
// (line ends dropped), read under the file's lock; a missing file is
// created empty. Raises services::ErroArquivo.
std::vector<std::string> LerLinhasLog(const std::filesystem::path& arquivo);

// One entry of a block: the step name and its message.
struct EntradaLog {
  std::string funcionalidade;
  std::string mensagem;
  friend bool operator==(const EntradaLog&, const EntradaLog&) = default;
};

class LogMigracao {
 public:
  using Relogio = std::function<std::chrono::system_clock::time_point()>;

  explicit LogMigracao(
      std::filesystem::path arquivo = kArquivoLogPadrao,
      Relogio relogio = [] { return std::chrono::system_clock::now(); });

  // Replaces the lines in memory with the file's, creating it empty when
  // it is missing. Ends a block left open: it stays in the file as saved.
  void CriarLog();
  void CarregarLog();
  // Reloads the file, appends the run header (and `observacao`, when not
  // empty, as a line right after the "Inicio:" line) and saves it as a new
  // block at the end of the file.
  void IniciarLog(const std::string& observacao = {});
  // Appends an entry; the message is kept as given, line breaks included.
  void RegistrarLog(const std::string& funcionalidade, const std::string& mensagem);
  // Drops the lines of this run from position `primeira` on (what a step
  // logged before it was undone must not stay as done).
  void DescartarDesde(std::size_t primeira);
  // Appends the run footer and saves the block; the next IniciarLog starts
  // another. Without IniciarLog the lines added since the load form the
  // block.
  void FinalizarLog();

  // Raises what a save would when the file could not be replaced or its
  // current content not read (services::VerificarGravacao, and the file
  // readable when it exists). Writes nothing; for a caller to ask before
  // work whose account would be lost.
  void VerificarGravacao() const;

  // Holds the saves of a block while it lives: what is logged meanwhile
  // reaches the file when the outermost one ends (or Encerrar is called),
  // as one save. For work whose entries may be undone after they are
  // logged: a run killed before the work is final must not leave them.
  class GravacaoAdiada {
   public:
    explicit GravacaoAdiada(LogMigracao& log);
    ~GravacaoAdiada() { Encerrar(); }
    GravacaoAdiada(const GravacaoAdiada&) = delete;
    GravacaoAdiada& operator=(const GravacaoAdiada&) = delete;
    // Ends the hold now; later calls do nothing.
    void Encerrar();

   private:
    LogMigracao* log_;
  };

  // Every line, those loaded included (decoded from Windows-1252): the
  // file's lines as the last load read them, then this object's. Other
  // runs' lines saved since are in the file, not here.
  const std::vector<std::string>& linhas() const { return linhas_; }
  const std::filesystem::path& arquivo() const { return arquivo_; }
  // The entries RegistrarLog appended from line `primeira` of linhas() on,
  // in order (none when `primeira` is past the end).
  std::vector<EntradaLog> EntradasDesde(std::size_t primeira) const;

  // Failures raise services::ErroArquivo naming the file. A failed save
  // leaves the file as the last save left it (a missing one may have been
  // created empty). CriarLog, CarregarLog, IniciarLog and FinalizarLog
  // raise; the saves after an entry or a discard do not, as the work they
  // account for is not the log's to stop: the lines stay in memory and the
  // next save, FinalizarLog's at the latest, writes them or raises.

 private:
  void Carregar();
  void Gravar();
  void GravarParcial();
  std::string DataAtual() const;
  std::string HoraAtual() const;

  std::filesystem::path arquivo_;
  Relogio relogio_;
  std::vector<std::string> linhas_;
  std::size_t carregadas_ = 0;  // how many of linhas_ the last load read
  bool aberto_ = false;         // a block from IniciarLog awaits its footer
  int adiamentos_ = 0;          // GravacaoAdiada objects alive
  BlocoNoLog bloco_;
};

}  // namespace run
