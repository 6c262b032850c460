/*
 * Gathers the statements that rebuild source formulas, product compositions and combined products
 * as FORMULAPADRAO headers with their ITEMFORMULAPADRAO rows. Each of the three kinds has a header
 * query, a per-formula material list, a bulk material list and an item query, and the kinds share
 * column aliases such as CDFRM and CDPRIN. The official and combined headers lack OBS,
 * VALORFORMULAPADRAO, DESCRICAOPOSOLOGIA and the capsule and packaging product codes that the
 * plain header returns. The attribute statement has to run before the header insert and the
 * look-ups by source code, which name the column it creates.
 */
#pragma once
// SQL texts of the standard formulas, under their names: sql::destino runs on
// the target, sql::origem reads the source. The texts several routines share
// are in schema/lumivar_pg.h and schema/base_origem.h.
namespace sql::destino {

// Standard formulas
inline constexpr const char* kAtributoFormulaFc =
    "select data.create_attribute_if_not_exists('data' , 'formulapadrao' , "
    "'CODIGOFORMULAPADRAOFC', 'numeric');";
// The parameter is compared with codigogrupo, whatever its name suggests. No row comes back when
// the group is absent or when its tipogrupo is not 0, so an empty result does not tell the two
// cases apart.
inline constexpr const char* kGrupoMateriaPrima =
    "select codigogrupo, descricaogrupo from grupo where codigogrupo =:vmi_cdpro and tipogrupo = 0";
// The same condition on tipogrupo without the parameter, so one reading answers for every group
// that kGrupoMateriaPrima could find.
inline constexpr const char* kListaGruposMateriaPrima =
    "select codigogrupo, descricaogrupo from grupo where tipogrupo = 0";
// Differs from kGrupoMateriaPrima only in tipogrupo = 1, so a given group code can match one of
// the two statements but not both through the same row.
inline constexpr const char* kGrupoSemiAcabado =
    "select codigogrupo, descricaogrupo from grupo where codigogrupo =:vmi_cdpro and tipogrupo = 1";
inline constexpr const char* kListaGruposSemiAcabado =
    "select codigogrupo, descricaogrupo from grupo where tipogrupo = 1";
// Looks up by the target's own code, not by the source number kept in CODIGOFORMULAPADRAOFC.
inline constexpr const char* qu_FormulaPadrao =
    "select * from formulapadrao where codigoformulapadrao = :VMI_PARCODIGOFORMULA";
// Each parameter bears the name of its column, and the 19 columns and 19 values stand in the same
// order. A column added to one list needs its partner at the same place in the other, or the
// values shift to the wrong columns.
inline constexpr const char* us_FormulaPadrao_Insert =
    "insert into formulapadrao (CODIGOFORMULAPADRAO, CODIGOGRUPO, CODIGOPRODUTO,\n"
    "  DESCRICAOFORMULAPADRAO, VOLUMEBASEFORMULAPADRAO, CAPSULASBASEFORMULAPADRAO,\n"
    "  VALIDADEFORMULAPADRAO, CODIGOPOSOLOGIA, SIGLAUNIDADE, OBSERVACAOFORMULAPADRAO, "
    "CODIGOFORMA,\n"
    "  QTDEEMBALAGEMFORMULAPADRAO, CODIGOGRUPOEMBALAGEM, CODIGOPRODUTOEMBALAGEM,\n"
    "  CODIGOGRUPOCAPSULA, CODIGOPRODUTOCAPSULA, TIPOFORMULAPADRAO, DESMEMBRARFORMULA,\n"
    "  CODIGOFORMULAPADRAOFC)\n"
    "values (:CODIGOFORMULAPADRAO, :CODIGOGRUPO, :CODIGOPRODUTO, :DESCRICAOFORMULAPADRAO,\n"
    "  :VOLUMEBASEFORMULAPADRAO, :CAPSULASBASEFORMULAPADRAO, :VALIDADEFORMULAPADRAO,\n"
    "  :CODIGOPOSOLOGIA, :SIGLAUNIDADE, :OBSERVACAOFORMULAPADRAO, :CODIGOFORMA,\n"
    "  :QTDEEMBALAGEMFORMULAPADRAO, :CODIGOGRUPOEMBALAGEM, :CODIGOPRODUTOEMBALAGEM,\n"
    "  :CODIGOGRUPOCAPSULA, :CODIGOPRODUTOCAPSULA, :TIPOFORMULAPADRAO, :DESMEMBRARFORMULA,\n"
    "  :CODIGOFORMULAPADRAOFC)";
// Rows come sorted by calculoitemformula and not by SEQUENCIAITEM. Items with an equal
// calculoitemformula have no set order among themselves.
inline constexpr const char* qu_ItemFormulaPadrao =
    "select * from itemformulapadrao where codigoformulapadrao = :VMI_PARCODIGOFORMULA\n"
    "order by calculoitemformula";
// The row belongs to its header through CODIGOFORMULAPADRAO, the target code, so that code must be
// settled before the items are written. The source number is not stored here;
// kItensPorCodigoOrigem reaches it by joining back to the header.
inline constexpr const char* us_ItemFormulaPadrao_Insert =
    "insert into itemformulapadrao (CODIGOFORMULAPADRAO, CODIGOGRUPO, CODIGOPRODUTO,\n"
    "  FASEITEMFORMULA, QUANTIDADEITEMFORMULA, QUANTIDADECALCULADAITEMFORMULA, SIGLAUNIDADE,\n"
    "  CALCULOITEMFORMULA, CODIGOSINONIMO, SEQUENCIAITEM)\n"
    "values (:CODIGOFORMULAPADRAO, :CODIGOGRUPO, :CODIGOPRODUTO, :FASEITEMFORMULA,\n"
    "  :QUANTIDADEITEMFORMULA, :QUANTIDADECALCULADAITEMFORMULA, :SIGLAUNIDADE,\n"
    "  :CALCULOITEMFORMULA, :CODIGOSINONIMO, :SEQUENCIAITEM)";
// The look-ups of the formula passes, read once each.
inline constexpr const char* kCodigosMateriaPrima =
    "select distinct p.codigoproduto from produto p, grupo g\n"
    "where g.codigogrupo = p.codigogrupo and g.tipogrupo = 0";
// Gives each description already in use once, however many formulas carry it. It names the data
// schema outright, while the neighbouring look-ups leave the schema to the connection's search
// path.
inline constexpr const char* kDescricoesFormula =
    "select distinct descricaoformulapadrao from data.formulapadrao";
// There is no filter on the source number, so formulas that did not come from the source appear
// with a null codigoformulapadraofc, and a reader has to allow for that null.
inline constexpr const char* kFormulasPorCodigoOrigem =
    "select codigoformulapadraofc, codigoformulapadrao, codigoforma from formulapadrao";
inline constexpr const char* kTipoDasFormas =
    "select codigoforma, tipoforma from formafarmaceutica";
// Group and product code are returned together because the target's statements identify a product
// by the pair, as the update of calculoproduto does.
inline constexpr const char* kProdutosComDescricao =
    "select codigogrupo, codigoproduto, descricaoproduto from produto";
// DISTINCT folds repeated items: if source formula 12 holds product 5 of group 1 twice, one row
// (12, 1, 5) comes back. The result therefore tells whether an item is present, not how many
// times. Headers without a source number are left out, since they could not be matched to a source
// row.
inline constexpr const char* kItensPorCodigoOrigem =
    "select distinct fp.codigoformulapadraofc, ifp.codigogrupo, ifp.codigoproduto\n"
    "from itemformulapadrao ifp, formulapadrao fp\n"
    "where ifp.codigoformulapadrao = fp.codigoformulapadrao\n"
    "and fp.codigoformulapadraofc is not null";
// Maps the source form id to the target form code. Forms without a source id are dropped, as they
// have no key to be found by.
inline constexpr const char* kFormasPorIdOrigem =
    "select id_forma_farmaceutica, codigoforma from formafarmaceutica\n"
    "where id_forma_farmaceutica is not null";
// Matches on the product code alone and returns the group with it, so the caller learns the group
// from the result. A code held by several groups gives one row for each, in no set order.
inline constexpr const char* kProdutoQueFormulaRende =
    "select codigogrupo, codigoproduto from produto \nwhere codigoproduto =:vmi_codigoproduto ";
// An exact comparison with the whole description: a difference in case, spacing or length finds
// nothing. Nothing in the statement limits the result to one row.
inline constexpr const char* qu_BuscaProdutoFinal =
    "select codigogrupo, codigoproduto\nfrom produto\n"
    "where descricaoproduto = :vms_pardescricaoproduto";
// Both halves of the product key are needed; with the code alone, products of other groups sharing
// it would be changed too.
inline constexpr const char* kProdutoCalculoSemiAcabado =
    "update produto set calculoproduto=2\nwhere codigogrupo=:par_codigogrupo\n"
    "and codigoproduto=:par_codigoproduto";

}  // namespace sql::destino

namespace sql::origem {

// Standard formulas
inline constexpr const char* qu_DadosFormulaPadrao =
    "SELECT CAST(fp.TP_UNIDADE AS VARCHAR(10)) AS UNIVOL,\n"
    "       CAST(fp.NR_FORMULA AS INTEGER) AS CDFRM,\n"
    "       CAST(SUBSTRING(fp.DS_FORMULA FROM 1 FOR 50) AS VARCHAR(50)) AS DESCRFRM,\n"
    "       CAST(IIF(fp.QT_RECIPIENTE = 0, 100, fp.QT_RECIPIENTE) AS NUMERIC(15,4)) AS VOLUME,\n"
    "       CAST(fp.CD_PRODUTO AS INTEGER) AS CDSAC,\n"
    "       CAST(fp.ID_FORMA_FARMACEUTICA AS VARCHAR(2)) AS TPFORMAFARMA,\n"
    "       CAST('N' AS VARCHAR(1)) AS DESMEMBRAR,\n"
    "       fp.DS_OBSERVACAO AS OBS,\n"
    "       CAST(NULL AS INTEGER) AS VALIDADE,\n"
    "       fp.VL_FORMULA AS VALORFORMULAPADRAO,\n"
    "       fp.CD_PRO_RECIPIENTE AS CODIGOPRODUTOCAPSULA,\n"
    "       fp.CD_PRO_EMBALAGEM AS CODIGOPRODUTOEMBALAGEM,\n"
    "       fp.QT_ITEM AS QTDEEMBALAGEMFORMULAPADRAO,\n"
    "       CAST(SUBSTRING(fp.DS_POSOLOGIA FROM 1 FOR 100) AS VARCHAR(100)) AS "
    "DESCRICAOPOSOLOGIA,\n"
    "       fp.QT_PRODUTO AS DOSEFORMULA,\n"
    "       fp.TP_UNIDADE AS SIGLAUNIDADEDOSE\n"
    "  FROM T_FORMULA fp\n"
    " ORDER BY fp.NR_FORMULA";
// Lists the materials of one formula. The INTEGER cast raises an error for a code above
// 2,147,483,647 instead of skipping it, so one such code fails the reading of its formula, whereas
// the bulk list below casts to BIGINT.
inline constexpr const char* qu_ItemFormulaFC =
    "SELECT CAST(CD_MATERIA_PRIMA AS INTEGER) AS CDPRIN\n"
    "  FROM T_FORMULA_MATERIA_PRIMA\n"
    " WHERE NR_FORMULA = :VMI_PARCDFRM";
// The raw-material codes of every formula at once, read as the lists of
// one formula are (a code that does not fit an integer is kept whole, so
// the formula holding it can still be asked on its own).
inline constexpr const char* kMateriasDasFormulasFC =
    "SELECT CAST(NR_FORMULA AS INTEGER) AS CDFRM,\n"
    "       CAST(CD_MATERIA_PRIMA AS BIGINT) AS CDPRIN\n"
    "  FROM T_FORMULA_MATERIA_PRIMA\n"
    " WHERE NR_FORMULA IS NOT NULL";
// QUANT is the absolute quantity when it is above zero and the percentage otherwise: quantity 30
// gives 30, while quantity 0 with percentage 2.5 gives 2.5. A null quantity stays null, because
// the comparison is then unknown and IIF takes its last argument. The ordering keeps the items of
// a formula together but sets no order within it.
inline constexpr const char* qu_DadosItemFormulaPadrao =
    "SELECT CAST(ifp.NR_FORMULA AS INTEGER) AS CDFRM,\n"
    "       CAST(ifp.CD_MATERIA_PRIMA AS INTEGER) AS CDPRIN,\n"
    "       CAST(ifp.TP_UNIDADE AS VARCHAR(10)) AS UNIDA,\n"
    "       CAST('C' AS VARCHAR(1)) AS TPCMP,\n"
    "       IIF(ifp.QT_MATERIA_PRIMA <= 0, ifp.PC_MATERIA_PRIMA, ifp.QT_MATERIA_PRIMA) AS QUANT,\n"
    "       CAST(ifp.ID_QSP AS VARCHAR(1)) AS INDQSP,\n"
    "       CAST(NULL AS INTEGER) AS FASE,\n"
    "       ifp.CD_SINONIMO AS CODIGOSINONIMO\n"
    "  FROM T_FORMULA_MATERIA_PRIMA ifp\n"
    " ORDER BY ifp.NR_FORMULA";

// Official preparations and combined products as standard formulas. The
// form of an official preparation is named without its table: it resolves
// to whichever of the two tables holds it (the product in some layouts, the
// composition in others).
inline constexpr const char* qu_DadosFormulaPadraoOficinais =
    "SELECT DISTINCT CAST(p.TP_UNIDADE AS VARCHAR(10)) AS UNIVOL,\n"
    "       CAST(fp.CD_PRODUTO AS INTEGER) AS CDFRM,\n"
    "       CAST(SUBSTRING(p.DS_PRODUTO FROM 1 FOR 50) AS VARCHAR(50)) AS DESCRFRM,\n"
    "       CAST(100.0 AS DOUBLE PRECISION) AS VOLUME,\n"
    "       CAST(fp.CD_PRODUTO AS INTEGER) AS CDSAC,\n"
    "       CAST(ID_FORMA_FARMACEUTICA AS VARCHAR(2)) AS TPFORMAFARMA,\n"
    "       CAST('N' AS VARCHAR(1)) AS DESMEMBRAR,\n"
    "       p.QT_DIAS AS VALIDADE,\n"
    "       p.QT_ITEM AS QTDEEMBALAGEMFORMULAPADRAO,\n"
    "       p.QT_RECIPIENTE AS DOSEFORMULA,\n"
    "       p.TP_UNIDADE AS SIGLAUNIDADEDOSE\n"
    "  FROM T_PRODUTO_FORMULA fp\n"
    "  JOIN T_PRODUTO p ON p.CD_PRODUTO = fp.CD_PRODUTO\n"
    " ORDER BY 2";
// The table has a row per component, and DISTINCT folds them into one header only while unit and
// form agree. Product 700 with three components in the same unit and form gives one row; a
// different unit on one of them gives two rows with the same CDFRM. The test on UNITARIO also
// drops rows whose unit is null. DESMEMBRAR is S here and N in the other two header queries.
inline constexpr const char* qu_DadosFormulaPadraoConjugada =
    "SELECT DISTINCT CAST(fp.TP_UNIDADE AS VARCHAR(10)) AS UNIVOL,\n"
    "       CAST(fp.CD_PRODUTO AS INTEGER) AS CDFRM,\n"
    "       CAST(SUBSTRING(p.DS_PRODUTO FROM 1 FOR 50) AS VARCHAR(50)) AS DESCRFRM,\n"
    "       CAST(100.0 AS DOUBLE PRECISION) AS VOLUME,\n"
    "       CAST(fp.CD_PRODUTO AS INTEGER) AS CDSAC,\n"
    "       CAST(fp.ID_FORMA_FARMACEUTICA AS VARCHAR(2)) AS TPFORMAFARMA,\n"
    "       CAST('S' AS VARCHAR(1)) AS DESMEMBRAR,\n"
    "       p.QT_DIAS AS VALIDADE,\n"
    "       p.QT_ITEM AS QTDEEMBALAGEMFORMULAPADRAO,\n"
    "       p.QT_RECIPIENTE AS DOSEFORMULA,\n"
    "       p.TP_UNIDADE AS SIGLAUNIDADEDOSE\n"
    "  FROM T_PRODUTO_CONJUGADO fp\n"
    "  JOIN T_PRODUTO p ON p.CD_PRODUTO = fp.CD_PRODUTO\n"
    " WHERE fp.TP_UNIDADE <> 'UNITARIO'\n"
    " ORDER BY 2";
// The limit drops material codes of eleven digits or more, and null codes with them, since a
// comparison with null is not true.
inline constexpr const char* qu_ItemFormulaFCOficinais =
    "SELECT CAST(CD_MATERIA_PRIMA AS INTEGER) AS CDPRIN\n"
    "  FROM T_PRODUTO_FORMULA\n"
    " WHERE CD_PRODUTO = :VMI_PARCDFRM AND CD_MATERIA_PRIMA < 10000000000";
// The components of a combined product take the place of raw materials, under the same alias
// CDPRIN. The unit test repeats the one in the header query, so the list covers the same rows the
// header was built from.
inline constexpr const char* qu_ItemFormulaFCConjugada =
    "SELECT CAST(CD_PRODUTO_CONJUGADO AS INTEGER) AS CDPRIN\n"
    "  FROM T_PRODUTO_CONJUGADO\n"
    " WHERE CD_PRODUTO = :VMI_PARCDFRM AND TP_UNIDADE <> 'UNITARIO'\n"
    "   AND CD_PRODUTO_CONJUGADO < 10000000000";
// Carries the same limit as qu_ItemFormulaFCOficinais, so both lists see the same materials;
// change the two together. A code such as 3,000,000,000 passes the limit and is returned whole
// here thanks to BIGINT.
inline constexpr const char* kMateriasDasFormulasFCOficinais =
    "SELECT CAST(CD_PRODUTO AS INTEGER) AS CDFRM,\n"
    "       CAST(CD_MATERIA_PRIMA AS BIGINT) AS CDPRIN\n"
    "  FROM T_PRODUTO_FORMULA\n"
    " WHERE CD_PRODUTO IS NOT NULL AND CD_MATERIA_PRIMA < 10000000000";
// The unit test and the code limit must stay equal to those of qu_ItemFormulaFCConjugada,
// otherwise the bulk list and the single list would disagree on what a product contains.
inline constexpr const char* kMateriasDasFormulasFCConjugada =
    "SELECT CAST(CD_PRODUTO AS INTEGER) AS CDFRM,\n"
    "       CAST(CD_PRODUTO_CONJUGADO AS BIGINT) AS CDPRIN\n"
    "  FROM T_PRODUTO_CONJUGADO\n"
    " WHERE CD_PRODUTO IS NOT NULL AND TP_UNIDADE <> 'UNITARIO'\n"
    "   AND CD_PRODUTO_CONJUGADO < 10000000000";
// QUANT is the percentage directly, with no absolute quantity to prefer as in the plain formulas.
// The code limit matches the material lists, so a material left out there does not turn up here as
// an item.
inline constexpr const char* qu_DadosItemFormulaPadraoOficinais =
    "SELECT CAST(fp.CD_PRODUTO AS INTEGER) AS CDFRM,\n"
    "       CAST(fp.CD_MATERIA_PRIMA AS INTEGER) AS CDPRIN,\n"
    "       CAST(fp.TP_UNIDADE AS VARCHAR(10)) AS UNIDA,\n"
    "       CAST('C' AS VARCHAR(1)) AS TPCMP,\n"
    "       fp.PC_MATERIA_PRIMA AS QUANT,\n"
    "       CAST(fp.ID_QSP AS VARCHAR(1)) AS INDQSP,\n"
    "       CAST(NULL AS INTEGER) AS FASE,\n"
    "       fp.CD_SINONIMO AS CODIGOSINONIMO\n"
    "  FROM T_PRODUTO_FORMULA fp\n"
    " WHERE fp.CD_MATERIA_PRIMA < 10000000000\n"
    " ORDER BY fp.CD_PRODUTO";
// A component becomes an item, with its quantity taken from PC_PRODUTO. CODIGOSINONIMO is a typed
// null that keeps the column set equal to that of the other two item queries.
inline constexpr const char* qu_DadosItemFormulaPadraoConjugada =
    "SELECT CAST(fp.CD_PRODUTO AS INTEGER) AS CDFRM,\n"
    "       CAST(fp.CD_PRODUTO_CONJUGADO AS INTEGER) AS CDPRIN,\n"
    "       CAST(fp.TP_UNIDADE AS VARCHAR(10)) AS UNIDA,\n"
    "       CAST('C' AS VARCHAR(1)) AS TPCMP,\n"
    "       fp.PC_PRODUTO AS QUANT,\n"
    "       CAST(fp.ID_QSP AS VARCHAR(1)) AS INDQSP,\n"
    "       CAST(NULL AS INTEGER) AS FASE,\n"
    "       CAST(NULL AS INTEGER) AS CODIGOSINONIMO\n"
    "  FROM T_PRODUTO_CONJUGADO fp\n"
    " WHERE fp.CD_PRODUTO_CONJUGADO < 10000000000 AND fp.TP_UNIDADE <> 'UNITARIO'\n"
    " ORDER BY fp.CD_PRODUTO";

}  // namespace sql::origem
