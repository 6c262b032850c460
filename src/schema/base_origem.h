#pragma once
// SQL texts of the source queries (dm_BaseOrigem), under their query names.
namespace datamodules::base_origem {

inline constexpr const char* qu_DadosGrupo =
    "SELECT CAST(CD_GRUPO AS INTEGER) AS CODIGOGRUPO,\n"
    "       CAST(DS_GRUPO AS VARCHAR(50)) AS DESCRICAOGRUPO,\n"
    "       0 AS TIPOGRUPO,\n"
    "       0 AS COMISSAOGRUPO,\n"
    "       0 AS PERCENTUALDESCONTOGRUPO,\n"
    "       CAST(CAST(CD_GRUPO AS INTEGER) AS VARCHAR(4)) AS SETORFC\n"
    "  FROM T_GRUPO\n"
    " ORDER BY CD_GRUPO";

inline constexpr const char* qu_DadosGrupoAcabado =
    "SELECT DISTINCT 'A' AS SETORFC,\n"
    "       COD_GRUPO + 10 AS CODIGOGRUPO,\n"
    "       CAST(NOM_GRUPO AS VARCHAR(50)) AS DESCRICAOGRUPO,\n"
    "       2 AS TIPOGRUPO,\n"
    "       0 AS PERCENTUALDESCONTOGRUPO,\n"
    "       0 AS COMISSAOGRUPO\n"
    "  FROM CADGRPRO\n"
    " WHERE COD_GRUPO IN (1, 2, 3, 6, 8, 14, 18, 19, 20, 21, 22, 23, 25, 28, 29, 31, 33, 34, 35,\n"
    "                     36, 38, 40, 41, 42, 44, 45, 47)\n"
    " ORDER BY 2";

inline constexpr const char* qu_DadosFormaFarmaceutica =
    "SELECT CAST(NR_ORDEM AS INTEGER) AS CODIGOFORMA,\n"
    "       CAST(DS_FORMA_FARMACEUTICA AS VARCHAR(50)) AS DESCRICAOFORMA,\n"
    "       CAST(QT_DIAS_VALIDADE AS INTEGER) AS VALIDADEFORMA,\n"
    "       CAST(VL_MINIMO AS NUMERIC(12,2)) AS VALORMINIMOFORMA,\n"
    "       CAST('INTERNO' AS VARCHAR(20)) AS USOFORMA,\n"
    "       0 AS CUSTOADICIONALFORMA,\n"
    "       ID_FORMA_FARMACEUTICA,\n"
    "       CAST('' AS VARCHAR(1)) AS ID_RECIPIENTE,\n"
    "       0 AS TIPOFORMA\n"
    "  FROM T_TIPO_FORMA_FARMACEUTICA\n"
    " WHERE ID_ATIVO = 'S'\n"
    " ORDER BY NR_ORDEM";

// Suppliers
inline constexpr const char* qu_DadosFornecedor =
    "SELECT CD_FORNECEDOR AS FORN_ID,\n"
    "       RS_FORNECEDOR AS FORN_RAZAO,\n"
    "       NM_FORNECEDOR AS FORN_FANTASIA,\n"
    "       NR_CNPJ AS FORN_CNPJ,\n"
    "       NR_CPF AS CPFFORNECEDOR,\n"
    "       NR_INSC_ESTADUAL AS FORN_IE,\n"
    "       DS_ENDERECO AS FORN_ENDERECO,\n"
    "       NR_FORNECEDOR AS FORN_NUMEROENDERECO,\n"
    "       DS_OBSERVACAO AS FORN_OBS,\n"
    "       substring(cast(NR_CEP as integer) from 1 for 8) AS FORN_CEP,\n"
    "       cast(null as varchar(4)) AS FORN_DDD,\n"
    "       NR_TELEFONE AS FORN_FONE1,\n"
    "       NR_TELEFONE_CONTATO AS FORN_FONE2,\n"
    "       NM_CONTATO AS FORN_CONTATO,\n"
    "       DS_HOMEPAGE AS HOMEPAGE,\n"
    "       DS_EMAIL AS FORN_EMAIL,\n"
    "       NM_BAIRRO AS BAIRRO,\n"
    "       NM_CIDADE AS CIDADE,\n"
    "       NM_UF AS UF\n"
    "  FROM T_FORNECEDOR\n"
    " ORDER BY CD_FORNECEDOR";

// Excipients
inline constexpr const char* qu_DadosExcipiente =
    "select cd_produto, cd_produto_excipiente\n"
    "from T_MATERIA_PRIMA_EXCIPIENTE\n"
    "order by cd_produto";

// Every synonym, read once and grouped by product in memory: the rows of
// one product in the order a reading of that product alone gives them.
// The product code is read as stored; a code no product can have (null, or
// beyond an integer) belongs to no product's reading.
inline constexpr const char* kTodosSinonimos =
    "SELECT cast(CD_SINONIMO as integer) AS PRO_PRO_ID,\n"
    "       CD_PRODUTO,\n"
    "       cast(DS_SINONIMO as varchar(50)) AS DESCR,\n"
    "       coalesce(FT_EQUIVALENCIA, 1) AS FT_EQUIVALENCIA\n"
    "FROM T_MATERIA_PRIMA_SINONIMO";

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

// Every customer, active or not: the filter on ID_SITUACAO is left out.
inline constexpr const char* qu_dadoscliente =
    "SELECT c.CD_CLIENTE AS CLI_ID,\n"
    "       c.NM_CLIENTE AS CLI_RAZAO,\n"
    "       COALESCE(c1.NR_CPF, c2.NR_CNPJ) AS CLI_CPF_CNPJ,\n"
    "       CAST(c1.NR_RG AS VARCHAR(20)) AS CLI_RG_IE,\n"
    "       c.DS_ENDERECO AS CLI_ENDERECO,\n"
    "       CAST(SUBSTRING(CAST(CAST(c.NR_CEP AS INTEGER) AS VARCHAR(11)) FROM 1 FOR 8)\n"
    "            AS VARCHAR(8)) AS CLI_CEP,\n"
    "       c.NR_TELEFONE AS CLI_FONE1,\n"
    "       c.NR_TELEFONE_CELULAR AS CLI_FONE2,\n"
    "       c.DS_OBSERVACOES AS CLI_OBS,\n"
    "       CAST(SUBSTRING(c.NR_ENDERECO FROM 1 FOR 7) AS VARCHAR(7)) AS CLI_NUMERO,\n"
    "       c.DS_COMPLEMENTO AS CLI_COMPLEMENTO,\n"
    "       c.DT_NASCIMENTO AS DT_NASCIMENTO,\n"
    "       c.DS_EMAIL AS DS_EMAIL,\n"
    "       c.NM_BAIRRO AS BAIRRO,\n"
    "       c.NM_CIDADE AS CIDADE,\n"
    "       c.NM_UF AS UF\n"
    "  FROM T_CLIENTE c\n"
    "  LEFT JOIN T_CLIENTE_PES_FISICA c1 ON (c.CD_CLIENTE = c1.CD_CLIENTE)\n"
    "  LEFT JOIN T_CLIENTE_PES_JURIDICA c2 ON (c.CD_CLIENTE = c2.CD_CLIENTE)\n"
    " ORDER BY c.CD_CLIENTE";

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
inline constexpr const char* qu_ItemFormulaFCOficinais =
    "SELECT CAST(CD_MATERIA_PRIMA AS INTEGER) AS CDPRIN\n"
    "  FROM T_PRODUTO_FORMULA\n"
    " WHERE CD_PRODUTO = :VMI_PARCDFRM AND CD_MATERIA_PRIMA < 10000000000";
inline constexpr const char* qu_ItemFormulaFCConjugada =
    "SELECT CAST(CD_PRODUTO_CONJUGADO AS INTEGER) AS CDPRIN\n"
    "  FROM T_PRODUTO_CONJUGADO\n"
    " WHERE CD_PRODUTO = :VMI_PARCDFRM AND TP_UNIDADE <> 'UNITARIO'\n"
    "   AND CD_PRODUTO_CONJUGADO < 10000000000";
inline constexpr const char* kMateriasDasFormulasFCOficinais =
    "SELECT CAST(CD_PRODUTO AS INTEGER) AS CDFRM,\n"
    "       CAST(CD_MATERIA_PRIMA AS BIGINT) AS CDPRIN\n"
    "  FROM T_PRODUTO_FORMULA\n"
    " WHERE CD_PRODUTO IS NOT NULL AND CD_MATERIA_PRIMA < 10000000000";
inline constexpr const char* kMateriasDasFormulasFCConjugada =
    "SELECT CAST(CD_PRODUTO AS INTEGER) AS CDFRM,\n"
    "       CAST(CD_PRODUTO_CONJUGADO AS BIGINT) AS CDPRIN\n"
    "  FROM T_PRODUTO_CONJUGADO\n"
    " WHERE CD_PRODUTO IS NOT NULL AND TP_UNIDADE <> 'UNITARIO'\n"
    "   AND CD_PRODUTO_CONJUGADO < 10000000000";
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

// The products of qu_DadosProduto, in its order, with only the columns a
// correction reads (its joins add no rows: both joined tables are keyed by
// the joined code), so that the source does not sort the wide texts.
// The minimum-stock and incompatibility passes:
inline constexpr const char* kProdutosParaAcerto =
    "SELECT CAST(P.CD_PRODUTO AS INTEGER) AS CDPRO,\n"
    "       CAST(NULL AS DOUBLE PRECISION) AS DOMAXD\n"
    "  FROM T_PRODUTO P\n"
    " ORDER BY CD_GRUPO, CD_PRODUTO";
// The same products with the price columns the price update reads.
inline constexpr const char* kPrecosProdutos =
    "SELECT CAST(P.CD_PRODUTO AS INTEGER) AS CDPRO,\n"
    "       CAST(P.VL_CUSTO AS DOUBLE PRECISION) AS PRCOM,\n"
    "       CAST(P.VL_CUSTO AS DOUBLE PRECISION) AS PRCOMN,\n"
    "       CAST(P.VL_CUSTO + (P.VL_CUSTO * (P.PC_LUCRO / 100)) AS DOUBLE PRECISION) AS PRVEN,\n"
    "       CAST('B' AS VARCHAR(1)) AS MOEDA\n"
    "  FROM T_PRODUTO P\n"
    " ORDER BY CD_GRUPO, CD_PRODUTO";
// Tables of another source layout: the minimum stock of the products in
// branch 8, and the products incompatible with each product.
// A product's first minimum stock is its lowest (nulls first), as a
// distinct reading of one product's values returns it.
inline constexpr const char* kEstoquesMinimosFilial8 =
    "select cdpro, estmi from fc03100\n"
    "where cdfil = 8\n"
    "order by cdpro, estmi nulls first";
inline constexpr const char* kIncompatibilidades =
    "select cdpro, cdicp from FC03300\n"
    "where GRICP=3\n"
    "order by cdpro";

// Health-plan agreement companies and customer delivery addresses, tables of
// another source layout.
inline constexpr const char* qu_DadosConvenio = "select * from CADCONVE";
inline constexpr const char* qu_dadosclienteendereco =
    "select CDCLI, OCENDER, DESCREND, ENDER, ENDNR, ENDCP, ENDRF, BAIRR, NRCEP, MUNIC, UNFED,\n"
    "       NRDDD, NRTEL, RAMAL, NRDDD2, NRTEL2, RAMAL2, NRDDDFAX, NRFAX, RAMALFAX, CTATO,\n"
    "       CDREG, INDMALADIR, LATITUDE, LONGITUDE, OBSENTREGA, CDMUNIBGE, HRALT, DTALT\n"
    "  from FC07200\n"
    " where CDCLI between :CODIGOINICIO and :CODIGOFIM\n"
    " order by CDCLI, OCENDER";

// Barcodes of the finished products of another layout, with the target group
// of each product (the source group plus 10, as the finished-product groups
// are migrated).
inline constexpr const char* qu_DadosCodigoBarra =
    "select\n"
    "  cast((pr.cod_grupo + 10) as numeric) as codigogrupo,\n"
    "  cast(cb.cod_reduzido as numeric) as codigoproduto,\n"
    "  cast(cb.cod_barra as varchar(14)) as codigobarra\n"
    "from cadcdbar cb, cadprodu pr\n"
    "where pr.cod_reduzido = cb.cod_reduzido\n"
    "and pr.cod_grupo in "
    "(1,2,3,6,8,14,18,19,20,21,22,23,25,28,29,31,33,34,35,36,38,40,41,42,44,45,47)";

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

// Sales. An order of one branch is a sale; its items are formulas, whose
// ingredients and packaging are the rows of T_ORC_MATERIA_PRIMA. The three
// readings share one order (date, number, branch; then item and recipe
// position), so the routine walks the formulas and their rows alongside
// the sales instead of asking for them sale by sale. An order's number is
// unique within its branch only: formulas and rows are matched on both.
// The orders of the period drive the joins (the outer side of a left join,
// its empty matches dropped), so their formulas and rows are found through
// the key that begins with branch and number, instead of every row of the
// large tables looking its order up.
inline constexpr const char* qu_BuscaFiliais =
    "select distinct(CAST(v.CD_EMPRESA AS INTEGER)) as CDFIL\n"
    "from T_ORCAMENTO v\n"
    "where v.DT_ORCAMENTO between :vmd_DataInicial and :vmd_DataFinal";

// The orders of the period. The customer's name and the constant columns
// nothing reads are left out; the delivery fee and discount are 0.
inline constexpr const char* FC12000 =
    "select CAST(v.CD_EMPRESA AS INTEGER) as CDFIL,\n"
    "       CAST(v.NR_ORCAMENTO AS DOUBLE PRECISION) as NRRQU,\n"
    "       CAST(v.DT_ORCAMENTO AS DATE) as DTENTR,\n"
    "       CAST(v.CD_CLIENTE AS INTEGER) as CDCLI,\n"
    "       CAST(v.VL_ORCAMENTO AS DOUBLE PRECISION) as VRRQU,\n"
    "       CAST(0.0 AS DOUBLE PRECISION) as VRDSC,\n"
    "       CAST(0.0 AS DOUBLE PRECISION) as VRTXA\n"
    "from T_ORCAMENTO v\n"
    "where v.DT_PROMETIDA is not null \n"
    "and v.CD_PACIENTE is not null \n"
    "and v.NR_ORCAMENTO > 0\n"
    "and v.DT_ORCAMENTO between :vmd_DataInicial and :vmd_DataFinal\n"
    "order by v.DT_ORCAMENTO, v.NR_ORCAMENTO, v.CD_EMPRESA";

// The formulas of every order FC12000 reads, in its order, each order's
// formulas by item number.
inline constexpr const char* FC12100 =
    "select CAST(v.DT_ORCAMENTO AS DATE) as DTENTR,\n"
    "       CAST(v.NR_ORCAMENTO AS DOUBLE PRECISION) as NRRQU,\n"
    "       CAST(v.CD_EMPRESA AS INTEGER) as CDFIL,\n"
    "       CAST(fv.NR_ITEM AS INTEGER) as NUMEROFORMULA,\n"
    "       CAST(fv.CD_MEDICO AS INTEGER) as CODIGOMEDICO,\n"
    "       m.NM_MEDICO as NOM_MEDICO,\n"
    "       fv.DT_ENTREGA as DTRET,\n"
    "       fv.DS_OBSERVACAO as OBSERFIC,\n"
    "       CAST(fv.ID_FORMA_FARMACEUTICA AS VARCHAR(5)) as TPFORMAFARMA,\n"
    "       fv.QT_RECIPIENTE as QUANTIDADECAPSULASFORMULA,\n"
    "       CAST(fv.QT_VOLUME AS NUMERIC(18,5)) as VOLUME,\n"
    "       CAST(fv.TP_UNIDADE_VOLUME AS VARCHAR(10)) as UNIVOL,\n"
    "       CAST(fv.QT_EMBALAGEM AS INTEGER) as QTFOR,\n"
    "       CAST(SUBSTRING(fv.DS_POSOLOGIA FROM 1 FOR 100) AS VARCHAR(100)) as POSOL,\n"
    "       CAST(fv.NR_REGISTRO AS INTEGER) as NUMEROREGISTRO,\n"
    "       CAST(fv.VL_ITEM AS NUMERIC(18,5)) as PRREAL,\n"
    "       DS_ROTULO,\n"
    "       v.CD_PACIENTE as IDPACIENTE,\n"
    "       p.CD_CLIENTE as CODIGOCLIENTE,\n"
    "       CAST(SUBSTRING(p.NM_PACIENTE FROM 1 FOR 60) AS VARCHAR(60)) as NOME,\n"
    "       CAST(SUBSTRING(p.NM_PACIENTE FROM 1 FOR 30) AS VARCHAR(30)) as NOMEROTULO,\n"
    "       p.DT_NASCIMENTO as DATANASCIMENTO,\n"
    "       CASE p.ID_SEXO WHEN 'M' THEN 0 WHEN 'F' THEN 1 ELSE NULL END as GENERO,\n"
    "       p.NR_RG as RG,\n"
    "       p.NR_CPF as CPFCNPJ\n"
    "from T_ORCAMENTO v\n"
    "left join T_ORC_ITEM fv on (fv.NR_ORCAMENTO = v.NR_ORCAMENTO and fv.CD_EMPRESA = "
    "v.CD_EMPRESA)\n"
    "left join T_MEDICO m on (fv.CD_MEDICO = m.CD_MEDICO)\n"
    "left join T_PACIENTE p on (v.CD_PACIENTE = p.CD_PACIENTE)\n"
    "where v.DT_PROMETIDA is not null \n"
    "and v.CD_PACIENTE is not null \n"
    "and v.NR_ORCAMENTO > 0\n"
    "and v.DT_ORCAMENTO between :vmd_DataInicial and :vmd_DataFinal\n"
    "and fv.NR_ORCAMENTO > 0\n"
    "order by v.DT_ORCAMENTO, v.NR_ORCAMENTO, v.CD_EMPRESA, fv.NR_ITEM";

// The ingredient and packaging rows of every formula of those orders, in
// recipe order, with each row's dose (a formula's dose is its first row
// holding both a dose and a dose unit). Rows of an item the order lacks
// are read and passed over.
inline constexpr const char* FC12110 =
    "select CAST(v.DT_ORCAMENTO AS DATE) as DTENTR,\n"
    "       CAST(v.NR_ORCAMENTO AS DOUBLE PRECISION) as NRRQU,\n"
    "       CAST(v.CD_EMPRESA AS INTEGER) as CDFIL,\n"
    "       CAST(mp.NR_ITEM AS INTEGER) as NUMEROFORMULA,\n"
    "       CAST(mp.CD_PRODUTO AS INTEGER) as CDPRIN,\n"
    "       CAST(mp.CD_SINONIMO AS INTEGER) as CODIGOSINONIMO,\n"
    "       CAST(mp.TP_UNIDADE_MAN_ORC AS VARCHAR(10)) as UNIDA,\n"
    "       CAST(mp.QT_MANIPULADA_ORC AS NUMERIC(18,5)) as QTREAL,\n"
    "       CAST(mp.ID_QSP_ORC AS VARCHAR(1)) as TPCMP,\n"
    "       mp.PC_FORMULA_ORC,\n"
    "       mp.QT_DOSAGEM as DOSEFORMULA,\n"
    "       mp.TP_UNIDADE_DOS as SIGLAUNIDADEDOSE\n"
    "from T_ORCAMENTO v\n"
    "left join T_ORC_MATERIA_PRIMA mp\n"
    "  on (mp.NR_ORCAMENTO = v.NR_ORCAMENTO and mp.CD_EMPRESA = v.CD_EMPRESA)\n"
    "where mp.CD_EMPRESA is not null\n"
    "and v.DT_PROMETIDA is not null \n"
    "and v.CD_PACIENTE is not null \n"
    "and v.NR_ORCAMENTO > 0\n"
    "and v.DT_ORCAMENTO between :vmd_DataInicial and :vmd_DataFinal\n"
    "order by v.DT_ORCAMENTO, v.NR_ORCAMENTO, v.CD_EMPRESA, mp.NR_ITEM, mp.NR_ORDEM_RECEITA";

}  // namespace datamodules::base_origem
