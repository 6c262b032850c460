/*
 * Turns a database or file error into an explanation in Portuguese: what happened and what to do.
 * ExplicarErro takes the codes and text of an exception, finds the first matching Regra in a fixed
 * table, copies its wording and then sharpens it for some classes, naming the missing table or the
 * side that is not connected. ComExplicacao puts the result above the original message. An error
 * that no rule matches keeps its own text alone.
 */
#include "platform/explicacao_erro.h"

#include <algorithm>
#include <cctype>

#include "db/ascii.h"
#include "db/error.h"
#include "platform/conexao_perdida.h"
#include "platform/interrupcao.h"

namespace services {
namespace {

// Firebird's gds codes, as its client names them.
constexpr std::int64_t kIscBadDbHandle = 335544324;
constexpr std::int64_t kIscDeadlock = 335544336;
constexpr std::int64_t kIscLockConflict = 335544345;
constexpr std::int64_t kIscNoPriv = 335544352;
constexpr std::int64_t kIscForeignKey = 335544466;
constexpr std::int64_t kIscLogin = 335544472;
constexpr std::int64_t kIscLockTimeout = 335544510;
constexpr std::int64_t kIscShutdown = 335544528;
constexpr std::int64_t kIscDsqlFieldErr = 335544578;
constexpr std::int64_t kIscDsqlRelationErr = 335544580;
constexpr std::int64_t kIscConnLost = 335544648;
constexpr std::int64_t kIscNetLookupErr = 335544704;
constexpr std::int64_t kIscNetworkError = 335544721;
constexpr std::int64_t kIscNetConnectErr = 335544722;
constexpr std::int64_t kIscNetConnectListenErr = 335544723;
constexpr std::int64_t kIscNetReadErr = 335544726;
constexpr std::int64_t kIscNetWriteErr = 335544727;
constexpr std::int64_t kIscLostDbConnection = 335544741;
constexpr std::int64_t kIscForeignKeyTargetMissing = 335544838;
// Also tested by itself in ExplicarErro, where it tells a refused removal from a refused
// insertion.
constexpr std::int64_t kIscForeignKeyReferencesPresent = 335544839;
constexpr std::int64_t kIscAttShutdown = 335544856;

// One kind of failure. A failure with codes is told by them alone (a
// Firebird failure by its gds codes, since its SQLSTATEs join kinds apart);
// one without codes by the fragments of its text. A SQLSTATE of two
// characters stands for its whole class.
struct Regra {
  ClasseErro classe;
  // Compared as prefixes: "28" matches "28P01", while "3D000" matches only itself.
  std::vector<std::string_view> sqlstates;
  std::vector<std::int64_t> gds;
  // Fragments searched for anywhere in the message, with case. A rule with none here can be
  // reached by code only.
  std::vector<std::string_view> textos;
  const char* resumo;
  // This and `acao` start in lower case and have no final period: Texto adds the capital and the
  // period.
  const char* ocorrido;
  const char* acao;
};

// Order decides, since the first match wins. "08001" must stand before the class "08", or a server
// that never answered would be told as a dropped connection; "08006" falls through to the class.
// The authentication rule must precede the one for a missing database, because PostgreSQL's "no
// pg_hba.conf entry" message also contains `database "`. The list is built once and lives until
// the program ends, so pointers to its rules stay valid.
const std::vector<Regra>& Regras() {
  static const std::vector<Regra> regras = {
      {ClasseErro::kSemConexao,
       {db::kSqlStateNotConnected},
       {kIscBadDbHandle},
       {db::kTargetNotConnected, db::kSourceNotConnected},
       "não conectada",
       "não há conexão aberta com a base de dados",
       "verifique se o servidor está no ar, confira o Config.Ini (&Configurar .Ini) e inicie "
       "novamente: a conexão é aberta de novo"},
      {ClasseErro::kAutenticacao,
       {"28"},
       {kIscLogin},
       {"password authentication failed", "no password supplied", "no pg_hba.conf entry",
        "Your user name and password are not defined"},
       "usuário ou senha recusados",
       "o servidor recusou o usuário ou a senha",
       "confira Usuario e Senha da base no arquivo Config.Ini (eles são editados no próprio "
       "arquivo) e inicie novamente"},
      {ClasseErro::kSemConexao,
       {"3D000"},
       {},
       {"database \"", "error during \"open\" operation"},
       "base não encontrada",
       "a base de dados não foi encontrada no servidor",
       "confira Banco em &Configurar .Ini e inicie novamente"},
      {ClasseErro::kSemConexao,
       {"08001", "08004", "57P03"},
       {kIscNetConnectErr, kIscNetLookupErr, kIscNetConnectListenErr},
       {"Connection refused", "could not connect", "could not translate host name",
        "timeout expired", "Network is unreachable", "No route to host",
        "Failed to establish a connection", "the database system is"},
       "servidor não respondeu",
       "o servidor não respondeu (desligado, ou Host e Porta errados)",
       "verifique se o servidor está no ar, confira Host e Porta em &Configurar .Ini e inicie "
       "novamente"},
      {ClasseErro::kConexaoPerdida,
       {"08", "57P01", "57P02"},
       {kIscNetworkError, kIscNetReadErr, kIscNetWriteErr, kIscLostDbConnection, kIscConnLost,
        kIscAttShutdown, kIscShutdown},
       {"server closed the connection unexpectedly", "no connection to the server",
        "terminating connection", "could not receive data from server",
        "could not send data to server", "connection lost",
        "Error reading data from the connection", "Error writing data to the connection"},
       "conexão caiu",
       "a conexão com a base de dados caiu (servidor parado ou reiniciado, sessão encerrada ou "
       "rede interrompida)",
       "verifique o servidor e inicie novamente: a conexão é aberta de novo"},
      {ClasseErro::kTabelaAusente,
       {"42P01"},
       {kIscDsqlRelationErr},
       {},
       "falta uma tabela",
       "falta uma tabela na base",
       "confira em &Configurar .Ini se a base é a certa e se ela está atualizada"},
      {ClasseErro::kColunaAusente,
       {"42703"},
       {kIscDsqlFieldErr},
       {},
       "falta uma coluna",
       "falta uma coluna na base",
       "confira em &Configurar .Ini se a base é a certa e se ela está atualizada"},
      {ClasseErro::kChaveEstrangeira,
       {"23503"},
       {kIscForeignKey, kIscForeignKeyTargetMissing, kIscForeignKeyReferencesPresent},
       {},
       "chave estrangeira",
       "a base de destino recusou um registro que aponta para outro que ela não tem (chave "
       "estrangeira)",
       "migre antes a opção dos registros apontados (a tabela está no texto abaixo) e depois esta "
       "de novo"},
      {ClasseErro::kBloqueio,
       {"55P03", "40P01"},
       {kIscLockConflict, kIscDeadlock, kIscLockTimeout},
       {},
       "bloqueio",
       "outra sessão está usando os registros ou as tabelas de que esta etapa precisa (bloqueio)",
       "feche o sistema e outros programas que usam a base e inicie novamente"},
      {ClasseErro::kDiscoCheio,
       {"53100"},
       {},
       {"No space left on device"},
       "disco cheio",
       "o disco está cheio",
       "libere espaço no disco (do servidor da base, ou desta máquina para o log) e inicie "
       "novamente"},
      {ClasseErro::kSemPermissao,
       {"42501"},
       {kIscNoPriv},
       {},
       "sem permissão",
       "o usuário da base não tem permissão para esta operação",
       "use um usuário com os direitos necessários (Usuario no Config.Ini) ou peça-os ao "
       "administrador da base"},
      {ClasseErro::kSemPermissao,
       {},
       {},
       {"Permission denied"},
       "sem permissão",
       "o programa não tem permissão para gravar ou ler um arquivo",
       "confira as permissões da pasta do programa e do arquivo citado abaixo"},
  };
  return regras;
}

bool Contem(std::string_view texto, std::string_view trecho) {
  return texto.find(trecho) != std::string_view::npos;
}

bool PorCodigo(const Regra& r, std::string_view sqlstate, const std::vector<std::int64_t>& gds) {
  // When gds codes exist the SQLSTATE is not looked at, even if none of them matches. One code in
  // common is enough.
  if (!gds.empty()) {
    return std::any_of(gds.begin(), gds.end(), [&](std::int64_t c) {
      return std::find(r.gds.begin(), r.gds.end(), c) != r.gds.end();
    });
  }
  // An empty SQLSTATE must match nothing. Otherwise the state is cut to the rule's length: "08006"
  // becomes "08" for the class and stays whole for "08001".
  return !sqlstate.empty() &&
         std::any_of(r.sqlstates.begin(), r.sqlstates.end(),
                     [&](std::string_view s) { return sqlstate.substr(0, s.size()) == s; });
}

bool PorTexto(const Regra& r, std::string_view texto) {
  return std::any_of(r.textos.begin(), r.textos.end(),
                     [&](std::string_view t) { return Contem(texto, t); });
}

const Regra* Encontrar(std::string_view sqlstate, const std::vector<std::int64_t>& gds,
                       std::string_view texto) {
  // All rules are tried by code before one is tried by text, so a code in a late rule beats a
  // fragment in an early one. With several gds codes the order of the rules decides, not that of
  // the codes.
  for (const auto& r : Regras()) {
    if (PorCodigo(r, sqlstate, gds)) return &r;
  }
  // A code no rule knows (Firebird's I/O error on a full disk) still lets
  // the text speak.
  for (const auto& r : Regras()) {
    if (PorTexto(r, texto)) return &r;
  }
  return nullptr;
}

// The identifier that starts at `pos`: quoted, or up to a blank or a line
// end; without the alias or schema in front of it.
std::string Identificador(std::string_view texto, std::size_t pos) {
  std::string_view id;
  if (pos < texto.size() && texto[pos] == '"') {
    const std::size_t fim = texto.find('"', pos + 1);
    // A quote that never closes gives no name, and the caller keeps the general wording.
    if (fim == std::string_view::npos) return {};
    id = texto.substr(pos + 1, fim - pos - 1);
  } else {
    // `pos` may equal the size of the text, which gives an empty name, but must not exceed it, or
    // substr would throw.
    const std::size_t fim = texto.find_first_of(" \r\n", pos);
    id = texto.substr(pos, fim == std::string_view::npos ? std::string_view::npos : fim - pos);
  }
  // Only what follows the last dot is kept: `"data.clientes"` and `c.clientes` both end as
  // CLIENTES.
  if (const std::size_t ponto = id.rfind('.'); ponto != std::string_view::npos) {
    id = id.substr(ponto + 1);
  }
  return db::UpperAscii(id);
}

// The missing table or column named in the text: PostgreSQL says
// `column "x" does not exist` or `column t.x does not exist` and
// `relation "data.t" does not exist`; Firebird puts the name on the line
// after "Column unknown" or "Table unknown".
std::string Ausente(std::string_view texto, ClasseErro classe) {
  // Only the two classes for a missing table or column get here, so what is not a column is a
  // table.
  const bool coluna = classe == ClasseErro::kColunaAusente;
  const std::string_view linha_fb = coluna ? "Column unknown\n" : "Table unknown\n";
  // The Firebird form is tried first. Its capital "Column" cannot be taken for PostgreSQL's
  // "column " further down, as the search respects case.
  if (const std::size_t p = texto.find(linha_fb); p != std::string_view::npos) {
    // Its lines after the first may start with a dash.
    const std::size_t nome = p + linha_fb.size();
    // From "Column unknown\n-T.NOME\n" the dash is skipped and the result is NOME; without the
    // skip, a name with no alias would keep its dash.
    return Identificador(texto, nome + (texto.substr(nome, 1) == "-" ? 1 : 0));
  }
  const std::string_view palavra = coluna ? "column " : "relation ";
  if (const std::size_t p = texto.find(palavra); p != std::string_view::npos) {
    return Identificador(texto, p + palavra.size());
  }
  // Other languages of the server: the first quoted name.
  const std::size_t aspas = texto.find('"');
  return aspas == std::string_view::npos ? std::string() : Identificador(texto, aspas);
}

std::string InicialMaiuscula(std::string s) {
  // The cast is needed because toupper is undefined for a negative char, which a byte of an
  // accented letter can be. Only the first byte changes.
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

}  // namespace

std::string Explicacao::Texto() const {
  // The empty result is the signal ComExplicacao uses to show the original message alone.
  if (classe == ClasseErro::kOutra) return {};
  return InicialMaiuscula(ocorrido) + ". " + InicialMaiuscula(acao) + ".";
}

Explicacao ExplicarErro(std::string_view sqlstate, const std::vector<std::int64_t>& gds,
                        std::string_view texto) {
  Explicacao e;
  const Regra* r = Encontrar(sqlstate, gds, texto);
  // With no rule, the caller gets the Explicacao as it was constructed, with nothing filled in.
  if (r == nullptr) return e;
  e.classe = r->classe;
  e.resumo = r->resumo;
  e.ocorrido = r->ocorrido;
  e.acao = r->acao;
  // Firebird is the source; every other database failure is the target's.
  const std::string base = gds.empty() ? "destino" : "origem";
  switch (e.classe) {
    case ClasseErro::kSemConexao:
      // The rule's wording does not say which database is closed, but the program's own messages
      // do. Other failures of this class contain neither text and keep the wording of their rule.
      if (Contem(texto, db::kTargetNotConnected)) {
        e.ocorrido = "não há conexão aberta com a base de destino";
      } else if (Contem(texto, db::kSourceNotConnected)) {
        e.ocorrido = "não há conexão aberta com a base de origem";
      }
      break;
    case ClasseErro::kTabelaAusente:
    case ClasseErro::kColunaAusente: {
      // For a PostgreSQL text with `relation "data.clientes" does not exist`, the sentence becomes
      // "falta na base de destino a tabela CLIENTES". If no name is found, the rule's general
      // sentence stays.
      e.ausente = Ausente(texto, e.classe);
      const char* tipo = e.classe == ClasseErro::kColunaAusente ? "a coluna " : "a tabela ";
      if (!e.ausente.empty()) e.ocorrido = "falta na base de " + base + " " + tipo + e.ausente;
      break;
    }
    case ClasseErro::kChaveEstrangeira:
      // Removing or changing rows that others still point to: what was
      // migrated before is being migrated again.
      if (Contem(texto, "update or delete on table") || Contem(texto, "still referenced") ||
          std::find(gds.begin(), gds.end(), kIscForeignKeyReferencesPresent) != gds.end()) {
        // Both sentences change together: the rule's advice, to migrate the referenced records
        // first, fits only a row that points to a missing one. Here the rows being removed or
        // changed are the ones pointed to.
        e.ocorrido =
            "a base de destino não deixou remover ou trocar registros que outros ainda usam "
            "(chave estrangeira)";
        e.acao =
            "esta opção já foi migrada e outros dados dependem dela: não a migre de novo, ou "
            "remova antes os dados que a usam (a tabela está no texto abaixo)";
      }
      break;
    default:
      break;
  }
  return e;
}

Explicacao ExplicarErro(const std::exception& e) {
  // These two must be caught before the text is searched: the cause inside a ConexaoPerdida can
  // hold a fragment such as "connection lost", and a message that already says what to do would
  // get a second explanation.
  if (dynamic_cast<const ConexaoPerdida*>(&e) != nullptr ||
      dynamic_cast<const ExecucaoInterrompida*>(&e) != nullptr) {
    return {};
  }
  if (const auto* erro = dynamic_cast<const db::Error*>(&e)) {
    return ExplicarErro(erro->sqlstate(), erro->gds(), erro->what());
  }
  // Other exceptions carry no codes, so only rules with text fragments can match, such as a full
  // disk or a denied file.
  return ExplicarErro({}, {}, e.what());
}

std::string ComExplicacao(const Explicacao& explicacao, const std::string& original) {
  const std::string texto = explicacao.Texto();
  // The original must come last: several rules tell the reader to look for the table or file in
  // the text below.
  return texto.empty() ? original : texto + "\n" + original;
}

std::string ComExplicacao(const std::exception& e) {
  return ComExplicacao(ExplicarErro(e), e.what());
}

}  // namespace services
