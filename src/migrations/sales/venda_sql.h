#pragma once
// SQL texts of the sales and their formulas, under their names: sql::destino
// runs on the target, sql::origem reads the source. The texts several routines
// share are in schema/lumivar_pg.h and schema/base_origem.h.
namespace sql::destino {

// Sales: set-up.
inline constexpr const char* kProdutoExcluido =
    "select codigogrupo, codigoproduto from produto where codigogrupo = 1 and codigoproduto = "
    "1000000";
inline constexpr const char* kInsereProdutoExcluido =
    "INSERT INTO PRODUTO (\n"
    "CODIGOGRUPO, CODIGOPRODUTO, DESCRICAOPRODUTO, DESCRICAOROTULOPRODUTO, VALORCUSTOPRODUTO,\n"
    "FATORREFERENCIAPRODUTO,\n"
    "ESTOQUEMINIMOPRODUTO, CALCULOPRODUTO, DENSIDADEPRODUTO, CODIGOBARRAPRODUTO, SIGLAUNIDADE, "
    "SIGLAUNIDADEESTOQUE,\n"
    "ALIQUOTAICMSPRODUTO, SITUACAOTRIBUTARIAPRODUTO, CUSTOREFERENCIAPRODUTO, "
    "ULTIMACOMPRAPRODUTO,\n"
    "INATIVOPRODUTO,\n"
    "CURVAABCPRODUTO,\n"
    "CUSTOMEDIOPRODUTO, PRODUTONOVARTIS, ORIGEMMERCADORIA, IDPRODUTO)\n"
    "select\n"
    "1, 1000000, 'EXCLUIDO', 'EXCLUIDO', 0,\n"
    "0,\n"
    "0, 3, 0, null, 'un', 'un',\n"
    "0, 0, 0, null,\n"
    "0,\n"
    "null,\n"
    "0, 0, 0, (SELECT nextval('proximo_produto')) ";
inline constexpr const char* kColunaNumeroVendaFc =
    "SELECT * FROM DadosBanco\nWHERE\n  NomeTabela    =  'venda' \n"
    "  AND NomeColuna =  'numerovendafc' ";
inline constexpr const char* kColunasVendaFc[] = {
    "ALTER TABLE VENDA ADD CODIGOFILIALFC INTEGER;",
    "ALTER TABLE VENDA ADD NUMEROVENDAFC INTEGER;",
    "CREATE INDEX IDX_VENDAFC ON VENDA(CODIGOFILIALFC,NUMEROVENDAFC);",
};
inline constexpr const char* kExisteVendedor = "SELECT 1 as Vendedor FROM Vendedor";
inline constexpr const char* kInsereVendedor =
    "INSERT INTO VENDEDOR(nomeVendedor, codigoVendedor) values ('Importação', 1) ";
inline constexpr const char* qu_proximavenda = "select max(numerovenda) as proxvenda from venda";
inline constexpr const char* kTaxaEntrega =
    "select * from TAXAENTREGA where CODIGOTAXAENTREGA = :codigo";
inline constexpr const char* kInsereTaxaEntrega =
    "INSERT INTO TAXAENTREGA (\n"
    "CODIGOTAXAENTREGA, DESCRICAOTAXAENTREGA, VALORTAXAENTREGA) \n"
    "VALUES (1, 'IMPLANTACAO', 0)";

// Sales: the rows of a sale, held and sent at the routine's commit points.
inline constexpr const char* us_Venda =
    "insert into VENDA (NUMEROVENDA, CODIGOFILIAL, CODIGOFILIALPRODUCAO, CODIGOFILIALFC,\n"
    "  NUMEROVENDAFC, DATAEMISSAOVENDA, CODIGOVENDEDOR, CODIGOCLIENTE, VALORTOTALVENDA,\n"
    "  VALORLIQUIDOVENDA, VALORDESCONTOVENDA, VALORACRESCIMOVENDA, VALORENTRADAVENDA,\n"
    "  PERCENTUALACRESCIMOVENDA, PERCENTUALDESCONTOVENDA, ORCAMENTOVENDA, STATUSORCAMENTOVENDA,\n"
    "  EXPORTAVENDA, EXPORTADAVENDA, IMPORTADAVENDA, CODIGOTAXAENTREGA, TAXAENTREGAVENDA)\n"
    "values (:NUMEROVENDA, :CODIGOFILIAL, :CODIGOFILIALPRODUCAO, :CODIGOFILIALFC,\n"
    "  :NUMEROVENDAFC, :DATAEMISSAOVENDA, :CODIGOVENDEDOR, :CODIGOCLIENTE, :VALORTOTALVENDA,\n"
    "  :VALORLIQUIDOVENDA, :VALORDESCONTOVENDA, 0, 0, 0, 0, 0, 0, 0, 0, 0,\n"
    "  :CODIGOTAXAENTREGA, :TAXAENTREGAVENDA)";
inline constexpr const char* us_FormulaVenda =
    "insert into FORMULAVENDA (NUMEROVENDA, NUMEROFORMULA, TIPOFORMULA, CODIGOFORMA, USOFORMULA,\n"
    "  DOSEFORMULA, SIGLAUNIDADEDOSE, VOLUMEBASEFORMULA, QUANTIDADECAPSULASFORMULA,\n"
    "  QUANTIDADECALCULADACAPSULAS, QUANTIDADEFORMULA, SIGLAUNIDADE, QUANTIDADEVEZESFORMULA,\n"
    "  NUMEROREGISTROFORMULA, IDPACIENTE, CODIGOMEDICO, CODIGOPOSOLOGIA,\n"
    "  DATAPREVISAOENTREGAFORMULA, HORAPREVISAOENTREGAFORMULA, OBSERVACAOFORMULA,\n"
    "  ETIQUETAFORMULA, IMPRESSAETIQUETAFORMULA, USOCONTINUOFORMULA, FATORPERDAPRODUTO,\n"
    "  VALORVENDAFORMULA, VALORLIQUIDOFORMULA, VALORLIQUIDOVENDAFORMULA, VALORUNITARIOFORMULA,\n"
    "  VALOREMBALAGEMFORMULA, VALOREXCIPIENTEFORMULA, VALORCUSTOFORMULA, VALORFORMAFORMULA,\n"
    "  VALORCOMPLEMENTOMINIMO, VALORCUSTOASSOCIACAOFORMULA, VALORASSOCIACAOFORMULA,\n"
    "  VALORACRESCIMOFORMULA, VALORDESCONTOFORMULA, PERCENTUALDESCONTOFORMULA,\n"
    "  PERCENTUALACRESCIMOFORMULA, PERCENTUALCOMISSAOFORMULA, VOLUMESEMQSPFORMULA,\n"
    "  VOLUMECAPSULAFORMULA)\n"
    "values (:NUMEROVENDA, :NUMEROFORMULA, 0, :CODIGOFORMA, :USOFORMULA,\n"
    "  :DOSEFORMULA, :SIGLAUNIDADEDOSE, :VOLUMEBASEFORMULA, :QUANTIDADECAPSULASFORMULA,\n"
    "  :QUANTIDADECALCULADACAPSULAS, :QUANTIDADEFORMULA, :SIGLAUNIDADE, :QUANTIDADEVEZESFORMULA,\n"
    "  :NUMEROREGISTROFORMULA, :IDPACIENTE, :CODIGOMEDICO, :CODIGOPOSOLOGIA,\n"
    "  :DATAPREVISAOENTREGAFORMULA, '00:00', :OBSERVACAOFORMULA,\n"
    "  :ETIQUETAFORMULA, 1, 0, 1,\n"
    "  :VALOR, :VALOR, :VALOR, :VALOR,\n"
    "  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)";
inline constexpr const char* us_ItemFormulaVenda =
    "insert into ITEMFORMULAVENDA (NUMEROVENDA, NUMEROFORMULA, SEQUENCIAITEMFORMULAVENDA,\n"
    "  CODIGOGRUPO, CODIGOPRODUTO, CODIGOSINONIMO, QUANTIDADE, QUANTIDADECALCULADA, SIGLAUNIDADE,\n"
    "  VALORUNITARIOITEM, VALORTOTALITEM, FATORCONVERSAO, CALCULOITEM, METODO, DINAMIZACAO)\n"
    "values (:NUMEROVENDA, :NUMEROFORMULA, :SEQUENCIAITEMFORMULAVENDA,\n"
    "  :CODIGOGRUPO, :CODIGOPRODUTO, :CODIGOSINONIMO, :QUANTIDADE, :QUANTIDADE, :SIGLAUNIDADE,\n"
    "  :VALORUNITARIOITEM, :VALORTOTALITEM, 0, :CALCULOITEM, :METODO, :DINAMIZACAO)";
inline constexpr const char* us_EmbalagemFormula =
    "insert into EMBALAGEMFORMULA (NUMEROVENDA, NUMEROFORMULA, SEQUENCIAEMBALAGEMFORMULA,\n"
    "  CODIGOGRUPO, CODIGOPRODUTO, QUANTIDADEEMBALAGEMFORMULA, LOTEINTERNO,\n"
    "  QUANTIDADECOMPROMETIDALOTE)\n"
    "values (:NUMEROVENDA, :NUMEROFORMULA, :SEQUENCIAEMBALAGEMFORMULA,\n"
    "  :CODIGOGRUPO, :CODIGOPRODUTO, :QUANTIDADEEMBALAGEMFORMULA, null, null)";
inline constexpr const char* us_Posologia =
    "insert into POSOLOGIA (CODIGOPOSOLOGIA, DESCRICAOPOSOLOGIA, CAPSULASDIAPOSOLOGIA)\n"
    "values (:CODIGOPOSOLOGIA, :DESCRICAOPOSOLOGIA, null)";
inline constexpr const char* kInsereUnidade =
    "insert into UNIDADE (SIGLAUNIDADE, DESCRICAOUNIDADE, TIPOUNIDADE) values (:sigla_minuscula, "
    ":sigla, 0)";
inline constexpr const char* kInsereMetodo =
    "insert into METODO (CODIGOMETODO, DESCRICAOMETODO) values ((SELECT "
    "NEXTVAL('data.PROXIMO_METODO')), :descricao)";
inline constexpr const char* kInsereMedicoDaVenda =
    "insert into data.medico (codigomedico, nomemedico) values (:parcodigomedico, "
    ":parnomemedico)";

// Sales: look-ups, each read once per run and answered from memory (the
// run is the only writer of these rows while it lasts).
inline constexpr const char* kMetodosMaiusculos = "select upper(descricaometodo) from metodo";
inline constexpr const char* kPosologias =
    "select descricaoposologia, codigoposologia from posologia where descricaoposologia is not "
    "null";
inline constexpr const char* kPosologiaPorDescricao =
    "select codigoposologia from posologia where descricaoposologia =:vms_descricaoposologia";
inline constexpr const char* qu_ProximaPosologia =
    "select max(codigoposologia) as proxposologia from posologia";
inline constexpr const char* kFormasComIdOrigem =
    "select id_forma_farmaceutica, codigoforma, tipoforma, usoforma from formafarmaceutica\n"
    "where id_forma_farmaceutica is not null";
inline constexpr const char* kTiposGrupo = "select codigogrupo, tipogrupo from data.grupo";
inline constexpr const char* kTiposForma =
    "select codigoforma, tipoforma from data.formafarmaceutica";
inline constexpr const char* kSinonimosPorProduto =
    "select codigoproduto, codigosinonimo from sinonimo";
inline constexpr const char* kSinonimoDoProduto =
    "select CODIGOSINONIMO from SINONIMO where CODIGOPRODUTO = :codigo";
inline constexpr const char* kPrecosReferencia =
    "select codigogrupo, codigoproduto, custoreferenciaproduto, fatorreferenciaproduto from "
    "produto";

// Sales: the closing statement. Base volumes of the formulas of form types
// 5 and 6, every such formula of the target up to the sale :ultimavenda
// (the formulas the routine writes after it carry that sum already).
inline constexpr const char* kVolumeFormasTipo5e6 =
    "update data.formulavenda f\n"
    "set volumebaseformula = tmp.volume\n"
    "from\n"
    "(select fv.numerovenda,\n"
    "        fv.numeroformula,\n"
    "        sum(ifv.quantidade) as volume\n"
    "from data.formulavenda fv, data.formafarmaceutica ff, data.itemformulavenda ifv\n"
    "where fv.numerovenda = ifv.numerovenda\n"
    "and fv.numeroformula = ifv.numeroformula\n"
    "and fv.codigoforma = ff.codigoforma\n"
    "and ff.tipoforma in (5, 6)\n"
    "and fv.numerovenda <= :ultimavenda\n"
    "group by fv.numerovenda, fv.numeroformula\n"
    "order by fv.numerovenda, fv.numeroformula) as tmp\n"
    "where tmp.numerovenda = f.numerovenda and tmp.numeroformula = f.numeroformula";

}  // namespace sql::destino

namespace sql::origem {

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

}  // namespace sql::origem
