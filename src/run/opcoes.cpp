#include "run/opcoes.h"

#include "db/query.h"

namespace run {
namespace {

bool EhOpcaoFormula(const std::string& caixa) {
  return caixa == "cb_FormulaPadrao" || caixa == "cb_FormulaPadraoOficinais" ||
         caixa == "cb_FormulaPadraoConjugada";
}

// Runs `q` with the text parameter and puts the first code into `campo`;
// a look-up without rows leaves the field as it was.
void PrimeiroCodigo(db::Query& q, const char* parametro, const char* valor, ParametrosExecucao& p,
                    const char* campo) {
  q.Close();
  q.SetParam(parametro, std::string(valor));
  q.Open();
  if (!q.Eof()) p.DefinirCampo(campo, q.Field("codigogrupo").AsString());
}

// The look-up's level stays open for a later commit to close; if the
// look-up fails it is rolled back at once, so an aborted server
// transaction never reaches the run.
template <typename Corpo>
void EmNivelAberto(db::PgConnection& destino, Corpo corpo) {
  destino.StartTransaction();
  try {
    corpo();
  } catch (...) {
    destino.Rollback();
    throw;
  }
}

// SETORFC is added to the groups by the group migration; before it ran, no
// group has a letter and the look-ups have nothing to find.
bool TemColunaSetorFc(db::PgConnection& destino) {
  db::Query q(destino,
              "select 1 from pg_attribute\nwhere attrelid = to_regclass('data.grupo')\n"
              "and attname = 'setorfc' and not attisdropped");
  q.Open();
  return !q.Eof();
}

}  // namespace

void PreencherGruposProduto(ParametrosExecucao& p, db::PgConnection& destino) {
  EmNivelAberto(destino, [&] {
    if (!TemColunaSetorFc(destino)) return;
    db::Query q(destino, "select codigogrupo from data.grupo\nwhere setorfc = :setorfc");
    PrimeiroCodigo(q, "setorfc", "M", p, "edt_MP");
    PrimeiroCodigo(q, "setorfc", "E", p, "edt_EB");
    PrimeiroCodigo(q, "setorfc", "R", p, "edt_RE");
  });
}

void PreencherGruposFormula(ParametrosExecucao& p, db::PgConnection& destino) {
  db::Query q(destino,
              "select codigogrupo from data.grupo\nwhere tipogrupo = :tipogrupo\norder by 1");
  EmNivelAberto(destino, [&] {
    PrimeiroCodigo(q, "tipogrupo", "0", p, "ed_GrupoMateriaPrima");
    PrimeiroCodigo(q, "tipogrupo", "1", p, "ed_GrupoSemiAcabado");
    q.SetSql(
        "select codigogrupo from data.grupo\nwhere tipogrupo = :tipogrupo\n"
        "and upper(descricaogrupo) like '%EXCIPIENTE%'");
    PrimeiroCodigo(q, "tipogrupo", "0", p, "ed_GrupoBaseExcipiente");
  });
}

void MarcarOpcao(ParametrosExecucao& p, const std::string& caixa, bool marcado,
                 db::PgConnection& destino) {
  const std::string nome = ParametrosExecucao::NomeCaixa(caixa);
  p.Marcar(caixa, marcado);
  if (!marcado) return;
  if (nome == "cb_Produto") PreencherGruposProduto(p, destino);
  if (EhOpcaoFormula(nome)) PreencherGruposFormula(p, destino);
}

int PaginaDaOpcao(const std::string& caixa, const ParametrosExecucao& p) {
  static const std::pair<const char*, int> paginas[] = {{"cb_Grupo", 1},
                                                        {"cb_Produto", 2},
                                                        {"cb_Acabado", 13},
                                                        {"cb_CodigoBarra", 13},
                                                        {"cb_Medico", 3},
                                                        {"cb_Cliente", 4},
                                                        {"cb_FormulaPadrao", 5},
                                                        {"cb_FormulaPadraoOficinais", 5},
                                                        {"cb_FormulaPadraoConjugada", 5},
                                                        {"cb_Lote", 6},
                                                        {"cb_LoteSemiAcabado", 8},
                                                        {"cb_LoteEmbalagem", 9},
                                                        {"cb_LoteHomeopatia", 7},
                                                        {"cb_DescricaoProduto", 14},
                                                        {"cb_formafarmaceutica", 12},
                                                        {"cb_venda", 10},
                                                        {"cb_Convenio", 12},
                                                        {"cb_atualizapreco", 0},
                                                        {"cb_excipiente", 12},
                                                        {"cb_enderecoEntregaCliente", 11},
                                                        {"cb_CustoVendaProduto", 14}};
  const std::string nome = ParametrosExecucao::NomeCaixa(caixa);
  // "Grupo Acabado" and "Importar Controlados" share the handler of "Grupo",
  // which looks only at "Grupo".
  if (nome == "cb_GrupoAcabado" || nome == "chkControlados") {
    return p.Marcado("cb_Grupo") ? 1 : -1;
  }
  if (EhOpcaoFormula(nome)) {
    const bool alguma = p.Marcado("cb_FormulaPadrao") || p.Marcado("cb_FormulaPadraoOficinais") ||
                        p.Marcado("cb_FormulaPadraoConjugada");
    return alguma ? 5 : -1;
  }
  if (nome.empty() || !p.Marcado(nome)) return -1;
  for (const auto& [c, pagina] : paginas) {
    if (nome == c) return pagina;
  }
  return -1;
}

}  // namespace run
