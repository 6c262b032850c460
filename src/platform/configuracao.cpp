/*
 * Maps Config.Ini to a Configuracao and back, and turns that into the settings each database
 * client takes. Values stay as text until ParametrosOrigem and ParametrosDestino, the point where
 * ports are parsed. Emptiness is judged apart, by ConfiguracaoValida, and reading refuses no
 * value.
 */
#include "platform/configuracao.h"

#include <unistd.h>

#include <charconv>
#include <climits>

#include "db/error.h"
#include "platform/config_ini.h"

namespace services {

std::filesystem::path CaminhoConfigPadrao() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without a readable /proc link the name is relative, so it resolves against the working
  // directory.
  if (ec) return "Config.Ini";
  return exe.parent_path() / "Config.Ini";
}

Configuracao LerArquivoConfiguracao(const std::filesystem::path& caminho) {
  const IniFile ini = IniFile::Load(caminho);
  auto ler = [&ini](const char* secao) {
    DadosBase d;
    d.host = ini.Get(secao, "Host");
    d.banco = ini.Get(secao, "Banco");
    d.porta = ini.Get(secao, "Porta");
    d.usuario = ini.Get(secao, "Usuario");
    d.senha = ini.Get(secao, "Senha");
    return d;
  };
  Configuracao c;
  c.origem = ler("Origem");
  c.destino = ler("Destino");
  return c;
}

bool ConfiguracaoValida(const Configuracao& c) {
  // The source port is not asked for because an empty one means the client's default.
  return !c.origem.host.empty() && !c.origem.banco.empty() && !c.destino.host.empty() &&
         !c.destino.banco.empty() && !c.destino.porta.empty();
}

void GravarConfiguracao(const std::filesystem::path& caminho, const DadosBase& origem,
                        const DadosBase& destino) {
  // Loading first is what keeps the lines not set below; usuario and senha of the two arguments
  // are ignored.
  IniFile ini = IniFile::Load(caminho);
  ini.Set("Origem", "Host", origem.host);
  ini.Set("Origem", "Banco", origem.banco);
  ini.Set("Origem", "Porta", origem.porta);
  ini.Set("Destino", "Host", destino.host);
  ini.Set("Destino", "Banco", destino.banco);
  ini.Set("Destino", "Porta", destino.porta);
  ini.Save(caminho);
}

namespace {

std::optional<int> ParseInt(const std::string& s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be a number that fits an int: "5432x" stops at 'x' and is refused, as are
  // "", " 5432" and "+5432".
  if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

db::FbSettings ParametrosOrigem(const Configuracao& c) {
  db::FbSettings s;
  s.host = c.origem.host;
  const int porta = ParseInt(c.origem.porta).value_or(0);
  // "", "abc" and "0" all become an empty port, while "03050" becomes "3050".
  s.port = porta == 0 ? std::string() : std::to_string(porta);
  s.database = c.origem.banco;
  s.user = c.origem.usuario;
  s.password = c.origem.senha;
  return s;
}

db::PgSettings ParametrosDestino(const Configuracao& c) {
  const auto porta = ParseInt(c.destino.porta);
  // Unlike the source port, this one has no fallback; the message quotes the text as read.
  if (!porta) throw db::ConversionError("'" + c.destino.porta + "' is not a valid integer value");
  db::PgSettings s;
  s.host = c.destino.host;
  s.port = std::to_string(*porta);
  s.database = c.destino.banco;
  s.user = c.destino.usuario;
  s.password = c.destino.senha;
  // The run sets the search path inside a transaction; as the session's own
  // setting it also survives a rollback of that transaction, which would
  // otherwise leave every later statement looking outside "data".
  s.options = "-c search_path=data";
  return s;
}

}  // namespace services
