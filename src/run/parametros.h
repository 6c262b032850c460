#pragma once
// The option boxes and parameter fields of the main window as one value
// the run reads, filled from the window or from the command line.
// Routines read their parameters here, never from widgets.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace run {

struct CaixaOpcao {
  const char* nome;     // check box name, e.g. "cb_Grupo"
  const char* legenda;  // caption, e.g. "Grupo"
  bool visivel;
  bool habilitada;
  int codigo;  // migration code; 0 for the dependency switch
};

struct CampoParametro {
  const char* nome;     // e.g. "ed_Dolar"
  const char* inicial;  // initial text
};

// The 29 option boxes followed by "chkValidaDependencia", in window order.
const std::vector<CaixaOpcao>& CaixasOpcao();
// The caption of an option box ("cb_venda" -> "Venda"); the name itself
// when it is not one.
std::string LegendaCaixa(const std::string& caixa);
// The parameter edits with their initial texts.
const std::vector<CampoParametro>& CamposParametro();
// The parameter boxes of the tabs ("cb_Quantidade", "chkControlados", ...).
const std::vector<const char*>& CaixasParametro();

inline constexpr const char* kValidaDependencia = "chkValidaDependencia";

class ParametrosExecucao {
 public:
  ParametrosExecucao();  // every box unticked, every field at its initial text

  // Names are matched without regard to case; an unknown name raises
  // std::invalid_argument naming it.
  const std::string& Campo(const std::string& nome) const;
  // The field's text as a decimal integer; 0 when it is not one (the tabs'
  // branches, bounds and group filters read their fields so).
  std::int64_t CampoInteiro(const std::string& nome) const;
  void DefinirCampo(const std::string& nome, const std::string& texto);
  bool Marcado(const std::string& nome) const;
  void Marcar(const std::string& nome, bool marcado);

  // The canonical name of a box or field ("CB_GRUPO" -> "cb_Grupo"); empty
  // when unknown.
  static std::string NomeCaixa(const std::string& nome);
  static std::string NomeCampo(const std::string& nome);

 private:
  std::map<std::string, std::string> campos_;
  std::map<std::string, bool> caixas_;
};

}  // namespace run
