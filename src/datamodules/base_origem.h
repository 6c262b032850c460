/*
 * Readings of groups and pharmaceutical forms, with columns renamed by alias and constants in the
 * fields that the source tables do not supply.
 */
#pragma once
// SQL texts of the source queries (dm_BaseOrigem), under their query names.
namespace datamodules::base_origem {

// SETORFC is the group code as text, 12 giving '12'; a code of five digits would not fit
// VARCHAR(4) and fails the cast.
inline constexpr const char* qu_DadosGrupo =
    "SELECT CAST(CD_GRUPO AS INTEGER) AS CODIGOGRUPO,\n"
    "       CAST(DS_GRUPO AS VARCHAR(50)) AS DESCRICAOGRUPO,\n"
    "       0 AS TIPOGRUPO,\n"
    "       0 AS COMISSAOGRUPO,\n"
    "       0 AS PERCENTUALDESCONTOGRUPO,\n"
    "       CAST(CAST(CD_GRUPO AS INTEGER) AS VARCHAR(4)) AS SETORFC\n"
    "  FROM T_GRUPO\n"
    " ORDER BY CD_GRUPO";

// Codes are shifted by 10, so the listed groups 1 to 47 come out as 11 to 57. ORDER BY 2 sorts by
// that shifted code.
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

// TIPOFORMA is 0 in each row here; the kTiposForma updates derive it from ID_FORMA_FARMACEUTICA.
inline constexpr const char* qu_DadosFormaFarmaceutica =
    "SELECT CAST(NR_ORDEM AS INTEGER) AS CODIGOFORMA,\n"
    "       CAST(DS_FORMA_FARMACEUTICA AS VARCHAR(50)) AS DESCRICAOFORMA,\n"
    "       CAST(QT_DIAS_VALIDADE AS INTEGER) AS VALIDADEFORMA,\n"
    "       CAST(VL_MINIMO AS NUMERIC(12,2)) AS VALORMINIMOFORMA,\n"
    "       CAST('INTERNO' AS VARCHAR(20)) AS USOFORMA,\n"
    "       0 AS CUSTOADICIONALFORMA,\n"
    "       ID_FORMA_FARMACEUTICA,\n"
    "       CAST('' AS VARCHAR(1)) AS ID_RECIPIENTE,\n"
    "       0 AS TIPOFORMA\n"
    "  FROM T_TIPO_FORMA_FARMACEUTICA\n"
    " WHERE ID_ATIVO = 'S'\n"
    " ORDER BY NR_ORDEM";

}  // namespace datamodules::base_origem
