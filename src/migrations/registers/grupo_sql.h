/*
 * Holds the statements of the two group loads and of the fixed groups. The source queries alias
 * their columns to the insert parameters' names, which lets the routines bind them by name.
 * SETORFC links a target group back to its source code.
 */
#pragma once
// SQL texts of the groups, under their names: sql::destino runs on the target,
// sql::origem reads the source. The texts several routines share are in
// schema/lumivar_pg.h and schema/base_origem.h.
namespace sql::destino {

// Groups
inline constexpr const char* kColunaSetorFc =
    "SELECT * FROM DadosBanco\nWHERE\n  NomeTabela    =  'grupo'\n  AND NomeColuna =  'setorfc'";
// Five characters are enough for what is stored: the source code as text of at most 4, or 'A'.
inline constexpr const char* kAdicionaSetorFc = "ALTER TABLE GRUPO ADD SETORFC VARCHAR(5)";
inline constexpr const char* kGrupoPorSetor = "SELECT * FROM grupo WHERE setorfc = :setorfc";
// The code comes from the sequence, so the sequence must stand above the highest existing code
// before this runs.
inline constexpr const char* kInsereGrupo =
    "INSERT INTO data.grupo(codigogrupo, descricaogrupo, tipogrupo, comissaogrupo, "
    "percentualdescontogrupo, setorfc) VALUES ( (SELECT NEXTVAL('data.PROXIMO_GRUPO')) , "
    ":descricaogrupo, :tipogrupo, :comissaogrupo, :percentualdescontogrupo, :setorfc)";
inline constexpr const char* kInsereGrupoAcabado =
    "INSERT INTO data.grupo(codigogrupo, descricaogrupo, tipogrupo, comissaogrupo, "
    "percentualdescontogrupo, setorfc) VALUES (:codigogrupo, :descricaogrupo, :tipogrupo, "
    ":comissaogrupo, :percentualdescontogrupo, :setorfc)";
// SETORFC is not given and stays null, so kGrupoPorSetor does not find these rows.
inline constexpr const char* kGruposFixos[] = {
    "INSERT INTO GRUPO(DESCRICAOGRUPO, COMISSAOGRUPO, PERCENTUALDESCONTOGRUPO, TIPOGRUPO, "
    "CODIGOGRUPO) VALUES('CAPSULAS',0, 0, 4, (SELECT NEXTVAL('PROXIMO_GRUPO')))",
    "INSERT INTO GRUPO(DESCRICAOGRUPO, COMISSAOGRUPO, PERCENTUALDESCONTOGRUPO, TIPOGRUPO, "
    "CODIGOGRUPO) VALUES('ACABADO',0, 0, 2, (SELECT NEXTVAL('PROXIMO_GRUPO')))",
    "INSERT INTO GRUPO(DESCRICAOGRUPO, COMISSAOGRUPO, PERCENTUALDESCONTOGRUPO, TIPOGRUPO, "
    "CODIGOGRUPO) VALUES('SEMI-ACABADO',0, 0, 1, (SELECT NEXTVAL('PROXIMO_GRUPO')))",
    "INSERT INTO GRUPO(DESCRICAOGRUPO, COMISSAOGRUPO, PERCENTUALDESCONTOGRUPO, TIPOGRUPO, "
    "CODIGOGRUPO) VALUES('BASE EXCIPIENTE',0, 0, 0, (SELECT NEXTVAL('PROXIMO_GRUPO')))",
};

}  // namespace sql::destino

namespace sql::origem {

// CODIGOGRUPO is not bound by the insert; the source code survives only as SETORFC, 12 becoming
// '12'.
inline constexpr const char* qu_DadosGrupo =
    "SELECT CAST(CD_GRUPO AS INTEGER) AS CODIGOGRUPO,\n"
    "       CAST(DS_GRUPO AS VARCHAR(50)) AS DESCRICAOGRUPO,\n"
    "       0 AS TIPOGRUPO,\n"
    "       0 AS COMISSAOGRUPO,\n"
    "       0 AS PERCENTUALDESCONTOGRUPO,\n"
    "       CAST(CAST(CD_GRUPO AS INTEGER) AS VARCHAR(4)) AS SETORFC\n"
    "  FROM T_GRUPO\n"
    " ORDER BY CD_GRUPO";

// The filter tests the raw code and the shift applies to the result: group 1 becomes 11 and 47
// becomes 57. ORDER BY 2 sorts by that shifted code. SETORFC is 'A' on every row, so it cannot
// tell these groups apart.
inline constexpr const char* qu_DadosGrupoAcabado =
    "SELECT DISTINCT 'A' AS SETORFC,\n"
    "       COD_GRUPO + 10 AS CODIGOGRUPO,\n"
    "       CAST(NOM_GRUPO AS VARCHAR(50)) AS DESCRICAOGRUPO,\n"
    "       2 AS TIPOGRUPO,\n"
    "       0 AS PERCENTUALDESCONTOGRUPO,\n"
    "       0 AS COMISSAOGRUPO\n"
    "  FROM CADGRPRO\n"
    " WHERE COD_GRUPO IN (1, 2, 3, 6, 8, 14, 18, 19, 20, 21, 22, 23, 25, 28, 29, 31, 33, 34, 35,\n"
    "                     36, 38, 40, 41, 42, 44, 45, 47)\n"
    " ORDER BY 2";

}  // namespace sql::origem
