#pragma once
// SQL texts of the target queries and statements (dm_Lumivar_PG) that several
// routines, or the routine frame, use, under their names. A routine's own
// texts sit beside it, in its <routine>_sql.h.
namespace sql::destino {

// Target products by the source product code (excipients, synonyms, product corrections)
inline constexpr const char* qu_BuscaProduto2 =
    "select codigogrupo, codigoproduto from produto\n"
    "where codigoproduto =:vmi_codigoproduto";

// Physicians, customers and patients. The look-ups the routines repeat per
// record (physician, speciality, state, customer by source code, patient)
// are answered from sets loaded once by the k... texts: nothing else
// writes those tables during a run.
inline constexpr const char* kSiglasEstado = "select SIGLAESTADO from ESTADO";
inline constexpr const char* kCodigosMedico = "select codigomedico from medico";

// Target code of each migrated customer by its source code.
inline constexpr const char* kClientesPorCodigoFc =
    "select codigoclientefc, codigocliente from cliente where codigoclientefc is not null";
inline constexpr const char* kCodigosPaciente = "select idpaciente from data.paciente";
inline constexpr const char* kInserePacienteSemCliente =
    "INSERT INTO PACIENTE (IDPACIENTE, NOME, NOMEROTULO, DATANASCIMENTO, RG, CPFCNPJ, GENERO)\n"
    "VALUES (:IDPACIENTE, :NOME, :NOMEROTULO, :DATANASCIMENTO, :RG, :CPFCNPJ, :GENERO)";
// The patient takes the customer's documents, birth date and gender.
inline constexpr const char* kInserePacienteDoCliente =
    "INSERT INTO PACIENTE (IDPACIENTE, CODIGOCLIENTE, NOME, NOMEROTULO, NUMERODOCUMENTO,\n"
    "  ORGAOEXPEDIDOR, DATAEXPEDICAO, DATANASCIMENTO, OBSERVACAO, RG, UFEXPEDIDOR, CPFCNPJ,\n"
    "  GENERO, ACAO)\n"
    "select CAST(:IDPACIENTE AS INTEGER), C.CODIGOCLIENTE, CAST(:NOME AS VARCHAR(60)),\n"
    "  CAST(:NOMEROTULO AS VARCHAR(30)), C.NUMERODOCUMENTOCLIENTE, C.ORGAOEXPEDIDORCLIENTE, \n"
    "  C.DATAEXPEDICAOCLIENTE, C.DATANASCIMENTOCLIENTE, null, C.RGCLIENTE, C.UFEXPEDIDORCLIENTE, \n"
    "  C.CPFCNPJCLIENTE, C.GENERO, null\n"
    "from CLIENTE C where C.CODIGOCLIENTE = :CODIGOCLIENTE";

// A supplier by its CNPJ (products, batches).
inline constexpr const char* qu_BuscaCnpj =
    "select CODIGOFORNECEDOR\n"
    "from FORNECEDOR\n"
    "where  CNPJFORNECEDOR = :vms_parcnpj";

// The look-ups of the formula passes, read once each.
inline constexpr const char* kSiglasUnidade = "select siglaunidade from unidade";
inline constexpr const char* kProdutosEmOrdem = "select codigogrupo, codigoproduto from produto";
inline constexpr const char* kColunaIdForma =
    "select 1 from pg_attribute\nwhere attrelid = to_regclass('data.formafarmaceutica')\n"
    "and attname = 'id_forma_farmaceutica' and not attisdropped";
inline constexpr const char* kFormaPorIdOrigem =
    "select codigoforma, tipoforma, usoforma from formafarmaceutica where id_forma_farmaceutica "
    "=:vmi_id_forma_farmaceutica";

}  // namespace sql::destino
