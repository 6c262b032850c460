/*
 * Prepares the statements of the ticked options on both databases and turns each refusal into a
 * Portuguese line under the option's caption. Verificador walks the steps in order; a source
 * refusal is read from the lines of Firebird's message, a target refusal from its SQLSTATE and the
 * names in its first line. A missing column is tied to its table through the statement's own FROM
 * list, and on the target it is then weighed against the steps that add it. Outcomes are kept by
 * statement text, so a text shared by several routines is prepared once per database.
 */
#include "run/verificacao.h"

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <utility>

#include "db/ascii.h"
#include "db/error.h"
#include "db/query.h"
#include "platform/interrupcao.h"
#include "run/controle_migracao.h"

namespace run {
namespace {

constexpr const char* kOrigem = "na base de origem";
constexpr const char* kDestino = "na base de destino";

// Kinds the migration control marks as imported; none before its tables
// exist.
constexpr const char* kImportados =
    "select codigo from data.controlemigracao\n"
    "where to_regclass('data.controlemigracao') is not null and importado";
// Asked before kImportados, because PostgreSQL refuses a statement whose FROM names an absent
// table, whatever its where clause says.
constexpr const char* kExisteControle =
    "select to_regclass('data.controlemigracao') is not null as existe";

// Drops every double quote, inner ones too, so "T"."COL" becomes T.COL and can be split at the
// dot.
std::string SemAspas(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '"'), s.end());
  return s;
}

// The tables a statement reads or writes, by the alias it gives them (a
// table without alias under its own name), all upper case.
std::vector<std::pair<std::string, std::string>> Tabelas(const std::string& sql) {
  // The schema is skipped: "from data.produto p" gives PRODUTO under P. The comma branch finds the
  // later tables of a list such as "FROM A X, B Y".
  static const std::regex kTabela(
      R"((?:\bFROM|\bJOIN|\bINTO|\bUPDATE|,)\s+(?:\w+\.)?(\w+)(?:\s+(?:AS\s+)?(\w+))?)",
      std::regex::icase);
  // Words the pattern may capture in place of a name. In "FROM T_PRODUTO WHERE ..." the alias
  // group holds WHERE, so the alias falls back to T_PRODUTO.
  static const std::set<std::string> kPalavras = {
      "ON",     "WHERE", "LEFT",  "RIGHT", "INNER",  "JOIN",  "ORDER", "GROUP", "SET",   "VALUES",
      "SELECT", "AS",    "OUTER", "FULL",  "HAVING", "UNION", "ROWS",  "LIMIT", "OFFSET"};
  std::vector<std::pair<std::string, std::string>> r;
  // Only what follows the first FROM, INTO or UPDATE: a comma of the select
  // list names no table.
  static const std::regex kInicio(R"(\b(FROM|INTO|UPDATE)\b)", std::regex::icase);
  std::smatch inicio;
  if (!std::regex_search(sql, inicio, kInicio)) return r;
  const std::string resto = sql.substr(static_cast<std::size_t>(inicio.position(0)));
  for (std::sregex_iterator it(resto.begin(), resto.end(), kTabela), fim; it != fim; ++it) {
    const std::string tabela = db::UpperAscii((*it)[1].str());
    if (kPalavras.count(tabela) != 0) continue;
    std::string alias = (*it)[2].matched ? db::UpperAscii((*it)[2].str()) : tabela;
    if (kPalavras.count(alias) != 0) alias = tabela;
    r.emplace_back(alias, tabela);
  }
  return r;
}

// With one table the message names it as TABLE.COLUMN; with several it lists them, and a step that
// adds the column to any of them counts as adding it.
struct ColunaAusente {
  std::vector<std::string> tabelas;  // the candidates, upper case; one when known
  std::string coluna;
};

// "X.COL" or "COL" as the database names a column it does not know,
// resolved against the statement's tables.
ColunaAusente ResolverColuna(const std::string& nome, const std::string& sql,
                             const std::string& relacao = {}) {
  ColunaAusente c;
  const std::string n = db::UpperAscii(SemAspas(nome));
  // Split at the last dot: "P.CD_GRUPO" over "FROM T_PRODUTO P" ends as table T_PRODUTO, column
  // CD_GRUPO.
  const auto ponto = n.rfind('.');
  c.coluna = ponto == std::string::npos ? n : n.substr(ponto + 1);
  // A relation named by the server settles the table, so the statement is not searched.
  if (!relacao.empty()) {
    c.tabelas = {db::UpperAscii(relacao)};
    return c;
  }
  const auto tabelas = Tabelas(sql);
  if (ponto != std::string::npos) {
    const std::string qualificador = n.substr(0, ponto);
    for (const auto& [alias, tabela] : tabelas) {
      if (alias == qualificador) {
        c.tabelas = {tabela};
        return c;
      }
    }
    // A qualifier that matches no alias is kept as the table name, so the message still says where
    // the column was looked for.
    c.tabelas = {qualificador};
    return c;
  }
  // A table joined twice under different aliases is one candidate; a self-join therefore still
  // gets the single-table wording.
  for (const auto& t : tabelas) {
    if (std::find(c.tabelas.begin(), c.tabelas.end(), t.second) == c.tabelas.end()) {
      c.tabelas.push_back(t.second);
    }
  }
  return c;
}

std::string TextoColuna(const ColunaAusente& c, const char* base) {
  if (c.tabelas.size() == 1) {
    return "a coluna " + c.tabelas.front() + "." + c.coluna + " não existe " + base;
  }
  std::string lista;
  for (const auto& t : c.tabelas) lista += (lista.empty() ? "" : ", ") + t;
  return "a coluna " + c.coluna + " não existe em nenhuma das tabelas " + lista + " " + base;
}

// Without a line break, find gives npos and substr returns the whole text.
std::string PrimeiraLinha(const std::string& texto) {
  return texto.substr(0, texto.find('\n'));
}

// A refusal of the source, as Firebird words it ("Column unknown" and the
// name on the next line).
std::string FaltaOrigem(const db::Error& e, const std::string& sql) {
  std::vector<std::string> linhas;
  const std::string texto = e.what();
  std::size_t inicio = 0;
  while (inicio <= texto.size()) {
    // At the last line find gives npos; min turns it into the text's size, so that line is kept
    // and the next start lies past the end, which stops the loop.
    const auto fim = std::min(texto.find('\n', inicio), texto.size());
    std::string l = texto.substr(inicio, fim - inicio);
    // The detail lines may start with a dash, which would defeat the exact comparisons below and
    // stay in the name.
    if (!l.empty() && l.front() == '-') l.erase(0, 1);
    linhas.push_back(l);
    inicio = fim + 1;
  }
  // Each heading is read together with the line after it, which holds the name. A heading on the
  // last line has no name and falls to the general wording.
  for (std::size_t i = 0; i + 1 < linhas.size(); ++i) {
    const std::string l = db::UpperAscii(linhas[i]);
    if (l == "COLUMN UNKNOWN") return TextoColuna(ResolverColuna(linhas[i + 1], sql), kOrigem);
    if (l == "TABLE UNKNOWN") {
      return "a tabela " + db::UpperAscii(SemAspas(linhas[i + 1])) + " não existe " + kOrigem;
    }
  }
  return std::string("uma consulta não pôde ser preparada ") + kOrigem + ": " +
         PrimeiraLinha(texto);
}

// Takes quotes in pairs, in order: column "x" of relation "t" gives x, t. The search resumes after
// the closing quote, so the text between two names is not taken for one; a quote without a partner
// ends the reading.
std::vector<std::string> IdentificadoresEntreAspas(const std::string& texto) {
  std::vector<std::string> r;
  for (auto a = texto.find('"'); a != std::string::npos; a = texto.find('"', a)) {
    const auto b = texto.find('"', a + 1);
    if (b == std::string::npos) break;
    r.push_back(texto.substr(a + 1, b - a - 1));
    a = b + 1;
  }
  return r;
}

// A refusal of the target, read by its SQLSTATE (the wording follows the
// server's language; the names stand in it quoted or qualified).
struct FaltaDestino {
  // Filled only for a missing column. When empty, the text is final, since only columns can be
  // excused by a step that adds them.
  std::optional<ColunaAusente> coluna;
  bool criada_na_preparacao = false;  // a relation the preparation creates
  std::string texto;
};

FaltaDestino LerFaltaDestino(const db::Error& e, const std::string& sql) {
  const std::string linha = PrimeiraLinha(e.what());
  const auto aspas = IdentificadoresEntreAspas(linha);
  FaltaDestino f;
  // 42703 is an undefined column, 42P01 an undefined table, 42883 an undefined function. When no
  // name can be read from the line, control reaches the general wording at the end.
  if (e.sqlstate() == "42703") {
    // column "x" of relation "t" / column "x" / column x.y
    std::string nome;
    if (!aspas.empty()) {
      nome = aspas.front();
    } else {
      // A qualified column comes without quotes, as in p.x, so it is recognised by its dot.
      static const std::regex kQualificado(R"((\w+\.\w+))");
      std::smatch m;
      if (std::regex_search(linha, m, kQualificado)) nome = m[1];
    }
    if (!nome.empty()) {
      // A second quoted name is the relation and decides the table; with one name only, its
      // qualifier or the statement's tables decide.
      f.coluna = ResolverColuna(nome, sql, aspas.size() >= 2 ? aspas[1] : std::string());
      f.texto = TextoColuna(*f.coluna, kDestino);
      return f;
    }
  } else if (e.sqlstate() == "42P01" && !aspas.empty()) {
    const std::string tabela = db::UpperAscii(aspas.front());
    // The name is compared whole and in upper case, so an entry of the list in lower case would
    // not match.
    f.criada_na_preparacao =
        std::any_of(std::begin(kRelacoesDaPreparacao), std::end(kRelacoesDaPreparacao),
                    [&](const char* r) { return tabela == r; });
    f.texto = "a tabela " + tabela + " não existe " + kDestino;
    return f;
  } else if (e.sqlstate() == "42883") {
    // Takes what stands before the first parenthesis: "function data.f(integer)" gives data.f.
    static const std::regex kFuncao(R"(([\w.]+)\()");
    std::smatch m;
    if (std::regex_search(linha, m, kFuncao)) {
      f.texto = "a função " + std::string(m[1]) + " não existe " + kDestino;
      return f;
    }
  }
  f.texto = std::string("um comando não pôde ser preparado ") + kDestino + ": " + linha;
  return f;
}

std::set<int> CodigosImportados(db::PgConnection& destino) {
  std::set<int> r;
  db::Query existe(destino, kExisteControle);
  existe.Open();
  // No control table means nothing was imported yet, so the empty set is the right answer and
  // kImportados is not sent.
  if (existe.Eof() || !existe.Field("existe").AsBoolean()) return r;
  db::Query q(destino, kImportados);
  for (q.Open(); !q.Eof(); q.Next()) r.insert(static_cast<int>(q.FieldAt(0).AsInteger()));
  return r;
}

// Who adds a column: the steps whose routines list it.
std::vector<const Etapa*> QuemAdiciona(const std::vector<Etapa>& etapas, const ColunaAusente& c) {
  // The pointers lead into `etapas`, which must stay unchanged while they are used. They follow
  // step order, so front() is the earliest step that adds the column.
  std::vector<const Etapa*> r;
  for (const auto& e : etapas) {
    bool adiciona = false;
    for (const auto& rotina : e.rotinas) {
      if (rotina.sentencas == nullptr) continue;
      for (const auto& a : rotina.sentencas().adicionadas) {
        // One matching candidate is enough, because an unqualified column may belong to whichever
        // table of the statement receives it.
        const bool tabela = std::find(c.tabelas.begin(), c.tabelas.end(),
                                      db::UpperAscii(a.tabela)) != c.tabelas.end();
        adiciona = adiciona || (tabela && db::UpperAscii(a.coluna) == c.coluna);
      }
    }
    if (adiciona) r.push_back(&e);
  }
  return r;
}

// While the check prepares, a table another session holds locked is waited
// for only briefly: its statements are left unchecked (the run itself waits
// for the lock as it always does). The session shows itself as the check
// meanwhile, so a look at the server's activity tells the check's waits from
// the run's. Both settings are given back afterwards.
constexpr const char* kEsperaDaVerificacao = "50ms";
constexpr const char* kNomeDaVerificacao = "projetoimp-verificacao";
constexpr const char* kSessaoAtual =
    "select current_setting('lock_timeout') as espera,\n"
    "       current_setting('application_name') as nome";
// The false makes each setting last for the session instead of the transaction, which is why it
// has to be given back explicitly. set_config is used as SET takes no bound parameters.
constexpr const char* kDefinirSessao =
    "select set_config('lock_timeout', :espera, false),\n"
    "       set_config('application_name', :nome, false)";

// Holds the short lock wait and the check's name for as long as it lives.
class SessaoDaVerificacao {
 public:
  // The current values are read before Definir replaces them; in the other order the check's own
  // settings would be restored.
  explicit SessaoDaVerificacao(db::PgConnection& destino) : destino_(destino) {
    db::Query atual(destino_, kSessaoAtual);
    atual.Open();
    espera_ = atual.Field("espera").AsString();
    nome_ = atual.Field("nome").AsString();
    Definir(kEsperaDaVerificacao, kNomeDaVerificacao);
  }
  // Runs on every way out of Executar, exceptions included. An exception leaving a destructor
  // would end the program, so it stops here.
  ~SessaoDaVerificacao() {
    try {
      Definir(espera_, nome_);
    } catch (const std::exception&) {
      // A session that no longer answers keeps nothing to give back.
    }
  }
  SessaoDaVerificacao(const SessaoDaVerificacao&) = delete;
  SessaoDaVerificacao& operator=(const SessaoDaVerificacao&) = delete;

 private:
  void Definir(const std::string& espera, const std::string& nome) {
    db::Query q(destino_, kDefinirSessao);
    q.SetParam("espera", espera);
    q.SetParam("nome", nome);
    q.Open();
  }
  db::PgConnection& destino_;
  std::string espera_;
  std::string nome_;
};

// 55P03 is a lock not obtained, 40P01 a deadlock. Neither tells whether an object exists, so
// Destino does not count them as a lack.
bool EsperaDeBloqueio(const db::Error& e) {
  return e.sqlstate() == "55P03" || e.sqlstate() == "40P01";
}

// Keeps references to its arguments, which must outlive it. The imported kinds are read once at
// construction, before the session's lock wait is shortened.
class Verificador {
 public:
  Verificador(db::FbConnection& origem, db::PgConnection& destino,
              const ParametrosExecucao& parametros, const std::vector<Etapa>& etapas)
      : origem_(origem),
        destino_(destino),
        parametros_(parametros),
        etapas_(etapas),
        importados_(CodigosImportados(destino)) {}

  std::vector<Falta> Executar() {
    const SessaoDaVerificacao sessao(destino_);
    for (const auto& e : etapas_) {
      // An unticked step is not checked, yet it stays in etapas_, where QuemAdiciona can still
      // find it as the one to run first.
      if (!parametros_.Marcado(e.caixa)) continue;
      for (const auto& rotina : e.rotinas) {
        if (rotina.sentencas == nullptr) continue;
        const SentencasRotina s = rotina.sentencas();
        // A signal stops the check as it stops a run (a statement it
        // cancelled is no missing object).
        for (const auto& sql : s.origem) {
          auto texto = Origem(sql);
          services::VerificarInterrupcao();
          if (texto) Anotar(e, *texto);
        }
        for (const auto& sql : s.destino) {
          auto texto = Destino(sql);
          services::VerificarInterrupcao();
          if (texto) Anotar(e, *texto);
        }
      }
    }
    return faltas_;
  }

 private:
  // Equality covers caption and text: a column missing in three statements of one option gives one
  // line, and another option that needs it gets its own.
  void Anotar(const Etapa& e, const std::string& texto) {
    Falta f{LegendaOpcao(e.caixa), texto};
    if (std::find(faltas_.begin(), faltas_.end(), f) == faltas_.end()) {
      faltas_.push_back(std::move(f));
    }
  }

  // A success is remembered too, as an empty optional, so a good statement is not prepared again.
  // Errors other than db::Error reach the caller.
  std::optional<std::string> Origem(const std::string& sql) {
    if (const auto it = origem_feitas_.find(sql); it != origem_feitas_.end()) return it->second;
    std::optional<std::string> r;
    try {
      origem_.Prepare(sql);
    } catch (const db::Error& e) {
      r = FaltaOrigem(e, sql);
    }
    origem_feitas_.emplace(sql, r);
    return r;
  }

  // What is remembered is the refusal as read from the server; whether it is excused is decided
  // afresh on each call.
  std::optional<std::string> Destino(const std::string& sql) {
    std::optional<FaltaDestino> f;
    if (const auto it = destino_feitas_.find(sql); it != destino_feitas_.end()) {
      f = it->second;
    } else {
      try {
        destino_.PrepareOnly(sql);
      } catch (const db::Error& e) {
        // A lock wait leaves `f` empty and is remembered that way, so the statement is not tried
        // again during this check.
        if (!EsperaDeBloqueio(e)) f = LerFaltaDestino(e, sql);
      }
      destino_feitas_.emplace(sql, f);
    }
    if (!f || f->criada_na_preparacao) return std::nullopt;
    if (!f->coluna) return f->texto;
    const auto quem = QuemAdiciona(etapas_, *f->coluna);
    if (quem.empty()) return f->texto;
    // One step that is ticked or already imported is enough to excuse the column, even if others
    // that add it are neither.
    for (const Etapa* e : quem) {
      if (parametros_.Marcado(e->caixa) || importados_.count(e->codigo) != 0) return std::nullopt;
    }
    return f->texto + "; execute antes a opção " + LegendaOpcao(quem.front()->caixa);
  }

  db::FbConnection& origem_;
  db::PgConnection& destino_;
  const ParametrosExecucao& parametros_;
  const std::vector<Etapa>& etapas_;
  std::set<int> importados_;
  std::map<std::string, std::optional<std::string>> origem_feitas_;
  // Kept apart from the source's map, since the same text may be accepted by one database and
  // refused by the other.
  std::map<std::string, std::optional<FaltaDestino>> destino_feitas_;
  std::vector<Falta> faltas_;
};

}  // namespace

std::vector<Falta> VerificarBases(db::FbConnection& origem, db::PgConnection& destino,
                                  const ParametrosExecucao& parametros,
                                  const std::vector<Etapa>& etapas) {
  return Verificador(origem, destino, parametros, etapas).Executar();
}

std::vector<std::string> LinhasFaltas(const std::vector<Falta>& faltas) {
  std::vector<std::string> r;
  r.reserve(faltas.size());
  for (const auto& f : faltas) r.push_back(f.opcao + ": " + f.texto);
  return r;
}

// Each line break goes before its line, so the text ends without one; an empty list gives the
// opening sentence alone.
std::string TextoRecusa(const std::vector<Falta>& faltas) {
  std::string texto =
      "A migração não foi iniciada: as opções marcadas usam o que as bases não têm. Nada foi "
      "gravado.";
  for (const auto& l : LinhasFaltas(faltas)) texto += "\n" + l;
  return texto;
}

}  // namespace run
