#include "migrations/corrections/acerto_produto.h"

#include <functional>
#include <memory>
#include <optional>

#include "db/ascii.h"
#include "db/encoding.h"
#include "db/error.h"
#include "db/query.h"
#include "migrations/corrections/acerto_produto_sql.h"
#include "routine/insercoes_pendentes.h"
#include "routine/leitura_adiante.h"
#include "routine/rotina.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"
#include "schema/base_origem.h"
#include "schema/codigos.h"
#include "schema/larguras.h"
#include "schema/numeros.h"
#include "schema/texto.h"

namespace migrations {
namespace largura = services::largura;
namespace pg = sql::destino;

namespace {

constexpr const char* kCampoGrupo = "Ed_CodigoGrupoDescricaoProduto";

struct Acerto {
  const char* etapa;     // progress step caption
  const char* nome_log;  // log caption, on success and on error
  const char* mensagem;  // error message, followed by the error's text
  int codigo;            // migration code marked imported
  bool filtra_grupo;
  bool confirma;  // Confirmar after each changed product
};

// Starts the held update of one product row.
void Alterar(LinhaPendente& update, const ProdutoDestino& chave) {
  update.Nova("Produto " + std::to_string(chave.produto));
  update.Definir("OLD_CODIGOGRUPO", chave.grupo);
  update.Definir("OLD_CODIGOPRODUTO", chave.produto);
}

// A source price rounded to 5 places; 0 when it cannot be read or rounded or
// lies above 1E23.
double Preco(const db::Value& valor) {
  try {
    const double v = services::Arredondar(0, 5, valor.AsFloat());
    return v > 1e23 ? 0 : v;
  } catch (const db::ConversionError&) {
    return 0;
  }
}

// Changes one product; `src` is the current source product. The changes are
// held as rows of the routine's queue.
using Alteracao = std::function<void(const db::Query& src, const ProdutoDestino& chave)>;

// Changed products sent together: every product used to be its own commit
// point; the run as a whole is one unit of work.
constexpr std::int64_t kPorEnvio = 1000;

void ExecutarAcerto(run::ContextoExecucao& ctx, const Acerto& acerto,
                    const std::function<Alteracao(db::PendingWrites& fila)>& preparar) {
  const std::string mensagem = std::string(acerto.mensagem) + "\r";
  ExecutarRotina(ctx, {acerto.nome_log, mensagem.c_str()}, [&](bool&) {
    auto& destino = ctx.destino;
    // The group typed in the window; 0 (all groups) when it is not a number.
    const std::int64_t filtro = acerto.filtra_grupo ? ctx.parametros.CampoInteiro(kCampoGrupo) : 0;
    ctx.ui.ExibirAviso(services::kCarregandoDados);
    LeituraAdiante leitura(ctx.origem, sql::origem::qu_DadosProduto);
    db::Query& src = leitura.consulta();
    leitura.Abrir();
    ctx.ui.FecharAviso();
    const std::int64_t total = leitura.Contar();
    ctx.ui.IniciarEtapa(acerto.etapa, std::to_string(total));
    // Nothing here adds, removes or re-keys products.
    PrimeiroProdutoDoCodigo produtos(destino);
    db::PendingWrites fila(destino);
    const Alteracao alterar = preparar(fila);
    const auto enviar = [&] {
      fila.ApplyOrReplay(db::PendingWrites::OnRefusal::kStop);
      if (acerto.confirma) services::Confirmar(destino);
    };
    std::int64_t contador = 0;
    GuardarGravadosAoFalhar(
        destino,
        [&] {
          for (; !src.Eof();) {
            ctx.registro_lido = "Produto " + src.Field("CDPRO").AsString();
            const auto chave = produtos(src.Field("CDPRO").AsInteger());
            if (chave && (filtro == 0 || filtro == chave->grupo)) {
              alterar(src, *chave);
              if (fila.size() >= kPorEnvio) enviar();
            }
            src.Next();
            ctx.ui.AtualizarRegistro(++contador);
          }
        },
        enviar);
    enviar();
    ctx.ui.ConcluirEtapa();
    ctx.log.RegistrarLog(acerto.nome_log, LinhaContagem("Produtos Encontrados: ", total, contador));
    ctx.controle.MarcarImportado(acerto.codigo);
  });
}

bool Vazio(const db::Value& v) {
  return services::Aparar(v.AsString()).empty();
}

}  // namespace

namespace {

run::SentencasRotina SentencasAcerto(std::vector<std::string> destino) {
  run::SentencasRotina s{{sql::origem::qu_DadosProduto}, std::move(destino), {}};
  for (auto& t : SentencasPrimeiroProduto()) s.destino.push_back(std::move(t));
  return s;
}

}  // namespace

void AcertarDescricaoRotulo(run::ContextoExecucao& ctx) {
  ExecutarAcerto(
      ctx,
      {"Acertar Descrição Rotulo", "Acertar Descricao Produto",
       "Erro ao acertar descricao produto!", 14, /*filtra_grupo=*/false, /*confirma=*/false},
      [&ctx](db::PendingWrites& fila) -> Alteracao {
        auto linha = std::make_shared<db::Query>(ctx.destino, pg::qu_ManutencaoProduto);
        auto update =
            std::make_shared<LinhaPendente>(ctx.destino, fila, pg::us_Produto_DescricaoRotulo);
        return [linha, update](const db::Query& src, const ProdutoDestino& chave) {
          std::string rotulo;
          if (!Vazio(src.Field("DESCRPRD"))) {
            rotulo = services::Cortado(src.Field("DESCRPRD"), largura::kDescricaoRotuloProduto);
          } else {
            linha->SetParam("VMI_PARCODIGOGRUPO", chave.grupo);
            linha->SetParam("VMI_PARCODIGOPRODUTO", chave.produto);
            linha->Open();
            if (linha->Eof()) return;
            rotulo = services::Cortado(linha->Field("DESCRICAOPRODUTO"),
                                       largura::kDescricaoRotuloProduto);
          }
          Alterar(*update, chave);
          update->Definir("DESCRICAOROTULOPRODUTO", rotulo);
        };
      });
}

void AcertarDescricaoProduto(run::ContextoExecucao& ctx) {
  ExecutarAcerto(
      ctx,
      {"Acertar Descrição Produto", "Acertar Descricao Produto",
       "Erro ao acertar descricao produto!", 22, /*filtra_grupo=*/true, /*confirma=*/true},
      [&ctx](db::PendingWrites& fila) -> Alteracao {
        auto update = std::make_shared<LinhaPendente>(ctx.destino, fila, pg::us_Produto_Descricao);
        return [update](const db::Query& src, const ProdutoDestino& chave) {
          // The test looks at the short description, the value comes from the
          // full one. Without a short description the product's description
          // is rewritten with its own first 50 characters, which is itself:
          // nothing is sent.
          if (Vazio(src.Field("DESCRPRD"))) return;
          Alterar(*update, chave);
          update->Definir("DESCRICAOPRODUTO",
                          services::Cortado(src.Field("DESCR"), largura::kDescricaoProduto));
        };
      });
}

void AcertarCustoVendaProduto(run::ContextoExecucao& ctx) {
  ExecutarAcerto(
      ctx,
      {"Acertar Custo/Venda Produto", "Acertar Custo/Venda Produto",
       "Erro ao acertar custo/venda produto!", 22, /*filtra_grupo=*/true, /*confirma=*/true},
      [&ctx](db::PendingWrites& fila) -> Alteracao {
        auto todos = std::make_shared<LinhaPendente>(ctx.destino, fila, pg::us_Produto_CustoVenda);
        auto referencia =
            std::make_shared<LinhaPendente>(ctx.destino, fila, pg::us_Produto_Referencia);
        return [todos, referencia](const db::Query& src, const ProdutoDestino& chave) {
          double custo = Preco(src.Field("PRCOM"));
          double venda = Preco(src.Field("PRVEN"));
          // Prices kept per kilogram or litre become prices per gram or
          // millilitre.
          const std::string unidade = services::Aparar(src.Field("UNIDA").AsString());
          const double divisor =
              (db::EqualsIgnoreCaseAscii(unidade, "kg") || db::EqualsIgnoreCaseAscii(unidade, "l"))
                  ? 1000
                  : 1;
          if (custo != 0 && venda != 0) {
            // The margin does not depend on the divisor; taken before the
            // division it carries no rounding noise of the divided prices.
            const double fator = (venda - custo) * 100 / custo;
            custo /= divisor;
            Alterar(*todos, chave);
            todos->Definir("VALORCUSTOPRODUTO", custo);
            todos->Definir("CUSTOREFERENCIAPRODUTO", custo);
            todos->Definir("FATORREFERENCIAPRODUTO", fator);
            return;
          }
          // The cost column keeps its value.
          Alterar(*referencia, chave);
          referencia->Definir("CUSTOREFERENCIAPRODUTO", venda == 0 ? 0.0 : venda / divisor);
          referencia->Definir("FATORREFERENCIAPRODUTO", 0.0);
        };
      });
}

run::SentencasRotina SentencasAcertarDescricaoRotulo() {
  return SentencasAcerto({pg::qu_ManutencaoProduto, pg::us_Produto_DescricaoRotulo});
}

run::SentencasRotina SentencasAcertarDescricaoProduto() {
  return SentencasAcerto({pg::us_Produto_Descricao});
}

run::SentencasRotina SentencasAcertarCustoVendaProduto() {
  return SentencasAcerto({pg::us_Produto_CustoVenda, pg::us_Produto_Referencia});
}

}  // namespace migrations
