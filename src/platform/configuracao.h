#pragma once
// Where the two databases are: `Config.Ini`, sections Origem and Destino.
#include <filesystem>
#include <string>

#include "db/fb_connection.h"
#include "db/pg_connection.h"

namespace services {

struct DadosBase {
  std::string host, banco, porta, usuario, senha;
};

struct Configuracao {
  DadosBase origem;
  DadosBase destino;
};

inline constexpr const char* kMsgConfigIncompleta = "Arquivo Config.Ini precisa ser configurado!\n";
inline constexpr const char* kMsgConexaoFalhou =
    "Conexão com Banco de Dados para Importação não realizada !\n";
inline constexpr const char* kMsgConfigGerada = "Arquivo Config.Ini gerado com sucesso!\n";

// `Config.Ini` in the directory of the running executable.
std::filesystem::path CaminhoConfigPadrao();

// Reads the ten values; absent file, section or key read as "".
Configuracao LerArquivoConfiguracao(const std::filesystem::path& caminho);

// Source host and database, target host, database and port must be
// non-empty; the rest may be empty.
bool ConfiguracaoValida(const Configuracao& c);

// Writes the six values the configuration window edits, in their order,
// keeping users, passwords and every other line of the file.
void GravarConfiguracao(const std::filesystem::path& caminho, const DadosBase& origem,
                        const DadosBase& destino);

// Connection settings. The source port is 0 (the client's default) when
// empty or not a number; a target port that is not an integer raises
// db::ConversionError.
db::FbSettings ParametrosOrigem(const Configuracao& c);
db::PgSettings ParametrosDestino(const Configuracao& c);

}  // namespace services
