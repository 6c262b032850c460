#pragma once
// Opening the two connections from the configuration, with the messages the
// technician sees.
#include <filesystem>
#include <string>

#include "db/fb_connection.h"
#include "db/pg_connection.h"
#include "platform/configuracao.h"
#include "platform/interacao.h"

namespace services {

// Why a connection is not open, for the window's header: a few words and
// the text of the box that told it.
struct FalhaConexao {
  std::string resumo;
  std::string texto;
};

// Reads `Config.Ini` into `cfg`; when it is not valid shows
// "Arquivo Config.Ini precisa ser configurado!" and returns false.
bool LerConfiguracao(const std::filesystem::path& caminho, Configuracao& cfg, Interacao& ui);

// Opens the source unless the configuration is invalid or it is already
// open. A failure shows the connection message, explained, with the
// client's text, and leaves it closed; `falha`, when given, is set to why
// it is not open (cleared when it is). Returns whether it is open.
bool ConectarBaseOrigem(db::FbConnection& origem, const Configuracao& cfg, Interacao& ui,
                        FalhaConexao* falha = nullptr);

// Reads the file again, then opens the target likewise. A port that is not
// an integer raises db::ConversionError.
bool ConectarBaseDestino(db::PgConnection& destino, const std::filesystem::path& caminho,
                         Configuracao& cfg, Interacao& ui, FalhaConexao* falha = nullptr);

// Both, when the configuration is valid.
void ConectarBases(db::FbConnection& origem, db::PgConnection& destino,
                   const std::filesystem::path& caminho, Configuracao& cfg, Interacao& ui,
                   FalhaConexao* falha_origem = nullptr, FalhaConexao* falha_destino = nullptr);

}  // namespace services
