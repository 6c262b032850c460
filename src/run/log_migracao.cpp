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
#include "services/arquivo_atomico.h"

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

std::string LerBytes(const fs::path& arquivo) {
  services::Descritor fd(::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC));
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
// end does not open another line.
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
  anteriores_.clear();
  carregadas_ = 0;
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

void LogMigracao::IniciarLog(const std::string& observacao) {
  CarregarLog();
  // Date and time are two clock reads, date first.
  const std::string data = DataAtual();
  const std::string hora = HoraAtual();
  linhas_.push_back(kAsteriscos);
  linhas_.push_back(kInicio + data + kHora + hora);
  if (!observacao.empty()) linhas_.push_back(observacao);
  linhas_.emplace_back();
}

void LogMigracao::RegistrarLog(const std::string& funcionalidade, const std::string& mensagem) {
  linhas_.push_back(kFuncionalidade + funcionalidade);
  linhas_.push_back(mensagem);
  linhas_.emplace_back();
}

void LogMigracao::DescartarDesde(std::size_t primeira) {
  if (primeira < carregadas_) primeira = carregadas_;
  if (primeira < linhas_.size()) linhas_.resize(primeira);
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
  anteriores_ = LerBytes(arquivo_);
  linhas_ = DividirLinhas(anteriores_);
  carregadas_ = linhas_.size();
}

// Earlier content goes back as it was read: decoding and encoding it again
// would change bytes Windows-1252 cannot hold and line ends of other kinds.
void LogMigracao::Salvar() const {
  std::string bytes = anteriores_;
  if (carregadas_ < linhas_.size() && !bytes.empty() && bytes.back() != '\n') bytes += "\r\n";
  for (std::size_t i = carregadas_; i < linhas_.size(); ++i) {
    bytes += db::Utf8ToCp1252(linhas_[i]);
    bytes += "\r\n";
  }
  try {
    services::GravarSubstituindo(arquivo_, bytes);
  } catch (const services::ErroArquivo& e) {
    throw Falha("gravar", arquivo_, e.causa());
  }
}

std::string LogMigracao::DataAtual() const {
  return FormatarDataCurta(HoraLocal(relogio_()));
}

std::string LogMigracao::HoraAtual() const {
  return FormatarHoraLonga(HoraLocal(relogio_()));
}

}  // namespace run
