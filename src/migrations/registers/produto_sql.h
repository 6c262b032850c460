/*
 * Statement texts for finding or creating groups, resolving codes, inserting products and reading
 * finished products from the source. Code elsewhere binds parameters and reads most columns by
 * name, so renaming an alias or a parameter here means changing its users too. The query on the
 * source gives fixed values for columns its layout lacks: MOEDA is 'B', the currency for which
 * RegraPrecos applies no rate, and SETOR is '0'. Its PRVEN is computed from the cost plus a
 * percentage.
 */
#pragma once
// SQL texts of the products, under their names: sql::destino runs on the
// target, sql::origem reads the source. The texts several routines share are in
// schema/lumivar_pg.h and schema/base_origem.h.
namespace sql::destino {

// Products (migration): qu_Produto is opened on the key 0, 0 and only
// appended to; the sequence value is taken in the insert itself, in the
// order the rows are sent.
inline constexpr const char* qu_Produto =
    "select *\n"
    "from PRODUTO\n"
    "where CODIGOGRUPO = :VMI_PARCODIGOGRUPO\n"
    "and CODIGOPRODUTO = :VMI_PARCODIGOPRODUTO";
// Each parameter bears its column's name, and ProdutosPendentes sets widths and finds the
// observation texts by those names. The column list and the values list must stay in the same
// order. IDPRODUTO has no parameter; PostgreSQL does not give back sequence values drawn by a
// failed insert, so a refused batch can leave gaps in the ids.
inline constexpr const char* us_Produto_Insert =
    "insert into PRODUTO\n"
    "  (IDPRODUTO, IDDCB, CODIGODCB, IDNCM, CODIGONCM, CLASSETERAPEUTICA, CODIGOBARRAPRODUTO,\n"
    "   CODIGOCAS, CODIGOGRUPO, CODIGOPRODUTO, DESCRICAOPRODUTO, SIGLAUNIDADE,\n"
    "   SIGLAUNIDADEESTOQUE, DOSEMAXIMAPRODUTO, VALORCUSTOPRODUTO, CUSTOREFERENCIAPRODUTO,\n"
    "   FATORREFERENCIAPRODUTO, ULTIMACOMPRAPRODUTO, CODIGOFORNECEDOR, DESCRICAOROTULOPRODUTO,\n"
    "   DENSIDADEPRODUTO, DILUICAOPRODUTO, FATORCORRECAOPRODUTO, SITUACAOTRIBUTARIAPRODUTO,\n"
    "   ALIQUOTAICMSPRODUTO, INATIVOPRODUTO, OBSERVACAOPRODUTO, OBSERVACAOVENDAPRODUTO,\n"
    "   FATORUIPRODUTO, CODIGOLISTACONTROLADO, CALCULOPRODUTO)\n"
    "values\n"
    "  (NEXTVAL('proximo_produto'), :IDDCB, :CODIGODCB, :IDNCM, :CODIGONCM, :CLASSETERAPEUTICA,\n"
    "   :CODIGOBARRAPRODUTO, :CODIGOCAS, :CODIGOGRUPO, :CODIGOPRODUTO, :DESCRICAOPRODUTO,\n"
    "   :SIGLAUNIDADE, :SIGLAUNIDADEESTOQUE, :DOSEMAXIMAPRODUTO, :VALORCUSTOPRODUTO,\n"
    "   :CUSTOREFERENCIAPRODUTO, :FATORREFERENCIAPRODUTO, :ULTIMACOMPRAPRODUTO,\n"
    "   :CODIGOFORNECEDOR, :DESCRICAOROTULOPRODUTO, :DENSIDADEPRODUTO, :DILUICAOPRODUTO,\n"
    "   :FATORCORRECAOPRODUTO, :SITUACAOTRIBUTARIAPRODUTO, :ALIQUOTAICMSPRODUTO,\n"
    "   :INATIVOPRODUTO, :OBSERVACAOPRODUTO, :OBSERVACAOVENDAPRODUTO, :FATORUIPRODUTO,\n"
    "   :CODIGOLISTACONTROLADO, :CALCULOPRODUTO)";
// Groups with a null SETORFC are left out, as they could match no source group code.
inline constexpr const char* kGruposSetor =
    "SELECT codigogrupo, setorfc FROM grupo WHERE setorfc is not null";
// The caller appends the "%" itself, so the parameter is a pattern and not a plain code.
inline constexpr const char* kContaGrupoSetor =
    "select count(*) as qtde from grupo where SETORFC like :VMS_SETOR";
// Compares the whole text, unlike kContaGrupoSetor, and reads back the code drawn by
// kInsereGrupoSetor.
inline constexpr const char* kCodigoGrupoSetor =
    "select codigogrupo from grupo where setorfc = :VMS_SETOR";
// The new group gets TIPOGRUPO 0, so kMenorGrupoAcabado, which asks for type 2, does not pick it
// for finished products.
inline constexpr const char* kInsereGrupoSetor =
    "INSERT INTO GRUPO(DESCRICAOGRUPO, COMISSAOGRUPO, PERCENTUALDESCONTOGRUPO, TIPOGRUPO, "
    "CODIGOGRUPO, SETORFC) \n"
    "VALUES(:VMS_DESCRICAO,0, 0, 0, (SELECT NEXTVAL('PROXIMO_GRUPO')), :VMS_SETOR)";
// DCB and NCM are read whole once: one round trip in place of one per code.
inline constexpr const char* kTodosDcb = "select codigodcb, iddcb from dcb";
// As in kTodosDcb, the code must come first and the id second, since CarregarTabela reads them by
// position.
inline constexpr const char* kTodosNcm = "select codigoncm, idncm from ncm";
// Only whether a row comes back matters to the look-up; the selected column is not read.
inline constexpr const char* qu_BuscaListaControlado =
    "select CODIGOLISTACONTROLADO\n"
    "from LISTACONTROLADO\n"
    "where CODIGOLISTACONTROLADO = :VMS_PARCODIGOLISTACONTROLADO";
// Counts over all groups, but sees only rows already sent; RegistrarCodigoCas keeps track of the
// numbers of products still held.
inline constexpr const char* kContaCas =
    "select count(*) as qtde from PRODUTO where CODIGOCAS = :VMS_CAS";
// An exact comparison. RegraUnidades expects the answer for the trimmed, lower-cased text, so that
// is the form to look up.
inline constexpr const char* qu_BuscaUnd =
    "select SIGLAUNIDADE\n"
    "from UNIDADE\n"
    "where SIGLAUNIDADE = :VMS_PARSIGLA";
// Moves the unit of use from grams to milligrams where there is no maximum dose: 'g' with a null
// dose becomes 'mg', 'g' with a dose of 5 stays. The stock unit is not touched. It matches lower
// case only, the form RegraUnidades produces, and covers the whole table, not just the rows of one
// run.
inline constexpr const char* qu_SqlProduto_Unidade =
    "update produto set siglaunidade='mg'\n"
    "where calculoproduto=1\n"
    "and siglaunidade='g'\n"
    "and dosemaximaproduto is null";
// Returns the keys of one group's products, in no set order.
inline constexpr const char* qu_ConsultaProduto =
    "select codigogrupo, codigoproduto from produto\n"
    "where codigogrupo =:vmi_parcodigogrupo";

// Finished products: the group that receives them all.
inline constexpr const char* kMenorGrupoAcabado =
    "select min(codigogrupo) as codigogrupo from grupo where tipogrupo = 2";
// Type 2 is what lets kMenorGrupoAcabado find this group right after the insert. No SETORFC is
// given, so the insert itself does not make it a candidate for the look-ups by SETORFC.
inline constexpr const char* kInsereGrupoAcabadoPadrao =
    "INSERT INTO GRUPO(DESCRICAOGRUPO, COMISSAOGRUPO, PERCENTUALDESCONTOGRUPO, TIPOGRUPO, "
    "CODIGOGRUPO) \nVALUES('ACABADO',0, 0, 2, (SELECT NEXTVAL('PROXIMO_GRUPO')))";

}  // namespace sql::destino

namespace sql::origem {

// Finished products of the layout with a generic code table: the aliases of
// qu_DadosProduto, texts read through fields of 30 characters.
inline constexpr const char* qu_DadosProdutoAcabado =
    "SELECT P.PRO_FAM_ID AS GRUPO,\n"
    "       P.PRO_ID AS CDPRO,\n"
    "       SUBSTRING(P.PRO_DESC FROM 1 FOR 30) AS DESCR,\n"
    "       SUBSTRING(P.PRO_DESC_A FROM 1 FOR 30) AS DESCRDET,\n"
    "       SUBSTRING(P.PRO_DESC FROM 1 FOR 30) AS DESCRPRD,\n"
    "       CAST('0' AS VARCHAR(1)) AS SETOR,\n"
    "       SUBSTRING(G.GEN_DESC FROM 1 FOR 30) AS UNIDA,\n"
    "       SUBSTRING(G.GEN_DESC FROM 1 FOR 30) AS UNIDM,\n"
    "       P.PRO_CONV_1 AS FATORUI,\n"
    "       P.PRO_VL_CUSTO AS PRCOM,\n"
    "       P.PRO_VL_CUSTO_US AS PRCOMN,\n"
    "       P.PRO_VL_CUSTO + (P.PRO_VL_CUSTO * (P.PRO_FATOR_PRECO / 100)) AS PRVEN,\n"
    "       P.PRO_FATOR_PRECO AS FATOR_PRECO,\n"
    "       P.PRO_EST_MIN AS EST_MIN,\n"
    "       P.PRO_EST_MAX AS EST_MAX,\n"
    "       P.PRO_DILUICAO AS DILUICAO,\n"
    "       0 AS CLASSE,\n"
    "       CAST('' AS VARCHAR(1)) AS CLASSETERAP,\n"
    "       CAST('' AS VARCHAR(1)) AS CDCAS,\n"
    "       P.PRO_DOSE_MAX AS DOMAX,\n"
    "       P.PRO_DOSE_MAX_PC AS DOMAXD,\n"
    "       CAST('B' AS VARCHAR(1)) AS MOEDA,\n"
    "       SUBSTRING(P.PRO_OBS_ROTULO FROM 1 FOR 30) AS OBS_ROTULO,\n"
    "       SUBSTRING(P.PRO_COMPLEMENTO FROM 1 FOR 30) AS COMPLEMENTO,\n"
    "       SUBSTRING(P.PRO_MENS_AVISO_REC FROM 1 FOR 30) AS MENS_AVISO_REC,\n"
    "       CAST('' AS VARCHAR(1)) AS CDFNR,\n"
    "       SUBSTRING(P.PRO_DCB FROM 1 FOR 30) AS CDDCB,\n"
    "       P.PRO_DTA_ULT_ALT AS DTCOM,\n"
    "       SUBSTRING(P.PRO_LST_CONTROLADOS FROM 1 FOR 30) AS PORTA,\n"
    "       SUBSTRING(P.PRO_NCM FROM 1 FOR 30) AS CLFISC,\n"
    "       P.PRO_DENS AS DENSIDADE,\n"
    "       CAST(P.PRO_AL_ICMS AS VARCHAR(30)) AS ALIQUOTAICMS,\n"
    "       SUBSTRING(P.PRO_TRI_CST FROM 1 FOR 30) AS CST,\n"
    "       SUBSTRING(P.PRO_COD_BARRA FROM 1 FOR 30) AS EAN,\n"
    "       P.PRO_PRO_ID\n"
    "  FROM PRODUTO P\n"
    "  LEFT JOIN GENER G ON (G.GEN_TID = 12 AND G.GEN_ID = P.PRO_UN_ID)\n"
    " WHERE P.PRO_FLG_SINONIMO = 'N' AND P.PRO_FLG_ACABADO = 'S' AND P.PRO_FLG_ATIVO = 'S'\n"
    " ORDER BY P.PRO_FAM_ID, P.PRO_ID";

}  // namespace sql::origem
