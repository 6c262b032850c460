#include "schema/limpeza_adiada.h"

#include <gtest/gtest.h>

#include "routine/envio_paralelo.h"
#include "schema/texto.h"
#include "support/test_env.h"

namespace {

// Texts that travel awkwardly in an array literal, repeated ones among them.
const std::vector<std::string> kTextos = {"Ana Maria",
                                          "Jo\xc3\xa3o \"Z\xc3\xa9\" d'\xc3\x81vila",
                                          "barra \\ e {chaves}, v\xc3\xadrgula",
                                          "linha\r\nquebrada",
                                          "   ",
                                          "",
                                          "NULL",
                                          "Ana Maria",
                                          "fim \xe2\x80\x93 travess\xc3\xa3o"};

// The cleaned texts of held rows are what the single calls give, asked in
// one round trip per block, and only for texts not asked before; a row
// dropped before the block is completed is left alone.
TEST(LimpezaAdiada, FillsHeldRowsAsTheSingleCallWouldInOneRoundTripPerBlock) {
  testenv::TargetDb target;
  db::PgConnection destino;
  destino.Connect(target.settings());
  auto st = destino.Prepare("select :A::text, :B::text");
  for (const auto modo : {services::LimpezaAdiada::Modo::kNormalizarTexto,
                          services::LimpezaAdiada::Modo::kSomenteCaracteresNormais}) {
    const bool normalizar = modo == services::LimpezaAdiada::Modo::kNormalizarTexto;
    SCOPED_TRACE(normalizar ? "NormalizarTexto" : "SomenteCaracteresNormais");
    db::PendingWrites fila(destino);
    services::LimpezaAdiada limpeza(destino, fila, modo);
    const auto pedir = [&](const std::string& t) {
      fila.Hold(*st, {db::Value(), db::Value()});
      limpeza.Pedir(t, [](std::vector<db::Value>& linha, const std::string& limpo) {
        linha[0] = limpo;
        linha[1] = "preenchida";
      });
    };
    const auto esperado = [&](const std::string& t) {
      return normalizar ? services::NormalizarTexto(destino, t, 0)
                        : services::SomenteCaracteresNormais(destino, t);
    };
    for (const std::string& t : kTextos) pedir(t);
    // One statement per block; the connection prepares a text on its second
    // use (the second block of the first pass), which costs one trip more.
    auto viagens = destino.round_trips();
    limpeza.Completar();
    EXPECT_EQ(destino.round_trips() - viagens, 1);
    for (std::size_t i = 0; i < kTextos.size(); ++i) {
      SCOPED_TRACE(kTextos[i]);
      EXPECT_EQ(fila.params(i)[0].AsString(), esperado(kTextos[i]));
      EXPECT_EQ(fila.params(i)[1].AsString(), "preenchida");
    }
    // A second block: known texts filled at once, the new one asked once;
    // the row dropped is not filled.
    fila.Clear();
    pedir("Ana Maria");
    EXPECT_EQ(fila.params(0)[0].AsString(), esperado("Ana Maria"));
    pedir("nova  linha");
    pedir("descartada");
    fila.DropFrom(2);
    viagens = destino.round_trips();
    limpeza.Completar();
    EXPECT_EQ(destino.round_trips() - viagens, normalizar ? 2 : 1);
    EXPECT_EQ(fila.params(1)[0].AsString(), esperado("nova  linha"));
    EXPECT_EQ(fila.size(), 2u);
  }
}

// A block sent in the background has its texts asked on the sending
// thread, before its rows go: every row arrives with the text the single
// call gives, a text asked by an earlier block is filled at once, and a
// block whose completion fails is not sent while the blocks before it stay.
TEST(LimpezaAdiada, ABlockSentInTheBackgroundIsCleanedBeforeItGoes) {
  testenv::TargetDb target;
  target.Exec("CREATE TABLE nomes (n integer PRIMARY KEY, nome text)");
  db::PgConnection destino;
  destino.Connect(target.settings());
  auto insere = destino.Prepare("INSERT INTO data.nomes (n, nome) VALUES (:N, :NOME)");
  db::PendingWrites fila(destino);
  services::LimpezaAdiada limpeza(destino, fila, services::LimpezaAdiada::Modo::kNormalizarTexto);
  migrations::EnvioEmParalelo envio(destino, {insere.get()}, [&] { return limpeza.Separar(); });
  std::int64_t n = 0;
  std::vector<std::string> pedidos;
  const auto pedir = [&](const std::string& t) {
    fila.Hold(*insere, {db::Value(++n), db::Value()}, "Nome " + std::to_string(n));
    pedidos.push_back(t);
    limpeza.Pedir(t, [t](std::vector<db::Value>& linha, const std::string& limpo) {
      if (t == "falha") throw db::Error("preenchimento recusado");
      linha[1] = limpo;
    });
  };
  destino.BeginWorkUnit();
  for (const std::string& t : kTextos) pedir(t);
  envio.Enviar(fila);
  // Held while the first block is in flight, its texts not known yet.
  pedir(kTextos[1]);
  pedir("outro  nome");
  envio.Enviar(fila);
  envio.Aguardar();
  // Known from the first block now: filled as it is held.
  pedir(kTextos[1]);
  EXPECT_EQ(fila.params(0)[1].AsString(), services::NormalizarTexto(destino, kTextos[1], 0));
  envio.Enviar(fila);
  envio.Aguardar();
  const std::int64_t enviados = n;
  pedir("mais um");
  pedir("falha");
  envio.Enviar(fila);
  EXPECT_THROW(envio.Aguardar(), db::Error);
  EXPECT_TRUE(envio.falhou());
  // What a routine does after a failure: the rows it held are dropped and
  // what is left is sent.
  fila.Clear();
  envio.EnviarAqui(fila);
  destino.CommitWorkUnit(false);

  std::string esperado;
  for (std::int64_t i = 0; i < enviados; ++i) {
    if (!esperado.empty()) esperado += "\n";
    esperado += std::to_string(i + 1) + "|" +
                services::NormalizarTexto(destino, pedidos[static_cast<std::size_t>(i)], 0);
  }
  EXPECT_EQ(testenv::Linhas(target, {"n", "nome"}, "nomes", "n"), esperado);
}

}  // namespace
