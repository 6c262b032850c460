/*
 * Prepares the target for migration and decides whether a step may run. Preparation sets the
 * schema, creates a catalogue view, adds the units that are not there yet and, when the control
 * table is absent, creates the control tables and empties the migrated ones in one unit of work.
 * Later, a step's code is checked against its stored dependencies and its imported flag, and a
 * repeated import first deletes the step's rows. The codes in the constant tables tie all this
 * together: control rows, dependencies and clean-ups refer to the same numbers.
 */
#include "run/controle_migracao.h"

#include <array>
#include <exception>
#include <span>

#include "db/query.h"
#include "platform/interrupcao.h"
#include "schema/codigos.h"

namespace run {

namespace {

// ---- Texts of this module -------------------------------------------------

constexpr const char* kSearchPath = "set search_path = data";

// Gives one row per column of each relation in the catalogue. CREATE OR REPLACE lets every run
// issue it again.
constexpr const char* kViewDadosBanco =
    "   CREATE OR REPLACE VIEW DadosBanco AS\n"
    "   SELECT \n"
    "   TRIM(c.relname) AS NomeTabela, \n"
    "   TRIM(a.attname) AS NomeColuna  \n"
    "   FROM pg_class c  \n"
    "   LEFT JOIN pg_attribute a ON c.oid = a.attrelid";

// The abbreviation is pasted between the quotes, so the entries of kUnidades must not contain a
// quote.
constexpr const char* kSelectUnidade = "select * from unidade where siglaUnidade = '";
constexpr const char* kInsertUnidade =
    "insert into unidade (descricaoUnidade, siglaUnidade, tipoUnidade) values ('";

struct Unidade {
  const char* sigla;
  const char* descricao;
};
constexpr std::array<Unidade, 4> kUnidades{{
    {"un", "Unidade"},
    {"%", "Porcentagem"},
    {"ovl", "Óvulo"},
    {"cap", "Cápsula"},
}};

// The name is in lower case because PostgreSQL folds the unquoted CONTROLEMIGRACAO of the create
// statement to lower case in its catalogue.
constexpr const char* kExisteControle =
    " select 1 T from dadosbanco where nometabela = 'controlemigracao' limit 1 ";

constexpr const char* kCreateControle =
    "CREATE TABLE CONTROLEMIGRACAO (\n"
    "  CODIGO integer NOT NULL,\n"
    "  SEQUENCIA integer,\n"
    "  DESCRICAO character varying(70),\n"
    "  IMPORTADO boolean DEFAULT false,\n"
    "  RE_IMPORTA boolean,\n"
    "  DT_MIGRACAO timestamp without time zone,\n"
    "  CONSTRAINT PK_DADO PRIMARY KEY (CODIGO)\n"
    ");\n";
// IMPORTADO is not among the columns, so its default applies and every step starts as not
// imported.
constexpr const char* kInsertControle =
    "INSERT INTO CONTROLEMIGRACAO (CODIGO, SEQUENCIA, DESCRICAO, RE_IMPORTA) VALUES (";

struct LinhaControle {
  int codigo;
  int sequencia;
  const char* descricao;
  bool re_importa;
};
// The first number is the key that the dependencies, the clean-ups and the flag queries use; the
// second is only stored. They differ for some steps: FORNECEDOR has code 12 and sequence 2. The
// sequence is not unique either, as codes 18 and 19 both carry 18.
constexpr std::array<LinhaControle, 20> kLinhasControle{{
    {1, 13, "ATUALIZAR PRECO", true},
    {2, 1, "GRUPO", true},
    {3, 3, "PRODUTO", true},
    {4, 4, "MEDICO", true},
    {5, 5, "CLIENTE", true},
    {6, 6, "FORMULA PADRAO", true},
    {7, 7, "LOTE", true},
    {8, 8, "LOTE HOMEOPATIA", true},
    {9, 9, "LOTE SEMI ACABADO", true},
    {10, 10, "LOTE EMBALAGEM", true},
    {11, 11, "VENDA", true},
    {12, 2, "FORNECEDOR", true},
    {13, 12, "CONVENIO", true},
    {14, 14, "DESCRICAO ROTULO", true},
    {15, 15, "ESTOQUE MINIMO", true},
    {16, 16, "INCOMPATIBILIDADE", true},
    {17, 17, "ENDERECO ENTREGA CLIENTE", true},
    {18, 18, "ACERTA SINONIMOS", true},
    {19, 18, "DEFINIR LOTE EM ORDEM", true},
    {20, 20, "LOTE EM USO", true},
}};

// Both columns refer to CONTROLEMIGRACAO, so that table and its rows must exist before this one is
// filled.
constexpr const char* kCreateDependencia =
    "CREATE TABLE CONTROLEMIGRACAODEPENDENCIA (\n"
    "  CODIGOMIGRACAO integer,\n"
    "  CODIGODEPENDENCIA integer NOT NULL,\n"
    "  CONSTRAINT FK_CONTROLEMIGRACAO FOREIGN KEY (CODIGOMIGRACAO)\n"
    "    REFERENCES CONTROLEMIGRACAO (codigo) MATCH SIMPLE\n"
    "    ON UPDATE NO ACTION ON DELETE NO ACTION,\n"
    "  CONSTRAINT FK_CONTROLEDEPENDENCIA FOREIGN KEY (CODIGODEPENDENCIA)\n"
    "    REFERENCES CONTROLEMIGRACAO (codigo) MATCH SIMPLE\n"
    "    ON UPDATE NO ACTION ON DELETE NO ACTION\n"
    ");\n";
constexpr const char* kInsertDependencia =
    "INSERT INTO CONTROLEMIGRACAODEPENDENCIA (CODIGOMIGRACAO, CODIGODEPENDENCIA) VALUES (";

// `migracao` may run only once `dependencia` is imported: {7, 3} and {7, 12} make code 7 wait for
// codes 3 and 12. Both numbers must be codes in kLinhasControle, or the foreign keys refuse the
// insert.
struct Dependencia {
  int migracao;
  int dependencia;
};
// Pairs of a code with itself are stored too; the check skips them.
constexpr std::array<Dependencia, 38> kDependencias{{
    {1, 3},  {2, 2},  {3, 2},   {3, 12},  {4, 4},  {5, 5},   {6, 3},   {7, 3},   {7, 12}, {8, 3},
    {8, 7},  {8, 12}, {9, 3},   {9, 7},   {9, 12}, {10, 3},  {10, 7},  {10, 12}, {11, 2}, {11, 3},
    {11, 4}, {11, 5}, {11, 6},  {11, 12}, {11, 7}, {12, 12}, {13, 13}, {14, 3},  {15, 3}, {16, 3},
    {17, 5}, {18, 3}, {19, 12}, {19, 7},  {19, 3}, {20, 12}, {20, 3},  {20, 7},
}};

// The first-run clean-up keeps the groups (code 2 is not among
// kCodigosLimpeza), so "Grupos" is left out of the notice: it must announce
// only what is really removed.
constexpr const char* kAvisoLimpeza =
    "É necessário limpar alguns dados da base para posteriormente efetuar a migração de dados! \n"
    "Os dados a serem removidos estão vinculados as seguintes funcionalidades: \n"
    "\n"
    "Fornecedores \n"
    "Produtos \n"
    "Médicos \n"
    "Clientes \n"
    "Vendas \n"
    "Fórmula Padrão \n"
    "Lotes";
// Cleaned in this order: code 12 empties LOTE before code 3 deletes PRODUTO. Some tables come up
// under several codes, and deleting from them again finds nothing left.
constexpr std::array<int, 7> kCodigosLimpeza{12, 3, 4, 5, 11, 6, 7};

constexpr const char* kAvisoRemovendo = "Removendo dados...";
constexpr const char* kAvisoValidando = "Validando Importação...";
constexpr const char* kErroQuery = "ERRO AO EXECUTAR QUERY!";
constexpr const char* kTituloAviso = "Aviso";
constexpr const char* kPerguntaReimportar = "' já foi importada. Deseja refazer o processo?";
constexpr const char* kJaImportada = "' já foi importada!";
constexpr const char* kFuncionalidade = "Funcionalidade '";
constexpr const char* kDependenciaPendente =
    "A funcionalidade não pode ser migrada pois depende de outras funcionalidades ainda não "
    "processadas";

constexpr const char* kSelectImportado = " SELECT IMPORTADO FROM CONTROLEMIGRACAO WHERE CODIGO = ";
constexpr const char* kSelectReimporta = " SELECT RE_IMPORTA FROM CONTROLEMIGRACAO WHERE CODIGO = ";
constexpr const char* kSelectDependencias =
    "select * from CONTROLEMIGRACAODEPENDENCIA WHERE codigoMigracao = ";
// Without the inequality a step paired with itself, such as {4, 4}, could not have its first
// import, since it would wait for its own flag. "Order by 2" sorts by the dependency's code, the
// table's second column.
constexpr const char* kFiltroDependencias = " and codigoDependencia <> codigoMigracao Order by 2";
constexpr const char* kMarcarImportado =
    " UPDATE CONTROLEMIGRACAO SET IMPORTADO = TRUE WHERE CODIGO = ";
// A statement without effect, so that a code with no clean-up still gives the caller valid SQL to
// execute.
constexpr const char* kSemLimpeza = "SELECT 1";

// What the clean-up of one code deletes and which sequences it restarts.
struct Limpeza {
  int codigo;
  // Deleted in the order listed, so rows that belong to others go first: ITEMFORMULAPADRAO before
  // FORMULAPADRAO, for example. The spans only point at the arrays below, which must therefore
  // outlive the table.
  std::span<const char* const> tabelas;
  std::span<const char* const> sequencias;
};

// Products go before their groups, so this list is the product list with GRUPO at the end.
constexpr std::array<const char*, 6> kTabelasGrupo{
    "ITEMFORMULAPADRAO", "FORMULAPADRAO", "EXCIPIENTE", "SINONIMO", "PRODUTO", "GRUPO"};
constexpr std::array<const char*, 3> kSequenciasGrupo{"PROXIMA_FORMULAPADRAO", "PROXIMO_PRODUTO",
                                                      "PROXIMO_GRUPO"};
constexpr std::array<const char*, 5> kTabelasProduto{"ITEMFORMULAPADRAO", "FORMULAPADRAO",
                                                     "EXCIPIENTE", "SINONIMO", "PRODUTO"};
constexpr std::array<const char*, 2> kSequenciasProduto{"PROXIMA_FORMULAPADRAO", "PROXIMO_PRODUTO"};
// A sale formula's packaging rows go with its items (EMBALAGEMFORMULA has
// no foreign key to hold them back): removing the formulas without them
// leaves rows a new run collides with.
constexpr std::array<const char*, 6> kTabelasMedico{"itemFormulaVenda", "EMBALAGEMFORMULA",
                                                    "formulavenda",     "especialidadeMedico",
                                                    "especialidade",    "MEDICO"};
constexpr std::array<const char*, 1> kSequenciasMedico{"PROXIMO_MEDICO"};
// Removing customers takes their sales with them, and so the sales' sequence restarts too.
constexpr std::array<const char*, 7> kTabelasCliente{
    "itemFormulaVenda", "EMBALAGEMFORMULA",         "formulavenda", "venda",
    "paciente",         "CLIENTE_ENDERECO_ENTREGA", "CLIENTE"};
constexpr std::array<const char*, 2> kSequenciasCliente{"PROXIMA_VENDA", "PROXIMO_CLIENTE"};
constexpr std::array<const char*, 2> kTabelasFormula{"ITEMFORMULAPADRAO", "FORMULAPADRAO"};
constexpr std::array<const char*, 1> kSequenciasFormula{"PROXIMA_FORMULAPADRAO"};
constexpr std::array<const char*, 1> kTabelasLote{"LOTE"};
constexpr std::array<const char*, 1> kSequenciasLote{"PROXIMO_LOTE"};
constexpr std::array<const char*, 5> kTabelasVenda{"itemFormulaVenda", "EMBALAGEMFORMULA",
                                                   "formulavenda", "venda", "POSOLOGIA"};
constexpr std::array<const char*, 2> kSequenciasVenda{"PROXIMO_POSOLOGIA", "PROXIMA_VENDA"};
// The supplier clean-up also empties LOTE, whose sequence restarts with it.
constexpr std::array<const char*, 3> kTabelasFornecedor{"LOTE", "FORNECEDORPRODUTO", "FORNECEDOR"};
constexpr std::array<const char*, 2> kSequenciasFornecedor{"PROXIMO_LOTE", "PROXIMO_FORNECEDOR"};

// A code without an entry here, such as 8 or 13, deletes nothing. A new entry needs its tables in
// deletion order and every sequence whose codes should begin again at 1.
constexpr std::array<Limpeza, 8> kLimpezas{{
    {2, kTabelasGrupo, kSequenciasGrupo},
    {3, kTabelasProduto, kSequenciasProduto},
    {4, kTabelasMedico, kSequenciasMedico},
    {5, kTabelasCliente, kSequenciasCliente},
    {6, kTabelasFormula, kSequenciasFormula},
    {7, kTabelasLote, kSequenciasLote},
    {11, kTabelasVenda, kSequenciasVenda},
    {12, kTabelasFornecedor, kSequenciasFornecedor},
}};

// ---- Composition ----------------------------------------------------------

std::string TextoCriacaoControle() {
  // Builds one text of many statements, the table first and then its rows. Code 12 adds the values
  // (12, 2, 'FORNECEDOR', true). Descriptions are pasted between quotes, so they must not contain
  // one.
  std::string sql = kCreateControle;
  for (const auto& l : kLinhasControle) {
    sql += kInsertControle + std::to_string(l.codigo) + ", " + std::to_string(l.sequencia) + ", '" +
           l.descricao + "', " + (l.re_importa ? "true" : "false") + ");\n";
  }
  return sql;
}

std::string TextoCriacaoDependencia() {
  std::string sql = kCreateDependencia;
  for (const auto& d : kDependencias) {
    sql += kInsertDependencia + std::to_string(d.migracao) + ", " + std::to_string(d.dependencia) +
           ");\n";
  }
  return sql;
}

// For code 7 the text deletes from LOTE and then restarts PROXIMO_LOTE at 1. An unknown code is no
// error: it falls through to kSemLimpeza.
std::string TextoLimpeza(int codigo) {
  for (const auto& l : kLimpezas) {
    if (l.codigo != codigo) continue;
    std::string sql;
    for (const char* t : l.tabelas) sql += std::string("  DELETE FROM ") + t + "; ";
    for (const char* s : l.sequencias) {
      sql += std::string("  ALTER SEQUENCE ") + s + " RESTART WITH 1; ";
    }
    return sql;
  }
  return kSemLimpeza;
}

// The first column named `campo` of the first row, as a boolean; no row or
// null reads as false.
bool LerBooleano(db::PgConnection& destino, const std::string& sql, const char* campo) {
  // The Eof test must come first, since without a row there is no field to read.
  db::Query q(destino, sql);
  q.Open();
  return !q.Eof() && q.Field(campo).AsBoolean();
}

}  // namespace

void ControleMigracao::PrepararBaseDestino() {
  // Goes first because the statements after it name their tables without a schema, and the view
  // has to exist before CriarControleMigracao queries it.
  ExecutarConsulta(kSearchPath);
  ExecutarConsulta(kViewDadosBanco);
  for (const auto& u : kUnidades) {
    db::Query existe(destino_, std::string(kSelectUnidade) + u.sigla + "' ");
    existe.Open();
    // A unit already there keeps its own description and type; only the abbreviation is compared.
    if (!existe.Eof()) continue;
    destino_.ExecuteDirect(std::string(kInsertUnidade) + u.descricao + "', '" + u.sigla + "', 0)");
  }
  CriarControleMigracao();
}

// A failure does not travel on: it is rolled back and shown, and the caller continues with its
// next statement. The rollback comes before the message, so no failed transaction stays open while
// the user reads it.
void ControleMigracao::ExecutarConsulta(const std::string& sql) {
  try {
    destino_.StartTransaction();
    destino_.ExecuteDirect(sql);
  } catch (const std::exception& e) {
    destino_.Rollback();
    ui_.Erro(std::string(kErroQuery) + "\n" + e.what());
  }
}

// The control table's presence is what tells a prepared target from a new one; when it is found,
// neither the tables nor the clean-up are touched.
void ControleMigracao::CriarControleMigracao() {
  {
    // The inner scope destroys this query before the unit of work begins.
    db::Query existe(destino_, kExisteControle);
    existe.Open();
    if (!existe.Eof()) return;
  }
  // The control tables and the clean-up become durable together: a
  // clean-up that fails (or a run stopped in the middle of it) leaves no
  // control tables, so the next run tries it again instead of mixing old
  // rows with migrated ones.
  destino_.BeginWorkUnit();
  try {
    destino_.ExecuteDirect(TextoCriacaoControle());
    // A commit point inside the unit: nothing is durable until CommitWorkUnit below.
    services::Confirmar(destino_);
    destino_.ExecuteDirect(TextoCriacaoDependencia());
    services::Confirmar(destino_);
    ConfirmarLimpeza();
    // The last chance for a signal to stop the run; raised here, it still reaches the handler that
    // abandons the unit.
    services::VerificarInterrupcao();
    destino_.CommitWorkUnit(false);
  } catch (...) {
    // Unlike ExecutarConsulta, the error goes on to the caller once the unit is undone, so the run
    // does not continue on a target without its control tables.
    destino_.AbandonWorkUnit();
    throw;
  }
}

// The notice only informs: there is no answer to test, and the deletion follows once it returns.
void ControleMigracao::ConfirmarLimpeza() {
  ui_.Mensagem(kAvisoLimpeza);
  for (int codigo : kCodigosLimpeza) LimparBaseDestino(codigo);
}

// All deletes and sequence restarts of one code go to the server as a single text between the
// start of the transaction and its commit point. Within the first-run unit that point is not yet
// durable.
void ControleMigracao::LimparBaseDestino(int codigo) {
  services::AvisoAberto aviso(ui_, kAvisoRemovendo);
  destino_.StartTransaction();
  destino_.ExecuteDirect(TextoLimpeza(codigo));
  services::Confirmar(destino_);
}

// True means the step may run now. Dependencies are tested before the imported flag, so a step
// with a pending one is refused without the question about importing again. With
// `valida_dependencia` false every test is skipped, and so are that question and the clean-up.
bool ControleMigracao::ValidarImportacao(int codigo, const std::string& funcionalidade,
                                         bool valida_dependencia) {
  services::AvisoAberto aviso(ui_, kAvisoValidando);
  if (!valida_dependencia) return true;
  if (!DependenciasAtendidas(codigo)) return false;
  // A first import returns here and deletes nothing.
  if (!JaImportado(codigo)) return true;

  // Hidden before the dialogs below; only the path that goes on to import shows it again.
  ui_.FecharProgresso();
  if (!PermiteReimportar(codigo)) {
    ui_.Mensagem(kFuncionalidade + funcionalidade + kJaImportada);
    return false;
  }
  if (!ui_.Pergunta(kTituloAviso, kFuncionalidade + funcionalidade + kPerguntaReimportar)) {
    // The progress window stays hidden until the next step shows it.
    return false;
  }
  // Runs only after the user agreed, and before the routine writes, so that the old rows are gone
  // by then. For a code without an entry in kLimpezas, such as 8, it executes "SELECT 1" and the
  // old rows stay.
  LimparBaseDestino(codigo);
  ui_.ExibirProgresso();
  return true;
}

bool ControleMigracao::JaImportado(int codigo) {
  return LerBooleano(destino_, kSelectImportado + std::to_string(codigo), "IMPORTADO");
}

// A null RE_IMPORTA or a code without a control row reads as false, which refuses the repetition.
bool ControleMigracao::PermiteReimportar(int codigo) {
  return LerBooleano(destino_, kSelectReimporta + std::to_string(codigo), "RE_IMPORTA");
}

// Tests direct dependencies only: code 6 asks for code 3, not for the codes that 3 itself depends
// on. A code with no other dependency passes, as the loop finds no row.
bool ControleMigracao::DependenciasAtendidas(int codigo) {
  db::Query deps(destino_, kSelectDependencias + std::to_string(codigo) + kFiltroDependencias);
  deps.Open();
  for (; !deps.Eof(); deps.Next()) {
    const auto dependencia = static_cast<int>(deps.Field("codigodependencia").AsInteger());
    // The first pending dependency ends the check, so the user sees one message however many are
    // missing. For code 7 with 3 imported and 12 not, the second row stops it.
    if (!JaImportado(dependencia)) {
      ui_.Mensagem(kDependenciaPendente);
      return false;
    }
  }
  return true;
}

// Sets the flag JaImportado reads, which opens the steps that depend on this code. A code without
// a control row updates nothing and raises no error.
void ControleMigracao::MarcarImportado(int codigo) {
  destino_.ExecuteDirect(kMarcarImportado + std::to_string(codigo));
  services::Confirmar(destino_);
}

}  // namespace run
