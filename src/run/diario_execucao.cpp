/*
 * Keeps, in tables of the target's data schema, the record from which a stopped run can be
 * finished without repeating the routines that ended. Preparar comes first: it creates the tables
 * and sets back the sequences of unfinished routines, after which BuscarInterrompida can rebuild
 * the newest open run from its rows. Iniciar or Retomar then sets id_, which the later recording
 * calls write into their rows, and Encerrar closes that run. IniciarRotina keeps the id of its own
 * row in rotina_atual_, from which RestaurarSequencias works.
 */
#include "run/diario_execucao.h"

#include <cstdio>

#include "db/pending_writes.h"
#include "db/query.h"
#include "run/etapas.h"

namespace run {
namespace {

// Every statement is conditional, so running the text again leaves existing tables and their rows
// alone. A routine's start has a serial id of its own rather than a key of run, step and routine,
// because a continued run may begin the same routine again, with new sequence values.
constexpr const char* kCriarTabelas =
    "create table if not exists data.controleexecucao (\n"
    "  id serial primary key,\n"
    "  inicio timestamp not null default localtimestamp,\n"
    "  fim timestamp,\n"
    "  descartada boolean not null default false,\n"
    "  retomadas integer not null default 0);\n"
    "create table if not exists data.controleexecucaoparametro (\n"
    "  execucao integer not null references data.controleexecucao (id),\n"
    "  nome varchar(60) not null,\n"
    "  valor text,\n"
    "  primary key (execucao, nome));\n"
    "create table if not exists data.controleexecucaoetapa (\n"
    "  execucao integer not null references data.controleexecucao (id),\n"
    "  etapa integer not null,\n"
    "  executar boolean not null,\n"
    "  primary key (execucao, etapa));\n"
    "create table if not exists data.controleexecucaorotina (\n"
    "  id serial primary key,\n"
    "  execucao integer not null references data.controleexecucao (id),\n"
    "  etapa integer not null,\n"
    "  rotina integer not null,\n"
    "  iniciada timestamp not null default localtimestamp,\n"
    "  restaurada boolean not null default false);\n"
    "create table if not exists data.controleexecucaosequencia (\n"
    "  rotina integer not null references data.controleexecucaorotina (id),\n"
    "  nome text not null,\n"
    "  valor bigint not null,\n"
    "  chamada boolean not null);\n"
    "create table if not exists data.controleexecucaoconcluida (\n"
    "  execucao integer not null references data.controleexecucao (id),\n"
    "  etapa integer not null,\n"
    "  rotina integer not null,\n"
    "  concluida timestamp not null default localtimestamp);\n"
    "create table if not exists data.controleexecucaoresposta (\n"
    "  execucao integer not null references data.controleexecucao (id),\n"
    "  etapa integer not null,\n"
    "  rotina integer not null,\n"
    "  ordem integer not null,\n"
    "  texto text not null,\n"
    "  primary key (execucao, etapa, rotina, ordem))";

// Routines that began and neither ended nor had their sequences set back,
// newest first: setting each back in that order leaves the oldest values.
constexpr const char* kRotinasPendentes =
    "select r.id from data.controleexecucaorotina r\n"
    "where not r.restaurada and not exists (\n"
    "  select 1 from data.controleexecucaoconcluida c\n"
    "  where c.execucao = r.execucao and c.etapa = r.etapa and c.rotina = r.rotina)\n"
    "order by r.id desc";

// A routine's start and the sequences then, in one round trip. A sequence
// never drawn from has no last value: it goes back to its start, not called.
constexpr const char* kNovaRotina =
    "with r as (insert into data.controleexecucaorotina (execucao, etapa, rotina)\n"
    "           values (:EXECUCAO, :ETAPA, :ROTINA) returning id),\n"
    "s as (insert into data.controleexecucaosequencia (rotina, nome, valor, chamada)\n"
    "      select r.id, q.sequencename, coalesce(q.last_value, q.start_value),\n"
    "             q.last_value is not null\n"
    "      from r cross join pg_sequences q where q.schemaname = 'data')\n"
    "select id from r";
constexpr const char* kRestaurarSequencias =
    "select setval(cast(format('%I.%I', 'data', s.nome) as regclass), s.valor, s.chamada)\n"
    "from data.controleexecucaosequencia s where s.rotina = :ROTINA";
constexpr const char* kRotinaRestaurada =
    "update data.controleexecucaorotina set restaurada = true where id = :ROTINA";

// A run leaves this selection by either of two marks: fim, set when it is closed, or descartada,
// set when it is given up. A discarded run keeps fim null.
constexpr const char* kInterrompida =
    "select id, inicio from data.controleexecucao where fim is null and not descartada\n"
    "order by id desc limit 1";
constexpr const char* kParametros =
    "select nome, valor from data.controleexecucaoparametro where execucao = :EXECUCAO";
constexpr const char* kDecisoes =
    "select etapa, executar from data.controleexecucaoetapa where execucao = :EXECUCAO";
constexpr const char* kConcluidas =
    "select etapa, rotina from data.controleexecucaoconcluida where execucao = :EXECUCAO";

constexpr const char* kNovaExecucao =
    "insert into data.controleexecucao default values returning id";
constexpr const char* kGravarParametro =
    "insert into data.controleexecucaoparametro (execucao, nome, valor) "
    "values (:EXECUCAO, :NOME, :VALOR)";
constexpr const char* kRetomar =
    "update data.controleexecucao set retomadas = retomadas + 1 where id = :EXECUCAO";
constexpr const char* kDescartar =
    "update data.controleexecucao set descartada = true where id = :EXECUCAO";
constexpr const char* kEncerrar =
    "update data.controleexecucao set fim = localtimestamp where id = :EXECUCAO";
// The primary key allows one answer for each step of a run, so a later answer replaces the earlier
// one instead of failing.
constexpr const char* kDecisao =
    "insert into data.controleexecucaoetapa (execucao, etapa, executar) "
    "values (:EXECUCAO, :ETAPA, :EXECUTAR) "
    "on conflict (execucao, etapa) do update set executar = excluded.executar";
constexpr const char* kRespostas =
    "select texto from data.controleexecucaoresposta\n"
    "where execucao = :EXECUCAO and etapa = :ETAPA and rotina = :ROTINA order by ordem";
constexpr const char* kResposta =
    "insert into data.controleexecucaoresposta (execucao, etapa, rotina, ordem, texto) "
    "values (:EXECUCAO, :ETAPA, :ROTINA, :ORDEM, :TEXTO)";
// Left open after the parenthesis: TextoConclusao appends the three integers and closes it, since
// the routine's unit receives finished text with no parameters to bind.
constexpr const char* kConclusao =
    "insert into data.controleexecucaoconcluida (execucao, etapa, rotina) values (";

// Day first and zero-padded: 5 March 2024 at 7:08:09 becomes "05/03/2024 07:08:09", 19 characters,
// which fits the buffer with its terminator.
std::string DataHora(const db::DateTime& d) {
  char texto[32];
  std::snprintf(texto, sizeof texto, "%02d/%02d/%04d %02d:%02d:%02d", d.day, d.month, d.year,
                d.hour, d.minute, d.second);
  return texto;
}

// The mark comes after the sequences are set. If the work stops between the two, the routine still
// counts as pending and is set back again to the same recorded values, which changes nothing;
// marking first could leave the sequences advanced for good.
void RestaurarRotina(db::PgConnection& sessao, std::int64_t rotina) {
  db::Query restaurar(sessao, kRestaurarSequencias);
  restaurar.SetParam("ROTINA", rotina);
  restaurar.Open();
  restaurar.Close();
  db::Query marcar(sessao, kRotinaRestaurada);
  marcar.SetParam("ROTINA", rotina);
  marcar.ExecSql();
}

// Serves the statements whose only parameter is EXECUCAO and that return no rows.
void Executar(db::PgConnection& sessao, const char* sql, std::int64_t execucao) {
  db::Query q(sessao, sql);
  q.SetParam("EXECUCAO", execucao);
  q.ExecSql();
}

}  // namespace

DiarioExecucao::DiarioExecucao(db::PgConnection& destino) : sessao_(destino.ConnectAgain()) {}

DiarioExecucao::~DiarioExecucao() = default;

// The caller must already hold the target's lock, as IniciarMigracao does: a routine in progress
// in another run also has a start and no end, and would have its sequences set back while it draws
// from them.
void DiarioExecucao::Preparar() {
  sessao_->ExecuteDirect(kCriarTabelas);
  // The ids are gathered and the query goes out of scope before anything is changed, because
  // RestaurarRotina updates the very table the query reads, on the same session.
  std::vector<std::int64_t> pendentes;
  {
    db::Query q(*sessao_, kRotinasPendentes);
    for (q.Open(); !q.Eof(); q.Next()) pendentes.push_back(q.Field("id").AsInteger());
  }
  // If start 7 recorded a sequence at 100 and start 9 recorded it at 120, the list is 9, 7: the
  // sequence goes to 120 and then to 100, its value before either routine.
  for (const std::int64_t rotina : pendentes) RestaurarRotina(*sessao_, rotina);
}

std::optional<ExecucaoRegistrada> DiarioExecucao::BuscarInterrompida(
    const std::vector<Etapa>& etapas) {
  ExecucaoRegistrada r;
  {
    db::Query q(*sessao_, kInterrompida);
    q.Open();
    if (q.Eof()) return std::nullopt;
    r.id = q.Field("id").AsInteger();
    r.inicio = DataHora(q.Field("inicio").AsDateTime());
  }
  db::Query parametros(*sessao_, kParametros);
  parametros.SetParam("EXECUCAO", r.id);
  for (parametros.Open(); !parametros.Eof(); parametros.Next()) {
    const std::string nome = parametros.Field("nome").AsString();
    const std::string valor = parametros.Field("valor").AsString();
    // A recorded name that is neither a known box nor a known field is skipped, so such a row does
    // not prevent the run from being continued. Only "1" ticks a box, matching what Iniciar
    // writes.
    if (!ParametrosExecucao::NomeCaixa(nome).empty()) {
      r.parametros.Marcar(nome, valor == "1");
    } else if (!ParametrosExecucao::NomeCampo(nome).empty()) {
      r.parametros.DefinirCampo(nome, valor);
    }
  }
  db::Query decisoes(*sessao_, kDecisoes);
  decisoes.SetParam("EXECUCAO", r.id);
  for (decisoes.Open(); !decisoes.Eof(); decisoes.Next()) {
    r.decisoes[static_cast<int>(decisoes.Field("etapa").AsInteger())] =
        decisoes.Field("executar").AsBoolean();
  }
  db::Query concluidas(*sessao_, kConcluidas);
  concluidas.SetParam("EXECUCAO", r.id);
  for (concluidas.Open(); !concluidas.Eof(); concluidas.Next()) {
    r.concluidas.emplace(static_cast<int>(concluidas.Field("etapa").AsInteger()),
                         static_cast<int>(concluidas.Field("rotina").AsInteger()));
  }
  // Steps and routines are known by their positions in etapas, so reordering that list would match
  // recorded ends to the wrong routines. The search stops at the first ticked step with an
  // unfinished routine: if step 2 has routines 0 and 1 and only (2, 0) is recorded, step 2 gives
  // the caption.
  for (std::size_t i = 0; i < etapas.size() && r.funcionalidade.empty(); ++i) {
    const auto etapa = static_cast<int>(i);
    if (!r.parametros.Marcado(etapas[i].caixa)) continue;
    const auto decisao = r.decisoes.find(etapa);
    // Only a recorded refusal rules the step out. With no recorded answer the step was not decided
    // yet and still counts as work to do.
    if (decisao != r.decisoes.end() && !decisao->second) continue;
    for (std::size_t j = 0; j < etapas[i].rotinas.size(); ++j) {
      if (!r.Concluida(etapa, static_cast<int>(j))) {
        r.funcionalidade = etapas[i].funcionalidade;
        break;
      }
    }
  }
  if (r.funcionalidade.empty()) {
    // Stopped after its last step: nothing is left to do.
    Executar(*sessao_, kEncerrar, r.id);
    return std::nullopt;
  }
  return r;
}

void DiarioExecucao::Descartar(std::int64_t id) {
  Executar(*sessao_, kDescartar, id);
}

void DiarioExecucao::Iniciar(const ParametrosExecucao& parametros) {
  {
    db::Query q(*sessao_, kNovaExecucao);
    q.Open();
    // Read before the parameters are written, because each of their rows carries this id.
    id_ = q.Field("id").AsInteger();
  }
  const auto st = sessao_->Prepare(kGravarParametro);
  db::PendingWrites linhas(*sessao_);
  auto gravar = [&](const std::string& nome, const std::string& valor) {
    linhas.Hold(*st, {db::Value(id_), db::Value(nome), db::Value(valor)});
  };
  // Unticked boxes are written too, as "0", so the record holds the full set of choices and not
  // just the ticked ones.
  for (const auto& c : CaixasOpcao()) gravar(c.nome, parametros.Marcado(c.nome) ? "1" : "0");
  for (const char* c : CaixasParametro()) gravar(c, parametros.Marcado(c) ? "1" : "0");
  for (const auto& c : CamposParametro()) gravar(c.nome, parametros.Campo(c.nome));
  linhas.Apply();
}

void DiarioExecucao::Retomar(const ExecucaoRegistrada& execucao) {
  // Taking over the old id puts new ends beside the earlier ones, so after a second stop
  // BuscarInterrompida sees the routines finished in both attempts.
  id_ = execucao.id;
  Executar(*sessao_, kRetomar, id_);
}

void DiarioExecucao::RegistrarDecisao(int etapa, bool executar) {
  db::Query q(*sessao_, kDecisao);
  q.SetParam("EXECUCAO", id_);
  q.SetParam("ETAPA", etapa);
  q.SetParam("EXECUTAR", executar);
  q.ExecSql();
}

// The statement inserts but also returns the new row's id, so it is opened like a query. That id
// replaces the previous routine's, and from here on RestaurarSequencias refers to this start.
void DiarioExecucao::IniciarRotina(int etapa, int rotina) {
  db::Query q(*sessao_, kNovaRotina);
  q.SetParam("EXECUCAO", id_);
  q.SetParam("ETAPA", etapa);
  q.SetParam("ROTINA", rotina);
  q.Open();
  rotina_atual_ = q.Field("id").AsInteger();
}

// For run 12, step 3, routine 0 the text ends in "values (12, 3, 0)". The id is fixed when the
// text is built, so Iniciar or Retomar must have run before.
std::string DiarioExecucao::TextoConclusao(int etapa, int rotina) const {
  return kConclusao + std::to_string(id_) + ", " + std::to_string(etapa) + ", " +
         std::to_string(rotina) + ")";
}

void DiarioExecucao::MarcarConcluida(int etapa, int rotina) {
  // The same statement as the one given to the routine's unit, here run on the journal's session
  // and so independent of that unit.
  sessao_->ExecuteDirect(TextoConclusao(etapa, rotina));
}

bool DiarioExecucao::RestaurarSequencias() {
  // Zero means no routine has begun through this object, so there is nothing to set back and that
  // counts as success.
  if (rotina_atual_ == 0) return true;
  try {
    RestaurarRotina(*sessao_, rotina_atual_);
    return true;
  } catch (const std::exception&) {
    // The start stays unmarked, so Preparar finds it again as long as no end is recorded for that
    // routine.
    return false;
  }
}

std::vector<std::string> DiarioExecucao::Respostas(int etapa, int rotina) {
  db::Query q(*sessao_, kRespostas);
  q.SetParam("EXECUCAO", id_);
  q.SetParam("ETAPA", etapa);
  q.SetParam("ROTINA", rotina);
  std::vector<std::string> r;
  for (q.Open(); !q.Eof(); q.Next()) r.push_back(q.Field("texto").AsString());
  return r;
}

// The key of run, step, routine and ordem refuses a second answer at the same position, so new
// answers must be numbered after those Respostas returned.
void DiarioExecucao::RegistrarResposta(int etapa, int rotina, int ordem, const std::string& texto) {
  db::Query q(*sessao_, kResposta);
  q.SetParam("EXECUCAO", id_);
  q.SetParam("ETAPA", etapa);
  q.SetParam("ROTINA", rotina);
  q.SetParam("ORDEM", ordem);
  q.SetParam("TEXTO", texto);
  q.ExecSql();
}

void DiarioExecucao::Encerrar() {
  // Setting fim is what keeps BuscarInterrompida from offering this run again.
  Executar(*sessao_, kEncerrar, id_);
}

}  // namespace run
