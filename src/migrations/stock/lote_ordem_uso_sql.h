/*
 * Holds the SQL that first flags one batch per product and branch as in use, then gives
 * production-order items their batches. The flag is chosen in memory from one reading of lote,
 * with a query only for ties, and written back in one update. For orders, each item tries the
 * in-use batch, then a search by validity, and the reservation goes to lote before the next item
 * looks, so earlier items reduce what later ones find. Several results are read by column
 * position, so the select order matters.
 */
#pragma once
// SQL texts of the batch in use and the batches of the production orders, under
// their names: sql::destino runs on the target. The texts several routines
// share are in schema/lumivar_pg.h and schema/base_origem.h.
namespace sql::destino {

// The in-use batches.
inline constexpr const char* kCombinacoesLote =
    "select distinct codigogrupo, codigoproduto, codigofilial from lote";
// Every batch with what the choice of the batch in use reads of it.
inline constexpr const char* kLotesParaUso =
    "select loteinterno, codigogrupo, codigoproduto, codigofilial,\n"
    "  (quantidadelote - quantidadecomprometidalote) > 0 as livre,\n"
    "  datavalidadelote, dataentradalote, loteemuso\n"
    "from lote order by loteinterno";
// Breaks a tie in Definir, which takes the first row: if batches 12 and 15 both qualify, 12 is
// flagged. Definir applies the same conditions in memory, so a change here has to be made there
// too. Branch 0 lifts the branch filter, and only then do batches with a null branch match.
inline constexpr const char* qu_LoteInterno =
    "select l.loteinterno from lote l\n"
    "where l.codigogrupo = :par_codigogrupo and l.codigoproduto = :par_codigoproduto\n"
    "and (l.codigofilial = :codigofilial or :codigofilial = 0)\n"
    "and (l.quantidadelote - l.quantidadecomprometidalote) > 0\n"
    "and l.dataentradalote = (\n"
    "  select min(e.dataentradalote) from lote e\n"
    "  where e.codigogrupo = l.codigogrupo and e.codigoproduto = l.codigoproduto\n"
    "  and (e.codigofilial = :codigofilial or :codigofilial = 0)\n"
    "  and (e.quantidadelote - e.quantidadecomprometidalote) > 0\n"
    "  and e.datavalidadelote = (\n"
    "    select min(v.datavalidadelote) from lote v\n"
    "    where v.codigogrupo = l.codigogrupo and v.codigoproduto = l.codigoproduto\n"
    "    and (v.codigofilial = :codigofilial or :codigofilial = 0)\n"
    "    and (v.quantidadelote - v.quantidadecomprometidalote) > 0))\n"
    "order by l.loteinterno";
// The flags the choice changed, in one statement.
inline constexpr const char* kGravarLoteEmUso =
    "update lote set loteemuso = f.emuso\n"
    "from unnest(:lotes::integer[], :emuso::integer[]) as f(loteinterno, emuso)\n"
    "where lote.loteinterno = f.loteinterno";

// Batches in production orders. Orders, items and every look-up that picks
// one of several batches read in a fixed order, so the same data always
// allocates the same batches (a restored copy of a target included).
inline constexpr const char* kOrdensProducao =
    "select op.anoordemproducao, op.numeroordemproducao, op.codigofilial, "
    "op.validadeordemproducao\n from  ordemproducao op  \n"
    "order by op.anoordemproducao, op.numeroordemproducao";
// The left join keeps items that have no batch yet, the ones Alocar has to choose for.
inline constexpr const char* qu_ManutencaoItemOrdemProducao =
    "select IO.*,\n"
    "  0 as NUMEROORDEMAUXILIAR,\n"
    "  LT.CODIGOFORNECEDOR as CODIGOFORNECEDORIOP,\n"
    "  LT.LOTEFORNECEDOR as LOTEFORNECEDORIOP\n"
    "from ITEMORDEMPRODUCAO IO\n"
    "left join LOTE LT on LT.LOTEINTERNO = IO.LOTEINTERNO\n"
    "where IO.ANOORDEMPRODUCAO = :VMI_PARANOORDEM\n"
    "and IO.NUMEROORDEMPRODUCAO = :VMI_PARNUMEROORDEM\n"
    "order by IO.CODIGOGRUPO, IO.CODIGOPRODUTO";
// Sent after the order's last item, because the dataset caches its updates. LOTEINTERNO goes back
// to null when no batch covers the item.
inline constexpr const char* us_ManutencaoItemOrdemProducao_Modify =
    "update ITEMORDEMPRODUCAO set\n"
    "  LOTEINTERNO = :LOTEINTERNO,\n"
    "  QUANTIDADEUNIDADEESTOQUE = :QUANTIDADEUNIDADEESTOQUE,\n"
    "  QUANTIDADESEMFATORITEMORDEM = :QUANTIDADESEMFATORITEMORDEM,\n"
    "  QUANTIDADEPESADAITEMORDEM = :QUANTIDADEPESADAITEMORDEM,\n"
    "  QUANTIDADECOMPROMETIDALOTE = :QUANTIDADECOMPROMETIDALOTE,\n"
    "  FATORCORRECAOITEMORDEM = :FATORCORRECAOITEMORDEM,\n"
    "  STATUSVALIDADELOTE = :STATUSVALIDADELOTE\n"
    "where ANOORDEMPRODUCAO = :OLD_ANOORDEMPRODUCAO\n"
    "and NUMEROORDEMPRODUCAO = :OLD_NUMEROORDEMPRODUCAO\n"
    "and CODIGOGRUPO = :OLD_CODIGOGRUPO\n"
    "and CODIGOPRODUTO = :OLD_CODIGOPRODUTO";
// Runs once per order, after its items. A null validity stays null, since Alocar only lowers an
// existing date.
inline constexpr const char* kValidadeOrdemProducao =
    "update ordemproducao set validadeordemproducao = :validadeordemproducao\n"
    "where anoordemproducao = :anoordemproducao and numeroordemproducao = :numeroordemproducao";
inline constexpr const char* qu_DadosProdutoUnidadeEstoque =
    "select siglaunidadeestoque from produto\n"
    "where codigogrupo = :vmi_parcodigogrupo and codigoproduto = :vmi_parcodigoproduto";
// Type 0 converts to g and type 1 to ml; a unit not found counts as type 0.
inline constexpr const char* qu_DadosUnidade =
    "select tipounidade from unidade where siglaunidade = :vms_parsiglaunidade";
// Alocar passes 0 as VMI_PARDINAMIZACAO, so only batches with null method and dynamization match.
// It reads just the first row, the lowest number when branch 0 lets several flagged batches
// through.
inline constexpr const char* qu_LoteEmUso =
    "select CODIGOGRUPO, CODIGOPRODUTO, LOTEINTERNO, LOTEFORNECEDOR,\n"
    "  QUANTIDADECOMPROMETIDALOTE, FATORCORRECAOLOTE, QUANTIDADELOTE, DATAENTRADALOTE,\n"
    "  DATAVALIDADELOTE, DENSIDADELOTE\n"
    "from LOTE\n"
    "where CODIGOGRUPO = :VMI_PARCODIGOGRUPO and CODIGOPRODUTO = :VMI_PARCODIGOPRODUTO\n"
    "and LOTEEMUSO = 1\n"
    "and (CODIGOFILIAL = :VMI_PARCODIGOFILIAL or :VMI_PARCODIGOFILIAL = 0)\n"
    "and ((:VMS_PARMETODO = '          ' or :VMI_PARDINAMIZACAO = 0)\n"
    "     and METODOLOTE is null and DINAMIZACAOLOTE is null\n"
    "  or not (:VMS_PARMETODO = '          ' or :VMI_PARDINAMIZACAO = 0)\n"
    "     and METODOLOTE = :VMS_PARMETODO and DINAMIZACAOLOTE = :VMI_PARDINAMIZACAO)\n"
    "order by LOTEINTERNO";
// VMI_PARQUANTIDADE is the quantity before correction, which each batch multiplies by its own
// factor: for 10, a batch with factor 1.2 needs 12 free, one with a null or zero factor needs 10.
// A null LOTEEMUSO fails the <> 1 test, so that batch is not found. Alocar checks the rows again
// with rounded values.
inline constexpr const char* qu_ProcuraLote =
    "select l.* from LOTE l\n"
    "where l.CODIGOGRUPO = :VMI_PARCODIGOGRUPO and l.CODIGOPRODUTO = :VMI_PARCODIGOPRODUTO\n"
    "and l.LOTEEMUSO <> 1\n"
    "and (l.CODIGOFILIAL = :VMI_PARCODIGOFILIAL or :VMI_PARCODIGOFILIAL = 0)\n"
    "and (l.QUANTIDADELOTE - l.QUANTIDADECOMPROMETIDALOTE) >= :VMI_PARQUANTIDADE *\n"
    "    case when coalesce(l.FATORCORRECAOLOTE, 0) > 0 then l.FATORCORRECAOLOTE else 1 end\n"
    "and l.DATAVALIDADELOTE = (\n"
    "  select min(m.DATAVALIDADELOTE) from LOTE m\n"
    "  where m.CODIGOGRUPO = l.CODIGOGRUPO and m.CODIGOPRODUTO = l.CODIGOPRODUTO\n"
    "  and m.LOTEEMUSO <> 1\n"
    "  and (m.CODIGOFILIAL = :VMI_PARCODIGOFILIAL or :VMI_PARCODIGOFILIAL = 0)\n"
    "  and (m.QUANTIDADELOTE - m.QUANTIDADECOMPROMETIDALOTE) >= :VMI_PARQUANTIDADE *\n"
    "      case when coalesce(m.FATORCORRECAOLOTE, 0) > 0 then m.FATORCORRECAOLOTE else 1 end\n"
    "  and m.DATAVALIDADELOTE >= :VMD_PARDATAATUAL)\n"
    "order by l.LOTEINTERNO";
// An index of this name left by an interrupted run is reused.
inline constexpr const char* kCriaIndiceLoteProduto =
    "create index if not exists projetoimp_lote_produto on lote (codigogrupo, codigoproduto)";
inline constexpr const char* kApagaIndiceLoteProduto =
    "drop index if exists projetoimp_lote_produto";
// Read afresh for each reservation, so amounts add up: with 2 committed, items of 5 and 3 leave 7,
// then 10.
inline constexpr const char* qu_AtualizaLote =
    "SELECT  * FROM LOTE WHERE LOTEINTERNO = :VMI_PARLOTEINTERNO ";
// QUANTIDADELOTE is written back as read; Reservar changes only the committed quantity.
inline constexpr const char* us_AtualizaLote_Modify =
    "update LOTE set QUANTIDADECOMPROMETIDALOTE = :QUANTIDADECOMPROMETIDALOTE,\n"
    "  QUANTIDADELOTE = :QUANTIDADELOTE\n"
    "where LOTEINTERNO = :OLD_LOTEINTERNO";

}  // namespace sql::destino
