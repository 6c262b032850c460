/*
 * Imports products, or finished products, from the source into the target, with both kinds sharing
 * one path steered by a TipoProduto. Migrar loads the sector groups and then runs the import
 * inside the routine's error handling. GravarProdutos walks the source, has MontagemProduto build
 * each row through the lookups of BuscasProduto, and holds the rows in ProdutosPendentes until a
 * commit point. Once all rows are written, the units are corrected and the product sequence is
 * restarted. A check list of diluted products is filled along the way and saved on success and on
 * failure alike.
 */
#include "migrations/registers/produto.h"

#include <limits>
#include <stdexcept>

#include "db/encoding.h"
#include "db/error.h"
#include "db/query.h"
#include "migrations/registers/produto_buscas.h"
#include "migrations/registers/produto_pendentes.h"
#include "migrations/registers/produto_regras.h"
#include "migrations/registers/produto_sql.h"
#include "platform/arquivo_atomico.h"
#include "routine/leitura_adiante.h"
#include "routine/rotina.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"
#include "run/resumo_execucao.h"
#include "schema/base_origem.h"
#include "schema/codigos.h"
#include "schema/larguras.h"
#include "schema/lumivar_pg.h"
#include "schema/texto.h"

namespace migrations {
namespace largura = services::largura;
namespace pg = sql::destino;
namespace origem = sql::origem;
using produto::BuscasProduto;
using produto::LinhaProduto;
using produto::ProdutosPendentes;

namespace {

constexpr const char* kSemGrupos =
    "Nenhum grupo foi localizado!\r\n"
    "Para continuar a importação cadastre as referências dos grupos na tabela GRUPO do "
    "kalendrium.";
constexpr std::int64_t kProdutosPorConfirmacao = 1000;

// Exchange rates for the price rule, read once before the loop so that every product of a run is
// converted at the same rates.
struct Cotacoes {
  double dolar = 1;
  double paralelo = 1;
};

// What sets the products and the finished products apart.
struct TipoProduto {
  const char* consulta;
  const char* etapa;
  // Finished products: no sector check, one group for all, the cost as it
  // comes from PRCOMN and the reference from PRCOM and PRVEN unrounded.
  bool acabado;
  const char* nome_log;
  const char* inicio_linha;
  TratamentoErro erro;
};

constexpr TipoProduto kProduto{origem::qu_DadosProduto,
                               "Importar Produto",
                               false,
                               "Migrar Produtos",
                               "Produtos Encontrados: ",
                               {"Migrar Produto", "Erro ao importar produto!\r"}};
constexpr TipoProduto kProdutoAcabado{
    origem::qu_DadosProdutoAcabado,
    "Importar Produto Acabado",
    true,
    "Migrar Produtos Acabados",
    "Produtos Acabados Encontrados: ",
    {"Migrar Produto Acabado", "Erro ao importar produto acabado!\r"}};

// A field's text when it is not null and not blank once trimmed.
std::optional<std::string> TextoPreenchido(const db::Value& v) {
  if (v.IsNull()) return std::nullopt;
  std::string t = services::Aparar(v.AsString());
  if (t.empty()) return std::nullopt;
  return t;
}

// Unlike TextoPreenchido, this keeps blank text as it is and separates only null from not null.
std::optional<std::string> TextoOuNulo(const db::Value& v) {
  if (v.IsNull()) return std::nullopt;
  return v.AsString();
}

// A price field; one that cannot be read is not a number, which rounding
// turns into 0.
double LerPreco(const db::Value& v) {
  try {
    return v.AsFloat();
  } catch (const db::ConversionError&) {
    return std::numeric_limits<double>::quiet_NaN();
  }
}

// An unreadable rate becomes 0 rather than ending the import.
double LerAliquota(const db::Value& v) {
  try {
    return v.AsFloat();
  } catch (const db::ConversionError&) {
    return 0;
  }
}

// The row of one source product, column by column in the order the target
// row is filled: the check line is taken from the values already set.
class MontagemProduto {
 public:
  // Apart from the separator, only references are kept, so the query, lookups, held rows and rates
  // must outlive this object. The query is read at whatever record it stands on when Montar is
  // called.
  MontagemProduto(const TipoProduto& tipo, const db::Query& src, BuscasProduto& buscas,
                  ProdutosPendentes& pendentes, const Cotacoes& cotacoes, char separador)
      : tipo_(tipo),
        src_(src),
        buscas_(buscas),
        pendentes_(pendentes),
        cotacoes_(cotacoes),
        separador_(separador) {}

  // Returns the product's group code.
  std::int64_t Montar(LinhaProduto& linha) {
    // Set writes through this pointer, so it must be aimed at the new row before any column is
    // set. The row belongs to the caller, which can still read what was filled in if a later step
    // throws.
    campos_ = &linha.campos;
    Classificacoes();
    // Handed to the group lookups so that the products already held can be written ahead of a
    // group that has to be created. The row being built is not among them yet.
    const auto antes_de_criar = [this] { pendentes_.Gravar(); };
    const std::int64_t grupo =
        tipo_.acabado ? buscas_.GrupoAcabadoPadrao(antes_de_criar)
                      : buscas_.GrupoDoSetor(src_.Field("GRUPO").AsInteger(), antes_de_criar);
    Set("CODIGOGRUPO", grupo);
    const std::int64_t codigo = src_.Field("CDPRO").AsInteger();
    Set("CODIGOPRODUTO", codigo);
    const std::string descricao =
        services::Cortado(src_.Field("DESCR"), largura::kDescricaoProduto);
    // A null description stays null in the column, while the cut text is still what the check line
    // receives.
    Set("DESCRICAOPRODUTO", TextoOuNulo(src_.Field("DESCR")) ? db::Value(descricao) : db::Value());
    UnidadesEPrecos();
    Set("ULTIMACOMPRAPRODUTO", src_.Field("DTCOM"));
    if (!src_.Field("CDFNR").AsString().empty()) {
      // The column is set only when the supplier is found; an unknown one does not stop the
      // product.
      if (auto f = buscas_.FornecedorPorCnpj(src_.Field("CDFNR").AsString())) {
        Set("CODIGOFORNECEDOR", *f);
      }
    }
    Set("DESCRICAOROTULOPRODUTO", src_.Field("DESCRDET"));
    const db::Value& densidade = src_.Field("DENSIDADE");
    Set("DENSIDADEPRODUTO", densidade.IsNull() ? db::Value(0.0) : db::Value(densidade.AsFloat()));
    Set("DILUICAOPRODUTO", db::Value());
    const double diluicao = src_.Field("DILUICAO").AsFloat();
    // Only a nonzero dilution gives a correction factor and a line in the check list. The line
    // needs the group, code and description, so it comes after them. Being stored in the row at
    // once, it is still available if a later column fails.
    if (diluicao != 0) {
      Set("FATORCORRECAOPRODUTO", diluicao);
      linha.verificar = produto::LinhaVerificar(grupo, codigo, descricao, diluicao, separador_);
    }
    Tributacao();
    Set("INATIVOPRODUTO", 0);
    Textos(linha);
    if (!src_.Field("FATORUI").IsNull()) Set("FATORUIPRODUTO", src_.Field("FATORUI").AsFloat());
    const db::Value& porta = src_.Field("PORTA");
    // The code is written only if the target knows the list; otherwise the column is set to null
    // explicitly.
    const bool na_lista = !porta.IsNull() && buscas_.ExisteListaControlado(porta.AsString());
    Set("CODIGOLISTACONTROLADO", na_lista ? db::Value(porta.AsString()) : db::Value());
    Set("CALCULOPRODUTO", produto::CalculoProduto(src_.Field("UNIDA").AsString()));
    return grupo;
  }

 private:
  void Set(const char* campo, db::Value v) { campos_->emplace_back(campo, std::move(v)); }

  // DCB, NCM, controlled list, barcode and CAS.
  void Classificacoes() {
    if (auto dcb = TextoPreenchido(src_.Field("CDDCB"))) {
      // The id and the code go together: when the lookup gives no positive id, neither is set, so
      // the row never carries a code without its id. The NCM below follows the same rule.
      if (const auto id = buscas_.BuscarIdDcb(*dcb); id > 0) {
        Set("IDDCB", id);
        Set("CODIGODCB", *dcb);
      }
    }
    if (auto ncm = TextoPreenchido(src_.Field("CLFISC"))) {
      if (const auto id = buscas_.BuscarIdNcm(*ncm); id > 0) {
        Set("IDNCM", id);
        Set("CODIGONCM", *ncm);
      }
    }
    if (auto porta = TextoPreenchido(src_.Field("PORTA"))) {
      Set("CLASSETERAPEUTICA", buscas_.ClassificarListaControlado(*porta));
    }
    // The whole barcode: a 14-digit code cut to 13 would be another code.
    if (auto ean = TextoPreenchido(src_.Field("EAN"))) Set("CODIGOBARRAPRODUTO", *ean);
    if (auto cas = TextoPreenchido(src_.Field("CDCAS"))) {
      // Cut before it is registered, so that the registered code and the one in the product row
      // are the same text.
      const std::string cortado = db::Utf8Left(*cas, largura::kCodigoCas);
      if (buscas_.RegistrarCodigoCas(cortado)) Set("CODIGOCAS", cortado);
    }
  }

  void UnidadesEPrecos() {
    const std::string unida = src_.Field("UNIDA").AsString();
    // The existence check uses the unit as UnidadeOrigem returns it, while the rule also receives
    // the raw source text.
    const bool conhecida = buscas_.ExisteUnidade(produto::UnidadeOrigem(unida));
    const auto u = produto::RegraUnidades(unida, conhecida, src_.Field("UNIDM").AsString(),
                                          src_.Field("DOMAX").AsFloat());
    if (u.sigla) Set("SIGLAUNIDADE", *u.sigla);
    if (u.sigla_estoque) Set("SIGLAUNIDADEESTOQUE", *u.sigla_estoque);
    if (u.dose_maxima) Set("DOSEMAXIMAPRODUTO", *u.dose_maxima);
    const auto p = produto::RegraPrecos(
        LerPreco(src_.Field("PRCOM")), LerPreco(src_.Field("PRVEN")),
        src_.Field("MOEDA").AsString(), cotacoes_.dolar, cotacoes_.paralelo,
        tipo_.acabado ? produto::LeituraPrecos::kComoVem : produto::LeituraPrecos::kArredondados);
    // For finished products the computed cost is ignored and PRCOMN is stored as read; the rule
    // still supplies their reference cost and factor.
    Set("VALORCUSTOPRODUTO", tipo_.acabado ? src_.Field("PRCOMN") : db::Value(p.custo));
    if (p.custo_referencia) Set("CUSTOREFERENCIAPRODUTO", *p.custo_referencia);
    if (p.fator_referencia) Set("FATORREFERENCIAPRODUTO", *p.fator_referencia);
  }

  void Tributacao() {
    const db::Value& aliquota = src_.Field("ALIQUOTAICMS");
    // The tax situation depends on the field having text, not on its value: "0" gives situation 0
    // with rate 0, while null or blanks give situation 1.
    const bool tem = !aliquota.IsNull() && !services::Aparar(aliquota.AsString()).empty();
    Set("SITUACAOTRIBUTARIAPRODUTO", tem ? 0 : 1);
    Set("ALIQUOTAICMSPRODUTO", aliquota.IsNull() ? 0.0 : LerAliquota(aliquota));
  }

  // Cleaned by the target when the held rows are sent.
  void Textos(LinhaProduto& linha) {
    const std::string obs = produto::ObservacaoCombinada(TextoOuNulo(src_.Field("OBS_ROTULO")),
                                                         TextoOuNulo(src_.Field("COMPLEMENTO")));
    if (!obs.empty()) linha.observacao = obs;
    linha.aviso_venda = TextoPreenchido(src_.Field("MENS_AVISO_REC"));
  }

  const TipoProduto& tipo_;
  const db::Query& src_;
  BuscasProduto& buscas_;
  ProdutosPendentes& pendentes_;
  const Cotacoes& cotacoes_;
  char separador_;
  std::vector<std::pair<const char*, db::Value>>* campos_ = nullptr;
};

// The unit correction over the whole table and its commit.
void CorrigirUnidades(run::ContextoExecucao& ctx) {
  {
    services::AvisoAberto aviso(ctx.ui, services::kCarregandoDados);
    db::Query qu_sql_produto(ctx.destino, pg::qu_SqlProduto_Unidade);
    qu_sql_produto.ExecSql();
  }
  ctx.destino.CommitPoint();
}

// Read after the loop: encontrados is the source count, gravados the products built and held, and
// ultimo_grupo the group of the last one built, or 0 if there was none.
struct Contagem {
  std::int64_t encontrados = 0;
  std::int64_t gravados = 0;
  std::int64_t ultimo_grupo = 0;
};

// The record loop with its commit points.
Contagem GravarProdutos(run::ContextoExecucao& ctx, const TipoProduto& tipo, BuscasProduto& buscas,
                        services::ArquivoAtomico& verificar) {
  const Cotacoes cotacoes{produto::LerCotacao(ctx.parametros.Campo("ed_Dolar")),
                          produto::LerCotacao(ctx.parametros.Campo("ed_Paralelo"))};
  ProdutosPendentes pendentes(ctx.destino, verificar);
  LeituraAdiante leitura(ctx.origem, tipo.consulta);
  // A reference into leitura, which therefore has to live as long as the loop and montagem.
  db::Query& src = leitura.consulta();
  src.SetRecordKey("Produto", {"CDPRO"});
  {
    services::AvisoAberto aviso(ctx.ui, services::kCarregandoDados);
    leitura.Abrir();
  }
  ctx.ui.ProcessarEventos();
  Contagem c;
  c.encontrados = leitura.Contar();
  std::string ultimo_grupo_texto;
  std::string ultimo_produto_texto;
  ctx.ui.IniciarEtapa(tipo.etapa, std::to_string(c.encontrados));
  MontagemProduto montagem(tipo, src, buscas, pendentes, cotacoes,
                           produto::SeparadorDecimalMaquina());
  // Starts at 1 because it is compared before it is incremented: at the 1000th product it equals
  // 1000, the block is committed, and 0 plus the increment makes it 1 again. Each block thus holds
  // 1000 products.
  std::int64_t retidos = 1;
  LinhaProduto linha;
  // Tells the handler below whether linha was only partly built when the exception came.
  bool montando = false;
  try {
    while (!src.Eof()) {
      ctx.ui.ProcessarEventos();
      const std::string grupo_texto = src.Field("GRUPO").AsString();
      const std::string produto_texto = src.Field("CDPRO").AsString();
      ctx.registro_lido = "Produto " + produto_texto;
      // Only a repeat directly after its twin is recognised. For group and product 5/10, 5/10,
      // 5/11 the second record is skipped and the third is built. Skipped records are not counted
      // as written, so the log can show fewer written than found.
      if ((grupo_texto == ultimo_grupo_texto && produto_texto == ultimo_produto_texto) ||
          (!tipo.acabado && !buscas.ExisteGrupoSetor(grupo_texto))) {
        src.Next();
        continue;
      }
      ultimo_grupo_texto = grupo_texto;
      ultimo_produto_texto = produto_texto;
      linha = LinhaProduto{};
      montando = true;
      c.ultimo_grupo = montagem.Montar(linha);
      // Cleared before the row is moved into the held ones: from here on the product is complete,
      // and a failure while reading the next record still gets it written.
      montando = false;
      pendentes.Adicionar(std::move(linha));
      src.Next();
      ctx.ui.AtualizarRegistro(++c.gravados);
      if (retidos == kProdutosPorConfirmacao) {
        pendentes.Gravar();
        ctx.destino.CommitPoint();
        retidos = 0;
        // Emptied only after the commit point, once the products of the block are in the target.
        buscas.EsvaziarCasPendentes();
      }
      ++retidos;
    }
  } catch (...) {
    // The products built before the failure are written, as if each had
    // been inserted when the next one began. A statement the target refused
    // may have left its transaction unusable; what it held is lost anyway.
    if (ctx.destino.ServerTransactionFailed()) ctx.destino.ExecuteDirect("ROLLBACK");
    // A half-built product is not inserted; only its check line, if it got that far, is passed on
    // with the held rows.
    if (montando) {
      pendentes.GravarAposFalha(linha.verificar);
    } else {
      pendentes.Gravar();
    }
    // Rethrown after the rescue, so the routine still ends as failed.
    throw;
  }
  // Sends the last, incomplete block: of 2500 products, the final 500.
  pendentes.Gravar();
  ctx.destino.CommitPoint();
  buscas.EsvaziarCasPendentes();
  return c;
}

// Everything after the groups are loaded, up to the sequence restart.
Contagem ImportarProdutos(run::ContextoExecucao& ctx, const TipoProduto& tipo,
                          produto::TGrupos& grupos, services::ArquivoAtomico& verificar) {
  // The groups are moved into the lookups, so the caller's map must not be used afterwards.
  BuscasProduto buscas(ctx.destino, std::move(grupos));
  const Contagem c = GravarProdutos(ctx, tipo, buscas, verificar);
  CorrigirUnidades(ctx);

  // Only the record count of this query is used, for the stage shown on screen.
  db::Query consulta(ctx.destino, pg::qu_ConsultaProduto);
  consulta.SetParam("vmi_parcodigogrupo", c.ultimo_grupo);
  consulta.Open();
  ctx.ui.IniciarEtapa("Atualizando Produto", std::to_string(consulta.RecordCount()));
  ctx.ui.ConcluirEtapa();

  // Runs after the products are written, so the highest code includes them. With a highest code of
  // 5000 and 1200 products written, the sequence gets 6200.
  services::ReiniciarSequencia(
      ctx.destino, ctx.ui, "PROXIMO_PRODUTO",
      std::to_string(services::MaiorCodigo(ctx.destino, ctx.ui, "PRODUTO", "CODIGOPRODUTO") +
                     c.gravados));
  return c;
}

// Saves the check list and names it in the run's account.
void SalvarVerificar(run::ContextoExecucao& ctx, services::ArquivoAtomico& verificar) {
  verificar.Concluir();
  // The run's account is optional, while the file is completed either way.
  if (ctx.resumo != nullptr) ctx.resumo->RegistrarArquivo(run::kArquivoVerificar);
}

// The check list keeps the lines of the products written before a failure,
// so it is saved on that path too; should the save fail as well, both
// reasons reach the routine's message.
void SalvarAposFalha(run::ContextoExecucao& ctx, services::ArquivoAtomico& verificar,
                     const std::exception& falha) {
  try {
    SalvarVerificar(ctx, verificar);
  } catch (const services::ErroArquivo& e) {
    // Replaces the first exception, so its text is copied in ahead of the file error. If the save
    // succeeds, the caller rethrows the original.
    throw std::runtime_error(std::string(falha.what()) + "\n" + e.what());
  }
}

void Migrar(run::ContextoExecucao& ctx, const TipoProduto& tipo) {
  produto::TGrupos grupos;
  // Loaded outside the routine's handler: with no groups the import stops before the check file is
  // opened. This holds for finished products too.
  produto::CarregarGruposSetor(ctx.destino, grupos);
  if (grupos.empty()) throw std::runtime_error(kSemGrupos);

  ExecutarRotina(ctx, tipo.erro, [&ctx, &tipo, &grupos](bool&) {
    // Declared outside the try block so that the handler can still save it.
    services::ArquivoAtomico verificar(run::kArquivoVerificar);
    Contagem c;
    try {
      c = ImportarProdutos(ctx, tipo, grupos, verificar);
    } catch (const std::exception& e) {
      SalvarAposFalha(ctx, verificar, e);
      throw;
    }
    SalvarVerificar(ctx, verificar);
    ctx.log.RegistrarLog(tipo.nome_log,
                         LinhaContagem(tipo.inicio_linha, c.encontrados, c.gravados));
    // Both kinds of product mark the same number.
    ctx.controle.MarcarImportado(3);
  });
}

}  // namespace

void MigrarProduto(run::ContextoExecucao& ctx) {
  Migrar(ctx, kProduto);
}

void MigrarProdutoAcabado(run::ContextoExecucao& ctx) {
  Migrar(ctx, kProdutoAcabado);
}

namespace {

// Lists the statements for the check before a run, so a query added to the import has to be added
// here as well. The lookups contribute their own texts.
run::SentencasRotina Sentencas(const TipoProduto& tipo) {
  run::SentencasRotina s{
      {tipo.consulta},
      {pg::qu_Produto, pg::us_Produto_Insert, pg::qu_SqlProduto_Unidade, pg::qu_ConsultaProduto,
       services::TextoMaiorCodigo("PRODUTO", "CODIGOPRODUTO")},
      {}};
  for (auto& t : produto::SentencasBuscasProduto()) s.destino.push_back(std::move(t));
  return s;
}

}  // namespace

run::SentencasRotina SentencasMigrarProduto() {
  return Sentencas(kProduto);
}

run::SentencasRotina SentencasMigrarProdutoAcabado() {
  return Sentencas(kProdutoAcabado);
}

}  // namespace migrations
