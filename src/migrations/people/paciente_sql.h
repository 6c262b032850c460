#pragma once
// SQL texts of the patients, under their names: sql::destino runs on the
// target, sql::origem reads the source. The texts several routines share are in
// schema/lumivar_pg.h and schema/base_origem.h.
namespace sql::destino {

// Patients
inline constexpr const char* us_PacienteInsercao =
    "insert into data.PACIENTE (IDPACIENTE, CODIGOCLIENTE, NOME, NOMEROTULO, NUMERODOCUMENTO,\n"
    "  ORGAOEXPEDIDOR, DATAEXPEDICAO, DATANASCIMENTO, OBSERVACAO, RG, UFEXPEDIDOR, CPFCNPJ,\n"
    "  GENERO, ACAO)\n"
    "values (:IDPACIENTE, :CODIGOCLIENTE, :NOME, :NOMEROTULO, :NUMERODOCUMENTO,\n"
    "  :ORGAOEXPEDIDOR, :DATAEXPEDICAO, :DATANASCIMENTO, :OBSERVACAO, :RG, :UFEXPEDIDOR,\n"
    "  :CPFCNPJ, :GENERO, :ACAO)";

}  // namespace sql::destino

namespace sql::origem {

inline constexpr const char* qu_DadosPaciente =
    "SELECT CD_PACIENTE AS IDPACIENTE,\n"
    "       CD_CLIENTE AS CODIGOCLIENTE,\n"
    "       CAST(SUBSTRING(NM_PACIENTE FROM 1 FOR 60) AS VARCHAR(60)) AS NOME,\n"
    "       CAST(SUBSTRING(NM_PACIENTE FROM 1 FOR 30) AS VARCHAR(30)) AS NOMEROTULO,\n"
    "       DT_NASCIMENTO AS DATANASCIMENTO,\n"
    "       CASE ID_SEXO WHEN 'M' THEN 0 WHEN 'F' THEN 1 ELSE NULL END AS GENERO,\n"
    "       NR_RG AS RG,\n"
    "       NR_CPF AS CPFCNPJ\n"
    "  FROM T_PACIENTE\n"
    " WHERE ID_SITUACAO = 'A'\n"
    " ORDER BY CD_CLIENTE";

}  // namespace sql::origem
