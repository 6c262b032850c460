#pragma once
// Shared look-ups of the address routines and of the routines that need a
// branch: neighbourhoods and cities found by name or created under the
// calling routine's counter, the state-list test, and the branch guarantee.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/pg_connection.h"
#include "db/query.h"

namespace services {

// The abbreviations a state column accepts: the 27 federative units, "EX"
// and "UF".
inline constexpr std::string_view kListaEstados =
    "AC,AL,AM,AP,BA,CE,DF,ES,EX,GO,MA,MG,MS,MT,PA,PB,PE,PI,PR,RJ,RN,RO,RR,RS,SC,SE,SP,TO,UF";

// True when `sigla`, untrimmed, is not empty and occurs anywhere in
// kListaEstados (case-sensitive containment: "MG", "S" and "G," pass; "mg",
// "MG " and "XX" fail). Stored data relies on this test as it is, so it is
// not narrowed to whole items. A null source value reads as "" and fails.
bool SiglaEstadoValida(std::string_view sigla);

// The unit abbreviations of UNIDADE, in the form the server compares them.
std::unordered_set<std::string> CarregarSiglasUnidade(db::PgConnection& destino);

// The migrated customers by source code (CODIGOCLIENTEFC -> CODIGOCLIENTE).
// Several customers under one source code: the first the server gives.
std::unordered_map<std::int64_t, std::int64_t> CarregarClientesPorCodigoFc(
    db::PgConnection& destino);

// What follows the insert of a new neighbourhood or city.
enum class AposCriar {
  // "commit work": the new row, and all written before it, is durable at
  // once, whatever the transaction depth.
  kCommitWork,
  // Nothing: the row goes with the routine's own commit (the agreements).
  kSemCommit,
};

// Created once per routine run on the target connection: holds the
// routine's prepared statements and remembers the answers it has had. A
// name found or created is answered from memory afterwards: the target
// receives no other writes to BAIRRO, CIDADE or FILIAL during a run, so the
// remembered code is the one the database would give. After a rollback
// that may have undone a creation, call Esquecer() before going on.
class BuscasDestino {
 public:
  explicit BuscasDestino(db::PgConnection& destino, AposCriar apos_criar = AposCriar::kCommitWork);

  // The code of the neighbourhood named exactly `nome` (plain, case- and
  // blank-sensitive equality; trimming is the caller's choice). When there
  // is none, `contador` goes up by one and a BAIRRO row with that code and
  // the first 50 characters of `nome` is inserted; the result is the new
  // code. `antes_de_criar` runs once the name is known to be new, before
  // the row is inserted. Database errors reach the caller.
  std::int64_t BuscarOuCriarBairro(const std::string& nome, std::int64_t& contador,
                                   const std::function<void()>& antes_de_criar = {});
  // The same for CIDADE.
  std::int64_t BuscarOuCriarCidade(const std::string& nome, std::int64_t& contador,
                                   const std::function<void()>& antes_de_criar = {});

  // Where the counters start: the highest code in BAIRRO / CIDADE, 0 for an
  // empty table (qu_ProximoBairro, qu_ProximaCidade). Errors reach the
  // caller.
  std::int64_t MaiorCodigoBairro();
  std::int64_t MaiorCodigoCidade();

  // Inserts branch `codigo`, named "FILIAL - <codigo>", when the target
  // lacks it; does nothing for 0 or less. Neither begins nor commits a
  // transaction: the insert goes with the caller's next commit.
  void GarantirFilial(std::int64_t codigo);

  // Whether the code of a neighbourhood or city of that name is answered
  // from memory, without asking the database.
  bool ConheceBairro(const std::string& nome) const;
  bool ConheceCidade(const std::string& nome) const;

  // Drops every remembered answer; the next calls ask the database again.
  void Esquecer();

 private:
  struct Cadastro {
    Cadastro(db::PgConnection& destino, const std::string& sql_busca, std::string parametro_busca,
             const std::string& sql_insercao, const std::string& sql_maior, std::size_t largura);
    std::size_t largura_nome;  // of the name column
    db::Query busca;
    std::string parametro;  // the look-up's name parameter
    db::Query insercao;
    db::Query maior;
    std::unordered_map<std::string, std::int64_t> codigos;  // by FormaNoDestino(nome)
  };

  std::int64_t BuscarOuCriar(Cadastro& cadastro, const std::string& nome, std::int64_t& contador,
                             const std::function<void()>& antes_de_criar);
  static std::int64_t Maior(Cadastro& cadastro);

  db::PgConnection& destino_;
  AposCriar apos_criar_;
  Cadastro bairros_;
  Cadastro cidades_;
  db::Query busca_filial_;
  db::Query insercao_filial_;
  std::unordered_set<std::int64_t> filiais_existentes_;
};

// The statements the look-ups above run on the target.
std::vector<std::string> SentencasBuscas();

}  // namespace services
