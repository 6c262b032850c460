#pragma once
// SQL texts of the health-plan agreements, under their names: sql::destino runs
// on the target, sql::origem reads the source. The texts several routines share
// are in schema/lumivar_pg.h and schema/base_origem.h.
namespace sql::destino {

// Health-plan agreements, appended to an empty result and sent together.
inline constexpr const char* qu_ManutencaoConvenio =
    "select * from CONVENIO where CODIGOCONVENIO = :VMI_PARCODIGOCONVENIO";
inline constexpr const char* us_Convenio_Insert =
    "insert into CONVENIO (CODIGOCONVENIO, NOMECONVENIO, CNPJCONVENIO, IECONVENIO,\n"
    "  DIARECEBIMENTOCONVENIO, DESCONTOCONVENIO, ENDERECOCONVENIO, NUMEROENDERECOCONVENIO,\n"
    "  COMPLEMENTOCONVENIO, CEPCONVENIO, CODIGOBAIRRO, CODIGOCIDADE, SIGLAESTADO,\n"
    "  TELEFONECONVENIO)\n"
    "values (:CODIGOCONVENIO, :NOMECONVENIO, :CNPJCONVENIO, :IECONVENIO,\n"
    "  :DIARECEBIMENTOCONVENIO, :DESCONTOCONVENIO, :ENDERECOCONVENIO, :NUMEROENDERECOCONVENIO,\n"
    "  :COMPLEMENTOCONVENIO, :CEPCONVENIO, :CODIGOBAIRRO, :CODIGOCIDADE, :SIGLAESTADO,\n"
    "  :TELEFONECONVENIO)";

}  // namespace sql::destino

namespace sql::origem {

// Health-plan agreement companies and customer delivery addresses, tables of
// another source layout.
inline constexpr const char* qu_DadosConvenio = "select * from CADCONVE";

}  // namespace sql::origem
