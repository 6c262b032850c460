/*
 * Opens the source and target connections from the configuration and reports what went wrong. Each
 * attempt first checks the settings, then clears the caller's failure note, then connects unless
 * already open. A failed connection is explained, noted in the optional FalhaConexao and shown
 * through Interacao. ConectarBases runs both attempts, source first.
 */
#include "platform/conexoes.h"

#include "db/error.h"
#include "platform/explicacao_erro.h"
#include "platform/interrupcao.h"

namespace services {
namespace {

constexpr const char* kResumoConfigIncompleta = "Config.Ini precisa ser configurado";
constexpr const char* kResumoFalha = "falha ao conectar";

// Callers without a header to fill pass null, so every note goes through this test.
void Anotar(FalhaConexao* falha, FalhaConexao valor) {
  if (falha != nullptr) *falha = std::move(valor);
}

// Shows why the connection failed and notes it for the header.
void Falhou(const db::Error& e, Interacao& ui, FalhaConexao* falha) {
  // Both outputs share one text, but the header's summary falls back to kResumoFalha when no rule
  // explains the error.
  const Explicacao explicacao = ExplicarErro(e);
  const std::string texto = std::string(kMsgConexaoFalhou) + ComExplicacao(explicacao, e.what());
  Anotar(falha, {explicacao.resumo.empty() ? kResumoFalha : explicacao.resumo, texto});
  ui.Erro(texto);
}

bool ConfiguracaoPronta(const Configuracao& cfg, Interacao& ui, FalhaConexao* falha) {
  // Validity covers both databases at once: a missing target host also stops the source from being
  // opened.
  if (ConfiguracaoValida(cfg)) return true;
  Anotar(falha, {kResumoConfigIncompleta, kMsgConfigIncompleta});
  ui.Mensagem(kMsgConfigIncompleta);
  return false;
}

}  // namespace

bool LerConfiguracao(const std::filesystem::path& caminho, Configuracao& cfg, Interacao& ui) {
  // `cfg` is overwritten even when the result is false.
  cfg = LerArquivoConfiguracao(caminho);
  if (ConfiguracaoValida(cfg)) return true;
  ui.Mensagem(kMsgConfigIncompleta);
  return false;
}

bool ConectarBaseOrigem(db::FbConnection& origem, const Configuracao& cfg, Interacao& ui,
                        FalhaConexao* falha) {
  if (!ConfiguracaoPronta(cfg, ui, falha)) return false;
  // Cleared before the early return, so a connection that is already open does not keep the reason
  // of an older failure.
  Anotar(falha, {});
  if (origem.connected()) return true;
  try {
    origem.Connect(ParametrosOrigem(cfg));
  } catch (const db::Error& e) {
    // The client library may have set up its handlers before failing.
    InstalarTratadoresSinal();
    Falhou(e, ui, falha);
    return false;
  }
  // The source's client library installs signal handlers of its own on
  // first use, which would shut it down under the running program: ours
  // take their place again.
  InstalarTratadoresSinal();
  return true;
}

bool ConectarBaseDestino(db::PgConnection& destino, const std::filesystem::path& caminho,
                         Configuracao& cfg, Interacao& ui, FalhaConexao* falha) {
  cfg = LerArquivoConfiguracao(caminho);
  if (!ConfiguracaoPronta(cfg, ui, falha)) return false;
  Anotar(falha, {});
  if (destino.connected()) return true;
  db::PgSettings parametros;
  try {
    parametros = ParametrosDestino(cfg);
  } catch (const db::ConversionError& e) {
    // A port such as "abc" is noted for the header but shows no box here; the exception goes on to
    // the caller.
    Anotar(falha, {"Porta inválida no Config.Ini", e.what()});
    throw;
  }
  try {
    destino.Connect(parametros);
    return true;
  } catch (const db::ConnectionError& e) {
    Falhou(e, ui, falha);
    return false;
  }
}

void ConectarBases(db::FbConnection& origem, db::PgConnection& destino,
                   const std::filesystem::path& caminho, Configuracao& cfg, Interacao& ui,
                   FalhaConexao* falha_origem, FalhaConexao* falha_destino) {
  // Checked here first so that an incomplete file gives one box, not one from each attempt.
  if (!ConfiguracaoValida(cfg)) {
    ui.Mensagem(kMsgConfigIncompleta);
    Anotar(falha_origem, {kResumoConfigIncompleta, kMsgConfigIncompleta});
    Anotar(falha_destino, {kResumoConfigIncompleta, kMsgConfigIncompleta});
    return;
  }
  // The result is ignored on purpose: the target is tried even when the source fails. The target's
  // attempt reads the file again and refreshes `cfg`.
  ConectarBaseOrigem(origem, cfg, ui, falha_origem);
  ConectarBaseDestino(destino, caminho, cfg, ui, falha_destino);
}

}  // namespace services
