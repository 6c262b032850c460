#pragma once
// SQL texts of the customers' delivery addresses, under their names:
// sql::destino runs on the target, sql::origem reads the source. The texts
// several routines share are in schema/lumivar_pg.h and schema/base_origem.h.
namespace sql::destino {

// Customer delivery addresses. The customers are looked up by their target
// code (qu_BuscaCliente), answered from the codes loaded once.
inline constexpr const char* kCodigosCliente = "select codigocliente from cliente";
inline constexpr const char* us_ClienteEndereco_Insert =
    "insert into CLIENTE_ENDERECO_ENTREGA (NR_SEQUENCIA, IE_ATIVO, DS_CONTATO_CEL,\n"
    "  CODIGOCLIENTE, DS_TITULO, DS_ENDERECO, NR_ENDERECO, DS_COMPLEMENTO, CD_CEP, CD_BAIRRO,\n"
    "  CD_CIDADE, SG_ESTADO, DDD_TELEFONE, NR_TELEFONE, DDD_CELULAR, NR_CELULAR)\n"
    "values (:NR_SEQUENCIA, :IE_ATIVO, :DS_CONTATO_CEL, :CODIGOCLIENTE, :DS_TITULO,\n"
    "  :DS_ENDERECO, :NR_ENDERECO, :DS_COMPLEMENTO, :CD_CEP, :CD_BAIRRO, :CD_CIDADE,\n"
    "  :SG_ESTADO, :DDD_TELEFONE, :NR_TELEFONE, :DDD_CELULAR, :NR_CELULAR)";
// A state abbreviation known to ESTADO, compared in capitals.
inline constexpr const char* kSiglaEstadoMaiuscula =
    "select SIGLAESTADO from ESTADO where upper(SIGLAESTADO) = :VMS_PARSIGLAESTADO";

}  // namespace sql::destino

namespace sql::origem {

// Health-plan agreement companies and customer delivery addresses, tables of
// another source layout.
inline constexpr const char* qu_dadosclienteendereco =
    "select CDCLI, OCENDER, DESCREND, ENDER, ENDNR, ENDCP, ENDRF, BAIRR, NRCEP, MUNIC, UNFED,\n"
    "       NRDDD, NRTEL, RAMAL, NRDDD2, NRTEL2, RAMAL2, NRDDDFAX, NRFAX, RAMALFAX, CTATO,\n"
    "       CDREG, INDMALADIR, LATITUDE, LONGITUDE, OBSENTREGA, CDMUNIBGE, HRALT, DTALT\n"
    "  from FC07200\n"
    " where CDCLI between :CODIGOINICIO and :CODIGOFIM\n"
    " order by CDCLI, OCENDER";

}  // namespace sql::origem
