/*
 * Prepares and fills the target's group and form tables. For groups, the setorfc column has to
 * exist before the lookup and the two parameterised inserts can run. For forms, the
 * id_forma_farmaceutica column comes first, then the old rows are deleted, the new ones inserted,
 * and their types set from that column.
 */
#pragma once
// SQL texts of the target queries and statements (dm_Lumivar_PG), under
// their names.
namespace datamodules::lumivar_pg {

// Groups
inline constexpr const char* kColunaSetorFc =
    "SELECT * FROM DadosBanco\nWHERE\n  NomeTabela    =  'grupo'\n  AND NomeColuna =  'setorfc'";
// Fails when the column is already there, which is what kColunaSetorFc finds out beforehand.
inline constexpr const char* kAdicionaSetorFc = "ALTER TABLE GRUPO ADD SETORFC VARCHAR(5)";
// A null parameter finds no row, since = is not true for null.
inline constexpr const char* kGrupoPorSetor = "SELECT * FROM grupo WHERE setorfc = :setorfc";
// The code comes from the sequence and not from the source, so setorfc is what links the new row
// to its source group.
inline constexpr const char* kInsereGrupo =
    "INSERT INTO data.grupo(codigogrupo, descricaogrupo, tipogrupo, comissaogrupo, "
    "percentualdescontogrupo, setorfc) VALUES ( (SELECT NEXTVAL('data.PROXIMO_GRUPO')) , "
    ":descricaogrupo, :tipogrupo, :comissaogrupo, :percentualdescontogrupo, :setorfc)";
// Here the caller supplies the code, and the sequence does not advance.
inline constexpr const char* kInsereGrupoAcabado =
    "INSERT INTO data.grupo(codigogrupo, descricaogrupo, tipogrupo, comissaogrupo, "
    "percentualdescontogrupo, setorfc) VALUES (:codigogrupo, :descricaogrupo, :tipogrupo, "
    ":comissaogrupo, :percentualdescontogrupo, :setorfc)";
// These rows set no setorfc. Table and sequence carry no schema, so both are found through the
// connection's search_path.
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

// Pharmaceutical forms (qu_FormaFarmaceutica runs them one after another)
inline constexpr const char* kAtributoIdForma =
    "select data.create_attribute_if_not_exists('data', 'formafarmaceutica', "
    "'id_forma_farmaceutica', 'varchar(2)');";
// Has no WHERE, so the whole table is emptied before the forms are loaded.
inline constexpr const char* kApagaFormas = "DELETE FROM FORMAFARMACEUTICA;";
// The parameters carry the prefix par_, so values must be bound under par_codigoforma and so on,
// not under the column names.
inline constexpr const char* kInsereForma =
    "INSERT INTO FORMAFARMACEUTICA (CODIGOFORMA, DESCRICAOFORMA, TIPOFORMA, VALIDADEFORMA, "
    "VALORMINIMOFORMA, USOFORMA, CUSTOADICIONALFORMA, ID_FORMA_FARMACEUTICA)"
    "VALUES (:par_codigoforma, :par_descricaoforma, :par_tipoforma, :par_validadeforma, "
    ":par_valorminimoforma, :par_usoforma, :par_custoadicionalforma, :par_id_forma_farmaceutica);";
// No id stands in two of the lists, so the order of the updates does not change the result. An id
// found in none of them keeps the type it was inserted with.
inline constexpr const char* kTiposForma[] = {
    "update data.formafarmaceutica set tipoforma = 0 where id_forma_farmaceutica in ('C')",
    "update data.formafarmaceutica set tipoforma = 1 where id_forma_farmaceutica in ('CR')",
    "update data.formafarmaceutica set tipoforma = 2 where id_forma_farmaceutica in "
    "('G', 'H', 'HG', 'HU', 'HC', 'CU', 'HE')",
    "update data.formafarmaceutica set tipoforma = 3 where id_forma_farmaceutica in ('L', 'LU')",
    "update data.formafarmaceutica set tipoforma = 4 where id_forma_farmaceutica in ('UN', 'CX')",
    "update data.formafarmaceutica set tipoforma = 5 where id_forma_farmaceutica in ('R', 'A', 'U')",
    "update data.formafarmaceutica set tipoforma = 6 where id_forma_farmaceutica in "
    "('O', 'V', 'E', 'SA', 'T', 'TB')",
    "update data.formafarmaceutica set tipoforma = 7 where id_forma_farmaceutica in ('HP', 'PU')",
};

}  // namespace datamodules::lumivar_pg
