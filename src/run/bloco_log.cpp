/*
 * Computes the new content of a shared log in memory: it finds the bytes last written, swaps them
 * for the new block, and remembers those bytes and their rank for the next call.
 */
#include "run/bloco_log.h"

namespace run {
namespace {

// Counts the matches that start before `ate`. npos is the largest value, so a failed find also
// ends the loop.
std::size_t Ocorrencias(std::string_view texto, std::string_view bytes, std::size_t ate) {
  std::size_t n = 0;
  for (std::size_t p = texto.find(bytes); p < ate; p = texto.find(bytes, p + 1)) ++n;
  return n;
}

}  // namespace

std::optional<std::size_t> BlocoNoLog::Localizar(std::string_view arquivo) const {
  if (bytes_.empty()) return std::nullopt;
  std::optional<std::size_t> ultima;
  std::size_t n = 0;
  for (std::size_t p = arquivo.find(bytes_); p != std::string_view::npos;
       p = arquivo.find(bytes_, p + 1)) {
    // With `ordem_` 1 the second match is returned.
    if (n++ == ordem_) return p;
    ultima = p;
  }
  // Fewer blocks like it than before: one before it went or changed.
  return ultima;
}

std::string BlocoNoLog::Substituir(const std::string& arquivo, std::string_view novo) {
  std::size_t inicio = arquivo.size();
  std::size_t fim = arquivo.size();
  if (const auto achado = Localizar(arquivo)) {
    inicio = *achado;
    fim = inicio + bytes_.size();
  } else {
    const bool linha_aberta = !arquivo.empty() && arquivo.back() != '\n';
    separador_ = linha_aberta ? "\r\n" : "";
  }
  bytes_ = novo.empty() ? std::string() : separador_ + std::string(novo);
  std::string conteudo = arquivo.substr(0, inicio) + bytes_ + arquivo.substr(fim);
  // Counted again because the new bytes may occur a different number of times than the old ones.
  ordem_ = bytes_.empty() ? 0 : Ocorrencias(conteudo, bytes_, inicio);
  return conteudo;
}

}  // namespace run
