#include "services/conexoes.h"

#include "services/interrupcao.h"

#include "db/error.h"

namespace services {

bool LerConfiguracao(const std::filesystem::path& caminho, Configuracao& cfg, Interacao& ui) {
  cfg = LerArquivoConfiguracao(caminho);
  if (ConfiguracaoValida(cfg)) return true;
  ui.Mensagem(kMsgConfigIncompleta);
  return false;
}

bool ConectarBaseOrigem(db::FbConnection& origem, const Configuracao& cfg, Interacao& ui) {
  if (!ConfiguracaoValida(cfg)) {
    ui.Mensagem(kMsgConfigIncompleta);
    return false;
  }
  if (origem.connected()) return true;
  try {
    origem.Connect(ParametrosOrigem(cfg));
  } catch (const db::Error& e) {
    // The client library may have set up its handlers before failing.
    InstalarTratadoresSinal();
    ui.Mensagem(std::string(kMsgConexaoFalhou) + e.what());
    return false;
  }
  // The source's client library installs signal handlers of its own on
  // first use, which would shut it down under the running program: ours
  // take their place again.
  InstalarTratadoresSinal();
  return true;
}

bool ConectarBaseDestino(db::PgConnection& destino, const std::filesystem::path& caminho,
                         Configuracao& cfg, Interacao& ui) {
  if (!LerConfiguracao(caminho, cfg, ui)) return false;
  if (destino.connected()) return true;
  const db::PgSettings parametros = ParametrosDestino(cfg);
  try {
    destino.Connect(parametros);
    return true;
  } catch (const db::ConnectionError& e) {
    ui.Mensagem(std::string(kMsgConexaoFalhou) + e.what());
    return false;
  }
}

void ConectarBases(db::FbConnection& origem, db::PgConnection& destino,
                   const std::filesystem::path& caminho, Configuracao& cfg, Interacao& ui) {
  if (!ConfiguracaoValida(cfg)) {
    ui.Mensagem(kMsgConfigIncompleta);
    return;
  }
  ConectarBaseOrigem(origem, cfg, ui);
  ConectarBaseDestino(destino, caminho, cfg, ui);
}

}  // namespace services
