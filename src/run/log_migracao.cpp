#include "run/log_migracao.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "db/encoding.h"

namespace run {
namespace {

namespace fs = std::filesystem;

// The log's own texts.
const std::string kAsteriscos(50, '*');
constexpr const char* kInicio = "Inicio: ";
constexpr const char* kFim = "Fim:    ";
constexpr const char* kHora = " Hora: ";
constexpr const char* kFuncionalidade = "Funcionalidade: ";

constexpr const char* kDataPadrao = "%d/%m/%Y";
constexpr const char* kHoraPadrao = "%H:%M:%S";

class LocaleTempo {
 public:
  // LC_TIME as the environment names it now; the C locale when that one is
  // not installed, so a missing locale never stops a run.
  LocaleTempo() : loc_(newlocale(LC_TIME_MASK, "", locale_t{})) {
    if (loc_ == locale_t{}) loc_ = newlocale(LC_TIME_MASK, "C", locale_t{});
  }
  ~LocaleTempo() {
    if (loc_ != locale_t{}) freelocale(loc_);
  }
  LocaleTempo(const LocaleTempo&) = delete;
  LocaleTempo& operator=(const LocaleTempo&) = delete;

  locale_t get() const { return loc_; }
  bool Regional() const {
    const std::string_view nome = nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), loc_);
    return !(nome == "C" || nome == "POSIX" || nome.starts_with("C."));
  }

 private:
  locale_t loc_;
};

std::string Formatar(const std::tm& momento, nl_item item, const char* padrao) {
  const LocaleTempo loc;
  const char* formato = padrao;
  if (loc.Regional()) {
    const char* regional = nl_langinfo_l(item, loc.get());
    if (regional != nullptr && *regional != '\0') formato = regional;
  }
  char texto[256];
  const std::size_t n = strftime_l(texto, sizeof texto, formato, &momento, loc.get());
  return std::string(texto, n);
}

std::runtime_error Falha(const char* acao, const fs::path& arquivo, const std::string& causa) {
  return std::runtime_error("não foi possível " + std::string(acao) + " o arquivo de log " +
                            arquivo.string() + ": " + causa);
}

class Descritor {
 public:
  explicit Descritor(int fd) : fd_(fd) {}
  ~Descritor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;

  int get() const { return fd_; }
  // Closes now, so a deferred write error reported by close is not lost.
  int Fechar() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

std::string LerBytes(const fs::path& arquivo) {
  Descritor fd(::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw Falha("ler", arquivo, std::strerror(errno));
  std::string bytes;
  char bloco[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), bloco, sizeof bloco);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Falha("ler", arquivo, std::strerror(errno));
    }
    bytes.append(bloco, static_cast<std::size_t>(n));
  }
  return bytes;
}

// Lines end at LF, a CR before it belongs to the line end. The final line
// end does not open another line, so writing the lines back with CR LF gives
// the same bytes.
std::vector<std::string> DividirLinhas(std::string_view bytes) {
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  while (inicio < bytes.size()) {
    std::size_t fim = bytes.find('\n', inicio);
    if (fim == std::string_view::npos) fim = bytes.size();
    std::string_view linha = bytes.substr(inicio, fim - inicio);
    if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
    linhas.push_back(db::Cp1252ToUtf8(linha));
    inicio = fim + 1;
  }
  return linhas;
}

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
  if (dir.empty()) dir = ".";
  const Descritor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

// The file holds every earlier run, so it is never truncated in place: the
// new content goes to a temporary file beside it, reaches the disk, and only
// then replaces the old one.
void GravarSubstituindo(const fs::path& arquivo, std::string_view bytes) {
  const fs::path temporario = arquivo.string() + ".tmp";
  Descritor fd(::open(temporario.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) {
    throw Falha("gravar", arquivo, temporario.string() + ": " + std::strerror(errno));
  }
  try {
    GravarTudo(fd.get(), bytes);
    if (::fsync(fd.get()) != 0) throw std::system_error(errno, std::generic_category());
    if (fd.Fechar() != 0) throw std::system_error(errno, std::generic_category());
  } catch (const std::system_error& e) {
    ::unlink(temporario.c_str());
    throw Falha("gravar", arquivo, e.code().message());
  }
  std::error_code ec;
  fs::rename(temporario, arquivo, ec);
  if (ec) {
    ::unlink(temporario.c_str());
    throw Falha("gravar", arquivo, ec.message());
  }
  SincronizarDiretorio(arquivo);
}

}  // namespace

std::string FormatarDataCurta(const std::tm& momento) {
  return Formatar(momento, D_FMT, kDataPadrao);
}

std::string FormatarHoraLonga(const std::tm& momento) {
  return Formatar(momento, T_FMT, kHoraPadrao);
}

std::tm HoraLocal(std::chrono::system_clock::time_point instante) {
  const std::time_t t = std::chrono::system_clock::to_time_t(instante);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

LogMigracao::LogMigracao(std::filesystem::path arquivo, Relogio relogio)
    : arquivo_(std::move(arquivo)), relogio_(std::move(relogio)) {}

bool LogMigracao::Existe() const {
  std::error_code ec;
  const bool existe = fs::exists(arquivo_, ec);
  if (ec) throw Falha("ler", arquivo_, ec.message());
  return existe;
}

void LogMigracao::CriarLog() {
  linhas_.clear();
  if (Existe()) {
    Ler();
  } else {
    Salvar();
  }
}

void LogMigracao::CarregarLog() {
  if (Existe()) {
    Ler();
  } else {
    CriarLog();
  }
}

void LogMigracao::IniciarLog() {
  CarregarLog();
  // Date and time are two clock reads, date first.
  const std::string data = DataAtual();
  const std::string hora = HoraAtual();
  linhas_.push_back(kAsteriscos);
  linhas_.push_back(kInicio + data + kHora + hora);
  linhas_.emplace_back();
}

void LogMigracao::RegistrarLog(const std::string& funcionalidade, const std::string& mensagem) {
  linhas_.push_back(kFuncionalidade + funcionalidade);
  linhas_.push_back(mensagem);
  linhas_.emplace_back();
}

void LogMigracao::FinalizarLog() {
  const std::string data = DataAtual();
  const std::string hora = HoraAtual();
  linhas_.push_back(kFim + data + kHora + hora);
  linhas_.push_back(kAsteriscos);
  linhas_.emplace_back();
  linhas_.emplace_back();
  Salvar();
}

void LogMigracao::Ler() {
  linhas_ = DividirLinhas(LerBytes(arquivo_));
}

void LogMigracao::Salvar() const {
  std::string bytes;
  for (const auto& linha : linhas_) {
    bytes += db::Utf8ToCp1252(linha);
    bytes += "\r\n";
  }
  GravarSubstituindo(arquivo_, bytes);
}

std::string LogMigracao::DataAtual() const {
  return FormatarDataCurta(HoraLocal(relogio_()));
}

std::string LogMigracao::HoraAtual() const {
  return FormatarHoraLonga(HoraLocal(relogio_()));
}

}  // namespace run
