#pragma once
// SQL texts of the barcodes, under their names: sql::destino runs on the
// target, sql::origem reads the source. The texts several routines share are in
// schema/lumivar_pg.h and schema/base_origem.h.
namespace sql::destino {

// Barcodes of finished products, each with the next value of its sequence.
inline constexpr const char* kInsereCodigoBarra =
    "INSERT INTO data.produtocodigobarra(\n"
    "  codigogrupo\n"
    " ,codigoproduto\n"
    " ,codigobarra\n"
    " ,idprodutocodigobarra\n"
    ") VALUES (\n"
    "  :codigogrupo\n"
    " ,:codigoproduto\n"
    " ,:codigobarra\n"
    " ,NEXTVAL('data.proximo_produtocodigobarra') \n"
    ")";

}  // namespace sql::destino

namespace sql::origem {

// Barcodes of the finished products of another layout, with the target group
// of each product (the source group plus 10, as the finished-product groups
// are migrated).
inline constexpr const char* qu_DadosCodigoBarra =
    "select\n"
    "  cast((pr.cod_grupo + 10) as numeric) as codigogrupo,\n"
    "  cast(cb.cod_reduzido as numeric) as codigoproduto,\n"
    "  cast(cb.cod_barra as varchar(14)) as codigobarra\n"
    "from cadcdbar cb, cadprodu pr\n"
    "where pr.cod_reduzido = cb.cod_reduzido\n"
    "and pr.cod_grupo in "
    "(1,2,3,6,8,14,18,19,20,21,22,23,25,28,29,31,33,34,35,36,38,40,41,42,44,45,47)";

}  // namespace sql::origem
