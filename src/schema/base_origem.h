#pragma once
// SQL texts of the source queries (dm_BaseOrigem) that several routines use,
// under their query names. A routine's own texts sit beside it, in its
// <routine>_sql.h.
namespace sql::origem {

// Products (read by the product migration, the synonyms and the product
// corrections)
inline constexpr const char* qu_DadosProduto =
    "SELECT CAST(CAST(P.CD_GRUPO AS INTEGER) AS VARCHAR(4)) AS GRUPO,\n"
    "       CAST(P.CD_PRODUTO AS INTEGER) AS CDPRO,\n"
    "       CAST(P.DS_PRODUTO AS VARCHAR(50)) AS DESCR,\n"
    "       CAST(SUBSTRING(P.DS_PRODUTO FROM 1 FOR 30) AS VARCHAR(30)) AS DESCRDET,\n"
    "       CAST(SUBSTRING(P.DS_PRODUTO FROM 1 FOR 30) AS VARCHAR(30)) AS DESCRPRD,\n"
    "       CAST('0' AS VARCHAR(1)) AS SETOR,\n"
    "       CAST(CASE UPPER(P.TP_UNIDADE)\n"
    "              WHEN 'GRAMA' THEN 'g' WHEN 'KILO' THEN 'kg' WHEN 'LITRO' THEN 'l'\n"
    "              WHEN 'MICROGRAMA' THEN 'mcg' WHEN 'MILIGRAMA' THEN 'mg'\n"
    "              WHEN 'MILILITRO' THEN 'ml' WHEN 'CAIXA' THEN 'cx' ELSE 'un'\n"
    "            END AS VARCHAR(3)) AS UNIDA,\n"
    "       CAST(CASE UPPER(P.TP_UNIDADE)\n"
    "              WHEN 'GRAMA' THEN 'g' WHEN 'KILO' THEN 'kg' WHEN 'LITRO' THEN 'l'\n"
    "              WHEN 'MICROGRAMA' THEN 'mcg' WHEN 'MILIGRAMA' THEN 'mg'\n"
    "              WHEN 'MILILITRO' THEN 'ml' ELSE 'un'\n"
    "            END AS VARCHAR(3)) AS UNIDM,\n"
    "       CAST(NULL AS DOUBLE PRECISION) AS FATORUI,\n"
    "       CAST(P.VL_CUSTO AS DOUBLE PRECISION) AS PRCOM,\n"
    "       CAST(P.VL_CUSTO AS DOUBLE PRECISION) AS PRCOMN,\n"
    "       CAST(P.VL_CUSTO + (P.VL_CUSTO * (P.PC_LUCRO / 100)) AS DOUBLE PRECISION) AS PRVEN,\n"
    "       P.PC_LUCRO AS FATOR_PRECO,\n"
    "       P.QT_MINIMA AS EST_MIN,\n"
    "       P.QT_MAXIMA AS EST_MAX,\n"
    "       CAST(P.FT_DILUICAO AS DOUBLE PRECISION) AS DILUICAO,\n"
    "       0 AS CLASSE,\n"
    "       CAST('' AS VARCHAR(1)) AS CLASSETERAP,\n"
    "       CAST('' AS VARCHAR(1)) AS CDCAS,\n"
    "       CAST(NULL AS DOUBLE PRECISION) AS DOMAX,\n"
    "       CAST(NULL AS DOUBLE PRECISION) AS DOMAXD,\n"
    "       CAST('B' AS VARCHAR(1)) AS MOEDA,\n"
    "       CAST('' AS VARCHAR(300)) AS OBS_ROTULO,\n"
    "       CAST(P.DS_PROCEDIMENTO AS VARCHAR(2000)) AS COMPLEMENTO,\n"
    "       CAST('' AS VARCHAR(300)) AS MENS_AVISO_REC,\n"
    "       CAST('' AS VARCHAR(14)) AS CDFNR,\n"
    "       CAST(P.CD_DCB AS VARCHAR(15)) AS CDDCB,\n"
    "       CAST(P.DT_ULT_ALT_PRECO AS DATE) AS DTCOM,\n"
    "       CAST(TP_PSICOTROPICO AS VARCHAR(2)) AS PORTA,\n"
    "       CAST(P.NR_NCM AS VARCHAR(8)) AS CLFISC,\n"
    "       CAST(P.NR_DENSIDADE AS DOUBLE PRECISION) AS DENSIDADE,\n"
    "       CAST(T.PC_TRIBUTACAO AS NUMERIC(18,5)) AS ALIQUOTAICMS,\n"
    "       T.TP_TRIBUTACAO AS CST,\n"
    "       CAST(P.CD_BARRA AS VARCHAR(14)) AS EAN,\n"
    "       P.CD_PRODUTO AS PRO_PRO_ID\n"
    "  FROM T_PRODUTO P\n"
    "  LEFT JOIN T_TRIBUTACAO T ON (P.CD_TRIBUTACAO = T.CD_TRIBUTACAO)\n"
    "  LEFT JOIN T_PRODUTO_PSICOTROPICO LC ON (P.CD_PSICOTROPICO = LC.CD_PSICOTROPICO)\n"
    " ORDER BY CD_GRUPO, CD_PRODUTO";

}  // namespace sql::origem
