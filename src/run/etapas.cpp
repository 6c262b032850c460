/*
 * Builds the single table that ties each option box to its migration code, its caption and the
 * routines that do the work. Each routine is paired with a function listing its statements, so
 * code holding the table can learn what a routine touches without running it. The error
 * explanation in erro_da_opcao.cpp relies on this: it walks the rows from the top, asks each
 * routine which columns it adds, and names the first matching option as the one to migrate first.
 * Row order therefore decides both the order of the steps and the advice given after a missing
 * column.
 */
#include "run/etapas.h"

#include "migrations/acerto_produto.h"
#include "migrations/atualiza_preco.h"
#include "migrations/cliente.h"
#include "migrations/codigo_barras.h"
#include "migrations/convenio.h"
#include "migrations/endereco_entrega.h"
#include "migrations/estoque_incompatibilidade.h"
#include "migrations/excipiente.h"
#include "migrations/forma_farmaceutica.h"
#include "migrations/formula_padrao.h"
#include "migrations/fornecedor.h"
#include "migrations/grupo.h"
#include "migrations/lote.h"
#include "migrations/lote_ordem_uso.h"
#include "migrations/medico.h"
#include "migrations/paciente.h"
#include "migrations/produto.h"
#include "migrations/sinonimo.h"
#include "migrations/venda.h"

namespace run {

// Each migrated kind adds its routine to its row.
const std::vector<Etapa>& TabelaEtapas() {
  // Position, not the code, sets the order: "cb_atualizapreco" has code 1 yet stands nineteenth of
  // the 29 rows. Codes are not unique either: 3 serves "cb_Produto", "cb_Acabado" and
  // "cb_CodigoBarra", and 22 serves two rows, so a row can be identified by its box but not by its
  // code. Box names must keep their exact spelling, mixed case included, because options are
  // looked up by that text; ConferirEntradas asks for "cb_venda" just as it is written here.
  // "cb_Cliente" is the one row with two routines, MigrarCliente listed before MigrarPaciente. No
  // row fills the fourth member, antecipar, so it stays null and no routine here has work started
  // ahead of its turn.
  static const std::vector<Etapa> etapas = {
      {"cb_Grupo", 2, "Importar Grupo", {{"MigrarGrupo", migrations::MigrarGrupo, migrations::SentencasMigrarGrupo}}},
      {"cb_GrupoAcabado",
       2,
       "Importar Grupo Acabado",
       {{"MigrarGrupoAcabado", migrations::MigrarGrupoAcabado, migrations::SentencasMigrarGrupoAcabado}}},
      {"cb_Fornecedor",
       12,
       "Importar Fornecedor",
       {{"MigrarFornecedor", migrations::MigrarFornecedor, migrations::SentencasMigrarFornecedor}}},
      {"cb_Produto", 3, "Importar Produto", {{"MigrarProduto", migrations::MigrarProduto, migrations::SentencasMigrarProduto}}},
      {"cb_Acabado",
       3,
       "Importar Produto Acabado",
       {{"MigrarProdutoAcabado", migrations::MigrarProdutoAcabado, migrations::SentencasMigrarProdutoAcabado}}},
      {"cb_CodigoBarra",
       3,
       "Importar Código Barras",
       {{"MigrarCodigoBarras", migrations::MigrarCodigoBarras, migrations::SentencasMigrarCodigoBarras}}},
      {"cb_Medico", 4, "Importar Medico", {{"MigrarMedico", migrations::MigrarMedico, migrations::SentencasMigrarMedico}}},
      {"cb_Cliente",
       5,
       "Importar Cliente",
       {{"MigrarCliente", migrations::MigrarCliente, migrations::SentencasMigrarCliente},
        {"MigrarPaciente", migrations::MigrarPaciente, migrations::SentencasMigrarPaciente}}},
      {"cb_FormulaPadrao",
       6,
       "Importar Formula Padrao",
       {{"MigrarFormulaPadrao", migrations::MigrarFormulaPadrao, migrations::SentencasMigrarFormulaPadrao}}},
      {"cb_FormulaPadraoOficinais",
       6,
       "Importar Formula Padrao Oficinais",
       {{"MigrarFormulaPadraoOficinais", migrations::MigrarFormulaPadraoOficinais, migrations::SentencasMigrarFormulaPadraoOficinais}}},
      {"cb_FormulaPadraoConjugada",
       6,
       "Importar Formula Padrao Conjugada",
       {{"MigrarFormulaPadraoConjugada", migrations::MigrarFormulaPadraoConjugada, migrations::SentencasMigrarFormulaPadraoConjugada}}},
      {"cb_Lote", 7, "Importar Lote", {{"MigrarLote", migrations::MigrarLote, migrations::SentencasMigrarLote}}},
      {"cb_LoteSemiAcabado",
       9,
       "Importar Lote Semi Acabado",
       {{"MigrarLoteSemiAcabado", migrations::MigrarLoteSemiAcabado, migrations::SentencasMigrarLoteSemiAcabado}}},
      {"cb_LoteEmbalagem",
       10,
       "Importar Lote Embalagem",
       {{"MigrarLoteEmbalagem", migrations::MigrarLoteEmbalagem, migrations::SentencasMigrarLoteEmbalagem}}},
      {"cb_LoteHomeopatia",
       8,
       "Importar Lote Homeopatia",
       {{"MigrarLoteHomeopatia", migrations::MigrarLoteHomeopatia, migrations::SentencasMigrarLoteHomeopatia}}},
      {"cb_formafarmaceutica",
       21,
       "Importar Forma Farmaceutica",
       {{"MigrarFormaFarmaceutica", migrations::MigrarFormaFarmaceutica, migrations::SentencasMigrarFormaFarmaceutica}}},
      {"cb_venda", 11, "Importar Venda", {{"MigrarVenda", migrations::MigrarVenda, migrations::SentencasMigrarVenda}}},
      {"cb_Convenio", 13, "Importar Convenio", {{"MigrarConvenio", migrations::MigrarConvenio, migrations::SentencasMigrarConvenio}}},
      {"cb_atualizapreco",
       1,
       "Atualizar Valores",
       {{"AtualizarPrecos", migrations::AtualizarPrecos, migrations::SentencasAtualizarPrecos}}},
      {"cb_descricaorotulo",
       14,
       "Acertar Descrição Rotulo",
       {{"AcertarDescricaoRotulo", migrations::AcertarDescricaoRotulo, migrations::SentencasAcertarDescricaoRotulo}}},
      {"cb_DescricaoProduto",
       22,
       "Acertar Descrição Produto",
       {{"AcertarDescricaoProduto", migrations::AcertarDescricaoProduto, migrations::SentencasAcertarDescricaoProduto}}},
      {"cb_CustoVendaProduto",
       22,
       "Acertar Custo/Venda Produto",
       {{"AcertarCustoVendaProduto", migrations::AcertarCustoVendaProduto, migrations::SentencasAcertarCustoVendaProduto}}},
      {"cb_estoqueminimo",
       15,
       "Acertar Estoque Minimo",
       {{"AcertarEstoqueMinimo", migrations::AcertarEstoqueMinimo, migrations::SentencasAcertarEstoqueMinimo}}},
      {"cb_incompatibilidade",
       16,
       "Importar Incompatibilidade",
       {{"MigrarIncompatibilidade", migrations::MigrarIncompatibilidade, migrations::SentencasMigrarIncompatibilidade}}},
      {"cb_excipiente",
       23,
       "Importar Excipiente",
       {{"MigrarExcipiente", migrations::MigrarExcipiente, migrations::SentencasMigrarExcipiente}}},
      {"cb_enderecoEntregaCliente",
       17,
       "Importar Endereço Entrega Cliente",
       {{"MigrarEnderecoEntrega", migrations::MigrarEnderecoEntrega, migrations::SentencasMigrarEnderecoEntrega}}},
      {"cb_AcertaSinonimo",
       18,
       "Acertar Sinonimos",
       {{"AcertarSinonimos", migrations::AcertarSinonimos, migrations::SentencasAcertarSinonimos}}},
      {"cb_DefineLoteOrdem",
       19,
       "Setar Lote em Ordem",
       {{"DefinirLoteEmOrdem", migrations::DefinirLoteEmOrdem, migrations::SentencasDefinirLoteEmOrdem}}},
      {"cb_LoteUso", 20, "Setar Lote em Uso", {{"DefinirLoteEmUso", migrations::DefinirLoteEmUso, migrations::SentencasDefinirLoteEmUso}}},
  };
  // Every call returns the same object, built on the first call; the language makes that first
  // construction safe when threads race to it. Callers may keep the reference, or a pointer such
  // as the one ExplicarErroDaOpcao takes, until static objects are destroyed at program exit. It
  // is const, so a run cannot reorder or drop rows for the next one. The names and captions are
  // string literals, so a copied row stays valid too.
  return etapas;
}

}  // namespace run
