/*
 * Merges three readings sorted by customer code into one row per customer. Abrir hands over one
 * attachment per reading and the constructor opens all three; Fetch then takes the next customer
 * and moves the other two readings up to its code. After a db::Error the object turns to the
 * joined query and stays with it. dados_, the count of rows given so far, is what lets the second
 * way resume where the first stopped.
 */
#include "migrations/people/leitura_clientes.h"

#include <string>
#include <utility>

#include "db/error.h"
#include "db/named_params.h"
#include "db/read_ahead.h"
#include "migrations/people/cliente_sql.h"
#include "routine/leitura_adiante.h"

namespace migrations {
namespace origem = sql::origem;

std::unique_ptr<LeituraClientes> LeituraClientes::Abrir(const db::FbConnection& origem) {
  std::array<std::unique_ptr<db::FbConnection>, 3> conexoes;
  for (auto& c : conexoes) {
    c = OutraConexaoOrigem(origem);
    if (!c) return nullptr;
  }
  try {
    return std::unique_ptr<LeituraClientes>(new LeituraClientes(std::move(conexoes)));
  } catch (const db::Error&) {
    // The joined reading then opens as before, and fails, if it does, as
    // it always failed.
    return nullptr;
  }
}

LeituraClientes::LeituraClientes(std::array<std::unique_ptr<db::FbConnection>, 3> conexoes)
    : conexoes_(std::move(conexoes)) {
  const char* textos[] = {origem::kClientesSemJuncao, origem::kClientesPessoaFisica,
                          origem::kClientesPessoaJuridica};
  std::unique_ptr<db::Cursor>* cursores[] = {&clientes_, &fisica_.cursor, &juridica_.cursor};
  for (std::size_t i = 0; i < conexoes_.size(); ++i) {
    sentencas_[i] = conexoes_[i]->Prepare(textos[i]);
    *cursores[i] = std::make_unique<db::ReadAheadCursor>(sentencas_[i]->Open({}));
  }
  // This order must match the one in which Fetch appends: document, then RG.
  colunas_ = clientes_->columns();
  colunas_.push_back(db::Column{"CLI_CPF_CNPJ", std::nullopt});
  colunas_.push_back(fisica_.cursor->columns().at(2));
}

LeituraClientes::~LeituraClientes() = default;

// Moves forward only, so the codes asked for must not decrease. With rows 3 and 7, asking for 5
// reads up to 7 and returns false; 7 stays held and answers a later request for 7.
bool LeituraClientes::Alcancar(Juntada& j, std::int64_t codigo) {
  while (!j.fim && (!j.lida || j.codigo < codigo)) {
    if (!j.cursor->Fetch(j.linha)) {
      j.fim = true;
      break;
    }
    j.lida = true;
    j.codigo = j.linha.at(0).AsInteger();
  }
  return !j.fim && j.codigo == codigo;
}

bool LeituraClientes::Fetch(std::vector<db::Value>& row) {
  if (juncao_cursor_) return DaJuncao(row);
  try {
    if (!clientes_->Fetch(row)) return false;
    const std::int64_t codigo = row.at(0).AsInteger();
    db::Value documento;
    db::Value rg;
    if (Alcancar(fisica_, codigo)) {
      documento = fisica_.linha.at(1);
      rg = fisica_.linha.at(2);
    }
    // COALESCE(c1.NR_CPF, c2.NR_CNPJ)
    if (documento.IsNull() && Alcancar(juridica_, codigo)) documento = juridica_.linha.at(1);
    row.push_back(std::move(documento));
    row.push_back(std::move(rg));
  } catch (const db::Error&) {
    // The failed row is not yet in dados_, so the join reads it again; DaJuncao overwrites
    // whatever was left in it.
    PassarAJuncao();
    return DaJuncao(row);
  }
  ++dados_;
  return true;
}

void LeituraClientes::PassarAJuncao() {
  clientes_.reset();
  fisica_.cursor.reset();
  juridica_.cursor.reset();
  juncao_ = conexoes_[0]->Prepare(origem::qu_dadoscliente);
  juncao_cursor_ = juncao_->Open({});
  db::NameIndex deles;
  const std::vector<db::Column>& colunas = juncao_cursor_->columns();
  for (std::size_t i = 0; i < colunas.size(); ++i) deles.Add(colunas[i].name, i);
  posicao_na_juncao_.clear();
  for (const db::Column& c : colunas_) {
    const auto i = deles.Find(c.name);
    if (!i) throw db::Error("a coluna " + c.name + " falta em qu_dadoscliente");
    posicao_na_juncao_.push_back(*i);
  }
  std::vector<db::Value> pulada;
  // Skipping by count works because both readings order by CD_CLIENTE: after 2 rows given, 2 are
  // dropped and the third comes next.
  for (std::int64_t n = 0; n < dados_ && juncao_cursor_->Fetch(pulada); ++n) {
  }
}

bool LeituraClientes::DaJuncao(std::vector<db::Value>& row) {
  std::vector<db::Value> linha;
  if (!juncao_cursor_->Fetch(linha)) return false;
  row.resize(posicao_na_juncao_.size());
  for (std::size_t i = 0; i < posicao_na_juncao_.size(); ++i) {
    // The join has CLI_CPF_CNPJ at 2 and CLI_ENDERECO at 4; here they belong at 14 and 2.
    row[i] = std::move(linha.at(posicao_na_juncao_[i]));
  }
  ++dados_;
  return true;
}

}  // namespace migrations
