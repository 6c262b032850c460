#pragma once
// SQL texts of the product corrections, under their names: sql::destino runs on
// the target. The texts several routines share are in schema/lumivar_pg.h and
// schema/base_origem.h.
namespace sql::destino {

// Product corrections: the whole product row is read by its key; each
// correction writes back, by the row's old key, only the columns it changes.
// Writing back the others would pass their numeric values through floating
// point and change them.
inline constexpr const char* qu_ManutencaoProduto =
    "select P.*, 0.0 AS VALORVENDAPRODUTO\n"
    "from PRODUTO P\n"
    "where CODIGOGRUPO = :VMI_PARCODIGOGRUPO\n"
    "and CODIGOPRODUTO = :VMI_PARCODIGOPRODUTO";
inline constexpr const char* us_Produto_DescricaoRotulo =
    "update PRODUTO\n"
    "set\n"
    "  DESCRICAOROTULOPRODUTO = :DESCRICAOROTULOPRODUTO\n"
    "where\n"
    "  CODIGOGRUPO = :OLD_CODIGOGRUPO and\n"
    "  CODIGOPRODUTO = :OLD_CODIGOPRODUTO ";
inline constexpr const char* us_Produto_Descricao =
    "update PRODUTO\n"
    "set\n"
    "  DESCRICAOPRODUTO = :DESCRICAOPRODUTO\n"
    "where\n"
    "  CODIGOGRUPO = :OLD_CODIGOGRUPO and\n"
    "  CODIGOPRODUTO = :OLD_CODIGOPRODUTO ";
inline constexpr const char* us_Produto_CustoVenda =
    "update PRODUTO\n"
    "set\n"
    "  VALORCUSTOPRODUTO = :VALORCUSTOPRODUTO,\n"
    "  CUSTOREFERENCIAPRODUTO = :CUSTOREFERENCIAPRODUTO,\n"
    "  FATORREFERENCIAPRODUTO = :FATORREFERENCIAPRODUTO\n"
    "where\n"
    "  CODIGOGRUPO = :OLD_CODIGOGRUPO and\n"
    "  CODIGOPRODUTO = :OLD_CODIGOPRODUTO ";
inline constexpr const char* us_Produto_Referencia =
    "update PRODUTO\n"
    "set\n"
    "  CUSTOREFERENCIAPRODUTO = :CUSTOREFERENCIAPRODUTO,\n"
    "  FATORREFERENCIAPRODUTO = :FATORREFERENCIAPRODUTO\n"
    "where\n"
    "  CODIGOGRUPO = :OLD_CODIGOGRUPO and\n"
    "  CODIGOPRODUTO = :OLD_CODIGOPRODUTO ";

}  // namespace sql::destino
