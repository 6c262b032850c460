#pragma once
// SQL texts of the customers, under their names: sql::destino runs on the
// target, sql::origem reads the source. The texts several routines share are in
// schema/lumivar_pg.h and schema/base_origem.h.
namespace sql::destino {

inline constexpr const char* kAtributoCodigoClienteFc =
    "select data.create_attribute_if_not_exists('data' , 'cliente' , 'CODIGOCLIENTEFC', "
    "'integer');";
inline constexpr const char* kProximoCliente = "select max(codigocliente) proxcliente from cliente";
inline constexpr const char* kCodigosClienteFc =
    "select codigoclientefc from cliente where codigoclientefc is not null";
inline constexpr const char* us_ClienteInsercao =
    "insert into CLIENTE (CODIGOCLIENTE, CODIGOCLIENTEFC, NOMECLIENTE, NOMEROTULOCLIENTE,\n"
    "  ENDERECOCLIENTE, COMPLEMENTOCLIENTE, NUMEROENDERECOCLIENTE, CEPCLIENTE, IE_ATIVO,\n"
    "  CPFCNPJCLIENTE, RGCLIENTE, MENSAGEMVENDACLIENTE, CODIGOBAIRRO, CODIGOCIDADE, SIGLAESTADO,\n"
    "  TELEFONECLIENTE, CELULARCLIENTE, DATANASCIMENTOCLIENTE, EMAILCLIENTE,\n"
    "  NUMERODOCUMENTOCLIENTE, ORGAOEXPEDIDORCLIENTE, DATAEXPEDICAOCLIENTE, UFEXPEDIDORCLIENTE,\n"
    "  GENERO)\n"
    "values (:CODIGOCLIENTE, :CODIGOCLIENTEFC, :NOMECLIENTE, :NOMEROTULOCLIENTE,\n"
    "  :ENDERECOCLIENTE, :COMPLEMENTOCLIENTE, :NUMEROENDERECOCLIENTE, :CEPCLIENTE, :IE_ATIVO,\n"
    "  :CPFCNPJCLIENTE, :RGCLIENTE, :MENSAGEMVENDACLIENTE, :CODIGOBAIRRO, :CODIGOCIDADE,\n"
    "  :SIGLAESTADO, :TELEFONECLIENTE, :CELULARCLIENTE, :DATANASCIMENTOCLIENTE, :EMAILCLIENTE,\n"
    "  :NUMERODOCUMENTOCLIENTE, :ORGAOEXPEDIDORCLIENTE, :DATAEXPEDICAOCLIENTE,\n"
    "  :UFEXPEDIDORCLIENTE, :GENERO)";

}  // namespace sql::destino

namespace sql::origem {

// The columns of T_CLIENTE after its name, and the table, in both
// readings of the customers.
#define PROJETOIMP_CLIENTE_COLUNAS                                                       \
  "       c.DS_ENDERECO AS CLI_ENDERECO,\n"                                              \
  "       CAST(SUBSTRING(CAST(CAST(c.NR_CEP AS INTEGER) AS VARCHAR(11)) FROM 1 FOR 8)\n" \
  "            AS VARCHAR(8)) AS CLI_CEP,\n"                                             \
  "       c.NR_TELEFONE AS CLI_FONE1,\n"                                                 \
  "       c.NR_TELEFONE_CELULAR AS CLI_FONE2,\n"                                         \
  "       c.DS_OBSERVACOES AS CLI_OBS,\n"                                                \
  "       CAST(SUBSTRING(c.NR_ENDERECO FROM 1 FOR 7) AS VARCHAR(7)) AS CLI_NUMERO,\n"    \
  "       c.DS_COMPLEMENTO AS CLI_COMPLEMENTO,\n"                                        \
  "       c.DT_NASCIMENTO AS DT_NASCIMENTO,\n"                                           \
  "       c.DS_EMAIL AS DS_EMAIL,\n"                                                     \
  "       c.NM_BAIRRO AS BAIRRO,\n"                                                      \
  "       c.NM_CIDADE AS CIDADE,\n"                                                      \
  "       c.NM_UF AS UF\n"                                                               \
  "  FROM T_CLIENTE c\n"

// Every customer, active or not: the filter on ID_SITUACAO is left out.
inline constexpr const char* qu_dadoscliente =
    "SELECT c.CD_CLIENTE AS CLI_ID,\n"
    "       c.NM_CLIENTE AS CLI_RAZAO,\n"
    "       COALESCE(c1.NR_CPF, c2.NR_CNPJ) AS CLI_CPF_CNPJ,\n"
    "       CAST(c1.NR_RG AS VARCHAR(20)) AS CLI_RG_IE,\n" PROJETOIMP_CLIENTE_COLUNAS
    "  LEFT JOIN T_CLIENTE_PES_FISICA c1 ON (c.CD_CLIENTE = c1.CD_CLIENTE)\n"
    "  LEFT JOIN T_CLIENTE_PES_JURIDICA c2 ON (c.CD_CLIENTE = c2.CD_CLIENTE)\n"
    " ORDER BY c.CD_CLIENTE";

// qu_dadoscliente's rows from its three tables, each read alone in the
// customers' order and joined by the routine: the columns of T_CLIENTE, as
// qu_dadoscliente names them, then the person's and the company's.
inline constexpr const char* kClientesSemJuncao =
    "SELECT c.CD_CLIENTE AS CLI_ID,\n"
    "       c.NM_CLIENTE AS CLI_RAZAO,\n" PROJETOIMP_CLIENTE_COLUNAS " ORDER BY c.CD_CLIENTE";
#undef PROJETOIMP_CLIENTE_COLUNAS
inline constexpr const char* kClientesPessoaFisica =
    "SELECT c1.CD_CLIENTE, c1.NR_CPF, CAST(c1.NR_RG AS VARCHAR(20)) AS CLI_RG_IE\n"
    "  FROM T_CLIENTE_PES_FISICA c1\n"
    " ORDER BY c1.CD_CLIENTE";
inline constexpr const char* kClientesPessoaJuridica =
    "SELECT c2.CD_CLIENTE, c2.NR_CNPJ\n"
    "  FROM T_CLIENTE_PES_JURIDICA c2\n"
    " ORDER BY c2.CD_CLIENTE";

// The rows qu_dadoscliente reads: one per customer, since both tables it
// joins have the customer's code as their whole primary key. Counting them
// through the joins took as long again as a tenth of the reading.
inline constexpr const char* kContagemClientes = "SELECT COUNT(*) FROM T_CLIENTE";

}  // namespace sql::origem
