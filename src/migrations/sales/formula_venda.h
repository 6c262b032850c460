#pragma once
// The formulas of the sales, with their ingredients and packaging, and the
// look-ups and guarantees they need (forms, products, groups, synonyms,
// reference prices, units, methods, physicians, patients, posologies).
//
// The formulas and their rows are read for the whole period at once, in
// the sales' own order, and walked alongside the sales. Every row is held
// in the routine's queue in the order one statement per row would write it
// (a unit or method before the item naming it, a patient, physician or
// posology before its formula, a formula before its items), so a refusal
// replayed row by row leaves exactly what the row-by-row writes would have
// left.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/numeric_sum.h"
#include "db/pending_writes.h"
#include "db/pg_connection.h"
#include "db/query.h"
#include "db/value.h"
#include "routine/insercoes_pendentes.h"
#include "schema/limpeza_adiada.h"
#include "schema/primeiro_por_chave.h"

namespace migrations {

// A source order: its date, number and branch, the order the three
// readings share. The number is unique within the branch only.
struct ChaveVenda {
  db::DateTime data;
  double numero = 0;
  std::int64_t filial = 0;
};

// "Orçamento 15 (filial 2)": the order in error messages and held rows.
std::string TextoVenda(const ChaveVenda& c);

// Look-ups of the sale formulas, read once and answered from memory, and
// the target rows they create on the way (held in the queue). A question
// memory cannot settle (a key several rows carry, where the target's first
// row decides) is asked of the target.
class BuscasVenda {
 public:
  BuscasVenda(db::PgConnection& destino, db::PendingWrites& fila);

  // Runs before any question to the target during the record loop (the
  // connection may be busy sending an earlier block).
  void AntesDePerguntar(std::function<void()> f) { antes_de_perguntar_ = std::move(f); }

  // GrupoDoProduto: the group of the first product with the code, 0 when
  // none.
  std::int64_t GrupoDoProduto(std::int64_t codigo);
  // TipoGrupo: the group's type, 0 when the group does not exist.
  std::int64_t TipoGrupo(std::int64_t grupo) const;
  // Whether the routine's closing statement gives a formula of the target
  // form `codigo` the sum of its ingredients' quantities (form types 5
  // and 6).
  bool VolumePelosItens(std::int64_t codigo_forma) const;
  // SinonimoDoProduto: the synonym code of the first synonym row whose
  // product code is `codigo`, 0 when none.
  std::int64_t SinonimoDoProduto(std::int64_t codigo);
  // PrecoReferencia: reference cost raised by the reference factor in
  // percent; 0 when the product does not exist.
  double PrecoReferencia(std::int64_t grupo, std::int64_t produto) const;
  // What an ingredient row needs of its product code: the group of the
  // first product with the code (1 when none), the group's type and the
  // reference price of that group and code. Worked out once per code.
  struct ProdutoItem {
    std::int64_t grupo;
    std::int64_t tipo_grupo;
    double preco;
  };
  const ProdutoItem& ProdutoDoItem(std::int64_t codigo);

  struct Forma {
    std::int64_t codigo;
    std::int64_t tipo;
    db::Value uso;
  };
  // The form carrying the source form id, none when no form carries it.
  std::optional<Forma> FormaPorId(const std::string& id);

  bool ExisteUnidade(const std::string& sigla) const;
  void GarantirUnidade(const std::string& sigla, const std::string& chave);
  void GarantirMetodo(const std::string& descricao, const std::string& chave);
  std::int64_t GarantirMedico(std::int64_t codigo, const db::Value& nome, const std::string& chave);
  // The patient of a sale formula, created when missing (from its migrated
  // customer's data when there is one, else from the arguments).
  std::int64_t GarantirPaciente(std::int64_t id, std::int64_t cliente_fc, const std::string& nome,
                                const std::string& nome_rotulo, const db::Value& nascimento,
                                std::int64_t genero, const std::string& rg, const std::string& cpf,
                                const std::string& chave);
  // The posology with this (trimmed, non-empty) text, created under the
  // next code when missing.
  std::int64_t Posologia(const std::string& descricao, const std::string& chave);
  std::int64_t maior_posologia_inicial() const { return maior_posologia_inicial_; }
  // The inserts of the rows created on the way, parents of the formulas.
  std::vector<const db::Statement*> Insercoes() const;
  // The target customer migrated from the source customer, none when none.
  std::optional<std::int64_t> Cliente(std::int64_t codigo_fc) const;

 private:
  void CarregarProdutos();
  void CarregarFormas();
  // The first column of every row, in the form the server compares it.
  std::vector<std::string> CarregarTextos(const char* sql);

  void Perguntando() const {
    if (antes_de_perguntar_) antes_de_perguntar_();
  }

  db::PgConnection& destino_;
  std::function<void()> antes_de_perguntar_;
  PrimeiroProdutoDoCodigo produtos_;
  std::unordered_map<std::int64_t, std::int64_t> tipos_grupo_;
  std::unordered_set<std::int64_t> formas_volume_pelos_itens_;
  // Synonym rows by product code: whether the first row's code is 1 or
  // more is known when every row of the code agrees.
  struct Sinonimos {
    std::int64_t primeiro = 0;
    bool todos_positivos = true;
    bool nenhum_positivo = true;
  };
  std::unordered_map<std::int64_t, Sinonimos> sinonimos_;
  db::Query sinonimo_;
  struct ChaveProduto {
    std::int64_t grupo;
    std::int64_t produto;
    bool operator==(const ChaveProduto&) const = default;
  };
  struct HashProduto {
    std::size_t operator()(const ChaveProduto& c) const {
      return std::hash<std::int64_t>()(c.grupo * 1000003 + c.produto);
    }
  };
  std::unordered_map<ChaveProduto, double, HashProduto> precos_;
  std::unordered_map<std::int64_t, ProdutoItem> produtos_item_;
  bool formas_migradas_ = false;
  // Forms by source id, asked once where several carry it.
  services::PrimeiroPorChave<std::string, Forma> formas_{services::Repetidas::kPerguntaUmaVez};
  db::Query forma_;
  std::unordered_set<std::string> unidades_;
  std::unordered_set<std::string> metodos_;
  std::unordered_set<std::int64_t> medicos_;
  std::unordered_set<std::int64_t> pacientes_;
  std::unordered_map<std::int64_t, std::int64_t> clientes_;  // CODIGOCLIENTEFC -> CODIGOCLIENTE
  // Posologies by text, asked once where several rows carry it.
  services::PrimeiroPorChave<std::string, std::int64_t> posologias_{
      services::Repetidas::kPerguntaUmaVez};
  db::Query posologia_;
  std::int64_t maior_posologia_inicial_ = 0;
  std::int64_t contador_posologia_ = 0;
  LinhaPendente unidade_;
  LinhaPendente metodo_;
  LinhaPendente medico_;
  LinhaPendente paciente_sem_cliente_;
  LinhaPendente paciente_do_cliente_;
  LinhaPendente posologia_nova_;
};

// MigrarFormulasVenda, for the sales of one run: walks the formula and
// ingredient readings (FC12100, FC12110, opened for the period) alongside
// the sales and holds their rows in the queue.
class FormulasVenda {
 public:
  FormulasVenda(db::PgConnection& destino, db::PendingWrites& fila, BuscasVenda& buscas,
                db::Query& formulas, db::Query& itens);

  // The formulas of the source order `chave`, written under the target
  // sale `numero_venda`. Formulas and rows of orders passed over before it
  // are skipped.
  void Migrar(std::int64_t numero_venda, const ChaveVenda& chave);

  // The inserts of the formulas and of their rows, parents first.
  std::vector<const db::Statement*> Insercoes() const;

  // Takes the held formulas' labels for the block about to be sent: the
  // task asks the target's text cleaning for the whole block in one round
  // trip and fills them in (LimpezaAdiada::Separar).
  services::LimpezaAdiada::Tarefa SepararEtiquetas();

  // Whether a formula written so far whose base volume is its ingredients'
  // sum could not be given that sum exactly: the closing statement must
  // then reach this run's formulas too.
  bool volumes_incompletos() const { return volumes_incompletos_; }

 private:
  // What a formula needs of one of its source rows.
  struct Item {
    db::Value produto;
    db::Value sinonimo;
    std::string unidade;  // UNIDA upper-cased and trimmed
    db::Value quantidade;
    db::Value percentual;
    std::string qsp;
    db::Value dose;
    db::Value unidade_dose;
  };
  void LerItens(const ChaveVenda& chave, std::int64_t formula);
  void GravarFormula(std::int64_t numero_venda, std::int64_t numero_formula,
                     const std::string& chave);
  void GravarItens(std::int64_t numero_venda, std::int64_t numero_formula, bool calculo_capsula,
                   const db::Value& qtfor, const std::string& chave);
  // The sum of the ingredients' quantities as the formula's base volume,
  // as the closing statement would write it.
  void SomarVolume(const db::NumericSum& soma, std::size_t itens);

  db::PendingWrites& fila_;
  BuscasVenda& buscas_;
  db::Query& formulas_;
  db::Query& itens_;
  LinhaPendente formula_;
  LinhaPendente item_;
  LinhaPendente embalagem_;
  std::vector<Item> lidos_;  // the rows of the formula being written
  // The source's failure to give the row after a formula's last one.
  std::exception_ptr falha_adiante_;
  services::LimpezaAdiada etiquetas_;  // the labels, cleaned a block at a time
  std::size_t posicao_etiqueta_ = 0;
  std::size_t posicao_volume_ = 0;
  // The held row of the formula being written, when its base volume is the
  // sum of its ingredients.
  std::optional<std::size_t> linha_volume_;
  bool volumes_incompletos_ = false;
};

// The statements the look-ups and the writing of sale formulas run.
std::vector<std::string> SentencasFormulaVenda();

}  // namespace migrations
