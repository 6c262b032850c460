#pragma once
// SQL texts of the excipients, under their names: sql::destino runs on the
// target, sql::origem reads the source. The texts several routines share are in
// schema/lumivar_pg.h and schema/base_origem.h.
namespace sql::destino {

// Excipients (opened on the key 0, 0 and only appended to)
inline constexpr const char* qu_ManutencaoProdutoExcipiente =
    "select *\n"
    "from EXCIPIENTE\n"
    "where CODIGOGRUPO = :VMI_PARCODIGOGRUPO\n"
    "and CODIGOPRODUTO = :VMI_PARCODIGOPRODUTO";
inline constexpr const char* us_ProdutoExcipiente_Insert =
    "insert into EXCIPIENTE\n"
    "  (CODIGOGRUPO, CODIGOPRODUTO, CODIGOGRUPOEXCIPIENTE, CODIGOPRODUTOEXCIPIENTE,\n"
    "   QUANTIDADEEXCIPIENTE, TIPOCALCULOEXCIPIENTE)\n"
    "values\n"
    "  (:CODIGOGRUPO, :CODIGOPRODUTO, :CODIGOGRUPOEXCIPIENTE, :CODIGOPRODUTOEXCIPIENTE,\n"
    "   :QUANTIDADEEXCIPIENTE, :TIPOCALCULOEXCIPIENTE)";

}  // namespace sql::destino

namespace sql::origem {

// Excipients
inline constexpr const char* qu_DadosExcipiente =
    "select cd_produto, cd_produto_excipiente\n"
    "from T_MATERIA_PRIMA_EXCIPIENTE\n"
    "order by cd_produto";

}  // namespace sql::origem
