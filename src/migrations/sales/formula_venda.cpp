/*
 * Turns the formulas of a sale, with their ingredients and packaging, into inserts held in a
 * shared queue. Two source cursors are walked forward side by side by date, number, branch and
 * formula, so Migrar must be called with ascending sale keys. For each formula the item rows are
 * read into memory first, then the formula row is queued and its items after it. The look-ups
 * answer mostly from tables loaded at the start and queue units, methods, doctors, patients and
 * posologies that are missing before the row that refers to them.
 */
#include "migrations/sales/formula_venda.h"

#include <tuple>
#include <utility>

#include "db/ascii.h"
#include "db/encoding.h"
#include "db/error.h"
#include "db/named_params.h"
#include "migrations/sales/venda_sql.h"
#include "schema/buscas.h"
#include "schema/larguras.h"
#include "schema/limpeza_adiada.h"
#include "schema/lumivar_pg.h"
#include "schema/texto.h"

namespace migrations {
namespace largura = services::largura;
namespace pg = sql::destino;

namespace {

// Fallbacks for a source form the target does not know: the formula gets form code 2, but its
// volume columns follow the rules of type 1.
constexpr std::int64_t kFormaNaoEncontrada = 2;
constexpr std::int64_t kTipoNaoEncontrada = 1;
// A product in a group of this type goes to the packaging insert instead of the ingredient insert.
constexpr std::int64_t kTipoGrupoEmbalagem = 3;

// Ingredient units: the unit written and whether the unit is also the
// row's method (homeopathic scales), with its dynamization.
struct UnidadeItem {
  const char* sigla;
  bool metodo;
};

// Expects the text already trimmed and upper-cased, as LerItens leaves it. An unknown or empty
// unit counts as grams without a method.
UnidadeItem UnidadeDoItem(const std::string& unida) {
  static const std::unordered_map<std::string, UnidadeItem> kTabela = {
      {"UTR", {"utr", false}},      {"UI", {"ui", false}},
      {"UFC", {"ufc", false}},      {"TM", {"tm", true}},
      {"SD", {"sd", true}},         {"MILILITRO", {"ml", false}},
      {"MILIGRAMA", {"mg", false}}, {"MICROGRAMA", {"mcg", false}},
      {"MEQ", {"meq", false}},      {"LM", {"lm", true}},
      {"LITRO", {"l", false}},      {"KILO", {"kg", false}},
      {"GRAMA", {"g", false}},      {"GOTAS", {"gt", false}},
      {"FC", {"fc", true}},         {"DH", {"dh", true}},
      {"D", {"d", true}},           {"CH", {"ch", true}},
      {"MG", {"mg", false}},
  };
  const auto it = kTabela.find(unida);
  return it == kTabela.end() ? UnidadeItem{"g", false} : it->second;
}

// The volume unit of a formula: UNIVOL upper-cased, not trimmed (null as
// "ml").
std::string UnidadeVolume(const db::Value& univol) {
  // A text missing from the table gives "ml", and so does a padded one such as "GRAMA " with its
  // trailing space.
  static const std::unordered_map<std::string, const char*> kTabela = {
      {"CH", "ml"},          {"GRAMA", "g"},      {"KILO", "kg"},      {"LITRO", "l"},
      {"MICROGRAMA", "mcg"}, {"MILIGRAMA", "mg"}, {"MILILITRO", "ml"}, {"UFC", "ufc"},
      {"UI", "ui"},          {"UNITARIO", "un"},
  };
  if (univol.IsNull()) return "ml";
  const auto it = kTabela.find(db::UpperAscii(univol.AsString()));
  return it == kTabela.end() ? "ml" : it->second;
}

// Only litres and millilitres are told apart; any other text, blank included, gives "g".
std::string UnidadeDose(const db::Value& unidade) {
  const std::string u = db::UpperAscii(services::Aparar(unidade.AsString()));
  if (u == "LITRO") return "l";
  if (u == "MILILITRO") return "ml";
  return "g";
}

// The sort key that both source cursors must follow. Tuples compare from left to right, so number
// 9 of 31 January comes before number 1 of 1 February; a time of day plays no part.
auto Ordem(const ChaveVenda& c) {
  return std::make_tuple(c.data.year, c.data.month, c.data.day, c.numero, c.filial);
}

// Reads by position: a query walked here must keep date, number and branch as its first three
// columns, with the formula number fourth for Comparar.
ChaveVenda ChaveDaLinha(const db::Query& q) {
  return ChaveVenda{q.FieldAt(0).AsDateTime(), q.FieldAt(1).AsFloat(), q.FieldAt(2).AsInteger()};
}

// -1, 0 or 1 as the row of `q` (its order key in the first four columns)
// comes before, at or after the formula `formula` of `chave`.
int Comparar(const db::Query& q, const ChaveVenda& chave, std::int64_t formula) {
  const auto linha = std::make_tuple(Ordem(ChaveDaLinha(q)), q.FieldAt(3).AsInteger());
  const auto alvo = std::make_tuple(Ordem(chave), formula);
  if (linha < alvo) return -1;
  return linha == alvo ? 0 : 1;
}

}  // namespace

// The number is held as a floating value and is cut to an integer for the text. Migrar extends
// this text with the formula number and passes it on as the label of the inserts it queues.
std::string TextoVenda(const ChaveVenda& c) {
  return "Orçamento " + std::to_string(static_cast<std::int64_t>(c.numero)) + " (filial " +
         std::to_string(c.filial) + ")";
}

// The three queries prepared here serve questions the loaded tables cannot settle; the insert rows
// all write to the caller's queue, so their order among the formulas is the order of the calls.
BuscasVenda::BuscasVenda(db::PgConnection& destino, db::PendingWrites& fila)
    : destino_(destino),
      produtos_(destino),
      sinonimo_(destino, pg::kSinonimoDoProduto),
      forma_(destino, pg::kFormaPorIdOrigem),
      posologia_(destino, pg::kPosologiaPorDescricao),
      unidade_(destino, fila, pg::kInsereUnidade),
      metodo_(destino, fila, pg::kInsereMetodo),
      medico_(destino, fila, pg::kInsereMedicoDaVenda),
      paciente_sem_cliente_(destino, fila, pg::kInserePacienteSemCliente),
      paciente_do_cliente_(destino, fila, pg::kInserePacienteDoCliente),
      posologia_nova_(destino, fila, pg::us_Posologia) {
  CarregarProdutos();
  CarregarFormas();
  unidades_ = services::CarregarSiglasUnidade(destino);
  // The set holds upper-cased descriptions, so GarantirMetodo has to upper-case before it
  // compares.
  for (auto s : CarregarTextos(pg::kMetodosMaiusculos)) metodos_.insert(std::move(s));
  medicos_ = CarregarCodigos(destino, pg::kCodigosMedico);
  pacientes_ = CarregarCodigos(destino, pg::kCodigosPaciente);
  clientes_ = services::CarregarClientesPorCodigoFc(destino);
  {
    db::Query q(destino, pg::kPosologias);
    for (q.Open(); !q.Eof(); q.Next()) {
      // Descriptions are keyed by FormaNoDestino, and Posologia must build its key in the same way
      // to find them.
      posologias_.Ler(services::FormaNoDestino(q.FieldAt(0).AsString()), q.FieldAt(1).AsInteger());
    }
    db::Query maior(destino, pg::qu_ProximaPosologia);
    maior.Open();
    // The counter starts at the value read and is raised before use: with 40 read here, the first
    // new posology gets 41.
    maior_posologia_inicial_ = maior.FieldAt(0).AsInteger();
    contador_posologia_ = maior_posologia_inicial_;
  }
}

std::vector<const db::Statement*> BuscasVenda::Insercoes() const {
  return {unidade_.insercao(),
          metodo_.insercao(),
          medico_.insercao(),
          paciente_sem_cliente_.insercao(),
          paciente_do_cliente_.insercao(),
          posologia_nova_.insercao()};
}

// Null rows are left out, and the texts are returned in the form that the look-ups compare with.
std::vector<std::string> BuscasVenda::CarregarTextos(const char* sql) {
  std::vector<std::string> r;
  db::Query q(destino_, sql);
  for (q.Open(); !q.Eof(); q.Next()) {
    if (!q.FieldAt(0).IsNull()) r.push_back(services::FormaNoDestino(q.FieldAt(0).AsString()));
  }
  return r;
}

void BuscasVenda::CarregarProdutos() {
  {
    db::Query q(destino_, pg::kTiposGrupo);
    for (q.Open(); !q.Eof(); q.Next()) {
      tipos_grupo_[q.FieldAt(0).AsInteger()] = q.FieldAt(1).AsInteger();
    }
  }
  {
    db::Query q(destino_, pg::kSinonimosPorProduto);
    for (q.Open(); !q.Eof(); q.Next()) {
      auto [it, novo] = sinonimos_.try_emplace(q.FieldAt(0).AsInteger());
      const std::int64_t codigo = q.FieldAt(1).AsInteger();
      if (novo) it->second.primeiro = codigo;
      (codigo >= 1 ? it->second.nenhum_positivo : it->second.todos_positivos) = false;
    }
  }
  db::Query q(destino_, pg::kPrecosReferencia);
  for (q.Open(); !q.Eof(); q.Next()) {
    const double custo = q.FieldAt(2).AsFloat();
    const double fator = q.FieldAt(3).AsFloat();
    // The factor is a percentage added to the cost: cost 10 with factor 50 gives 10 * 50 / 100 +
    // 10 = 15.
    precos_[{q.FieldAt(0).AsInteger(), q.FieldAt(1).AsInteger()}] = custo * fator / 100 + custo;
  }
}

void BuscasVenda::CarregarFormas() {
  {
    // Every form, by its target code: a formula not found by its source
    // form takes form 2, which carries no source id.
    db::Query q(destino_, pg::kTiposForma);
    for (q.Open(); !q.Eof(); q.Next()) {
      const db::Value& tipo = q.FieldAt(1);
      // For types 5 and 6 the base volume is the sum of the ingredients. The set holds target form
      // codes, so it also answers for the fallback form.
      if (!tipo.IsNull() && (tipo.AsInteger() == 5 || tipo.AsInteger() == 6)) {
        formas_volume_pelos_itens_.insert(q.FieldAt(0).AsInteger());
      }
    }
  }
  db::Query coluna(destino_, pg::kColunaIdForma);
  coluna.Open();
  // Before the forms are migrated no form carries a source id.
  formas_migradas_ = !coluna.Eof();
  // formas_ stays empty in this case, and FormaPorId answers "not found" without a query.
  if (!formas_migradas_) return;
  db::Query q(destino_, pg::kFormasComIdOrigem);
  for (q.Open(); !q.Eof(); q.Next()) {
    formas_.Ler(services::FormaNoDestino(q.FieldAt(0).AsString()),
                {q.FieldAt(1).AsInteger(), q.FieldAt(2).AsInteger(), q.FieldAt(3)});
  }
}

// Returns 0 for a product the target does not know. Perguntando has to run before the question
// goes out, as in the other look-ups that query the target during the run.
std::int64_t BuscasVenda::GrupoDoProduto(std::int64_t codigo) {
  if (produtos_.Pergunta(codigo)) Perguntando();
  const auto p = produtos_(codigo);
  return p ? p->grupo : 0;
}

// An unknown group gives type 0, so its products are written as ingredients, not packaging.
std::int64_t BuscasVenda::TipoGrupo(std::int64_t grupo) const {
  const auto it = tipos_grupo_.find(grupo);
  return it == tipos_grupo_.end() ? 0 : it->second;
}

// Returns 0 for a product without synonyms. The caller only tests for a code of at least 1, so the
// first code in memory is enough when the codes agree on that; with mixed codes the answer depends
// on which row the target gives first, and it is asked.
std::int64_t BuscasVenda::SinonimoDoProduto(std::int64_t codigo) {
  const auto it = sinonimos_.find(codigo);
  if (it == sinonimos_.end()) return 0;
  if (it->second.todos_positivos || it->second.nenhum_positivo) return it->second.primeiro;
  Perguntando();
  sinonimo_.Close();
  sinonimo_.SetParam("codigo", codigo);
  sinonimo_.Open();
  // Asked once: the answer stands for the run.
  it->second.primeiro = sinonimo_.Eof() ? 0 : sinonimo_.FieldAt(0).AsInteger();
  // The flags are set to agree with the answer, so that the next call for this product returns
  // from memory.
  it->second.todos_positivos = it->second.primeiro >= 1;
  it->second.nenhum_positivo = !it->second.todos_positivos;
  return it->second.primeiro;
}

bool BuscasVenda::VolumePelosItens(std::int64_t codigo_forma) const {
  return formas_volume_pelos_itens_.contains(codigo_forma);
}

double BuscasVenda::PrecoReferencia(std::int64_t grupo, std::int64_t produto) const {
  const auto it = precos_.find({grupo, produto});
  return it == precos_.end() ? 0.0 : it->second;
}

// Group, group type and price are worked out once for each product and kept.
const BuscasVenda::ProdutoItem& BuscasVenda::ProdutoDoItem(std::int64_t codigo) {
  const auto it = produtos_item_.find(codigo);
  if (it != produtos_item_.end()) return it->second;
  std::int64_t grupo = GrupoDoProduto(codigo);
  // An unknown product is placed in group 1 before the type and the price are looked up, so both
  // follow that group.
  if (grupo == 0) grupo = 1;
  return produtos_item_
      .emplace(codigo, ProdutoItem{grupo, TipoGrupo(grupo), PrecoReferencia(grupo, codigo)})
      .first->second;
}

// Memory is searched by the normalized id, while the fallback query receives the id as given. The
// query is closed before its parameter changes because it is reused between calls.
std::optional<BuscasVenda::Forma> BuscasVenda::FormaPorId(const std::string& id) {
  if (!formas_migradas_) return std::nullopt;
  return formas_.Buscar(services::FormaNoDestino(id), [&]() -> std::optional<Forma> {
    Perguntando();
    forma_.Close();
    forma_.SetParam("vmi_id_forma_farmaceutica", id);
    forma_.Open();
    if (forma_.Eof()) return std::nullopt;
    return Forma{forma_.FieldAt(0).AsInteger(), forma_.FieldAt(1).AsInteger(), forma_.FieldAt(2)};
  });
}

// Also true for a unit that GarantirUnidade has queued but that has not been sent yet.
bool BuscasVenda::ExisteUnidade(const std::string& sigla) const {
  return unidades_.contains(services::FormaNoDestino(sigla));
}

void BuscasVenda::GarantirUnidade(const std::string& sigla, const std::string& chave) {
  // Inserting into the set is both the test and the mark: a second request for the same unit finds
  // it there and queues nothing.
  if (!unidades_.insert(services::FormaNoDestino(sigla)).second) return;
  unidade_.Nova(chave);
  unidade_.Definir("sigla_minuscula", db::LowerAscii(sigla));
  unidade_.Definir("sigla", sigla);
}

void BuscasVenda::GarantirMetodo(const std::string& descricao, const std::string& chave) {
  const std::string maiusculo = db::UpperAscii(descricao);
  // Marked before the row is sent, so a method shared by many items is queued once.
  if (!metodos_.insert(services::FormaNoDestino(maiusculo)).second) return;
  metodo_.Nova(chave);
  metodo_.Definir("descricao", maiusculo);
}

// A doctor already known is left as it is; for a new one, the name in the first formula that
// mentions the code is the one written.
std::int64_t BuscasVenda::GarantirMedico(std::int64_t codigo, const db::Value& nome,
                                         const std::string& chave) {
  if (medicos_.insert(codigo).second) {
    medico_.Nova(chave);
    medico_.Definir("parcodigomedico", codigo);
    medico_.Definir("parnomemedico", nome);
  }
  return codigo;
}

std::optional<std::int64_t> BuscasVenda::Cliente(std::int64_t codigo_fc) const {
  const auto it = clientes_.find(codigo_fc);
  if (it == clientes_.end()) return std::nullopt;
  return it->second;
}

std::int64_t BuscasVenda::GarantirPaciente(std::int64_t id, std::int64_t cliente_fc,
                                           const std::string& nome, const std::string& nome_rotulo,
                                           const db::Value& nascimento, std::int64_t genero,
                                           const std::string& rg, const std::string& cpf,
                                           const std::string& chave) {
  // A patient already in the target or queued earlier is not updated, so the first formula that
  // names an id decides its data.
  if (!pacientes_.insert(id).second) return id;
  const auto cliente = Cliente(cliente_fc);
  // The customer decides which of two inserts is used, and each takes its own set of parameters;
  // the branches below must match the chosen one.
  LinhaPendente& ins = cliente ? paciente_do_cliente_ : paciente_sem_cliente_;
  ins.Nova(chave);
  ins.Definir("IDPACIENTE", id);
  ins.Definir("NOME", db::Utf8Left(nome, largura::kNomePaciente));
  ins.Definir("NOMEROTULO", db::Utf8Left(nome_rotulo, largura::kNomeRotuloPaciente));
  if (cliente) {
    // The customer's documents, birth date and gender: the sale's are not
    // used.
    ins.Definir("CODIGOCLIENTE", *cliente);
  } else {
    ins.Definir("DATANASCIMENTO", nascimento);
    ins.Definir("RG", rg);
    ins.Definir("CPFCNPJ", cpf);
    ins.Definir("GENERO", genero);
  }
  return id;
}

std::int64_t BuscasVenda::Posologia(const std::string& descricao, const std::string& chave) {
  const std::string forma = services::FormaNoDestino(descricao);
  const auto achada = posologias_.Buscar(forma, [&]() -> std::optional<std::int64_t> {
    Perguntando();
    posologia_.Close();
    posologia_.SetParam("vms_descricaoposologia", descricao);
    posologia_.Open();
    return posologia_.FieldAt(0).AsInteger();
  });
  if (achada) return *achada;
  // The code comes from the counter and not from the target, because the insert is still held and
  // the formula row needs the number at once.
  const std::int64_t codigo = ++contador_posologia_;
  posologia_nova_.Nova(chave);
  posologia_nova_.Definir("CODIGOPOSOLOGIA", codigo);
  posologia_nova_.Definir("DESCRICAOPOSOLOGIA",
                          db::Utf8Left(descricao, largura::kDescricaoPosologia));
  // Without this the next formula with the same text would get a second posology and a new code.
  posologias_.Gravada(forma, codigo);
  return codigo;
}

// Both cursors belong to the caller and are never opened here, so they must be open and on their
// first row before Migrar is called. The two positions are kept because label and volume are put
// into the formula row after it is queued.
FormulasVenda::FormulasVenda(db::PgConnection& destino, db::PendingWrites& fila,
                             BuscasVenda& buscas, db::Query& formulas, db::Query& itens)
    : fila_(fila),
      buscas_(buscas),
      formulas_(formulas),
      itens_(itens),
      formula_(destino, fila, pg::us_FormulaVenda),
      item_(destino, fila, pg::us_ItemFormulaVenda),
      embalagem_(destino, fila, pg::us_EmbalagemFormula),
      etiquetas_(destino, fila, services::LimpezaAdiada::Modo::kSomenteCaracteresNormais),
      posicao_etiqueta_(formula_.Posicao("ETIQUETAFORMULA")),
      posicao_volume_(formula_.Posicao("VOLUMEBASEFORMULA")) {}

// Covers only the inserts of this class; those of the look-ups come from BuscasVenda::Insercoes.
std::vector<const db::Statement*> FormulasVenda::Insercoes() const {
  return {formula_.insercao(), item_.insercao(), embalagem_.insercao()};
}

void FormulasVenda::Migrar(std::int64_t numero_venda, const ChaveVenda& chave) {
  while (!formulas_.Eof() && Ordem(ChaveDaLinha(formulas_)) < Ordem(chave)) formulas_.Next();
  // Target formulas are numbered from 1 within the sale, while the source number serves to match
  // the items and to name the formula in messages: source formulas 2 and 5 become 1 and 2.
  std::int64_t numero_formula = 0;
  for (; !formulas_.Eof() && Ordem(ChaveDaLinha(formulas_)) == Ordem(chave); formulas_.Next()) {
    ++numero_formula;
    const std::int64_t item = formulas_.Field("NUMEROFORMULA").AsInteger();
    // Has to come before GravarFormula, which takes the dose from the item rows.
    LerItens(chave, item);
    const std::string texto = TextoVenda(chave) + ", fórmula " + std::to_string(item);
    GravarFormula(numero_venda, numero_formula, texto);
    const std::string forma = services::Aparar(formulas_.Field("TPFORMAFARMA").AsString());
    // Source forms "C" and "SA" mark their ingredients as calculated by capsule. QTFOR is passed
    // for the packaging quantity.
    GravarItens(numero_venda, numero_formula, forma == "C" || forma == "SA",
                formulas_.Field("QTFOR"), texto);
  }
}

void FormulasVenda::LerItens(const ChaveVenda& chave, std::int64_t formula) {
  // A row the source could not give, met after the last row of an earlier
  // formula: that formula is held whole, and the failure comes now, where
  // the formula that needed the row begins.
  if (falha_adiante_) std::rethrow_exception(falha_adiante_);
  // The rows are copied because the cursor cannot go back and both GravarFormula and GravarItens
  // walk them. Rows that sort before this formula belong to none being migrated and are passed
  // over; afterwards the cursor rests on the first row of a later formula.
  lidos_.clear();
  while (!itens_.Eof() && Comparar(itens_, chave, formula) < 0) itens_.Next();
  while (!itens_.Eof() && Comparar(itens_, chave, formula) == 0) {
    lidos_.push_back(Item{itens_.Field("CDPRIN"), itens_.Field("CODIGOSINONIMO"),
                          db::UpperAscii(services::Aparar(itens_.Field("UNIDA").AsString())),
                          itens_.Field("QTREAL"), itens_.Field("PC_FORMULA_ORC"),
                          itens_.Field("TPCMP").AsString(), itens_.Field("DOSEFORMULA"),
                          itens_.Field("SIGLAUNIDADEDOSE")});
    try {
      itens_.Next();
    } catch (const std::exception&) {
      // The rows read are this formula's: it is written with them first.
      falha_adiante_ = std::current_exception();
      return;
    }
  }
}

// Queues what the formula refers to first (unit, patient, doctor, posology) and the formula row
// after it. The formula's own Nova must therefore wait until those calls are done.
void FormulasVenda::GravarFormula(std::int64_t numero_venda, std::int64_t numero_formula,
                                  const std::string& chave) {
  const auto f = [this](const char* campo) -> const db::Value& { return formulas_.Field(campo); };
  // The dose: the first of the formula's rows holding a dose and its unit.
  db::Value dose;
  db::Value unidade_dose;
  for (const Item& i : lidos_) {
    if (!i.dose.IsNull() && !i.unidade_dose.IsNull()) {
      dose = i.dose;
      const std::string sigla = UnidadeDose(i.unidade_dose);
      buscas_.GarantirUnidade(sigla, chave);
      unidade_dose = sigla;
      break;
    }
  }

  const auto forma = buscas_.FormaPorId(services::Aparar(f("TPFORMAFARMA").AsString()));
  const std::int64_t tipo = forma ? forma->tipo : kTipoNaoEncontrada;
  std::string volume = UnidadeVolume(f("UNIVOL"));
  // The "un" does not reach the formula row: the branches below accept only "g" and "ml". UNIVOL
  // "UNITARIO" ends as "g" for types 1, 5 and 6 and as "ml" for the remaining types that write a
  // volume.
  if (!buscas_.ExisteUnidade(volume)) volume = "un";

  db::Value paciente;
  const db::Value& id_paciente = f("IDPACIENTE");
  // A null, zero or negative id leaves the formula without a patient; the doctor code is treated
  // in the same way.
  if (!id_paciente.IsNull() && id_paciente.AsInteger() > 0) {
    const std::int64_t id = buscas_.GarantirPaciente(
        id_paciente.AsInteger(), f("CODIGOCLIENTE").AsInteger(),
        services::Aparar(f("NOME").AsString()), services::Aparar(f("NOMEROTULO").AsString()),
        db::DateOrZero(f("DATANASCIMENTO")), f("GENERO").AsInteger(),
        services::Aparar(f("RG").AsString()), services::Aparar(f("CPFCNPJ").AsString()), chave);
    if (id > 0) paciente = id;
  }
  db::Value medico;
  const db::Value& codigo_medico = f("CODIGOMEDICO");
  if (!codigo_medico.IsNull() && codigo_medico.AsInteger() > 0) {
    medico = buscas_.GarantirMedico(codigo_medico.AsInteger(), f("NOM_MEDICO"), chave);
  }
  db::Value posologia;
  const std::string posol = services::Aparar(f("POSOL").AsString());
  if (!posol.empty()) posologia = buscas_.Posologia(posol, chave);

  formula_.Nova(chave);
  formula_.Definir("NUMEROVENDA", numero_venda);
  formula_.Definir("NUMEROFORMULA", numero_formula);
  formula_.Definir("DOSEFORMULA", dose);
  formula_.Definir("SIGLAUNIDADEDOSE", unidade_dose);
  // A blank use leaves the column unassigned instead of writing an empty text.
  if (forma && !services::Aparar(forma->uso.AsString()).empty()) {
    formula_.Definir("USOFORMULA", services::Cortado(forma->uso, largura::kUsoFormula));
  }
  const std::int64_t codigo_forma = forma ? forma->codigo : kFormaNaoEncontrada;
  formula_.Definir("CODIGOFORMA", codigo_forma);
  linha_volume_.reset();
  // The formula row is the last one queued at this point, so its index is size - 1; another Nova
  // on the queue before this line would make it point elsewhere. SomarVolume uses the index once
  // the items are queued. A form not found is tested as form 2, whatever branch its type takes
  // below.
  if (buscas_.VolumePelosItens(codigo_forma)) linha_volume_ = fila_.size() - 1;
  const db::Value& capsulas = f("QUANTIDADECAPSULASFORMULA");
  // Type 0 is counted in capsules and gets no volume. Types 1, 5 and 6 fall back to grams, the
  // remaining types to millilitres.
  if (tipo == 0) {
    formula_.Definir("QUANTIDADECAPSULASFORMULA", capsulas);
    formula_.Definir("QUANTIDADECALCULADACAPSULAS", capsulas);
  } else if (tipo == 1) {
    formula_.Definir("VOLUMEBASEFORMULA", f("VOLUME"));
    formula_.Definir("SIGLAUNIDADE", volume == "g" || volume == "ml" ? volume : "g");
  } else if (tipo == 5 || tipo == 6) {
    // A provisional base volume: SomarVolume replaces it with the ingredient sum, and it stays
    // when there are no ingredients or the sum is not known.
    formula_.Definir("VOLUMEBASEFORMULA", 10);
    formula_.Definir("QUANTIDADEFORMULA", capsulas);
    formula_.Definir("SIGLAUNIDADE", volume == "g" || volume == "ml" ? volume : "g");
  } else {
    formula_.Definir("VOLUMEBASEFORMULA", f("VOLUME"));
    formula_.Definir("SIGLAUNIDADE", volume == "ml" || volume == "g" ? volume : "ml");
  }
  const db::Value& qtfor = f("QTFOR");
  // A null count is written as 0 here, while the packaging rows receive QTFOR unchanged.
  formula_.Definir("QUANTIDADEVEZESFORMULA", qtfor.IsNull() ? db::Value(0) : qtfor);
  formula_.Definir("NUMEROREGISTROFORMULA", f("NUMEROREGISTRO"));
  formula_.Definir("IDPACIENTE", paciente);
  formula_.Definir("CODIGOMEDICO", medico);
  formula_.Definir("CODIGOPOSOLOGIA", posologia);
  formula_.Definir("DATAPREVISAOENTREGAFORMULA", db::DateOrZero(f("DTRET")));
  formula_.Definir("OBSERVACAOFORMULA", f("OBSERFIC"));
  formula_.Definir("VALOR", f("PRREAL"));
  // The label is not set with the other columns: its raw text is handed over for cleaning, and the
  // callback puts the cleaned text into the row's parameters.
  etiquetas_.Pedir(f("DS_ROTULO").AsString(),
                   [this](std::vector<db::Value>& linha, const std::string& limpo) {
                     linha[posicao_etiqueta_] = limpo;
                   });
}

services::LimpezaAdiada::Tarefa FormulasVenda::SepararEtiquetas() {
  return etiquetas_.Separar();
}

// Splits the rows into two tables, each with its own sequence: ingredient, packaging, ingredient
// gives items 1 and 2 and packaging 1.
void FormulasVenda::GravarItens(std::int64_t numero_venda, std::int64_t numero_formula,
                                bool calculo_capsula, const db::Value& qtfor,
                                const std::string& chave) {
  std::int64_t sequencia_item = 0;
  std::int64_t sequencia_embalagem = 0;
  db::NumericSum volume;
  for (const Item& i : lidos_) {
    const std::int64_t produto = i.produto.AsInteger();
    const BuscasVenda::ProdutoItem& p = buscas_.ProdutoDoItem(produto);
    const std::int64_t grupo = p.grupo;
    if (p.tipo_grupo == kTipoGrupoEmbalagem) {
      embalagem_.Nova(chave + ", embalagem " + std::to_string(sequencia_embalagem + 1));
      embalagem_.Definir("NUMEROVENDA", numero_venda);
      embalagem_.Definir("NUMEROFORMULA", numero_formula);
      embalagem_.Definir("CODIGOGRUPO", grupo);
      embalagem_.Definir("CODIGOPRODUTO", i.produto);
      embalagem_.Definir("QUANTIDADEEMBALAGEMFORMULA", qtfor);
      embalagem_.Definir("SEQUENCIAEMBALAGEMFORMULA", ++sequencia_embalagem);
      // Packaging takes no item number and adds nothing to the volume.
      continue;
    }
    std::string texto = chave + ", item " + std::to_string(sequencia_item + 1);
    const UnidadeItem unidade = UnidadeDoItem(i.unidade);
    buscas_.GarantirUnidade(unidade.sigla, texto);
    db::Value metodo;
    db::Value dinamizacao;
    // For a homeopathic scale the unit is also the method, and the quantity doubles as the
    // dynamization: "CH" with 30 writes unit "ch", method "CH", dynamization 30 and quantity 30. A
    // null or zero quantity leaves the dynamization null.
    if (unidade.metodo) {
      buscas_.GarantirMetodo(i.unidade, texto);
      metodo = db::Utf8Left(i.unidade, largura::kMetodoItemFormula);
      if (!i.quantidade.IsNull() && i.quantidade.AsFloat() != 0) dinamizacao = i.quantidade;
    }
    // The first value that is neither null nor zero wins: the quantity, then the percentage, else
    // 1. A null quantity with percentage 2.5 is written as 2.5.
    double quantidade = 1;
    if (!i.quantidade.IsNull() && i.quantidade.AsFloat() != 0) {
      quantidade = i.quantidade.AsFloat();
    } else if (!i.percentual.IsNull() && i.percentual.AsFloat() != 0) {
      quantidade = i.percentual.AsFloat();
    }
    const double preco = p.preco;
    db::Value sinonimo;
    // The look-up only decides whether the source code is kept; the code it finds is not the one
    // written.
    if (!i.sinonimo.IsNull() && buscas_.SinonimoDoProduto(i.sinonimo.AsInteger()) >= 1) {
      sinonimo = i.sinonimo;
    }
    item_.Nova(std::move(texto));
    item_.Definir("NUMEROVENDA", numero_venda);
    item_.Definir("NUMEROFORMULA", numero_formula);
    // Raised here, after the label above was built with sequencia_item + 1, so label and row carry
    // the same number.
    item_.Definir("SEQUENCIAITEMFORMULAVENDA", ++sequencia_item);
    item_.Definir("CODIGOGRUPO", grupo);
    item_.Definir("CODIGOPRODUTO", i.produto);
    item_.Definir("CODIGOSINONIMO", sinonimo);
    item_.Definir("QUANTIDADE", quantidade);
    // Adds the quantity as written, fallback included and with no unit conversion.
    if (linha_volume_) volume.Add(quantidade);
    item_.Definir("SIGLAUNIDADE", unidade.sigla);
    item_.Definir("VALORUNITARIOITEM", preco);
    item_.Definir("VALORTOTALITEM", quantidade * preco);
    // The capsule calculation takes precedence: a row marked "S" gets 2 only in a formula of
    // another form, and the other rows get 0.
    item_.Definir("CALCULOITEM", calculo_capsula ? 1 : (i.qsp == "S" ? 2 : 0));
    item_.Definir("METODO", metodo);
    item_.Definir("DINAMIZACAO", dinamizacao);
  }
  SomarVolume(volume, static_cast<std::size_t>(sequencia_item));
}

void FormulasVenda::SomarVolume(const db::NumericSum& soma, std::size_t itens) {
  // A formula without ingredients keeps the volume written: the closing
  // statement sums only the formulas it finds ingredients for.
  if (!linha_volume_ || itens == 0) return;
  // When the exact sum cannot be given, the row keeps its provisional volume and the flag records
  // that at least one formula was left so.
  if (!soma.known()) {
    volumes_incompletos_ = true;
    return;
  }
  // Changes the formula row while it is still held, so it must run before the queue is sent.
  // Ingredients of 2.5 and 5 put 7.5 in place of the 10 written earlier.
  fila_.params(*linha_volume_)[posicao_volume_] = soma.Text();
}

// The list is kept by hand, so a statement added to the look-ups or to the formula inserts has to
// be added here as well.
std::vector<std::string> SentencasFormulaVenda() {
  return {pg::kSinonimoDoProduto,
          pg::kFormaPorIdOrigem,
          pg::kPosologiaPorDescricao,
          pg::kInsereUnidade,
          pg::kInsereMetodo,
          pg::kInsereMedicoDaVenda,
          pg::kInserePacienteSemCliente,
          pg::kInserePacienteDoCliente,
          pg::us_Posologia,
          pg::kSiglasUnidade,
          pg::kMetodosMaiusculos,
          pg::kCodigosMedico,
          pg::kCodigosPaciente,
          pg::kClientesPorCodigoFc,
          pg::kPosologias,
          pg::qu_ProximaPosologia,
          pg::kTiposGrupo,
          pg::kTiposForma,
          pg::kSinonimosPorProduto,
          pg::kPrecosReferencia,
          pg::kColunaIdForma,
          pg::kFormasComIdOrigem,
          pg::us_FormulaVenda,
          pg::us_ItemFormulaVenda,
          pg::us_EmbalagemFormula};
}

}  // namespace migrations
