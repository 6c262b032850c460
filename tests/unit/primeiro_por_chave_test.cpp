#include "schema/primeiro_por_chave.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using services::PrimeiroPorChave;
using services::Repetidas;

// The table as read: "um" on one row, "dois" on two (the first read is
// "b"), "nenhum" on none. The target's answer for "dois" is `resposta`.
struct Tabela {
  explicit Tabela(Repetidas r, std::optional<std::string> resposta_alvo)
      : busca(r), resposta(std::move(resposta_alvo)) {
    busca.Ler("um", "a");
    busca.Ler("dois", "b");
    busca.Ler("dois", "c");
  }
  std::optional<std::string> Buscar(const std::string& chave) {
    return busca.Buscar(chave, [this] {
      ++perguntas;
      return resposta;
    });
  }
  PrimeiroPorChave<std::string, std::string> busca;
  std::optional<std::string> resposta;
  int perguntas = 0;
};

TEST(PrimeiroPorChave, AKeyOfOneRowOrOfNoneIsAnsweredFromMemory) {
  for (const Repetidas r : {Repetidas::kPerguntaSempre, Repetidas::kPerguntaUmaVez}) {
    Tabela t(r, "z");
    EXPECT_FALSE(t.busca.Pergunta("um"));
    EXPECT_FALSE(t.busca.Pergunta("nenhum"));
    EXPECT_EQ(t.Buscar("um"), "a");
    EXPECT_EQ(t.Buscar("um"), "a");
    EXPECT_EQ(t.Buscar("nenhum"), std::nullopt);
    EXPECT_EQ(t.perguntas, 0);
  }
}

// A key several rows share is the target's to answer, not the first row
// read ("b"): asked every time, or once with the answer, found or not,
// standing afterwards.
TEST(PrimeiroPorChave, AKeySeveralRowsShareIsAskedEveryTimeOrOnce) {
  struct Caso {
    Repetidas repetidas;
    std::optional<std::string> resposta;
    int perguntas_depois_de_tres;
    bool pergunta_depois;
  };
  const Caso casos[] = {
      {.repetidas = Repetidas::kPerguntaSempre,
       .resposta = "c",
       .perguntas_depois_de_tres = 3,
       .pergunta_depois = true},
      {.repetidas = Repetidas::kPerguntaSempre,
       .resposta = std::nullopt,
       .perguntas_depois_de_tres = 3,
       .pergunta_depois = true},
      {.repetidas = Repetidas::kPerguntaUmaVez,
       .resposta = "c",
       .perguntas_depois_de_tres = 1,
       .pergunta_depois = false},
      {.repetidas = Repetidas::kPerguntaUmaVez,
       .resposta = std::nullopt,
       .perguntas_depois_de_tres = 1,
       .pergunta_depois = false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.repetidas == Repetidas::kPerguntaSempre ? "sempre" : "uma vez") +
                 (c.resposta ? " c" : " nada"));
    Tabela t(c.repetidas, c.resposta);
    EXPECT_TRUE(t.busca.Pergunta("dois"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t.Buscar("dois"), c.resposta);
    EXPECT_EQ(t.perguntas, c.perguntas_depois_de_tres);
    EXPECT_EQ(t.busca.Pergunta("dois"), c.pergunta_depois);
  }
}

// A row the routine writes under a new key answers for it; a key already
// carried keeps its rows.
TEST(PrimeiroPorChave, ARowWrittenUnderANewKeyAnswersForIt) {
  Tabela t(Repetidas::kPerguntaUmaVez, "z");
  EXPECT_FALSE(t.busca.Conhece("nenhum"));
  t.busca.Gravada("nenhum", "n");
  t.busca.Gravada("um", "outro");
  EXPECT_TRUE(t.busca.Conhece("nenhum"));
  EXPECT_EQ(t.Buscar("nenhum"), "n");
  EXPECT_EQ(t.Buscar("um"), "a");
  EXPECT_EQ(t.perguntas, 0);
}

}  // namespace
