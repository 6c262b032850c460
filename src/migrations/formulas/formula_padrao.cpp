#include "migrations/formulas/formula_padrao.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "db/ascii.h"
#include "db/named_params.h"
#include "db/pending_writes.h"
#include "db/query.h"
#include "migrations/formulas/formula_padrao_sql.h"
#include "routine/insercoes_pendentes.h"
#include "routine/leitura_adiante.h"
#include "routine/rotina.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"
#include "schema/buscas.h"
#include "schema/codigos.h"
#include "schema/lumivar_pg.h"
#include "schema/primeiro_por_chave.h"
#include "schema/texto.h"

namespace migrations {
namespace pg = sql::destino;
namespace origem = sql::origem;

namespace {

constexpr int kCodigoMigracao = 6;
constexpr std::int64_t kPorConfirmacao = 1000;
constexpr std::int64_t kFormaPadrao = 2;
constexpr const char* kTituloGrupo = "Grupo";

// What sets the three kinds of formulas apart.
struct TipoFormula {
  const char* qu_cabecalhos;
  const char* qu_materias;        // the raw-material codes of one formula
  const char* materias_de_todas;  // the same lists, of every formula at once
  const char* qu_itens;
  const char* etapa_cabecalhos;
  const char* etapa_itens;
  const char* nome_log;
  const char* mensagem_erro;
  // Official and combined formulas translate the header unit by the item
  // table, and leave "GTS" out of that table.
  bool oficinal;
};

constexpr TipoFormula kPadrao{origem::qu_DadosFormulaPadrao,
                              origem::qu_ItemFormulaFC,
                              origem::kMateriasDasFormulasFC,
                              origem::qu_DadosItemFormulaPadrao,
                              "Importar Formula Padrao",
                              "Importar Itens Formula Padrao",
                              "Migrar Formula Padrao",
                              "Erro ao importar formula padrao!\r",
                              false};

constexpr TipoFormula kOficinais{origem::qu_DadosFormulaPadraoOficinais,
                                 origem::qu_ItemFormulaFCOficinais,
                                 origem::kMateriasDasFormulasFCOficinais,
                                 origem::qu_DadosItemFormulaPadraoOficinais,
                                 "Importar Formula Padrao Oficinal",
                                 "Importar Itens Formula Padrao Oficinal",
                                 "Migrar Formula Padrao Oficinal",
                                 "Erro ao importar formula padrao oficinal!\r",
                                 true};

// Its error box shows the error's own text alone.
constexpr TipoFormula kConjugada{origem::qu_DadosFormulaPadraoConjugada,
                                 origem::qu_ItemFormulaFCConjugada,
                                 origem::kMateriasDasFormulasFCConjugada,
                                 origem::qu_DadosItemFormulaPadraoConjugada,
                                 "Importar Formula Padrao Conjugada",
                                 "Importar Itens Formula Padrao Conjugada",
                                 "Migrar Formula Padrao Conjugada",
                                 "",
                                 true};

// ---- Group checks ----------------------------------------------------------

struct VerificacaoGrupo {
  const char* campo;
  const char* teste;
  const char* lista;
  const char* prompt;
};

constexpr VerificacaoGrupo kVerificacoes[] = {
    {"ed_GrupoMateriaPrima", pg::kGrupoMateriaPrima, pg::kListaGruposMateriaPrima,
     "Referência para o grupo de matéria prima não localizado!\r\n"},
    {"ed_GrupoBaseExcipiente", pg::kGrupoMateriaPrima, pg::kListaGruposMateriaPrima,
     "Referência para o grupo de Base/Excipiente não localizado!\r\n"},
    {"ed_GrupoSemiAcabado", pg::kGrupoSemiAcabado, pg::kListaGruposSemiAcabado,
     "Referência para o grupo de semi-acabados não localizado!\r\n"},
};

bool GrupoValido(db::PgConnection& destino, const char* teste, std::optional<std::int64_t> codigo) {
  if (!codigo) return false;
  try {
    db::Query q(destino, teste);
    q.SetParam("vmi_cdpro", *codigo);
    q.Open();
    return !q.Eof();
  } catch (const db::Error&) {
    return false;
  }
}

// Only validated: the technician is asked until a code passes; nothing
// written depends on it.
void VerificarGrupos(run::ContextoExecucao& ctx) {
  for (const auto& v : kVerificacoes) {
    if (GrupoValido(ctx.destino, v.teste, services::LerInteiro(ctx.parametros.Campo(v.campo))))
      continue;
    std::string lista;
    db::Query q(ctx.destino, v.lista);
    for (q.Open(); !q.Eof(); q.Next()) {
      lista +=
          q.Field("codigogrupo").AsString() + " " + q.Field("descricaogrupo").AsString() + "\r\n";
    }
    for (;;) {
      const auto resposta =
          services::LerInteiro(ctx.ui.Entrada(kTituloGrupo, v.prompt + lista, ""));
      if (GrupoValido(ctx.destino, v.teste, resposta.value_or(-1))) break;
    }
  }
}

// ---- Units -----------------------------------------------------------------

// The source's unit words; any other text is "ml".
std::string TraduzirUnidade(const std::string& palavra, bool com_gotas) {
  static const std::pair<const char*, const char*> kTabela[] = {
      {"CH", "ml"},          {"GRAMA", "g"},      {"KILO", "kg"},      {"LITRO", "l"},
      {"MICROGRAMA", "mcg"}, {"MILIGRAMA", "mg"}, {"MILILITRO", "ml"}, {"UFC", "ufc"},
      {"UI", "ui"},          {"UNITARIO", "un"}};
  for (const auto& [de, para] : kTabela) {
    if (palavra == de) return para;
  }
  if (com_gotas && palavra == "GTS") return "gt";
  return "ml";
}

// UNIDADE, read once: nothing writes it while formulas are migrated.
class Unidades {
 public:
  explicit Unidades(db::PgConnection& destino)
      : siglas_(services::CarregarSiglasUnidade(destino)) {}
  bool Existe(const std::string& sigla) const { return siglas_.contains(sigla); }
  std::string OuUn(const std::string& sigla) const { return Existe(sigla) ? sigla : "un"; }

 private:
  std::unordered_set<std::string> siglas_;
};

std::string UnidadeFormula(const TipoFormula& t, const db::Value& univol, Unidades& unidades) {
  std::string u;
  if (t.oficinal) {
    u = univol.IsNull()
            ? "ml"
            : TraduzirUnidade(db::UpperAscii(services::Aparar(univol.AsString())), true);
  } else {
    u = services::Aparar(db::LowerAscii(services::Aparar(univol.AsString())));
    if (u.empty()) u = "g";
  }
  return unidades.OuUn(u);
}

std::string UnidadeItem(const TipoFormula& t, const db::Value& unida, Unidades& unidades) {
  const std::string u =
      unida.IsNull() ? "ml" : TraduzirUnidade(db::UpperAscii(unida.AsString()), !t.oficinal);
  return unidades.OuUn(u);
}

// ---- Look-ups shared by the passes ----------------------------------------

struct ChaveProduto {
  std::int64_t grupo;
  std::int64_t produto;
};

// The look-ups of both passes, answered from memory: during a run nothing
// but this routine writes formulas, items, products or groups, and what it
// writes is added here as it goes. Where the target would answer with the
// first row of an unordered query, the first row of a table read in its
// stored order is kept, which is the row the target returns.
class BuscasFormula {
 public:
  explicit BuscasFormula(db::PgConnection& destino) : destino_(destino), unidades_(destino) {
    db::Query formas(destino, pg::kTipoDasFormas);
    for (formas.Open(); !formas.Eof(); formas.Next()) {
      tipos_forma_[formas.FieldAt(0).AsInteger()] =
          formas.FieldAt(1).IsNull() ? 0 : formas.FieldAt(1).AsInteger();
    }
    db::Query materias(destino, pg::kCodigosMateriaPrima);
    for (materias.Open(); !materias.Eof(); materias.Next()) {
      materias_.insert(materias.FieldAt(0).AsInteger());
    }
    db::Query descricoes(destino, pg::kDescricoesFormula);
    for (descricoes.Open(); !descricoes.Eof(); descricoes.Next()) {
      descricoes_.insert(descricoes.FieldAt(0).AsString());
    }
  }

  Unidades& unidades() { return unidades_; }

  // The form's type, 0 when the form does not exist.
  std::int64_t TipoFormaFarmaceutica(std::int64_t forma) const {
    const auto it = tipos_forma_.find(forma);
    return it == tipos_forma_.end() ? 0 : it->second;
  }

  // A target formula already carries the description.
  bool DescricaoExiste(const std::string& descricao) const {
    return descricoes_.contains(descricao);
  }
  void FormulaGravada(const std::string& descricao) { descricoes_.insert(descricao); }

  // Some product of a raw-material group carries the code.
  bool EMateriaPrima(std::int64_t codigo) const { return materias_.contains(codigo); }

  // Read once the headers are written (the item pass writes none).
  void CarregarParaItens() {
    db::Query formulas(destino_, pg::kFormulasPorCodigoOrigem);
    for (formulas.Open(); !formulas.Eof(); formulas.Next()) {
      forma_da_formula_[formulas.FieldAt(1).AsInteger()] = formulas.FieldAt(2).AsInteger();
      if (formulas.FieldAt(0).IsNull()) continue;
      por_origem_.try_emplace(formulas.FieldAt(0).AsInteger(), formulas.FieldAt(1).AsInteger());
    }
    db::Query produtos(destino_, pg::kProdutosEmOrdem);
    for (produtos.Open(); !produtos.Eof(); produtos.Next()) {
      produtos_.try_emplace(
          produtos.FieldAt(1).AsInteger(),
          ChaveProduto{produtos.FieldAt(0).AsInteger(), produtos.FieldAt(1).AsInteger()});
    }
    db::Query itens(destino_, pg::kItensPorCodigoOrigem);
    for (itens.Open(); !itens.Eof(); itens.Next()) {
      itens_.insert(Chave(itens.FieldAt(0).AsInteger(), itens.FieldAt(1).AsInteger(),
                          itens.FieldAt(2).AsInteger()));
    }
  }

  // The form of a target formula, 0 when there is none.
  std::int64_t FormaDaFormula(std::int64_t formula) const {
    const auto it = forma_da_formula_.find(formula);
    return it == forma_da_formula_.end() ? 0 : it->second;
  }

  std::optional<std::int64_t> FormulaPadraoPorCodigoOrigem(std::int64_t origem) const {
    const auto it = por_origem_.find(origem);
    if (it == por_origem_.end()) return std::nullopt;
    return it->second;
  }

  bool MateriaPrimaValida(std::int64_t produto, const std::string& unidade,
                          std::int64_t forma) const {
    const bool achado = materias_.contains(produto);
    if (forma != 4) return achado;
    return achado && unidades_.Existe(unidade) && unidade != "un";
  }

  // The first row the target returns for the code, when both its codes are
  // set.
  std::optional<ChaveProduto> ProdutoPorCodigo(std::int64_t produto) const {
    const auto it = produtos_.find(produto);
    if (it == produtos_.end() || it->second.grupo == 0 || it->second.produto == 0) {
      return std::nullopt;
    }
    return it->second;
  }

  bool ExisteItemFormula(std::int64_t origem, std::int64_t produto) const {
    const auto chave = ProdutoPorCodigo(produto);
    return chave && itens_.contains(Chave(origem, chave->grupo, chave->produto));
  }
  void ItemGravado(std::int64_t origem, std::int64_t grupo, std::int64_t produto) {
    itens_.insert(Chave(origem, grupo, produto));
  }

 private:
  static std::string Chave(std::int64_t origem, std::int64_t grupo, std::int64_t produto) {
    return std::to_string(origem) + "/" + std::to_string(grupo) + "/" + std::to_string(produto);
  }

  db::PgConnection& destino_;
  Unidades unidades_;
  std::unordered_map<std::int64_t, std::int64_t> tipos_forma_;
  std::unordered_map<std::int64_t, std::int64_t> forma_da_formula_;
  std::unordered_set<std::int64_t> materias_;
  std::unordered_set<std::string> descricoes_;
  std::unordered_map<std::int64_t, std::int64_t> por_origem_;
  std::unordered_map<std::int64_t, ChaveProduto> produtos_;
  std::unordered_set<std::string> itens_;
};

// ---- Header pass -----------------------------------------------------------

class PassoCabecalhos {
 public:
  PassoCabecalhos(run::ContextoExecucao& ctx, const TipoFormula& t, BuscasFormula& buscas)
      : ctx_(ctx),
        t_(t),
        buscas_(buscas),
        produtos_(ctx.destino),
        retidos_(ctx.destino),
        cabecalho_(ctx.destino, retidos_, pg::us_FormulaPadrao_Insert),
        colunas_(ctx.destino, pg::qu_FormulaPadrao),
        materias_(ctx.origem, t.qu_materias),
        forma_(ctx.destino, pg::kFormaPorIdOrigem),
        rende_(ctx.destino, pg::kProdutoQueFormulaRende),
        por_descricao_(ctx.destino, pg::qu_BuscaProdutoFinal),
        calculo_(ctx.destino, pg::kProdutoCalculoSemiAcabado) {
    colunas_.SetParam("VMI_PARCODIGOFORMULA", 0);
    cabecalho_.AgruparAoEnviar();
    cabecalho_.CortarTextos(LargurasDasColunas(colunas_));
    // Before the forms were ever migrated their source ids are not in the
    // target: no form is found, as for an unknown id.
    db::Query coluna(ctx.destino, pg::kColunaIdForma);
    coluna.Open();
    formas_migradas_ = !coluna.Eof();
    if (formas_migradas_) {
      db::Query formas(ctx.destino, pg::kFormasPorIdOrigem);
      for (formas.Open(); !formas.Eof(); formas.Next()) {
        formas_.Ler(formas.FieldAt(0).AsString(), formas.FieldAt(1).AsInteger());
      }
    }
    CarregarMaterias();
  }

  // Returns the source formulas walked, written or not. `bloco` is the
  // routine's one block counter, which the item pass takes over.
  std::int64_t Percorrer(db::Query& src, std::int64_t total, bool& iniciou, std::int64_t& bloco) {
    auto& destino = ctx_.destino;
    std::int64_t codigo =
        services::MaiorCodigo(destino, ctx_.ui, "FORMULAPADRAO", "CODIGOFORMULAPADRAO");
    ctx_.ui.IniciarEtapa(t_.etapa_cabecalhos, std::to_string(total));
    destino.StartTransaction();
    iniciou = true;
    bloco = 1;
    std::int64_t percorridos = 0;
    for (; !src.Eof();) {
      ctx_.registro_lido = "Fórmula " + src.Field("CDFRM").AsString();
      const std::string descricao = services::Aparar(src.Field("DESCRFRM").AsString());
      if (buscas_.DescricaoExiste(descricao)) {
        src.Next();
        ctx_.ui.AtualizarRegistro(++percorridos);
        continue;
      }
      ctx_.ui.ProcessarEventos();
      if (MateriasConhecidas(src.Field("CDFRM").AsInteger())) {
        ++bloco;
        Gravar(src, ++codigo, descricao);
      }
      src.Next();
      ctx_.ui.AtualizarRegistro(++percorridos);
      if (bloco == kPorConfirmacao) {
        Confirmar();
        bloco = 0;
      }
    }
    services::Confirmar(destino);
    if (bloco > 0) Confirmar();
    return percorridos;
  }

  // Sends the headers held since the last commit point (a refused one is
  // replayed row by row, so its own error is raised after the rows before
  // it).
  void Enviar() { retidos_.ApplyOrReplay(db::PendingWrites::OnRefusal::kStop); }

 private:
  void Confirmar() {
    Enviar();
    ctx_.destino.CommitPoint();
    cabecalho_.CortarTextos(LargurasDasColunas(colunas_));
  }

  // Which formulas hold a raw material of the target, from one reading of
  // every formula's list (the pass writes no product, so the answer holds
  // for the whole pass). A formula with a code that does not fit an
  // integer is left to be read on its own, where the source refuses it.
  void CarregarMaterias() {
    db::Query todas(ctx_.origem, t_.materias_de_todas);
    for (todas.Open(); !todas.Eof(); todas.Next()) {
      // A null code matches no product.
      if (todas.FieldAt(1).IsNull()) continue;
      const std::int64_t formula = todas.FieldAt(0).AsInteger();
      const std::int64_t codigo = todas.FieldAt(1).AsInteger();
      if (codigo < std::numeric_limits<std::int32_t>::min() ||
          codigo > std::numeric_limits<std::int32_t>::max()) {
        ler_sozinha_.insert(formula);
      } else if (buscas_.EMateriaPrima(codigo)) {
        com_materia_.insert(formula);
      }
    }
  }

  // Whether any raw material of the formula lies in a raw-material group of
  // the target (a formula without items has none).
  bool MateriasConhecidas(std::int64_t formula) {
    if (!ler_sozinha_.contains(formula)) return com_materia_.contains(formula);
    bool conhecida = false;
    materias_.Close();
    materias_.SetParam("VMI_PARCDFRM", formula);
    for (materias_.Open(); !materias_.Eof(); materias_.Next()) {
      if (!materias_.Field("CDPRIN").IsNull())
        conhecida = conhecida || buscas_.EMateriaPrima(materias_.Field("CDPRIN").AsInteger());
    }
    return conhecida;
  }

  // The target form of a source form id: from memory when one form
  // carries the id, else the first row the target returns.
  std::int64_t FormaPorId(const std::string& id) {
    return formas_
        .Buscar(id,
                [&]() -> std::optional<std::int64_t> {
                  forma_.Close();
                  forma_.SetParam("vmi_id_forma_farmaceutica", id);
                  forma_.Open();
                  if (forma_.Eof()) return std::nullopt;
                  return forma_.Field("codigoforma").AsInteger();
                })
        .value_or(kFormaPadrao);
  }

  // The header is held once its product is known: finding the product may
  // make a commit point, which sends the headers held before it. The
  // fields of the form's type are read before it.
  void Gravar(const db::Query& src, std::int64_t codigo, const std::string& descricao) {
    const std::string unidade = UnidadeFormula(t_, src.Field("UNIVOL"), buscas_.unidades());
    std::int64_t forma = kFormaPadrao;
    if (formas_migradas_)
      forma = FormaPorId(services::Aparar(src.Field("TPFORMAFARMA").AsString()));
    const auto por_tipo = CamposPorTipo(buscas_.TipoFormaFarmaceutica(forma), forma, src, unidade);
    const std::optional<ChaveProduto> produto = ProdutoDaFormula(src, descricao);
    cabecalho_.Nova({}, [&] {
      cabecalho_.Definir("CODIGOFORMULAPADRAO", codigo);
      cabecalho_.Definir("CODIGOFORMULAPADRAOFC", src.Field("CDFRM").AsInteger());
      cabecalho_.Definir("DESCRICAOFORMULAPADRAO", descricao);
      cabecalho_.Definir("DESMEMBRARFORMULA",
                         services::Aparar(src.Field("DESMEMBRAR").AsString()) == "S" ? 1 : 0);
      for (const auto& [campo, valor] : por_tipo) cabecalho_.Definir(campo, valor);
      if (produto) {
        cabecalho_.Definir("CODIGOGRUPO", produto->grupo);
        cabecalho_.Definir("CODIGOPRODUTO", produto->produto);
      }
    });
    buscas_.FormulaGravada(descricao);
  }

  // The header's fields that follow the form's type.
  std::vector<std::pair<const char*, db::Value>> CamposPorTipo(std::int64_t tipo,
                                                               std::int64_t forma,
                                                               const db::Query& src,
                                                               const std::string& unidade) {
    if (tipo < 0 || tipo > 7) return {};  // neither form nor type: the insert refuses the row
    const db::Value volume = t_.oficinal ? db::Value(src.Field("VOLUME").AsFloat())
                                         : db::Value(src.Field("VOLUME").AsInteger());
    switch (tipo) {
      case 0:
      case 5:
      case 6:
        return {{"CODIGOFORMA", forma},
                {"TIPOFORMULAPADRAO", 2},
                {"CAPSULASBASEFORMULAPADRAO", volume}};
      case 1:
        return {{"CODIGOFORMA", forma},
                {"TIPOFORMULAPADRAO", 0},
                {"VOLUMEBASEFORMULAPADRAO", volume},
                {"SIGLAUNIDADE", unidade}};
      default:
        return {{"CODIGOFORMA", forma},
                {"TIPOFORMULAPADRAO", 0},
                {"VOLUMEBASEFORMULAPADRAO", volume},
                {"SIGLAUNIDADE", unidade == "g" || unidade == "ml" ? unidade : "g"}};
    }
  }

  // The product the formula yields: by its code, else by the formula's
  // description (that product is then calculated as a semi-finished one).
  std::optional<ChaveProduto> ProdutoDaFormula(const db::Query& src, const std::string& descricao) {
    const std::int64_t codigo =
        src.Field("CDSAC").IsNull() ? std::int64_t{0} : src.Field("CDSAC").AsInteger();
    auto achado = produtos_.por_codigo.Buscar(
        codigo, [&] { return Primeiro(rende_, "vmi_codigoproduto", db::Value(codigo)); });
    if (achado) return achado;
    achado = produtos_.por_descricao.Buscar(descricao, [&] {
      return Primeiro(por_descricao_, "vms_pardescricaoproduto", db::Value(descricao));
    });
    if (!achado) return std::nullopt;
    calculo_.SetParam("par_codigogrupo", achado->grupo);
    calculo_.SetParam("par_codigoproduto", achado->produto);
    calculo_.ExecSql();
    // The commit point makes the headers held so far durable with it.
    Enviar();
    ctx_.destino.CommitPoint();
    return achado;
  }

  // The first row of a look-up by the target, as the product key; empty
  // when it finds none.
  static std::optional<ChaveProduto> Primeiro(db::Query& q, const char* parametro,
                                              db::Value valor) {
    q.Close();
    q.SetParam(parametro, std::move(valor));
    q.Open();
    if (q.Eof()) return std::nullopt;
    return ChaveProduto{q.Field("codigogrupo").AsInteger(), q.Field("codigoproduto").AsInteger()};
  }

  // Products by code and by description, read once (the pass changes no
  // code or description). The order among several products carrying a key
  // is the target's, and the pass updates products, so those are asked
  // each time.
  struct Produtos {
    services::PrimeiroPorChave<std::int64_t, ChaveProduto> por_codigo{
        services::Repetidas::kPerguntaSempre};
    services::PrimeiroPorChave<std::string, ChaveProduto> por_descricao{
        services::Repetidas::kPerguntaSempre};

    explicit Produtos(db::PgConnection& destino) {
      db::Query q(destino, pg::kProdutosComDescricao);
      for (q.Open(); !q.Eof(); q.Next()) {
        const ChaveProduto c{q.FieldAt(0).AsInteger(), q.FieldAt(1).AsInteger()};
        por_codigo.Ler(c.produto, c);
        if (!q.FieldAt(2).IsNull()) por_descricao.Ler(q.FieldAt(2).AsString(), c);
      }
    }
  };

  run::ContextoExecucao& ctx_;
  const TipoFormula& t_;
  BuscasFormula& buscas_;
  Produtos produtos_;
  db::PendingWrites retidos_;
  LinhaPendente cabecalho_;
  // Read for the widths of the header's texts.
  db::Query colunas_;
  db::Query materias_;
  db::Query forma_;
  db::Query rende_;
  db::Query por_descricao_;
  db::Query calculo_;
  bool formas_migradas_ = false;
  services::PrimeiroPorChave<std::string, std::int64_t> formas_{
      services::Repetidas::kPerguntaSempre};
  std::unordered_set<std::int64_t> com_materia_;
  std::unordered_set<std::int64_t> ler_sozinha_;
};

// ---- Item pass -------------------------------------------------------------

class PassoItens {
 public:
  PassoItens(run::ContextoExecucao& ctx, const TipoFormula& t, BuscasFormula& buscas)
      : ctx_(ctx),
        t_(t),
        buscas_(buscas),
        retidos_(ctx.destino),
        item_(ctx.destino, retidos_, pg::us_ItemFormulaPadrao_Insert),
        colunas_(ctx.destino, pg::qu_ItemFormulaPadrao) {
    item_.AgruparAoEnviar();
  }

  // The routine's block counter: rows written since the last commit point,
  // plus one. Above 0, the routine's end makes them durable whatever
  // happened.
  std::int64_t& bloco() { return bloco_; }

  void Percorrer() {
    auto& destino = ctx_.destino;
    bloco_ = 1;
    LeituraAdiante leitura(ctx_.origem, t_.qu_itens);
    db::Query& src = leitura.consulta();
    src.SetRecordKey("Item da fórmula", {"CDFRM", "CDPRIN"});
    leitura.Abrir();
    colunas_.SetParam("VMI_PARCODIGOFORMULA", 0);
    item_.CortarTextos(LargurasDasColunas(colunas_));
    ctx_.ui.ProcessarEventos();
    buscas_.CarregarParaItens();
    std::int64_t posicao = 0;
    destino.StartTransaction();
    ctx_.ui.IniciarEtapa(t_.etapa_itens, std::to_string(leitura.Contar()));
    std::int64_t percorridos = 0;
    std::optional<std::int64_t> ultima;
    std::int64_t forma = 0;
    for (; !src.Eof();) {
      const std::int64_t origem = src.Field("CDFRM").AsInteger();
      const std::int64_t produto = src.Field("CDPRIN").AsInteger();
      ctx_.registro_lido =
          "Item da fórmula " + std::to_string(origem) + ", produto " + std::to_string(produto);
      const auto formula = buscas_.FormulaPadraoPorCodigoOrigem(origem);
      if (formula && formula != ultima) {
        forma = buscas_.FormaDaFormula(*formula);
        ultima = formula;
      }
      ++posicao;
      const bool componente = services::Aparar(src.Field("TPCMP").AsString()) == "C";
      if (formula && componente &&
          buscas_.MateriaPrimaValida(
              produto, db::LowerAscii(services::Aparar(src.Field("UNIDA").AsString())), forma) &&
          !buscas_.ExisteItemFormula(origem, produto)) {
        Gravar(src, origem, *formula, forma, produto, posicao);
      }
      src.Next();
      ctx_.ui.AtualizarRegistro(++percorridos);
      if (bloco_ == kPorConfirmacao) {
        ConfirmarBloco();
        bloco_ = 0;
      }
    }
    Enviar();
    services::Confirmar(destino);
  }

  // Sends the items held since the last commit point.
  void Enviar() { retidos_.ApplyOrReplay(db::PendingWrites::OnRefusal::kStop); }

  // Makes what the pass wrote durable (its last commit point).
  void ConfirmarBloco() {
    Enviar();
    ctx_.destino.CommitPoint();
    colunas_.SetParam("VMI_PARCODIGOFORMULA", -1);
    item_.CortarTextos(LargurasDasColunas(colunas_));
  }

 private:
  void Gravar(const db::Query& src, std::int64_t origem, std::int64_t formula, std::int64_t forma,
              std::int64_t produto, std::int64_t posicao) {
    const std::string unidade = UnidadeItem(t_, src.Field("UNIDA"), buscas_.unidades());
    ctx_.ui.ProcessarEventos();
    ++bloco_;
    const std::int64_t fase =
        src.Field("FASE").IsNull() ? std::int64_t{0} : src.Field("FASE").AsInteger();
    // The group may be asked of the technician: the item is held once it
    // is known.
    const std::int64_t grupo = GrupoDoItem(produto);
    item_.Nova({}, [&] {
      item_.Definir("CODIGOFORMULAPADRAO", formula);
      item_.Definir("SEQUENCIAITEM", posicao);
      item_.Definir("FASEITEMFORMULA", fase);
      item_.Definir("CALCULOITEMFORMULA", 0);
      item_.Definir("CODIGOGRUPO", grupo);
      item_.Definir("CODIGOPRODUTO", produto);
      const std::string qsp = services::Aparar(src.Field("INDQSP").AsString());
      if (forma == 1) {
        item_.Definir("QUANTIDADEITEMFORMULA", src.Field("QUANT"));
        item_.Definir("SIGLAUNIDADE", unidade);
        item_.Definir("CALCULOITEMFORMULA", 1);
      } else if (qsp == "S") {
        item_.Definir("QUANTIDADEITEMFORMULA", src.Field("QUANT"));
        item_.Definir("CALCULOITEMFORMULA", 2);
      } else if (qsp == "N") {
        item_.Definir("QUANTIDADEITEMFORMULA", src.Field("QUANT"));
      }
    });
    buscas_.ItemGravado(origem, grupo, produto);
  }

  // The group of the item's product, or the one the technician gives.
  std::int64_t GrupoDoItem(std::int64_t produto) {
    if (const auto chave = buscas_.ProdutoPorCodigo(produto)) return chave->grupo;
    const std::string codigo = std::to_string(produto);
    const std::string prompt =
        "Referência para o grupo do produto " + codigo + " não localizado no kalendrium!" + "\r\n" +
        "Informe um código de grupo para o produto " + codigo + " para continuar. Ex.(1, 9, 15)";
    for (;;) {
      const std::int64_t grupo =
          services::LerInteiro(ctx_.ui.Entrada(kTituloGrupo, prompt, "")).value_or(-1);
      if (grupo != -1) return grupo;
    }
  }

  run::ContextoExecucao& ctx_;
  const TipoFormula& t_;
  BuscasFormula& buscas_;
  db::PendingWrites retidos_;
  LinhaPendente item_;
  // Read for the widths of the item's texts.
  db::Query colunas_;
  std::int64_t bloco_ = 0;
};

void Migrar(run::ContextoExecucao& ctx, const TipoFormula& t) {
  auto& destino = ctx.destino;
  // Outside the routine's handler: these failures end the run.
  destino.ExecuteDirect(pg::kAtributoFormulaFc);
  VerificarGrupos(ctx);
  LeituraAdiante leitura(ctx.origem, t.qu_cabecalhos);
  db::Query& src = leitura.consulta();
  src.SetRecordKey("Fórmula", {"CDFRM"});
  leitura.Abrir();
  { const services::AvisoAberto aviso(ctx.ui, services::kCarregandoDados); }
  ExecutarRotina(ctx, {t.nome_log, t.mensagem_erro}, [&](bool& iniciou) {
    BuscasFormula buscas(destino);
    PassoItens itens(ctx, t, buscas);
    PassoCabecalhos cabecalhos(ctx, t, buscas);
    // Whatever happens, the rows written so far are kept.
    try {
      const std::int64_t total = leitura.Contar();
      const std::int64_t percorridos = cabecalhos.Percorrer(src, total, iniciou, itens.bloco());
      itens.Percorrer();
      ctx.ui.ConcluirEtapa();
      const std::int64_t maior =
          services::MaiorCodigo(destino, ctx.ui, "formulapadrao", "codigoformulapadrao");
      services::ReiniciarSequencia(destino, ctx.ui, "proxima_formulapadrao",
                                   ValorReinicio(maior, t.oficinal ? percorridos : 0));
      ctx.log.RegistrarLog(t.nome_log, LinhaContagem("Formulas Encontrados: ", total, percorridos));
      ctx.controle.MarcarImportado(kCodigoMigracao);
    } catch (...) {
      try {
        cabecalhos.Enviar();
        if (itens.bloco() > 0) itens.ConfirmarBloco();
      } catch (const std::exception&) {
        // The failure that ended the passes is the one reported.
      }
      throw;
    }
    if (itens.bloco() > 0) itens.ConfirmarBloco();
  });
}

run::SentencasRotina Sentencas(const TipoFormula& t) {
  run::SentencasRotina s{{t.qu_cabecalhos, t.qu_materias, t.materias_de_todas, t.qu_itens},
                         {pg::kAtributoFormulaFc,
                          pg::kSiglasUnidade,
                          pg::kTipoDasFormas,
                          pg::kCodigosMateriaPrima,
                          pg::kDescricoesFormula,
                          pg::kFormulasPorCodigoOrigem,
                          pg::kProdutosEmOrdem,
                          pg::kItensPorCodigoOrigem,
                          pg::qu_FormulaPadrao,
                          pg::us_FormulaPadrao_Insert,
                          pg::kFormaPorIdOrigem,
                          pg::kProdutoQueFormulaRende,
                          pg::qu_BuscaProdutoFinal,
                          pg::kProdutoCalculoSemiAcabado,
                          pg::kColunaIdForma,
                          pg::kFormasPorIdOrigem,
                          pg::kProdutosComDescricao,
                          pg::qu_ItemFormulaPadrao,
                          pg::us_ItemFormulaPadrao_Insert,
                          services::TextoMaiorCodigo("FORMULAPADRAO", "CODIGOFORMULAPADRAO"),
                          services::TextoMaiorCodigo("formulapadrao", "codigoformulapadrao")},
                         {{"FORMULAPADRAO", "CODIGOFORMULAPADRAOFC"}}};
  for (const auto& v : kVerificacoes) {
    s.destino.emplace_back(v.teste);
    s.destino.emplace_back(v.lista);
  }
  return s;
}

}  // namespace

void MigrarFormulaPadrao(run::ContextoExecucao& ctx) {
  Migrar(ctx, kPadrao);
}

void MigrarFormulaPadraoOficinais(run::ContextoExecucao& ctx) {
  Migrar(ctx, kOficinais);
}

void MigrarFormulaPadraoConjugada(run::ContextoExecucao& ctx) {
  Migrar(ctx, kConjugada);
}

run::SentencasRotina SentencasMigrarFormulaPadrao() {
  return Sentencas(kPadrao);
}

run::SentencasRotina SentencasMigrarFormulaPadraoOficinais() {
  return Sentencas(kOficinais);
}

run::SentencasRotina SentencasMigrarFormulaPadraoConjugada() {
  return Sentencas(kConjugada);
}

}  // namespace migrations
