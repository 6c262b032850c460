#include "routine/leitura_adiante.h"

#include "db/error.h"
#include "platform/interrupcao.h"

namespace migrations {

// Only a db::Error becomes null; another exception passes through to the caller.
std::unique_ptr<db::FbConnection> OutraConexaoOrigem(const db::FbConnection& origem) {
  std::unique_ptr<db::FbConnection> outra;
  try {
    outra = origem.ConnectAgain();
  } catch (const db::Error&) {
  }
  // The client library may set up its signal handlers again.
  services::InstalarTratadoresSinal();
  return outra;
}

LeituraAdiante::LeituraAdiante(db::FbConnection& origem, std::string sql)
    : origem_(origem),
      sql_(std::move(sql)),
      propria_(OutraConexaoOrigem(origem)),
      consulta_(propria_ ? *propria_ : origem, sql_) {
  // `propria_` still being null here means `consulta_` was built over the shared attachment.
  consulta_.SetReadAhead(propria_ != nullptr);
}

std::int64_t ContarNaOrigem(db::FbConnection& origem, const std::string& contagem,
                            const db::Query* parametros) {
  db::Query q(origem, contagem);
  if (parametros != nullptr) {
    for (const auto& [nome, valor] : parametros->params()) q.SetParam(nome, valor);
  }
  q.Open();
  return q.Eof() ? 0 : q.FieldAt(0).AsInteger();
}

void LeituraAdiante::Abrir() {
  if (!propria_) {
    consulta_.Open();
    return;
  }
  contagem_ = std::async(std::launch::async, [this] { return ContarAgora(); });
  try {
    consulta_.Open();
  } catch (...) {
    contagem_.wait();
    contagem_ = {};
    throw;
  }
  contagem_.wait();
}

std::int64_t LeituraAdiante::Contar() {
  return contagem_.valid() ? contagem_.get() : ContarAgora();
}

std::int64_t LeituraAdiante::ContarAgora() const {
  return ContarNaOrigem(origem_, db::CountingSql(sql_), &consulta_);
}

}  // namespace migrations
