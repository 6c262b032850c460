#pragma once
// SQL texts of the stock batches, under their names: sql::destino runs on the
// target, sql::origem reads the source. The texts several routines share are in
// schema/lumivar_pg.h and schema/base_origem.h.
namespace sql::destino {

// Stock batches. An internal number is drawn from proximo_lote by each
// batch's own insert, one per batch written, in the order written.
inline constexpr const char* qu_Lote =
    "select loteinterno, codigogrupo, codigoproduto, lotefornecedor, codigofornecedor,\n"
    "  dataentradalote, datafabricacaolote, datavalidadelote, procedencialote,\n"
    "  fatorcorrecaolote, densidadelote, quantidadelote, quantidadecomprometidalote,\n"
    "  codigofilial, dinamizacaolote, metodolote, loteemuso, fatorufc, fatorui, fatorutr\n"
    "from lote where loteinterno = :VMI_PARLOTEINTERNO";
inline constexpr const char* us_Lote_Insert =
    "insert into lote (LOTEINTERNO, CODIGOGRUPO, CODIGOPRODUTO, LOTEFORNECEDOR,\n"
    "  CODIGOFORNECEDOR, DATAENTRADALOTE, DATAFABRICACAOLOTE, DATAVALIDADELOTE,\n"
    "  PROCEDENCIALOTE, FATORCORRECAOLOTE, DENSIDADELOTE, QUANTIDADELOTE,\n"
    "  QUANTIDADECOMPROMETIDALOTE, CODIGOFILIAL, DINAMIZACAOLOTE, METODOLOTE, LOTEEMUSO,\n"
    "  FATORUFC, FATORUI, FATORUTR)\n"
    "values (NEXTVAL('proximo_lote'), :CODIGOGRUPO, :CODIGOPRODUTO, :LOTEFORNECEDOR,\n"
    "  :CODIGOFORNECEDOR, :DATAENTRADALOTE, :DATAFABRICACAOLOTE, :DATAVALIDADELOTE,\n"
    "  :PROCEDENCIALOTE, :FATORCORRECAOLOTE, :DENSIDADELOTE, :QUANTIDADELOTE,\n"
    "  :QUANTIDADECOMPROMETIDALOTE, :CODIGOFILIAL, :DINAMIZACAOLOTE, :METODOLOTE, :LOTEEMUSO,\n"
    "  :FATORUFC, :FATORUI, :FATORUTR)";
inline constexpr const char* qu_BuscaProduto =
    "select p.codigogrupo, p.codigoproduto, p.descricaoproduto, "
    "coalesce(p.classeterapeutica, 0) as classeterapeutica\n"
    "from produto p, grupo g\n"
    "where g.codigogrupo = p.codigogrupo\n"
    "and ((g.tipogrupo = :vmi_partipogrupo) or (:vmi_partipogrupo = -1))\n"
    "and p.codigoproduto = :vmi_parcodigoproduto";
// Every product qu_BuscaProduto can find, with its group's type.
inline constexpr const char* kProdutosComTipoGrupo =
    "select p.codigogrupo, p.codigoproduto, coalesce(p.classeterapeutica, 0), g.tipogrupo\n"
    "from produto p, grupo g\n"
    "where g.codigogrupo = p.codigogrupo";
inline constexpr const char* kCodigosFornecedor = "select codigofornecedor from fornecedor";

}  // namespace sql::destino

namespace sql::origem {

// Stock batches that still hold stock and have not expired, of one branch
// or (0) of all. The correction factor is left null where its formula
// would divide by zero (a dilution of 0, a water content of 100): the
// routine names those batches instead of losing the whole reading.
inline constexpr const char* qu_DadosLote =
    "SELECT CAST(l.CD_EMPRESA AS INTEGER) AS CDFIL,\n"
    "       CAST(l.CD_PRODUTO AS INTEGER) AS CDPRO,\n"
    "       CAST(SUBSTRING(l.NR_LOTE FROM 1 FOR 20) AS VARCHAR(20)) AS NRLOT,\n"
    "       CAST(l.CD_FORNECEDOR AS INTEGER) AS CDFNR,\n"
    "       l.DT_RECEBIMENTO AS DTENT,\n"
    "       l.DT_FABRICACAO AS DTFAB,\n"
    "       l.DT_VALIDADE AS DTVAL,\n"
    "       CAST(NULL AS VARCHAR(30)) AS ORLOT,\n"
    "       CAST(IIF(l.FT_DILUICAO IN (0, 1), NULL, l.FT_DILUICAO) AS NUMERIC(12,4)) AS DILUI,\n"
    "       l.FT_DILUICAO, l.CN_AGUA,\n"
    "       IIF(l.FT_DILUICAO = 0 OR l.CN_AGUA = 100, NULL,\n"
    "           (100 / l.FT_DILUICAO) * (100 / (100 - l.CN_AGUA))) AS FATORCORRECAO,\n"
    "       CAST(IIF(l.NR_DENSIDADE = 0, NULL, l.NR_DENSIDADE) AS NUMERIC(12,4)) AS DENSI,\n"
    "       CAST(COALESCE(l.QT_ESTOQUE, 0) AS DOUBLE PRECISION) AS ESTAT,\n"
    "       CAST(IIF(l.QT_UTR_UI < 1, NULL, l.QT_UTR_UI) AS NUMERIC(18,4)) AS PRO_CONV,\n"
    "       IIF(COALESCE(l.QT_UFC, 0) * COALESCE(l.TP_UNIDADE_UFC, 0) > 0,\n"
    "           l.QT_UFC * l.TP_UNIDADE_UFC, NULL) AS FATORUFC,\n"
    "       l.ES_DINAMIZACAO AS METODOLOTE,\n"
    "       l.NR_DINAMIZACAO AS DINAMIZACAOLOTE,\n"
    "       IIF(l.ID_LOTE_USO = 'S', 1, 0) AS LOTEEMUSO,\n"
    "       CAST(CASE UPPER(p.TP_UNIDADE)\n"
    "              WHEN 'GRAMA' THEN 'g' WHEN 'KILO' THEN 'kg' WHEN 'LITRO' THEN 'l'\n"
    "              WHEN 'MICROGRAMA' THEN 'mcg' WHEN 'MILIGRAMA' THEN 'mg'\n"
    "              WHEN 'MILILITRO' THEN 'ml' WHEN 'CAIXA' THEN 'cx' ELSE 'un'\n"
    "            END AS VARCHAR(3)) AS UNIDA\n"
    "  FROM T_PRODUTO_LOTE l\n"
    "  JOIN T_PRODUTO p ON p.CD_PRODUTO = l.CD_PRODUTO\n"
    " WHERE COALESCE(l.QT_ESTOQUE, 0) > 0\n"
    "   AND l.DT_VALIDADE >= CURRENT_DATE\n"
    "   AND (l.CD_EMPRESA = :codigofilial OR :codigofilial = 0)\n"
    " ORDER BY l.CD_PRODUTO";
inline constexpr const char* qu_DadosLoteHomeopatia =
    "SELECT DISTINCT CDFIL, CDPRO, NRLOT, CAST(NULL AS INTEGER) AS CDFNR, DTENT,\n"
    "       DTENT AS DTFAB, DTVAL, CAST(NULL AS VARCHAR(15)) AS ORLOT,\n"
    "       CAST(NULL AS NUMERIC(12,4)) AS DILUI,\n"
    "       CAST(DENSI AS DOUBLE PRECISION) AS DENSI,\n"
    "       CAST(ESTAT AS DOUBLE PRECISION) AS ESTAT, UNIHP, POTENCIA, STLOT\n"
    "  FROM FC038A1\n"
    " WHERE DTVAL >= :data AND CDFIL = :codigofilial";

}  // namespace sql::origem
