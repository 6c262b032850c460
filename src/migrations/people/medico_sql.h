#pragma once
// SQL texts of the physicians, under their names: sql::destino runs on the
// target, sql::origem reads the source. The texts several routines share are in
// schema/lumivar_pg.h and schema/base_origem.h.
namespace sql::destino {

// Physicians, customers and patients. The look-ups the routines repeat per
// record (physician, speciality, state, customer by source code, patient)
// are answered from sets loaded once by the k... texts: nothing else
// writes those tables during a run.
inline constexpr const char* kCodigosEspecialidade =
    "select CODIGOESPECIALIDADE from ESPECIALIDADE";
// A row these two inserts would have refused for a key it repeats is left
// out by the server itself, as the routine leaves out a refused row, so a
// batch holding one is not replayed row by row.
inline constexpr const char* us_EspecialidadeInsercao =
    "insert into ESPECIALIDADE (CODIGOESPECIALIDADE, DESCRICAOESPECIALIDADE)\n"
    "values (:CODIGOESPECIALIDADE, :DESCRICAOESPECIALIDADE)\n"
    "on conflict do nothing";
inline constexpr const char* us_MedicoInsercao =
    "insert into MEDICO (CODIGOMEDICO, NOMEMEDICO, NOMEROTULOMEDICO, TIPOCRMEDICO,\n"
    "  SIGLAESTADOCRMMEDICO, CRMMEDICO, ENDERECOMEDICO, CEPMEDICO, CODIGOBAIRRO, CODIGOCIDADE,\n"
    "  SIGLAESTADO, EMAILMEDICO, DATAANIVERSARIOMEDICO, TELEFONEMEDICO)\n"
    "values (:CODIGOMEDICO, :NOMEMEDICO, :NOMEROTULOMEDICO, :TIPOCRMEDICO,\n"
    "  :SIGLAESTADOCRMMEDICO, :CRMMEDICO, :ENDERECOMEDICO, :CEPMEDICO, :CODIGOBAIRRO,\n"
    "  :CODIGOCIDADE, :SIGLAESTADO, :EMAILMEDICO, :DATAANIVERSARIOMEDICO, :TELEFONEMEDICO)";
inline constexpr const char* us_EspecialidadeMedicoInsercao =
    "insert into ESPECIALIDADEMEDICO (CODIGOMEDICO, CODIGOESPECIALIDADE, "
    "CODIGOESPECIALIDADEMEDICO)\n"
    "values (:CODIGOMEDICO, :CODIGOESPECIALIDADE, :CODIGOESPECIALIDADEMEDICO)\n"
    "on conflict do nothing";

}  // namespace sql::destino

namespace sql::origem {

// Physicians, customers and patients
inline constexpr const char* qu_DadosEspecialidade =
    "SELECT CAST(CD_ESPECIALIZACAO AS INTEGER) AS GEN_ID,\n"
    "       DS_ESPECIALIZACAO AS GEN_DESC\n"
    "  FROM T_ESPECIALIZACAO\n"
    " ORDER BY CD_ESPECIALIZACAO";

inline constexpr const char* qu_DadosMedico =
    "SELECT CAST(CD_MEDICO AS INTEGER) AS COD_MEDICO,\n"
    "       CAST(SUBSTRING(NR_CRM FROM 1 FOR 10) AS VARCHAR(10)) AS NUM_CRM,\n"
    "       CAST(SUBSTRING(NM_MEDICO FROM 1 FOR 50) AS VARCHAR(50)) AS NOM_MEDICO,\n"
    "       CAST(DS_ENDERECO AS VARCHAR(50)) AS END_MEDICO,\n"
    "       CAST(NM_BAIRRO AS VARCHAR(50)) AS BAIRRO,\n"
    "       CAST(NM_CIDADE AS VARCHAR(50)) AS CIDADE,\n"
    "       CAST(NM_UF AS VARCHAR(2)) AS UF,\n"
    "       CAST(SUBSTRING(NR_CEP FROM 1 FOR 8) AS VARCHAR(8)) AS CEP,\n"
    "       CAST(SUBSTRING(NR_TELEFONE FROM 1 FOR 20) AS VARCHAR(20)) AS FONE1,\n"
    "       CAST(NR_TELEFONE_CELULAR AS VARCHAR(20)) AS FONE2,\n"
    "       CAST(SUBSTRING(DS_EMAIL FROM 1 FOR 60) AS VARCHAR(60)) AS EMAIL,\n"
    "       CAST(DT_ANIVERSARIO AS VARCHAR(30)) AS DATANASC,\n"
    "       CAST(NM_UF_CONSELHO AS VARCHAR(2)) AS EST_CRM,\n"
    "       CAST(NULL AS INTEGER) AS MED_GEN_ID_ESPECIALIDADE,\n"
    "       CAST(NULL AS INTEGER) AS MED_GEN_ID_BAIRRO,\n"
    "       CAST(NULL AS INTEGER) AS MED_GEN_ID_CIDADE,\n"
    "       CAST(NULL AS INTEGER) AS MED_GEN_ID_UF,\n"
    "       CAST(NULL AS VARCHAR(4)) AS DDD,\n"
    "       CAST(NULL AS VARCHAR(20)) AS FAX,\n"
    "       CAST(NULL AS VARCHAR(100)) AS OBS,\n"
    "       CAST(NULL AS INTEGER) AS MED_USR_ID_VISITADOR,\n"
    "       CAST(NULL AS VARCHAR(14)) AS CPF,\n"
    "       CAST(NULL AS VARCHAR(20)) AS RG,\n"
    "       CAST(NULL AS INTEGER) AS MED_GEN_ID_UF_REGISTRO\n"
    "  FROM T_MEDICO\n"
    " ORDER BY CD_MEDICO";

// The specialities of every physician at once, in the physicians' order:
// walked beside qu_DadosMedico, since a query per physician reads the whole
// table each time when CD_MEDICO has no index.
inline constexpr const char* qu_DadosEspecialidadeMedico =
    "SELECT CAST(CD_MEDICO AS INTEGER) AS COD_MEDICO,\n"
    "       CAST(CD_ESPECIALIZACAO AS INTEGER) AS COD_ESPECIALID\n"
    "  FROM T_MEDICO_ESPECIALIZACAO\n"
    " WHERE CD_ESPECIALIZACAO IS NOT NULL\n"
    " ORDER BY CD_MEDICO";

}  // namespace sql::origem
