#include <cstdio>
#include <iostream>
#include <string>

#include "db/query.h"
#include "services/conexoes.h"

namespace {

class ConsoleInteracao final : public services::Interacao {
 public:
  void Mensagem(const std::string& texto) override { std::cerr << texto << "\n"; }
};

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path config = services::CaminhoConfigPadrao();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--config" && i + 1 < argc) config = argv[++i];
  }
  ConsoleInteracao ui;
  services::Configuracao cfg;
  try {
    if (!services::LerConfiguracao(config, cfg, ui)) return 2;
    db::FbConnection origem;
    db::PgConnection destino;
    const bool ok_origem = services::ConectarBaseOrigem(origem, cfg, ui);
    const bool ok_destino = services::ConectarBaseDestino(destino, config, cfg, ui);
    if (!ok_origem || !ok_destino) return 3;
    db::Query tabelas(origem,
                      "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'T_'");
    tabelas.Open();
    db::Query versao(destino, "SELECT version()");
    versao.Open();
    std::cout << "Origem: " << cfg.origem.banco << " (" << tabelas.FieldAt(0).AsInteger()
              << " tabelas T_)\n";
    std::cout << "Destino: " << versao.FieldAt(0).AsString() << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
