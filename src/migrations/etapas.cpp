/*
 * Builds the one table that ties every option of a run to the routines that carry it out. A row
 * holds the option's key, a step number, a title and a list of routines; a routine entry pairs a
 * name with the function that does the work and with a second one that lists the SQL it uses.
 * Functions are stored here, not called, so building the table migrates nothing. A new kind needs
 * its header included and a row placed after the rows whose target data its routine looks up.
 */
#include "migrations/etapas.h"

#include "migrations/corrections/acerto_produto.h"
#include "migrations/corrections/atualiza_preco.h"
#include "migrations/corrections/sinonimo.h"
#include "migrations/formulas/formula_padrao.h"
#include "migrations/people/cliente.h"
#include "migrations/people/endereco_entrega.h"
#include "migrations/people/medico.h"
#include "migrations/people/paciente.h"
#include "migrations/registers/codigo_barras.h"
#include "migrations/registers/convenio.h"
#include "migrations/registers/excipiente.h"
#include "migrations/registers/forma_farmaceutica.h"
#include "migrations/registers/fornecedor.h"
#include "migrations/registers/grupo.h"
#include "migrations/registers/produto.h"
#include "migrations/sales/venda.h"
#include "migrations/stock/estoque_incompatibilidade.h"
#include "migrations/stock/lote.h"
#include "migrations/stock/lote_ordem_uso.h"

namespace migrations {

// Each migrated kind adds its routine to its row.
const std::vector<run::Etapa>& TabelaEtapas() {
  // Row order is not number order: 12 follows 2, and 1 stands after 13. Order matters because
  // routines look up what earlier ones wrote: formulas and excipients search the target for
  // products, so cb_Produto comes before both. Numbers are not unique either: 2, 3, 6 and 22 are
  // shared, and the three formula rows all mark 6 as imported, so only the key tells such rows
  // apart. A routine passes its number to MarcarImportado itself, so change both places together.
  // cb_Cliente runs two routines under one option, and cb_venda alone gives a fourth function,
  // AnteciparVenda.
  static const std::vector<run::Etapa> etapas = {
      {"cb_Grupo", 2, "Importar Grupo", {{"MigrarGrupo", MigrarGrupo, SentencasMigrarGrupo}}},
      {"cb_GrupoAcabado",
       2,
       "Importar Grupo Acabado",
       {{"MigrarGrupoAcabado", MigrarGrupoAcabado, SentencasMigrarGrupoAcabado}}},
      {"cb_Fornecedor",
       12,
       "Importar Fornecedor",
       {{"MigrarFornecedor", MigrarFornecedor, SentencasMigrarFornecedor}}},
      {"cb_Produto",
       3,
       "Importar Produto",
       {{"MigrarProduto", MigrarProduto, SentencasMigrarProduto}}},
      {"cb_Acabado",
       3,
       "Importar Produto Acabado",
       {{"MigrarProdutoAcabado", MigrarProdutoAcabado, SentencasMigrarProdutoAcabado}}},
      {"cb_CodigoBarra",
       3,
       "Importar Código Barras",
       {{"MigrarCodigoBarras", MigrarCodigoBarras, SentencasMigrarCodigoBarras}}},
      {"cb_Medico", 4, "Importar Medico", {{"MigrarMedico", MigrarMedico, SentencasMigrarMedico}}},
      {"cb_Cliente",
       5,
       "Importar Cliente",
       {{"MigrarCliente", MigrarCliente, SentencasMigrarCliente},
        {"MigrarPaciente", MigrarPaciente, SentencasMigrarPaciente}}},
      {"cb_FormulaPadrao",
       6,
       "Importar Formula Padrao",
       {{"MigrarFormulaPadrao", MigrarFormulaPadrao, SentencasMigrarFormulaPadrao}}},
      {"cb_FormulaPadraoOficinais",
       6,
       "Importar Formula Padrao Oficinais",
       {{"MigrarFormulaPadraoOficinais", MigrarFormulaPadraoOficinais,
         SentencasMigrarFormulaPadraoOficinais}}},
      {"cb_FormulaPadraoConjugada",
       6,
       "Importar Formula Padrao Conjugada",
       {{"MigrarFormulaPadraoConjugada", MigrarFormulaPadraoConjugada,
         SentencasMigrarFormulaPadraoConjugada}}},
      {"cb_Lote", 7, "Importar Lote", {{"MigrarLote", MigrarLote, SentencasMigrarLote}}},
      {"cb_LoteSemiAcabado",
       9,
       "Importar Lote Semi Acabado",
       {{"MigrarLoteSemiAcabado", MigrarLoteSemiAcabado, SentencasMigrarLoteSemiAcabado}}},
      {"cb_LoteEmbalagem",
       10,
       "Importar Lote Embalagem",
       {{"MigrarLoteEmbalagem", MigrarLoteEmbalagem, SentencasMigrarLoteEmbalagem}}},
      {"cb_LoteHomeopatia",
       8,
       "Importar Lote Homeopatia",
       {{"MigrarLoteHomeopatia", MigrarLoteHomeopatia, SentencasMigrarLoteHomeopatia}}},
      {"cb_formafarmaceutica",
       21,
       "Importar Forma Farmaceutica",
       {{"MigrarFormaFarmaceutica", MigrarFormaFarmaceutica, SentencasMigrarFormaFarmaceutica}}},
      {"cb_venda",
       11,
       "Importar Venda",
       {{"MigrarVenda", MigrarVenda, SentencasMigrarVenda, AnteciparVenda}}},
      {"cb_Convenio",
       13,
       "Importar Convenio",
       {{"MigrarConvenio", MigrarConvenio, SentencasMigrarConvenio}}},
      {"cb_atualizapreco",
       1,
       "Atualizar Valores",
       {{"AtualizarPrecos", AtualizarPrecos, SentencasAtualizarPrecos}}},
      {"cb_descricaorotulo",
       14,
       "Acertar Descrição Rotulo",
       {{"AcertarDescricaoRotulo", AcertarDescricaoRotulo, SentencasAcertarDescricaoRotulo}}},
      {"cb_DescricaoProduto",
       22,
       "Acertar Descrição Produto",
       {{"AcertarDescricaoProduto", AcertarDescricaoProduto, SentencasAcertarDescricaoProduto}}},
      {"cb_CustoVendaProduto",
       22,
       "Acertar Custo/Venda Produto",
       {{"AcertarCustoVendaProduto", AcertarCustoVendaProduto, SentencasAcertarCustoVendaProduto}}},
      {"cb_estoqueminimo",
       15,
       "Acertar Estoque Minimo",
       {{"AcertarEstoqueMinimo", AcertarEstoqueMinimo, SentencasAcertarEstoqueMinimo}}},
      {"cb_incompatibilidade",
       16,
       "Importar Incompatibilidade",
       {{"MigrarIncompatibilidade", MigrarIncompatibilidade, SentencasMigrarIncompatibilidade}}},
      {"cb_excipiente",
       23,
       "Importar Excipiente",
       {{"MigrarExcipiente", MigrarExcipiente, SentencasMigrarExcipiente}}},
      {"cb_enderecoEntregaCliente",
       17,
       "Importar Endereço Entrega Cliente",
       {{"MigrarEnderecoEntrega", MigrarEnderecoEntrega, SentencasMigrarEnderecoEntrega}}},
      {"cb_AcertaSinonimo",
       18,
       "Acertar Sinonimos",
       {{"AcertarSinonimos", AcertarSinonimos, SentencasAcertarSinonimos}}},
      {"cb_DefineLoteOrdem",
       19,
       "Setar Lote em Ordem",
       {{"DefinirLoteEmOrdem", DefinirLoteEmOrdem, SentencasDefinirLoteEmOrdem}}},
      {"cb_LoteUso",
       20,
       "Setar Lote em Uso",
       {{"DefinirLoteEmUso", DefinirLoteEmUso, SentencasDefinirLoteEmUso}}},
  };
  // The table is a function-local static, built on the first call and shared by later ones, so
  // references to its rows stay valid until the program's static objects are destroyed. It is
  // const: a caller that wants only some options must pick them while walking the rows, keeping
  // their order, rather than change the table.
  return etapas;
}

}  // namespace migrations
