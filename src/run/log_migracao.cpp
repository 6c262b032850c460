#include "run/log_migracao.h"

#include <string_view>
#include <utility>

#include "db/encoding.h"
#include "platform/arquivo_atomico.h"
#include "platform/sistema.h"
#include "platform/trava_arquivo.h"

namespace run {
namespace {

namespace fs = std::filesystem;

// The log's own texts.
const std::string kAsteriscos(50, '*');
constexpr const char* kInicio = "Inicio: ";
constexpr const char* kFim = "Fim:    ";
constexpr const char* kHora = " Hora: ";
constexpr const char* kFuncionalidade = "Funcionalidade: ";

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

std::vector<std::string> LerLinhasLog(const std::filesystem::path& arquivo) {
  const services::TravaArquivo trava(arquivo);
  return DividirLinhas(trava.Ler());
}

LogMigracao::LogMigracao(std::filesystem::path arquivo, Relogio relogio)
    : arquivo_(std::move(arquivo)), relogio_(std::move(relogio)) {}

void LogMigracao::CriarLog() {
  Carregar();
}

void LogMigracao::CarregarLog() {
  Carregar();
}

void LogMigracao::IniciarLog(const std::string& observacao) {
  Carregar();
  // Date and time are two clock reads, date first.
  const std::string data = DataAtual();
  const std::string hora = HoraAtual();
  linhas_.push_back(kAsteriscos);
  linhas_.push_back(kInicio + data + kHora + hora);
  if (!observacao.empty()) linhas_.push_back(observacao);
  linhas_.emplace_back();
  aberto_ = true;
  Gravar();
}

void LogMigracao::RegistrarLog(const std::string& funcionalidade, const std::string& mensagem) {
  linhas_.push_back(kFuncionalidade + funcionalidade);
  linhas_.push_back(mensagem);
  linhas_.emplace_back();
  GravarParcial();
}

std::vector<EntradaLog> LogMigracao::EntradasDesde(std::size_t primeira) const {
  std::vector<EntradaLog> r;
  const std::string_view prefixo = kFuncionalidade;
  // An entry is three lines: the name, the message, an empty line.
  for (std::size_t i = primeira; i + 1 < linhas_.size(); ++i) {
    if (!linhas_[i].starts_with(prefixo)) continue;
    r.push_back({linhas_[i].substr(prefixo.size()), linhas_[i + 1]});
    i += 2;
  }
  return r;
}

void LogMigracao::DescartarDesde(std::size_t primeira) {
  if (primeira < carregadas_) primeira = carregadas_;
  if (primeira >= linhas_.size()) return;
  linhas_.resize(primeira);
  GravarParcial();
}

void LogMigracao::FinalizarLog() {
  const std::string data = DataAtual();
  const std::string hora = HoraAtual();
  linhas_.push_back(kFim + data + kHora + hora);
  linhas_.push_back(kAsteriscos);
  linhas_.emplace_back();
  linhas_.emplace_back();
  aberto_ = false;
  Gravar();
}

void LogMigracao::VerificarGravacao() const {
  services::VerificarGravacao(arquivo_);
  services::VerificarLeitura(arquivo_);
}

LogMigracao::GravacaoAdiada::GravacaoAdiada(LogMigracao& log) : log_(&log) {
  ++log_->adiamentos_;
}

void LogMigracao::GravacaoAdiada::Encerrar() {
  if (log_ == nullptr) return;
  LogMigracao& log = *std::exchange(log_, nullptr);
  if (--log.adiamentos_ == 0) log.GravarParcial();
}

void LogMigracao::Carregar() {
  linhas_ = LerLinhasLog(arquivo_);
  carregadas_ = linhas_.size();
  aberto_ = false;
  bloco_ = BlocoNoLog();
}

// Under the lock, from the file as it is now: a block another run saved
// since the load stays, and content written before is copied, never decoded
// and encoded again (that would change bytes Windows-1252 cannot hold and
// line ends of other kinds).
void LogMigracao::Gravar() {
  std::string bloco;
  for (std::size_t i = carregadas_; i < linhas_.size(); ++i) {
    bloco += db::Utf8ToCp1252(linhas_[i]);
    bloco += "\r\n";
  }
  const services::TravaArquivo trava(arquivo_);
  BlocoNoLog gravado = bloco_;
  const std::string conteudo = gravado.Substituir(trava.Ler(), bloco);
  services::GravarSubstituindo(arquivo_, conteudo);
  bloco_ = std::move(gravado);
}

void LogMigracao::GravarParcial() {
  if (!aberto_ || adiamentos_ > 0) return;
  try {
    Gravar();
  } catch (const std::exception&) {
    // Kept in memory; the next save writes it or raises.
  }
}

std::string LogMigracao::DataAtual() const {
  return services::FormatarDataCurta(services::HoraLocal(relogio_()));
}

std::string LogMigracao::HoraAtual() const {
  return services::FormatarHoraLonga(services::HoraLocal(relogio_()));
}

}  // namespace run
