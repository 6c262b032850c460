/*
 * Defines what the command line can ask for and the help text that explains it. LerArgumentos
 * fills an Argumentos and throws on input it does not accept, so a caller gets either a checked
 * combination or an exception. Without arguments the fields keep the defaults below, which is the
 * case that opens the main window.
 */
#pragma once
// The command line of headless runs.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cli {

// A raw string, so its line breaks and indentation appear as written. Nothing ties it to
// LerArgumentos: a change to an option there has to be repeated here.
inline constexpr const char* kAjuda =
    R"(Uso: projetoimp --run NOMES [--config CAMINHO] [--set NOME=TEXTO]... [--answer yes|no] [--input TEXTO]...
     projetoimp --run NOMES --verificar [--config CAMINHO] [--set NOME=TEXTO]...
     projetoimp --continuar [--config CAMINHO] [--answer yes|no] [--input TEXTO]...
     projetoimp [--config CAMINHO]        (abre a janela principal)

  --run NOMES         nomes das caixas de opção da janela principal, separados por vírgula
                      (cb_Grupo, cb_Fornecedor, ..., inclusive as ocultas, e chkValidaDependencia),
                      sem distinção de maiúsculas; são marcadas na ordem dada, com as mesmas
                      reações da janela
  --config CAMINHO    o Config.Ini a usar (padrão: o que está junto do executável)
  --set NOME=TEXTO    texto de um campo de parâmetro (ed_Dolar=2,00, ed_DataInicial=01/01/2024)
                      ou estado de uma caixa de parâmetro (cb_Quantidade=1, chkControlados=0)
  --answer yes|no     resposta às perguntas Sim/Não (padrão: no); a pergunta sobre abrir o
                      log é sempre respondida não
  --input TEXTO       respostas às caixas de entrada, na ordem; sem resposta, a rotina falha
  --continuar         continua a última execução interrompida nesta base de destino (morta,
                      conexão perdida, sinal): executa só as etapas que não terminaram, com as
                      opções, parâmetros e respostas registrados no início dela
  --verificar         só verifica: prepara, sem executar, cada consulta da origem e cada
                      comando do destino que as opções marcadas usam e lista, uma linha por
                      objeto, o que falta em cada base, e depois o total; nada é gravado
  --help              esta ajuda

Antes de gravar qualquer coisa, toda execução faz essa verificação e é recusada quando falta
algo (código de saída 2, com as mesmas linhas).
Depois: prepara a base de destino e executa a migração, como o botão de início.
Uma execução interrompida que --run encontra não será mais continuada (avisa-se).
Mensagens e progresso vão para a saída de erro.
SIGINT, SIGTERM e SIGHUP interrompem a execução: a etapa em andamento é desfeita (um sinal
ignorado ao iniciar, como SIGHUP sob nohup, continua ignorado).
Código de saída: 0 sem erro; 1 quando uma etapa registrou "Erro ao executar", a execução
terminou em erro ou foi interrompida; 2 uso incorreto, configuração inválida, base de
destino sem o esquema data, suas funções ou permissão de acesso a ele ou, com --continuar,
nenhuma execução interrompida, ou faltam nas bases objetos que as opções usam; 3 conexão não aberta ou outra execução em andamento na
mesma base de destino.
)";

// After LerArgumentos returns, `continuar` implies `executar` with `opcoes` and `definicoes`
// empty, and `verificar` implies at least one entry in `opcoes`.
struct Argumentos {
  bool ajuda = false;
  // Also true together with `verificar`, which needs --run, so a caller must test `verificar`
  // first or a check would start a real run.
  bool executar = false;            // --run or --continuar given
  bool continuar = false;           // --continuar given
  bool verificar = false;           // --verificar: the check only
  // Held in the spelling NomeCaixa returns, not as typed; a repeated --run adds to the list and
  // duplicates stay.
  std::vector<std::string> opcoes;  // in the order given
  // Empty when --config is not given; if it is repeated, the last path counts.
  std::optional<std::string> config;
  // Pairs of name and text, with the name as typed, in the order given.
  std::vector<std::pair<std::string, std::string>> definicoes;  // --set
  // False means no, which is also the answer when --answer is absent.
  bool resposta = false;
  // One entry for each --input, in order, since input boxes are answered from the front.
  std::vector<std::string> entradas;
};

// Raises std::invalid_argument with a message naming what is wrong. Names
// of options and fields are checked here, so a typo never starts a run.
Argumentos LerArgumentos(const std::vector<std::string>& args);

}  // namespace cli
