#include "migrations/acerto_produto.h"

#include <functional>
#include <memory>
#include <optional>

#include "datamodules/base_origem.h"
#include "datamodules/lumivar_pg.h"
#include "db/encoding.h"
#include "db/error.h"
#include "db/query.h"
#include "migrations/rotina.h"
#include "run/controle_migracao.h"
#include "run/log_migracao.h"
#include "services/codigos.h"
#include "services/numeros.h"
#include "services/texto.h"
#include "services/texto_ascii.h"

namespace migrations {
namespace pg = datamodules::lumivar_pg;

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

struct ChaveProduto {
  std::int64_t grupo;
  std::int64_t produto;
};

// Runs one update of a product row. Inside an open server transaction a
// refused row is undone alone, so the levels the run holds stay usable, as
// the apply of cached updates does.
void Gravar(db::PgConnection& destino, db::Query& update, const ChaveProduto& chave) {
  update.SetParam("OLD_CODIGOGRUPO", chave.grupo);
  update.SetParam("OLD_CODIGOPRODUTO", chave.produto);
  destino.Atomically([&update] { update.ExecSql(); }, true);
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

// Changes one product; `src` is the current source product.
using Alteracao = std::function<void(const db::Query& src, const ChaveProduto& chave)>;

void ExecutarAcerto(run::ContextoExecucao& ctx, const Acerto& acerto,
                    const std::function<Alteracao()>& preparar) {
  const std::string mensagem = std::string(acerto.mensagem) + "\r";
  ExecutarRotina(ctx, {acerto.nome_log, mensagem.c_str()}, [&](bool&) {
    auto& destino = ctx.destino;
    // The group typed in the window; 0 (all groups) when it is not a number.
    const std::int64_t filtro = acerto.filtra_grupo ? ctx.parametros.CampoInteiro(kCampoGrupo) : 0;
    ctx.ui.ExibirAviso("Carregando dados...");
    db::Query src(ctx.origem, datamodules::base_origem::qu_DadosProduto);
    src.Open();
    ctx.ui.FecharAviso();
    const std::int64_t total = src.RecordCount();
    ctx.ui.IniciarEtapa(acerto.etapa, std::to_string(total));
    db::Query busca(destino, pg::qu_BuscaProduto2);
    const Alteracao alterar = preparar();
    std::int64_t contador = 0;
    for (; !src.Eof();) {
      ctx.registro_lido = "Produto " + src.Field("CDPRO").AsString();
      busca.SetParam("vmi_codigoproduto", src.Field("CDPRO").AsInteger());
      busca.Open();
      if (!busca.Eof()) {
        const ChaveProduto chave{busca.Field("codigogrupo").AsInteger(),
                                 busca.Field("codigoproduto").AsInteger()};
        if (filtro == 0 || filtro == chave.grupo) {
          alterar(src, chave);
          if (acerto.confirma) services::Confirmar(destino);
        }
      }
      src.Next();
      ctx.ui.AtualizarRegistro(++contador);
    }
    ctx.ui.ConcluirEtapa();
    ctx.log.RegistrarLog(acerto.nome_log, LinhaContagem("Produtos Encontrados: ", total, contador));
    ctx.controle.MarcarImportado(acerto.codigo);
  });
}

bool Vazio(const db::Value& v) {
  return services::Aparar(v.AsString()).empty();
}

}  // namespace

void AcertarDescricaoRotulo(run::ContextoExecucao& ctx) {
  ExecutarAcerto(
      ctx,
      {"Acertar Descrição Rotulo", "Acertar Descricao Produto",
       "Erro ao acertar descricao produto!", 14, /*filtra_grupo=*/false, /*confirma=*/false},
      [&ctx]() -> Alteracao {
        auto linha = std::make_shared<db::Query>(ctx.destino, pg::qu_ManutencaoProduto);
        auto update = std::make_shared<db::Query>(ctx.destino, pg::us_Produto_DescricaoRotulo);
        return [&ctx, linha, update](const db::Query& src, const ChaveProduto& chave) {
          std::string rotulo;
          if (!Vazio(src.Field("DESCRPRD"))) {
            rotulo = db::Utf8Left(src.Field("DESCRPRD").AsString(), 30);
          } else {
            linha->SetParam("VMI_PARCODIGOGRUPO", chave.grupo);
            linha->SetParam("VMI_PARCODIGOPRODUTO", chave.produto);
            linha->Open();
            if (linha->Eof()) return;
            rotulo = db::Utf8Left(linha->Field("DESCRICAOPRODUTO").AsString(), 30);
          }
          update->SetParam("DESCRICAOROTULOPRODUTO", rotulo);
          Gravar(ctx.destino, *update, chave);
        };
      });
}

void AcertarDescricaoProduto(run::ContextoExecucao& ctx) {
  ExecutarAcerto(
      ctx,
      {"Acertar Descrição Produto", "Acertar Descricao Produto",
       "Erro ao acertar descricao produto!", 22, /*filtra_grupo=*/true, /*confirma=*/true},
      [&ctx]() -> Alteracao {
        auto update = std::make_shared<db::Query>(ctx.destino, pg::us_Produto_Descricao);
        return [&ctx, update](const db::Query& src, const ChaveProduto& chave) {
          // The test looks at the short description, the value comes from the
          // full one. Without a short description the product's description
          // is rewritten with its own first 50 characters, which is itself:
          // nothing is sent.
          if (Vazio(src.Field("DESCRPRD"))) return;
          update->SetParam("DESCRICAOPRODUTO", db::Utf8Left(src.Field("DESCR").AsString(), 50));
          Gravar(ctx.destino, *update, chave);
        };
      });
}

void AcertarCustoVendaProduto(run::ContextoExecucao& ctx) {
  ExecutarAcerto(
      ctx,
      {"Acertar Custo/Venda Produto", "Acertar Custo/Venda Produto",
       "Erro ao acertar custo/venda produto!", 22, /*filtra_grupo=*/true, /*confirma=*/true},
      [&ctx]() -> Alteracao {
        auto todos = std::make_shared<db::Query>(ctx.destino, pg::us_Produto_CustoVenda);
        auto referencia = std::make_shared<db::Query>(ctx.destino, pg::us_Produto_Referencia);
        return [&ctx, todos, referencia](const db::Query& src, const ChaveProduto& chave) {
          double custo = Preco(src.Field("PRCOM"));
          double venda = Preco(src.Field("PRVEN"));
          // Prices kept per kilogram or litre become prices per gram or
          // millilitre.
          const std::string unidade = services::Aparar(src.Field("UNIDA").AsString());
          const double divisor = (services::EqualsIgnoreCaseAscii(unidade, "kg") ||
                                  services::EqualsIgnoreCaseAscii(unidade, "l"))
                                     ? 1000
                                     : 1;
          if (custo != 0 && venda != 0) {
            // The margin does not depend on the divisor; taken before the
            // division it carries no rounding noise of the divided prices.
            const double fator = (venda - custo) * 100 / custo;
            custo /= divisor;
            todos->SetParam("VALORCUSTOPRODUTO", custo);
            todos->SetParam("CUSTOREFERENCIAPRODUTO", custo);
            todos->SetParam("FATORREFERENCIAPRODUTO", fator);
            Gravar(ctx.destino, *todos, chave);
            return;
          }
          // The cost column keeps its value.
          referencia->SetParam("CUSTOREFERENCIAPRODUTO", venda == 0 ? 0.0 : venda / divisor);
          referencia->SetParam("FATORREFERENCIAPRODUTO", 0.0);
          Gravar(ctx.destino, *referencia, chave);
        };
      });
}

}  // namespace migrations
