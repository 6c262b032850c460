/*
 * Turns the argument list into an Argumentos in one pass from left to right, then checks which
 * options may go together. Names are checked against the run's own tables as they are read. The
 * first error throws and no partial result is returned.
 */
#include "cli/argumentos.h"

#include <stdexcept>

#include "run/parametros.h"

namespace cli {
namespace {

std::vector<std::string> Separar(const std::string& s) {
  std::vector<std::string> r;
  std::string atual;
  // The added comma closes the last name too. Blanks around names are dropped and empty entries
  // skipped, so "a, ,b" gives a and b.
  for (const char c : s + ",") {
    if (c == ',') {
      const auto b = atual.find_first_not_of(' ');
      const auto e = atual.find_last_not_of(' ');
      if (b != std::string::npos) r.push_back(atual.substr(b, e - b + 1));
      atual.clear();
    } else {
      atual.push_back(c);
    }
  }
  return r;
}

}  // namespace

Argumentos LerArgumentos(const std::vector<std::string>& args) {
  Argumentos a;
  auto valor = [&args](std::size_t& i) -> const std::string& {
    if (i + 1 >= args.size()) throw std::invalid_argument("falta o valor de " + args[i]);
    // `i` is the loop's own index, so advancing it here keeps the value from being read as an
    // option next.
    return args[++i];
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      a.ajuda = true;
    } else if (arg == "--run") {
      a.executar = true;
      for (const auto& nome : Separar(valor(i))) {
        const std::string canon = run::ParametrosExecucao::NomeCaixa(nome);
        bool opcao = false;
        // NomeCaixa also knows parameter boxes, which --set accepts, so the name must be found
        // among the option boxes as well.
        for (const auto& c : run::CaixasOpcao()) opcao = opcao || canon == c.nome;
        if (!opcao) throw std::invalid_argument("opção desconhecida: " + nome);
        a.opcoes.push_back(canon);
      }
      if (a.opcoes.empty()) throw std::invalid_argument("--run sem nenhuma opção");
    } else if (arg == "--continuar") {
      a.executar = a.continuar = true;
    } else if (arg == "--verificar") {
      a.verificar = true;
    } else if (arg == "--config") {
      a.config = valor(i);
    } else if (arg == "--set") {
      const std::string& d = valor(i);
      // Only the first "=" splits, so the text may contain others or be empty.
      const auto eq = d.find('=');
      if (eq == std::string::npos) throw std::invalid_argument("--set espera NOME=TEXTO: " + d);
      const std::string nome = d.substr(0, eq);
      if (run::ParametrosExecucao::NomeCampo(nome).empty() &&
          run::ParametrosExecucao::NomeCaixa(nome).empty()) {
        throw std::invalid_argument("campo desconhecido: " + nome);
      }
      a.definicoes.emplace_back(nome, d.substr(eq + 1));
    } else if (arg == "--answer") {
      const std::string& r = valor(i);
      if (r != "yes" && r != "no") throw std::invalid_argument("--answer espera yes ou no: " + r);
      a.resposta = r == "yes";
    } else if (arg == "--input") {
      a.entradas.push_back(valor(i));
    } else {
      throw std::invalid_argument("argumento desconhecido: " + arg);
    }
  }
  // Checked after the loop so that the order of the arguments does not matter.
  if (a.continuar && (!a.opcoes.empty() || !a.definicoes.empty())) {
    throw std::invalid_argument(
        "--continuar usa as opções e os parâmetros registrados; não aceita --run nem --set");
  }
  if (a.verificar && (a.continuar || a.opcoes.empty())) {
    throw std::invalid_argument("--verificar precisa de --run NOMES");
  }
  return a;
}

}  // namespace cli
