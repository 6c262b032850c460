/*
 * Holds the tables of option boxes, parameter fields and tab boxes, and the run's values for them.
 * The tables decide which names exist: the constructor creates one map entry per table row, and
 * each read or write first turns the caller's name into the table's spelling, which is the map
 * key. A name found in no table becomes an empty string, which the accessors turn into an
 * exception, so the maps never gain keys after construction.
 */
#include "run/parametros.h"

#include <stdexcept>

#include "db/ascii.h"
#include "schema/texto.h"

namespace run {

const std::vector<CaixaOpcao>& CaixasOpcao() {
  // Codes are not unique: 2, 3, 6 and 22 each stand on more than one row, as 22 does for
  // "cb_DescricaoProduto" and "cb_CustoVendaProduto". The name is what identifies a box.
  static const std::vector<CaixaOpcao> caixas = {
      {"cb_Grupo", "Grupo", true, true, 2},
      {"cb_GrupoAcabado", "Grupo Acabado", false, true, 2},
      {"cb_Produto", "Produto", true, true, 3},
      {"cb_Acabado", "Prod. Acabado", false, true, 3},
      {"cb_CodigoBarra", "Código Barras", false, true, 3},
      {"cb_Medico", "Médico", true, true, 4},
      {"cb_Cliente", "Cliente/Paciente", true, true, 5},
      {"cb_FormulaPadrao", "Fórmula Padrão", true, true, 6},
      {"cb_FormulaPadraoOficinais", "Fórmula Padrão Oficinais", true, true, 6},
      {"cb_FormulaPadraoConjugada", "Fórmula Padrão Conjugada", true, true, 6},
      {"cb_Fornecedor", "Fornecedor", true, true, 12},
      {"cb_Lote", "Lote", true, true, 7},
      {"cb_LoteSemiAcabado", "Lote Semi-Acabado", false, false, 9},
      {"cb_LoteEmbalagem", "Lote Embalagem", false, false, 10},
      {"cb_LoteHomeopatia", "Lote Homeopatia", false, false, 8},
      {"cb_DescricaoProduto", "Descricao Produto", false, true, 22},
      {"cb_formafarmaceutica", "Forma Farmacêutica", true, true, 21},
      {"cb_venda", "Venda", true, true, 11},
      {"cb_Convenio", "Convenio", false, true, 13},
      {"cb_atualizapreco", "Atualiza Preço", false, false, 1},
      {"cb_descricaorotulo", "Descricao Rotulo", false, true, 14},
      {"cb_estoqueminimo", "Estoque Mínimo", false, false, 15},
      {"cb_incompatibilidade", "Incompatibilidade", false, false, 16},
      {"cb_excipiente", "Excipiente", true, true, 23},
      {"cb_enderecoEntregaCliente", "Endereço Entrega Cliente", false, true, 17},
      {"cb_AcertaSinonimo", "Acerta Sinonimos", true, true, 18},
      {"cb_DefineLoteOrdem", "Definir Lote em Ordem", false, false, 19},
      {"cb_LoteUso", "Lote em Uso", true, true, 20},
      {"cb_CustoVendaProduto", "Custo/Venda Produto", true, true, 22},
      {kValidaDependencia, "Válida Dependencias", false, true, 0},
  };
  return caixas;
}

std::string LegendaOpcao(std::string_view caixa) {
  for (const auto& c : CaixasOpcao()) {
    if (caixa == c.nome) return c.legenda;
  }
  return std::string(caixa);
}

const std::vector<CampoParametro>& CamposParametro() {
  // The two date fields start as a blank mask of spaces and slashes, not as an empty string, so an
  // empty() test does not detect a date left unfilled.
  static const std::vector<CampoParametro> campos = {
      {"edt_MP1", ""},
      {"edt_EB1", ""},
      {"edt_RE1", ""},
      {"medt_Dolar1", "1,00"},
      {"medt_Paralelo1", "1,00"},
      {"edt_MP", ""},
      {"edt_EB", ""},
      {"edt_RE", ""},
      {"ed_Dolar", "1,00"},
      {"ed_Paralelo", "1,00"},
      {"ed_GrupoBaseExcipiente", "3"},
      {"ed_GrupoSemiAcabado", "6"},
      {"ed_GrupoMateriaPrima", "1"},
      {"ed_FornecedorInterno", "1"},
      {"ed_FilialAlternate", "0"},
      {"ed_FilialKalendrium", "0"},
      {"ed_FornecedorInternoH", "1"},
      {"ed_FilialAlternateH", "0"},
      {"ed_FilialKalendriumH", "0"},
      {"ed_FornecedorInternoS", "1"},
      {"ed_FilialAlternateS", "0"},
      {"ed_FilialKalendriumS", "0"},
      {"ed_FornecedorInternoE", "1"},
      {"ed_FilialAlternateE", "0"},
      {"ed_FilialKalendriumE", "0"},
      {"ed_DataInicial", "  /  /    "},
      {"ed_DataFinal", "  /  /    "},
      {"ed_ClienteInicio", "0"},
      {"ed_ClienteFim", "999999"},
      {"Ed_CodigoGrupoDescricaoProduto", "0"},
  };
  return campos;
}

const std::vector<const char*>& CaixasParametro() {
  static const std::vector<const char*> caixas = {
      "cb_Quantidade", "cb_QuantidadeH", "cb_QuantidadeS", "cb_QuantidadeE", "chkControlados"};
  return caixas;
}

// Option boxes and tab boxes share one name space and one map, so a name must not appear in both
// tables. "CHKCONTROLADOS" misses the first loop, matches in the second and comes back as
// "chkControlados".
std::string ParametrosExecucao::NomeCaixa(const std::string& nome) {
  for (const auto& c : CaixasOpcao()) {
    if (db::EqualsIgnoreCaseAscii(c.nome, nome)) return c.nome;
  }
  for (const char* c : CaixasParametro()) {
    if (db::EqualsIgnoreCaseAscii(c, nome)) return c;
  }
  return {};
}

std::string ParametrosExecucao::NomeCampo(const std::string& nome) {
  for (const auto& c : CamposParametro()) {
    if (db::EqualsIgnoreCaseAscii(c.nome, nome)) return c.nome;
  }
  return {};
}

// Seeding from the same tables that NomeCampo and NomeCaixa search is what lets at() below succeed
// for every name they resolve.
ParametrosExecucao::ParametrosExecucao() {
  for (const auto& c : CamposParametro()) campos_[c.nome] = c.inicial;
  for (const auto& c : CaixasOpcao()) caixas_[c.nome] = false;
  for (const char* c : CaixasParametro()) caixas_[c] = false;
}

// The reference points into the map, so a later DefinirCampo on the same field changes the text
// seen through it; copy it to keep the old value.
const std::string& ParametrosExecucao::Campo(const std::string& nome) const {
  const std::string n = NomeCampo(nome);
  if (n.empty()) throw std::invalid_argument("campo desconhecido: " + nome);
  return campos_.at(n);
}

std::int64_t ParametrosExecucao::CampoInteiro(const std::string& nome) const {
  // Text that is not an integer gives the same 0 as a typed "0": "999999" reads as 999999, but the
  // initial "1,00" of "ed_Dolar" reads as 0. An unknown name still raises, from Campo.
  return services::LerInteiro(Campo(nome)).value_or(0);
}

void ParametrosExecucao::DefinirCampo(const std::string& nome, const std::string& texto) {
  const std::string n = NomeCampo(nome);
  if (n.empty()) throw std::invalid_argument("campo desconhecido: " + nome);
  // The text is stored as given, with no check of its format; a bad number shows only when it is
  // read.
  campos_[n] = texto;
}

bool ParametrosExecucao::Marcado(const std::string& nome) const {
  const std::string n = NomeCaixa(nome);
  if (n.empty()) throw std::invalid_argument("caixa desconhecida: " + nome);
  return caixas_.at(n);
}

// Sets the flag alone. The group look-ups that go with some options run in MarcarOpcao, which
// calls this first.
void ParametrosExecucao::Marcar(const std::string& nome, bool marcado) {
  const std::string n = NomeCaixa(nome);
  if (n.empty()) throw std::invalid_argument("caixa desconhecida: " + nome);
  caixas_[n] = marcado;
}

}  // namespace run
