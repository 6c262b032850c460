#pragma once
// What a failure means for the technician. The common kinds of database and
// file failures are told in Portuguese, what happened and what to do, and
// the boxes show that before the failure's own text, which stays whole.
// Kinds are told by SQLSTATE (PostgreSQL) or gds code (Firebird) where the
// failure carries one, by the client's text otherwise (a connection that
// could not be opened, a file).
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace services {

enum class ClasseErro {
  kOutra,  // none below: the failure's text alone is shown
  kSemConexao,
  kConexaoPerdida,
  kAutenticacao,
  kTabelaAusente,
  kColunaAusente,
  kChaveEstrangeira,
  kBloqueio,
  kDiscoCheio,
  kSemPermissao,
};

struct Explicacao {
  ClasseErro classe = ClasseErro::kOutra;
  std::string resumo;    // a few words: "servidor não respondeu"
  std::string ocorrido;  // what happened, from a lower-case word
  std::string acao;      // what to do, likewise
  std::string ausente;   // the missing table or column, in capitals

  // "Ocorrido. Ação." on one line; empty for kOutra.
  std::string Texto() const;
};

Explicacao ExplicarErro(std::string_view sqlstate, const std::vector<std::int64_t>& gds,
                        std::string_view texto);
// Of any failure: a db::Error by its codes and text, anything else by its
// text. A lost connection of a run (ConexaoPerdida) and a stop already say
// what to do: kOutra.
Explicacao ExplicarErro(const std::exception& e);

// The explanation, a line break and `original`; `original` alone when there
// is no explanation.
std::string ComExplicacao(const Explicacao& explicacao, const std::string& original);
std::string ComExplicacao(const std::exception& e);

}  // namespace services
