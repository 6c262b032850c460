/*
 * Holds the statements that rebuild the target's FORMAFARMACEUTICA table from the active forms of
 * the source. The id column has to exist before the insert fills it, and the type updates come
 * last because they pick rows by that id. The source query's aliases supply the insert's par_
 * parameters, except ID_RECIPIENTE, which the insert does not take.
 */
#pragma once
// SQL texts of the pharmaceutical forms, under their names: sql::destino runs
// on the target, sql::origem reads the source. The texts several routines share
// are in schema/lumivar_pg.h and schema/base_origem.h.
namespace sql::destino {

// Pharmaceutical forms (qu_FormaFarmaceutica runs them one after another)
inline constexpr const char* kAtributoIdForma =
    "select data.create_attribute_if_not_exists('data', 'formafarmaceutica', "
    "'id_forma_farmaceutica', 'varchar(2)');";
// There is no WHERE, so every form already in the target goes, and the codes inserted afterwards
// cannot meet old ones.
inline constexpr const char* kApagaFormas = "DELETE FROM FORMAFARMACEUTICA;";
inline constexpr const char* kInsereForma =
    "INSERT INTO FORMAFARMACEUTICA (CODIGOFORMA, DESCRICAOFORMA, TIPOFORMA, VALIDADEFORMA, "
    "VALORMINIMOFORMA, USOFORMA, CUSTOADICIONALFORMA, ID_FORMA_FARMACEUTICA)"
    "VALUES (:par_codigoforma, :par_descricaoforma, :par_tipoforma, :par_validadeforma, "
    ":par_valorminimoforma, :par_usoforma, :par_custoadicionalforma, :par_id_forma_farmaceutica);";
// The source query gives TIPOFORMA as 0, and these updates set it from the id: a 'CR' row goes
// from 0 to 1. An id in none of the lists keeps 0, the same type as 'C'. No id appears in two
// lists, so the updates may run in any order.
inline constexpr const char* kTiposForma[] = {
    "update data.formafarmaceutica set tipoforma = 0 where id_forma_farmaceutica in ('C')",
    "update data.formafarmaceutica set tipoforma = 1 where id_forma_farmaceutica in ('CR')",
    "update data.formafarmaceutica set tipoforma = 2 where id_forma_farmaceutica in "
    "('G', 'H', 'HG', 'HU', 'HC', 'CU', 'HE')",
    "update data.formafarmaceutica set tipoforma = 3 where id_forma_farmaceutica in ('L', 'LU')",
    "update data.formafarmaceutica set tipoforma = 4 where id_forma_farmaceutica in ('UN', 'CX')",
    "update data.formafarmaceutica set tipoforma = 5 where id_forma_farmaceutica in ('R', 'A', "
    "'U')",
    "update data.formafarmaceutica set tipoforma = 6 where id_forma_farmaceutica in "
    "('O', 'V', 'E', 'SA', 'T', 'TB')",
    "update data.formafarmaceutica set tipoforma = 7 where id_forma_farmaceutica in ('HP', 'PU')",
};

}  // namespace sql::destino

namespace sql::origem {

// The target code comes from NR_ORDEM, while the source's own id travels separately for the type
// updates.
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

}  // namespace sql::origem
