/*
 * Collects the steps of a run with their log entries and the files it wrote, then renders them as
 * the closing message, in the order they were registered.
 */
#include "run/resumo_execucao.h"

#include <algorithm>

#include "run/driver.h"

namespace run {

void ResumoExecucao::RegistrarEtapa(const std::string& funcionalidade,
                                    std::vector<EntradaLog> entradas) {
  etapas_.push_back({funcionalidade, std::move(entradas)});
}

void ResumoExecucao::RegistrarArquivo(const std::filesystem::path& arquivo) {
  // Made absolute now, so a later change of working directory does not matter; normalizing makes
  // "a/../b" and "b" count as one file.
  const std::filesystem::path completo = std::filesystem::absolute(arquivo).lexically_normal();
  if (std::find(arquivos_.begin(), arquivos_.end(), completo) == arquivos_.end()) {
    arquivos_.push_back(completo);
  }
}

std::string ResumoExecucao::Texto() const {
  std::string t = kMsgConcluido;
  // Together with the "\n" that opens each item, this leaves one blank line before the section.
  if (!etapas_.empty()) t += "\n";
  for (const auto& e : etapas_) {
    t += "\n" + e.funcionalidade;
    if (e.entradas.empty()) t += "\n  nada registrado no log";
    for (const auto& entrada : e.entradas) {
      t += "\n  " + entrada.funcionalidade + ": " + entrada.mensagem;
    }
  }
  if (!arquivos_.empty()) t += "\n";
  for (const auto& a : arquivos_) {
    t += "\nArquivo " + a.filename().string() + " gravado em " + a.string();
  }
  return t;
}

}  // namespace run
