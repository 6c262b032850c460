#pragma once
// SQL texts of the minimum stock and the incompatibilities, under their names:
// sql::destino runs on the target, sql::origem reads the source. The texts
// several routines share are in schema/lumivar_pg.h and schema/base_origem.h.
namespace sql::destino {

// Minimum stock and maximum daily dose of a product; each column changes
// only when its switch is on.
inline constexpr const char* us_Produto_EstoqueMinimo =
    "update PRODUTO set\n"
    "  DOSEMAXIMADIARIAPRODUTO = case when :muda_dose then :DOSEMAXIMADIARIAPRODUTO::numeric\n"
    "    else DOSEMAXIMADIARIAPRODUTO end,\n"
    "  ESTOQUEMINIMOPRODUTO = case when :muda_estoque then :ESTOQUEMINIMOPRODUTO::numeric\n"
    "    else ESTOQUEMINIMOPRODUTO end\n"
    "where CODIGOGRUPO = :OLD_CODIGOGRUPO and CODIGOPRODUTO = :OLD_CODIGOPRODUTO";
inline constexpr const char* kParesIncompatibilidade =
    "select codigogrupo, codigoproduto, codigogrupoincompatibilidade,\n"
    "  codigoprodutoincompatibilidade from incompatibilidade";
inline constexpr const char* us_ProdutoIncompatibilidade_Insert =
    "insert into INCOMPATIBILIDADE\n"
    "  (CODIGOGRUPOINCOMPATIBILIDADE, CODIGOPRODUTOINCOMPATIBILIDADE, CODIGOGRUPO, CODIGOPRODUTO)\n"
    "values (:CODIGOGRUPOINCOMPATIBILIDADE, :CODIGOPRODUTOINCOMPATIBILIDADE, :CODIGOGRUPO,\n"
    "  :CODIGOPRODUTO)";

}  // namespace sql::destino

namespace sql::origem {

// The products of qu_DadosProduto, in its order, with only the columns a
// correction reads (its joins add no rows: both joined tables are keyed by
// the joined code), so that the source does not sort the wide texts.
// The minimum-stock and incompatibility passes:
inline constexpr const char* kProdutosParaAcerto =
    "SELECT CAST(P.CD_PRODUTO AS INTEGER) AS CDPRO,\n"
    "       CAST(NULL AS DOUBLE PRECISION) AS DOMAXD\n"
    "  FROM T_PRODUTO P\n"
    " ORDER BY CD_GRUPO, CD_PRODUTO";
// Tables of another source layout: the minimum stock of the products in
// branch 8, and the products incompatible with each product.
// A product's first minimum stock is its lowest (nulls first), as a
// distinct reading of one product's values returns it.
inline constexpr const char* kEstoquesMinimosFilial8 =
    "select cdpro, estmi from fc03100\n"
    "where cdfil = 8\n"
    "order by cdpro, estmi nulls first";
inline constexpr const char* kIncompatibilidades =
    "select cdpro, cdicp from FC03300\n"
    "where GRICP=3\n"
    "order by cdpro";

}  // namespace sql::origem
