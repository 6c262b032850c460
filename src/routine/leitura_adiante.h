#pragma once
// A source reading fetched ahead: its rows are read on a thread of their
// own, over an attachment of their own, while the routine writes the rows
// before them; the routine's attachment stays free for its count. Where
// the source refuses a second attachment, the routine's serves the reading
// row by row.
#include <cstdint>
#include <future>
#include <memory>
#include <string>

#include "db/fb_connection.h"
#include "db/query.h"

namespace migrations {

// A second attachment to the source (its own transaction), or null where
// the source refuses it.
std::unique_ptr<db::FbConnection> OutraConexaoOrigem(const db::FbConnection& origem);

// The number a counting statement gives, on the source attachment `origem`
// (0 when it gives no row), with the parameters of `parametros` when given.
std::int64_t ContarNaOrigem(db::FbConnection& origem, const std::string& contagem,
                            const db::Query* parametros = nullptr);

class LeituraAdiante {
 public:
  LeituraAdiante(db::FbConnection& origem, std::string sql);
  LeituraAdiante(const LeituraAdiante&) = delete;
  LeituraAdiante& operator=(const LeituraAdiante&) = delete;

  db::Query& consulta() { return consulta_; }
  // Opens the reading. Where it has an attachment of its own, its rows are
  // counted on the routine's meanwhile, so that the source sorts and counts
  // at once; the routine's attachment is free again on return. A failure
  // to open is raised here, one of the count by Contar.
  void Abrir();
  // The rows the reading gives, counted on the routine's attachment by
  // counting the reading itself, with its parameters: the count Abrir
  // made, or one made now.
  std::int64_t Contar();

 private:
  // The count of the reading, made now on the routine's attachment.
  std::int64_t ContarAgora() const;

  db::FbConnection& origem_;
  const std::string sql_;
  std::unique_ptr<db::FbConnection> propria_;
  db::Query consulta_;  // after the attachment it reads over
  std::future<std::int64_t> contagem_;
};

}  // namespace migrations
