#pragma once
// The account shown when a run ends, in the window's box and on the
// console alike: "Processo concluído" on its first line, then each step
// that ran with the entries its routines logged, exactly as logged (the
// counts found and written, or "Erro ao executar"), then the files the
// routines wrote beside the log, by full path.
#include <filesystem>
#include <string>
#include <vector>

#include "run/log_migracao.h"

namespace run {

// The file the products' routine writes beside the log, for the
// technician to check.
inline constexpr const char* kArquivoVerificar = "VERIFICAR.TXT";

class ResumoExecucao {
 public:
  // A step that ran, under its caption, with what it logged.
  void RegistrarEtapa(const std::string& funcionalidade, std::vector<EntradaLog> entradas);
  // A file a routine wrote (a relative path is taken from the working
  // folder); a file written twice is named once.
  void RegistrarArquivo(const std::filesystem::path& arquivo);

  std::string Texto() const;

 private:
  struct Etapa {
    std::string funcionalidade;
    std::vector<EntradaLog> entradas;
  };
  std::vector<Etapa> etapas_;
  std::vector<std::filesystem::path> arquivos_;
};

}  // namespace run
