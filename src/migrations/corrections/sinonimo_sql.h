#pragma once
// SQL texts of the synonyms, under their names: sql::destino runs on the
// target, sql::origem reads the source. The texts several routines share are in
// schema/lumivar_pg.h and schema/base_origem.h.
namespace sql::destino {

// Synonyms: qu_Sinonimo gives the widths the texts are cut to. Only the
// columns the routine sets are named, so the audit columns keep the
// target's defaults.
inline constexpr const char* qu_Sinonimo =
    "select *\n"
    "from SINONIMO";
inline constexpr const char* qu_Sinonimo_Insert =
    "insert into SINONIMO\n"
    "  (codigogrupo, codigoproduto, codigosinonimo, descricaosinonimo, descricaorotulosinonimo,\n"
    "   fatorequivalenciasinonimo)\n"
    "values\n"
    "  (:codigogrupo, :codigoproduto, :codigosinonimo, :descricaosinonimo,\n"
    "   :descricaorotulosinonimo, :fatorequivalenciasinonimo)";

}  // namespace sql::destino

namespace sql::origem {

// Every synonym, read once and grouped by product in memory: the rows of
// one product in the order a reading of that product alone gives them.
// The product code is read as stored; a code no product can have (null, or
// beyond an integer) belongs to no product's reading.
inline constexpr const char* kTodosSinonimos =
    "SELECT cast(CD_SINONIMO as integer) AS PRO_PRO_ID,\n"
    "       CD_PRODUTO,\n"
    "       cast(DS_SINONIMO as varchar(50)) AS DESCR,\n"
    "       coalesce(FT_EQUIVALENCIA, 1) AS FT_EQUIVALENCIA\n"
    "FROM T_MATERIA_PRIMA_SINONIMO";

}  // namespace sql::origem
