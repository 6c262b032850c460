#include "migrations/stock/lote_ordem_uso.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "db/dataset.h"
#include "db/error.h"
#include "db/query.h"
#include "migrations/stock/lote_ordem_uso_sql.h"
#include "platform/interrupcao.h"
#include "routine/rotina.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"
#include "schema/numeros.h"
#include "schema/texto.h"

namespace migrations {
namespace pg = sql::destino;

namespace {

// ---- The batch in use ------------------------------------------------------

struct LoteUso {
  std::int64_t lote;
  std::optional<std::int64_t> filial;
  bool livre;  // free quantity above 0
  std::optional<db::DateTime> validade;
  std::optional<db::DateTime> entrada;
  db::Value emuso;  // the flag as stored
  db::Value novo;   // the flag as the routine leaves it
};

std::optional<db::DateTime> Data(const db::Value& v) {
  if (v.IsNull()) return std::nullopt;
  return v.AsDateTime();
}

auto Chave(const db::DateTime& d) {
  return std::tie(d.year, d.month, d.day, d.hour, d.minute, d.second, d.microsecond);
}
bool Antes(const db::DateTime& a, const db::DateTime& b) {
  return Chave(a) < Chave(b);
}

// Each combination of group, product and branch, in the order the target
// lists them, first clears the flag of its branch's batches, then flags the
// batch the target's choice names. The choice reads quantities and dates,
// which the routine does not change, so it is made here from one reading of
// the batches; where several batches tie, the target's first row decides,
// as it would. Only the flags that end up changed are written, in one
// statement.
class EscolhaLoteEmUso {
 public:
  explicit EscolhaLoteEmUso(db::PgConnection& destino)
      : destino_(destino), lote_interno_(destino, pg::qu_LoteInterno) {
    db::Query q(destino, pg::kLotesParaUso);
    for (q.Open(); !q.Eof(); q.Next()) {
      LoteUso l{q.FieldAt(0).AsInteger(),
                q.FieldAt(3).IsNull() ? std::nullopt
                                      : std::optional<std::int64_t>(q.FieldAt(3).AsInteger()),
                !q.FieldAt(4).IsNull() && q.FieldAt(4).AsBoolean(),
                Data(q.FieldAt(5)),
                Data(q.FieldAt(6)),
                q.FieldAt(7),
                q.FieldAt(7)};
      lotes_[{q.FieldAt(1).AsInteger(), q.FieldAt(2).AsInteger()}].push_back(std::move(l));
    }
  }

  // Returns whether a batch was flagged.
  bool Definir(std::int64_t grupo, std::int64_t produto, std::int64_t filial) {
    auto it = lotes_.find({grupo, produto});
    if (it == lotes_.end()) return false;
    auto& lotes = it->second;
    // A batch without a branch is not cleared: null never equals the branch.
    for (auto& l : lotes) {
      if (l.filial && *l.filial == filial) l.novo = db::Value(std::int64_t{0});
    }
    const auto na_filial = [&](const LoteUso& l) {
      return filial == 0 || (l.filial && *l.filial == filial);
    };
    std::optional<db::DateTime> validade;
    for (const auto& l : lotes) {
      if (na_filial(l) && l.livre && l.validade && (!validade || Antes(*l.validade, *validade)))
        validade = l.validade;
    }
    if (!validade) return false;
    std::optional<db::DateTime> entrada;
    for (const auto& l : lotes) {
      if (na_filial(l) && l.livre && l.validade && *l.validade == *validade && l.entrada &&
          (!entrada || Antes(*l.entrada, *entrada))) {
        entrada = l.entrada;
      }
    }
    if (!entrada) return false;
    std::vector<LoteUso*> candidatos;
    for (auto& l : lotes) {
      if (na_filial(l) && l.livre && l.entrada && *l.entrada == *entrada) candidatos.push_back(&l);
    }
    LoteUso* escolhido = candidatos.size() == 1 ? candidatos.front() : nullptr;
    if (!escolhido) {
      lote_interno_.Close();
      lote_interno_.SetParam("par_codigogrupo", grupo);
      lote_interno_.SetParam("par_codigoproduto", produto);
      lote_interno_.SetParam("codigofilial", filial);
      lote_interno_.Open();
      if (lote_interno_.Eof() || services::Aparar(lote_interno_.FieldAt(0).AsString()).empty())
        return false;
      const std::int64_t numero = lote_interno_.FieldAt(0).AsInteger();
      for (auto* c : candidatos) {
        if (c->lote == numero) escolhido = c;
      }
      if (!escolhido) return false;
    }
    escolhido->novo = db::Value(std::int64_t{1});
    return true;
  }

  void Gravar() {
    std::string lotes = "{";
    std::string emuso = "{";
    for (const auto& [chave, grupo] : lotes_) {
      for (const auto& l : grupo) {
        if (l.novo.IsNull() || (!l.emuso.IsNull() && l.emuso.AsInteger() == l.novo.AsInteger()))
          continue;
        if (lotes.size() > 1) {
          lotes += ',';
          emuso += ',';
        }
        lotes += std::to_string(l.lote);
        emuso += std::to_string(l.novo.AsInteger());
      }
    }
    if (lotes.size() == 1) return;
    db::Query gravar(destino_, pg::kGravarLoteEmUso);
    gravar.SetParam("lotes", lotes + "}");
    gravar.SetParam("emuso", emuso + "}");
    gravar.ExecSql();
  }

 private:
  struct HashChave {
    std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& c) const {
      return std::hash<std::int64_t>()(c.first * 1000003 + c.second);
    }
  };
  db::PgConnection& destino_;
  db::Query lote_interno_;
  std::unordered_map<std::pair<std::int64_t, std::int64_t>, std::vector<LoteUso>, HashChave> lotes_;
};

// ---- Batches in production orders ------------------------------------------

constexpr int kModoArredondar = 0;

double Arredondado(double v) {
  return services::Arredondar(kModoArredondar, 4, v);
}

// A date the rules read as a day: null reads as the zero date.
bool AntesDeHoje(const db::Value& data, const db::DateTime& hoje) {
  return Antes(data.AsDateTime(), hoje);
}

class AlocacaoLote {
 public:
  explicit AlocacaoLote(db::PgConnection& destino)
      : produto_(destino, pg::qu_DadosProdutoUnidadeEstoque),
        unidade_(destino, pg::qu_DadosUnidade),
        conversao_(destino),
        em_uso_(destino, pg::qu_LoteEmUso),
        procura_(destino, pg::qu_ProcuraLote),
        atualiza_(destino, pg::qu_AtualizaLote, {"", pg::us_AtualizaLote_Modify, ""}),
        hoje_(Hoje()) {}

  // The batch of one production-order item, the item given and in edit:
  // its current batch kept, or the in-use batch when it covers the
  // quantity and is valid, or the earliest-expiring batch that covers it.
  // The chosen batch's reservation grows by the quantity; the item's
  // quantities, factor and validity status follow the choice, and
  // `validade` (the order's) is lowered to the batch's validity.
  std::optional<std::int64_t> Alocar(std::int64_t grupo, std::int64_t produto, std::int64_t filial,
                                     double quantidade, std::int64_t lote_atual, db::Dataset& item,
                                     std::optional<db::DateTime>& validade) {
    if (lote_atual != 0) {
      Reservar(lote_atual, quantidade);
      return lote_atual;
    }
    const double u = FatorUnidade(grupo, produto);

    em_uso_.Close();
    em_uso_.SetParam("VMI_PARCODIGOGRUPO", grupo);
    em_uso_.SetParam("VMI_PARCODIGOPRODUTO", produto);
    em_uso_.SetParam("VMS_PARMETODO", "");
    em_uso_.SetParam("VMI_PARDINAMIZACAO", 0);
    em_uso_.SetParam("VMI_PARCODIGOFILIAL", filial);
    em_uso_.Open();
    const bool tem_em_uso = !em_uso_.Eof();
    const auto campo_em_uso = [&](const char* nome) {
      return tem_em_uso ? em_uso_.Field(nome) : db::Value();
    };
    double livre = Arredondado(campo_em_uso("QUANTIDADELOTE").AsFloat() -
                               campo_em_uso("QUANTIDADECOMPROMETIDALOTE").AsFloat());
    double r = Arredondado(quantidade);

    double c = 0;
    double k = 0;
    const double estoque = item.Get("QUANTIDADEUNIDADEESTOQUE").AsFloat();
    if (estoque > 0) {
      c = Arredondado(estoque);
      const double fator = item.Get("FATORCORRECAOITEMORDEM").AsFloat();
      k = Arredondado(fator);
      if (fator != 0) c = c / fator;
    } else {
      k = campo_em_uso("FATORCORRECAOLOTE").AsFloat();
      c = k > 0 ? Arredondado(r / k) : Arredondado(r);
    }

    std::optional<std::int64_t> escolhido;
    db::Value validade_lote;
    db::Value entrada_lote;
    if (livre >= r && !AntesDeHoje(campo_em_uso("DATAVALIDADELOTE"), hoje_)) {
      escolhido = campo_em_uso("LOTEINTERNO").AsInteger();
      validade_lote = campo_em_uso("DATAVALIDADELOTE");
      entrada_lote = campo_em_uso("DATAENTRADALOTE");
    } else {
      procura_.Close();
      procura_.SetParam("VMI_PARCODIGOGRUPO", grupo);
      procura_.SetParam("VMI_PARCODIGOPRODUTO", produto);
      procura_.SetParam("VMD_PARDATAATUAL", hoje_);
      procura_.SetParam("VMI_PARQUANTIDADE", c);
      procura_.SetParam("VMI_PARCODIGOFILIAL", filial);
      for (procura_.Open(); !procura_.Eof(); procura_.Next()) {
        livre = Arredondado(procura_.Field("QUANTIDADELOTE").AsFloat() -
                            procura_.Field("QUANTIDADECOMPROMETIDALOTE").AsFloat());
        k = procura_.Field("FATORCORRECAOLOTE").AsFloat();
        r = k > 0 ? Arredondado(k * c) : Arredondado(c);
        if (livre >= r && !AntesDeHoje(procura_.Field("DATAVALIDADELOTE"), hoje_)) {
          escolhido = procura_.Field("LOTEINTERNO").AsInteger();
          validade_lote = procura_.Field("DATAVALIDADELOTE");
          entrada_lote = procura_.Field("DATAENTRADALOTE");
          break;
        }
      }
      item.Set("STATUSVALIDADELOTE", escolhido ? db::Value() : db::Value(std::int64_t{1}));
    }
    if (!escolhido) return std::nullopt;

    item.Set("QUANTIDADESEMFATORITEMORDEM", Arredondado(c * u));
    item.Set("QUANTIDADEPESADAITEMORDEM", Arredondado(r * u));
    item.Set("QUANTIDADEUNIDADEESTOQUE", r);
    item.Set("QUANTIDADECOMPROMETIDALOTE", r);
    item.Set("FATORCORRECAOITEMORDEM", k);
    item.Set("STATUSVALIDADELOTE", db::Value());
    // An order without a validity has none to lower.
    if (!validade_lote.IsNull() && validade && Antes(validade_lote.AsDateTime(), *validade) &&
        !(validade_lote.AsDateTime() == entrada_lote.AsDateTime() && !entrada_lote.IsNull())) {
      validade = validade_lote.AsDateTime();
    }
    Reservar(*escolhido, r);
    return escolhido;
  }

 private:
  // The factor of the item's weighed quantities: from the product's stock
  // unit to the base unit of its kind.
  double FatorUnidade(std::int64_t grupo, std::int64_t produto) {
    const auto chave = std::make_pair(grupo, produto);
    auto it = fatores_.find(chave);
    if (it != fatores_.end()) return it->second;
    produto_.Close();
    produto_.SetParam("vmi_parcodigogrupo", grupo);
    produto_.SetParam("vmi_parcodigoproduto", produto);
    produto_.Open();
    const std::string sigla = produto_.Eof() ? "" : produto_.FieldAt(0).AsString();
    unidade_.Close();
    unidade_.SetParam("vms_parsiglaunidade", sigla);
    unidade_.Open();
    const std::int64_t tipo = unidade_.Eof() ? 0 : unidade_.FieldAt(0).AsInteger();
    const std::string base = tipo == 0 ? "g" : tipo == 1 ? "ml" : "";
    const std::string aparada = services::Aparar(sigla);
    double u = 1;
    if (aparada != "un" && aparada != "u" && aparada != services::Aparar(base)) {
      u = conversao_.FatorConversaoUnidade(sigla, base);
      if (u == 0) u = 1;
    }
    fatores_.emplace(chave, u);
    return u;
  }

  // The reservation of `r` on a batch, applied at once. A batch number
  // that names no batch has nothing to reserve.
  void Reservar(std::int64_t lote, double r) {
    atualiza_.Close();
    atualiza_.SetParam("VMI_PARLOTEINTERNO", lote);
    atualiza_.Open();
    if (atualiza_.Eof()) return;
    atualiza_.Edit();
    atualiza_.Set("QUANTIDADECOMPROMETIDALOTE",
                  Arredondado(atualiza_.Get("QUANTIDADECOMPROMETIDALOTE").AsFloat() + r));
    atualiza_.Post();
  }

  db::Query produto_;
  db::Query unidade_;
  services::ConversaoUnidades conversao_;
  db::Query em_uso_;
  db::Query procura_;
  db::Dataset atualiza_;
  db::DateTime hoje_;
  std::map<std::pair<std::int64_t, std::int64_t>, double> fatores_;
};

}  // namespace

void DefinirLoteEmUso(run::ContextoExecucao& ctx) {
  ExecutarRotina(ctx, {"Setar Lote em uso", "Erro ao setar lote em uso!\r"}, [&](bool&) {
    auto& destino = ctx.destino;
    EscolhaLoteEmUso escolha(destino);
    db::Query combinacoes(destino, pg::kCombinacoesLote);
    combinacoes.Open();
    const std::int64_t total = combinacoes.RecordCount();
    ctx.ui.IniciarEtapa("Setar Lote em Uso", std::to_string(total));
    std::int64_t gravados = 0;
    std::int64_t percorridos = 0;
    for (; !combinacoes.Eof(); combinacoes.Next()) {
      const db::Value& filial = combinacoes.FieldAt(2);
      if (escolha.Definir(combinacoes.FieldAt(0).AsInteger(), combinacoes.FieldAt(1).AsInteger(),
                          filial.IsNull() ? 0 : filial.AsInteger())) {
        ++gravados;
      }
      ctx.ui.AtualizarRegistro(++percorridos);
    }
    escolha.Gravar();
    ctx.ui.ConcluirEtapa();
    ctx.log.RegistrarLog("Seta Lote em Uso", LinhaContagem("Lotes Encontrados: ", total, gravados));
    ctx.controle.MarcarImportado(20);
  });
}

void DefinirLoteEmOrdem(run::ContextoExecucao& ctx) {
  ExecutarRotina(ctx, {"Setar Lote em Ordem", "Erro ao setar lote em ordem!\r"}, [&](bool&) {
    auto& destino = ctx.destino;
    AlocacaoLote alocacao(destino);
    db::Dataset itens(destino, pg::qu_ManutencaoItemOrdemProducao,
                      {"", pg::us_ManutencaoItemOrdemProducao_Modify, ""},
                      /*cached_updates=*/true);
    db::Query validade_ordem(destino, pg::kValidadeOrdemProducao);
    db::Query ordens(destino, pg::kOrdensProducao);
    ordens.Open();
    const std::int64_t total = ordens.RecordCount();
    ctx.ui.IniciarEtapa("Setar Lote em Ordem", std::to_string(total));
    std::int64_t contador_itens = 0;
    std::int64_t percorridas = 0;
    // Each item looks its product's batches up twice; without an index by
    // product each look-up reads the whole table. One is built for the
    // routine and dropped at its end, also when it fails. Rows with equal
    // keys come from it in the table's own order, as a full reading
    // returns them, so the first row of each look-up is the same. A user
    // who may not index the table (not its owner) runs without it.
    bool indexado = true;
    try {
      destino.ExecuteDirect(pg::kCriaIndiceLoteProduto);
    } catch (const db::Error&) {
      if (services::Interrompido()) throw;
      indexado = false;
    }
    try {
      for (; !ordens.Eof(); ordens.Next()) {
        ctx.ui.ProcessarEventos();
        const db::Value ano = ordens.FieldAt(0);
        const db::Value numero = ordens.FieldAt(1);
        ctx.registro_lido = "Ordem " + numero.AsString() + "/" + ano.AsString();
        const std::int64_t filial = ordens.FieldAt(2).IsNull() ? 0 : ordens.FieldAt(2).AsInteger();
        std::optional<db::DateTime> validade = Data(ordens.FieldAt(3));
        itens.Close();
        itens.SetParam("VMI_PARANOORDEM", ano);
        itens.SetParam("VMI_PARNUMEROORDEM", numero);
        for (itens.Open(); !itens.Eof(); itens.Next()) {
          itens.Edit();
          const db::Value atual = itens.Get("LOTEINTERNO");
          const auto lote = alocacao.Alocar(
              itens.Get("CODIGOGRUPO").AsInteger(), itens.Get("CODIGOPRODUTO").AsInteger(), filial,
              itens.Get("QUANTIDADEUNIDADEESTOQUE").AsFloat(),
              atual.IsNull() ? 0 : atual.AsInteger(), itens, validade);
          itens.Set("LOTEINTERNO", lote ? db::Value(*lote) : db::Value());
          if (lote && *lote != 0) {
            itens.Set("QUANTIDADECOMPROMETIDALOTE", itens.Get("QUANTIDADEUNIDADEESTOQUE"));
          }
          itens.Post();
          ++contador_itens;
        }
        itens.pending().ApplyOrReplay(db::PendingWrites::OnRefusal::kStop);
        validade_ordem.SetParam("validadeordemproducao",
                                validade ? db::Value(*validade) : db::Value());
        validade_ordem.SetParam("anoordemproducao", ano);
        validade_ordem.SetParam("numeroordemproducao", numero);
        validade_ordem.ExecSql();
        ctx.ui.AtualizarRegistro(++percorridas);
      }
    } catch (...) {
      try {
        if (indexado) destino.ExecuteDirect(pg::kApagaIndiceLoteProduto);
      } catch (const std::exception&) {
        // The failure that ended the pass is the one reported.
      }
      throw;
    }
    if (indexado) destino.ExecuteDirect(pg::kApagaIndiceLoteProduto);
    ctx.registro_lido.clear();
    ctx.ui.ConcluirEtapa();
    ctx.log.RegistrarLog("Seta Lote em Ordem",
                         LinhaContagem("Lotes Encontrados: ", total, contador_itens));
    ctx.controle.MarcarImportado(19);
  });
}

run::SentencasRotina SentencasDefinirLoteEmUso() {
  return {
      {}, {pg::qu_LoteInterno, pg::kLotesParaUso, pg::kGravarLoteEmUso, pg::kCombinacoesLote}, {}};
}

run::SentencasRotina SentencasDefinirLoteEmOrdem() {
  return {
      {},
      {pg::qu_DadosProdutoUnidadeEstoque, pg::qu_DadosUnidade, pg::qu_LoteEmUso, pg::qu_ProcuraLote,
       pg::qu_AtualizaLote, pg::us_AtualizaLote_Modify, pg::qu_ManutencaoItemOrdemProducao,
       pg::us_ManutencaoItemOrdemProducao_Modify, pg::kValidadeOrdemProducao, pg::kOrdensProducao},
      {}};
}

}  // namespace migrations
