#pragma once
// SQL texts of the price update, under their names: sql::destino runs on the
// target, sql::origem reads the source. The texts several routines share are in
// schema/lumivar_pg.h and schema/base_origem.h.
namespace sql::destino {

// The price update: the cost always, the reference cost and margin only when
// the price rules give them.
inline constexpr const char* us_Produto_AtualizaPreco =
    "update PRODUTO\n"
    "set\n"
    "  VALORCUSTOPRODUTO = :VALORCUSTOPRODUTO::numeric,\n"
    "  CUSTOREFERENCIAPRODUTO = case when :muda_referencia\n"
    "    then :CUSTOREFERENCIAPRODUTO::numeric else CUSTOREFERENCIAPRODUTO end,\n"
    "  FATORREFERENCIAPRODUTO = case when :muda_referencia\n"
    "    then :FATORREFERENCIAPRODUTO::numeric else FATORREFERENCIAPRODUTO end\n"
    "where\n"
    "  CODIGOGRUPO = :OLD_CODIGOGRUPO and\n"
    "  CODIGOPRODUTO = :OLD_CODIGOPRODUTO ";

}  // namespace sql::destino

namespace sql::origem {

// The products of qu_DadosProduto, in its order, with only the columns a
// correction reads (its joins add no rows: both joined tables are keyed by
// the joined code), so that the source does not sort the wide texts.
// The same products with the price columns the price update reads.
inline constexpr const char* kPrecosProdutos =
    "SELECT CAST(P.CD_PRODUTO AS INTEGER) AS CDPRO,\n"
    "       CAST(P.VL_CUSTO AS DOUBLE PRECISION) AS PRCOM,\n"
    "       CAST(P.VL_CUSTO AS DOUBLE PRECISION) AS PRCOMN,\n"
    "       CAST(P.VL_CUSTO + (P.VL_CUSTO * (P.PC_LUCRO / 100)) AS DOUBLE PRECISION) AS PRVEN,\n"
    "       CAST('B' AS VARCHAR(1)) AS MOEDA\n"
    "  FROM T_PRODUTO P\n"
    " ORDER BY CD_GRUPO, CD_PRODUTO";

}  // namespace sql::origem
