#pragma once
// A connection to one of the two databases was lost in the middle of a run
// (a server stopped or killed, a session cut off). It is a stop, not an
// error a routine handles: the routine in progress is undone whole and the
// run ends, to be continued once the connection is back.
#include <stdexcept>
#include <string>

namespace services {

class ConexaoPerdida : public std::runtime_error {
 public:
  // `base`: "origem" or "destino"; `causa`: the database's own text.
  ConexaoPerdida(const std::string& base, const std::string& causa)
      : std::runtime_error("A conexão com a base de " + base +
                           " foi perdida. A etapa em andamento foi desfeita; as etapas "
                           "concluídas antes dela ficam gravadas. Restabeleça a conexão e "
                           "continue a execução (Iniciar Migração, ou projetoimp --continuar).\n" +
                           causa) {}
};

}  // namespace services
