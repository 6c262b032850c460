#pragma once
// SQL texts of the target queries and statements (dm_Lumivar_PG), under
// their names.
namespace datamodules::lumivar_pg {

// Groups
inline constexpr const char* kColunaSetorFc =
    "SELECT * FROM DadosBanco\nWHERE\n  NomeTabela    =  'grupo'\n  AND NomeColuna =  'setorfc'";
inline constexpr const char* kAdicionaSetorFc = "ALTER TABLE GRUPO ADD SETORFC VARCHAR(5)";
inline constexpr const char* kGrupoPorSetor = "SELECT * FROM grupo WHERE setorfc = :setorfc";
inline constexpr const char* kInsereGrupo =
    "INSERT INTO data.grupo(codigogrupo, descricaogrupo, tipogrupo, comissaogrupo, "
    "percentualdescontogrupo, setorfc) VALUES ( (SELECT NEXTVAL('data.PROXIMO_GRUPO')) , "
    ":descricaogrupo, :tipogrupo, :comissaogrupo, :percentualdescontogrupo, :setorfc)";
inline constexpr const char* kInsereGrupoAcabado =
    "INSERT INTO data.grupo(codigogrupo, descricaogrupo, tipogrupo, comissaogrupo, "
    "percentualdescontogrupo, setorfc) VALUES (:codigogrupo, :descricaogrupo, :tipogrupo, "
    ":comissaogrupo, :percentualdescontogrupo, :setorfc)";
inline constexpr const char* kGruposFixos[] = {
    "INSERT INTO GRUPO(DESCRICAOGRUPO, COMISSAOGRUPO, PERCENTUALDESCONTOGRUPO, TIPOGRUPO, "
    "CODIGOGRUPO) VALUES('CAPSULAS',0, 0, 4, (SELECT NEXTVAL('PROXIMO_GRUPO')))",
    "INSERT INTO GRUPO(DESCRICAOGRUPO, COMISSAOGRUPO, PERCENTUALDESCONTOGRUPO, TIPOGRUPO, "
    "CODIGOGRUPO) VALUES('ACABADO',0, 0, 2, (SELECT NEXTVAL('PROXIMO_GRUPO')))",
    "INSERT INTO GRUPO(DESCRICAOGRUPO, COMISSAOGRUPO, PERCENTUALDESCONTOGRUPO, TIPOGRUPO, "
    "CODIGOGRUPO) VALUES('SEMI-ACABADO',0, 0, 1, (SELECT NEXTVAL('PROXIMO_GRUPO')))",
    "INSERT INTO GRUPO(DESCRICAOGRUPO, COMISSAOGRUPO, PERCENTUALDESCONTOGRUPO, TIPOGRUPO, "
    "CODIGOGRUPO) VALUES('BASE EXCIPIENTE',0, 0, 0, (SELECT NEXTVAL('PROXIMO_GRUPO')))",
};

// Pharmaceutical forms (qu_FormaFarmaceutica runs them one after another)
inline constexpr const char* kAtributoIdForma =
    "select data.create_attribute_if_not_exists('data', 'formafarmaceutica', "
    "'id_forma_farmaceutica', 'varchar(2)');";
inline constexpr const char* kApagaFormas = "DELETE FROM FORMAFARMACEUTICA;";
inline constexpr const char* kInsereForma =
    "INSERT INTO FORMAFARMACEUTICA (CODIGOFORMA, DESCRICAOFORMA, TIPOFORMA, VALIDADEFORMA, "
    "VALORMINIMOFORMA, USOFORMA, CUSTOADICIONALFORMA, ID_FORMA_FARMACEUTICA)"
    "VALUES (:par_codigoforma, :par_descricaoforma, :par_tipoforma, :par_validadeforma, "
    ":par_valorminimoforma, :par_usoforma, :par_custoadicionalforma, :par_id_forma_farmaceutica);";
inline constexpr const char* kTiposForma[] = {
    "update data.formafarmaceutica set tipoforma = 0 where id_forma_farmaceutica in ('C')",
    "update data.formafarmaceutica set tipoforma = 1 where id_forma_farmaceutica in ('CR')",
    "update data.formafarmaceutica set tipoforma = 2 where id_forma_farmaceutica in "
    "('G', 'H', 'HG', 'HU', 'HC', 'CU', 'HE')",
    "update data.formafarmaceutica set tipoforma = 3 where id_forma_farmaceutica in ('L', 'LU')",
    "update data.formafarmaceutica set tipoforma = 4 where id_forma_farmaceutica in ('UN', 'CX')",
    "update data.formafarmaceutica set tipoforma = 5 where id_forma_farmaceutica in ('R', 'A', "
    "'U')",
    "update data.formafarmaceutica set tipoforma = 6 where id_forma_farmaceutica in "
    "('O', 'V', 'E', 'SA', 'T', 'TB')",
    "update data.formafarmaceutica set tipoforma = 7 where id_forma_farmaceutica in ('HP', 'PU')",
};

// Suppliers (qu_Fornecedor is opened only to append through us_Fornecedor)
inline constexpr const char* qu_Fornecedor =
    "select CODIGOFORNECEDOR, CODIGOCIDADE, CODIGOBAIRRO, NOMEFORNECEDOR, ENDERECOFORNECEDOR,\n"
    "  NUMEROENDERECOFORNECEDOR, COMPLEMENTOFORNECEDOR, CEPFORNECEDOR, DDDFORNECEDOR,\n"
    "  TELEFONEFORNECEDOR, FAXFORNECEDOR, EMAILFORNECEDOR, CONTATOFORNECEDOR, CNPJFORNECEDOR,\n"
    "  IEFORNECEDOR, AGENCIAFORNECEDOR, CONTAFORNECEDOR, RESPONSAVELTECNICOFORNECEDOR,\n"
    "  ALVARASANITARIOFORNECEDOR, AUTORIZACAOFUNCIONAMENTOFORNEC, AUTORIZACAOESPECIALFORNECEDOR,\n"
    "  CODIGOBANCO, HOMEPAGEFORNECEDOR, TELEFONECONTATOFORNECEDOR, SIGLAESTADO,\n"
    "  CADASTROFARMACIAFORNECEDOR, CPFFORNECEDOR, USUARIOFORNECEDOR, SENHAFORNECEDOR,\n"
    "  HOSTFORNECEDOR\n"
    "from fornecedor";
inline constexpr const char* us_Fornecedor_Insert =
    "insert into FORNECEDOR\n"
    "  (CODIGOFORNECEDOR, CODIGOCIDADE, CODIGOBAIRRO, NOMEFORNECEDOR, ENDERECOFORNECEDOR,\n"
    "   NUMEROENDERECOFORNECEDOR, COMPLEMENTOFORNECEDOR, CEPFORNECEDOR, DDDFORNECEDOR,\n"
    "   TELEFONEFORNECEDOR, FAXFORNECEDOR, EMAILFORNECEDOR, CONTATOFORNECEDOR, CNPJFORNECEDOR,\n"
    "   IEFORNECEDOR, AGENCIAFORNECEDOR, CONTAFORNECEDOR, RESPONSAVELTECNICOFORNECEDOR,\n"
    "   ALVARASANITARIOFORNECEDOR, AUTORIZACAOFUNCIONAMENTOFORNEC, AUTORIZACAOESPECIALFORNECEDOR,\n"
    "   CODIGOBANCO, HOMEPAGEFORNECEDOR, TELEFONECONTATOFORNECEDOR, SIGLAESTADO,\n"
    "   CADASTROFARMACIAFORNECEDOR, CPFFORNECEDOR)\n"
    "values\n"
    "  (:CODIGOFORNECEDOR, :CODIGOCIDADE, :CODIGOBAIRRO, :NOMEFORNECEDOR, :ENDERECOFORNECEDOR,\n"
    "   :NUMEROENDERECOFORNECEDOR, :COMPLEMENTOFORNECEDOR, :CEPFORNECEDOR, :DDDFORNECEDOR,\n"
    "   :TELEFONEFORNECEDOR, :FAXFORNECEDOR, :EMAILFORNECEDOR, :CONTATOFORNECEDOR, "
    ":CNPJFORNECEDOR,\n"
    "   :IEFORNECEDOR, :AGENCIAFORNECEDOR, :CONTAFORNECEDOR, :RESPONSAVELTECNICOFORNECEDOR,\n"
    "   :ALVARASANITARIOFORNECEDOR, :AUTORIZACAOFUNCIONAMENTOFORNEC, "
    ":AUTORIZACAOESPECIALFORNECEDOR,\n"
    "   :CODIGOBANCO, :HOMEPAGEFORNECEDOR, :TELEFONECONTATOFORNECEDOR, :SIGLAESTADO,\n"
    "   :CADASTROFARMACIAFORNECEDOR, :CPFFORNECEDOR)";

// Target products by the source product code (excipients, synonyms, product corrections)
inline constexpr const char* qu_BuscaProduto2 =
    "select codigogrupo, codigoproduto from produto\n"
    "where codigoproduto =:vmi_codigoproduto";

// Excipients (opened on the key 0, 0 and only appended to)
inline constexpr const char* qu_ManutencaoProdutoExcipiente =
    "select *\n"
    "from EXCIPIENTE\n"
    "where CODIGOGRUPO = :VMI_PARCODIGOGRUPO\n"
    "and CODIGOPRODUTO = :VMI_PARCODIGOPRODUTO";
inline constexpr const char* us_ProdutoExcipiente_Insert =
    "insert into EXCIPIENTE\n"
    "  (CODIGOGRUPO, CODIGOPRODUTO, CODIGOGRUPOEXCIPIENTE, CODIGOPRODUTOEXCIPIENTE,\n"
    "   QUANTIDADEEXCIPIENTE, TIPOCALCULOEXCIPIENTE)\n"
    "values\n"
    "  (:CODIGOGRUPO, :CODIGOPRODUTO, :CODIGOGRUPOEXCIPIENTE, :CODIGOPRODUTOEXCIPIENTE,\n"
    "   :QUANTIDADEEXCIPIENTE, :TIPOCALCULOEXCIPIENTE)";

// Synonyms: qu_Sinonimo inserts each posted row at once. Only the columns the
// routine sets are named, so the audit columns keep the target's defaults.
inline constexpr const char* qu_Sinonimo =
    "select *\n"
    "from SINONIMO";
inline constexpr const char* qu_Sinonimo_Insert =
    "insert into SINONIMO\n"
    "  (codigogrupo, codigoproduto, codigosinonimo, descricaosinonimo, descricaorotulosinonimo,\n"
    "   fatorequivalenciasinonimo)\n"
    "values\n"
    "  (:codigogrupo, :codigoproduto, :codigosinonimo, :descricaosinonimo,\n"
    "   :descricaorotulosinonimo, :fatorequivalenciasinonimo)";

// Product corrections: the whole product row is read by its key; each
// correction writes back, by the row's old key, only the columns it changes.
// Writing back the others would pass their numeric values through floating
// point and change them.
inline constexpr const char* qu_ManutencaoProduto =
    "select P.*, 0.0 AS VALORVENDAPRODUTO\n"
    "from PRODUTO P\n"
    "where CODIGOGRUPO = :VMI_PARCODIGOGRUPO\n"
    "and CODIGOPRODUTO = :VMI_PARCODIGOPRODUTO";
inline constexpr const char* us_Produto_DescricaoRotulo =
    "update PRODUTO\n"
    "set\n"
    "  DESCRICAOROTULOPRODUTO = :DESCRICAOROTULOPRODUTO\n"
    "where\n"
    "  CODIGOGRUPO = :OLD_CODIGOGRUPO and\n"
    "  CODIGOPRODUTO = :OLD_CODIGOPRODUTO ";
inline constexpr const char* us_Produto_Descricao =
    "update PRODUTO\n"
    "set\n"
    "  DESCRICAOPRODUTO = :DESCRICAOPRODUTO\n"
    "where\n"
    "  CODIGOGRUPO = :OLD_CODIGOGRUPO and\n"
    "  CODIGOPRODUTO = :OLD_CODIGOPRODUTO ";
inline constexpr const char* us_Produto_CustoVenda =
    "update PRODUTO\n"
    "set\n"
    "  VALORCUSTOPRODUTO = :VALORCUSTOPRODUTO,\n"
    "  CUSTOREFERENCIAPRODUTO = :CUSTOREFERENCIAPRODUTO,\n"
    "  FATORREFERENCIAPRODUTO = :FATORREFERENCIAPRODUTO\n"
    "where\n"
    "  CODIGOGRUPO = :OLD_CODIGOGRUPO and\n"
    "  CODIGOPRODUTO = :OLD_CODIGOPRODUTO ";
inline constexpr const char* us_Produto_Referencia =
    "update PRODUTO\n"
    "set\n"
    "  CUSTOREFERENCIAPRODUTO = :CUSTOREFERENCIAPRODUTO,\n"
    "  FATORREFERENCIAPRODUTO = :FATORREFERENCIAPRODUTO\n"
    "where\n"
    "  CODIGOGRUPO = :OLD_CODIGOGRUPO and\n"
    "  CODIGOPRODUTO = :OLD_CODIGOPRODUTO ";

// The price update: the cost always, the reference cost and margin only when
// the price rules give them.
inline constexpr const char* us_Produto_AtualizaPreco =
    "update PRODUTO\n"
    "set\n"
    "  VALORCUSTOPRODUTO = :VALORCUSTOPRODUTO::numeric,\n"
    "  CUSTOREFERENCIAPRODUTO = case when :muda_referencia\n"
    "    then :CUSTOREFERENCIAPRODUTO::numeric else CUSTOREFERENCIAPRODUTO end,\n"
    "  FATORREFERENCIAPRODUTO = case when :muda_referencia\n"
    "    then :FATORREFERENCIAPRODUTO::numeric else FATORREFERENCIAPRODUTO end\n"
    "where\n"
    "  CODIGOGRUPO = :OLD_CODIGOGRUPO and\n"
    "  CODIGOPRODUTO = :OLD_CODIGOPRODUTO ";

// Barcodes of finished products, each with the next value of its sequence.
inline constexpr const char* kInsereCodigoBarra =
    "INSERT INTO data.produtocodigobarra(\n"
    "  codigogrupo\n"
    " ,codigoproduto\n"
    " ,codigobarra\n"
    " ,idprodutocodigobarra\n"
    ") VALUES (\n"
    "  :codigogrupo\n"
    " ,:codigoproduto\n"
    " ,:codigobarra\n"
    " ,NEXTVAL('data.proximo_produtocodigobarra') \n"
    ")";

// Physicians, customers and patients. The look-ups the routines repeat per
// record (physician, speciality, state, customer by source code, patient)
// are answered from sets loaded once by the k... texts: nothing else
// writes those tables during a run.
inline constexpr const char* kSiglasEstado = "select SIGLAESTADO from ESTADO";
inline constexpr const char* kCodigosEspecialidade =
    "select CODIGOESPECIALIDADE from ESPECIALIDADE";
// A row these two inserts would have refused for a key it repeats is left
// out by the server itself, as the routine leaves out a refused row, so a
// batch holding one is not replayed row by row.
inline constexpr const char* us_EspecialidadeInsercao =
    "insert into ESPECIALIDADE (CODIGOESPECIALIDADE, DESCRICAOESPECIALIDADE)\n"
    "values (:CODIGOESPECIALIDADE, :DESCRICAOESPECIALIDADE)\n"
    "on conflict do nothing";
inline constexpr const char* kCodigosMedico = "select codigomedico from medico";
inline constexpr const char* us_MedicoInsercao =
    "insert into MEDICO (CODIGOMEDICO, NOMEMEDICO, NOMEROTULOMEDICO, TIPOCRMEDICO,\n"
    "  SIGLAESTADOCRMMEDICO, CRMMEDICO, ENDERECOMEDICO, CEPMEDICO, CODIGOBAIRRO, CODIGOCIDADE,\n"
    "  SIGLAESTADO, EMAILMEDICO, DATAANIVERSARIOMEDICO, TELEFONEMEDICO)\n"
    "values (:CODIGOMEDICO, :NOMEMEDICO, :NOMEROTULOMEDICO, :TIPOCRMEDICO,\n"
    "  :SIGLAESTADOCRMMEDICO, :CRMMEDICO, :ENDERECOMEDICO, :CEPMEDICO, :CODIGOBAIRRO,\n"
    "  :CODIGOCIDADE, :SIGLAESTADO, :EMAILMEDICO, :DATAANIVERSARIOMEDICO, :TELEFONEMEDICO)";
inline constexpr const char* us_EspecialidadeMedicoInsercao =
    "insert into ESPECIALIDADEMEDICO (CODIGOMEDICO, CODIGOESPECIALIDADE, "
    "CODIGOESPECIALIDADEMEDICO)\n"
    "values (:CODIGOMEDICO, :CODIGOESPECIALIDADE, :CODIGOESPECIALIDADEMEDICO)\n"
    "on conflict do nothing";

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

// Target code of each migrated customer by its source code (qu_BuscaClienteFC).
inline constexpr const char* kClientesPorCodigoFc =
    "select codigoclientefc, codigocliente from cliente where codigoclientefc is not null";
inline constexpr const char* kCodigosPaciente = "select idpaciente from data.paciente";
inline constexpr const char* us_PacienteInsercao =
    "insert into data.PACIENTE (IDPACIENTE, CODIGOCLIENTE, NOME, NOMEROTULO, NUMERODOCUMENTO,\n"
    "  ORGAOEXPEDIDOR, DATAEXPEDICAO, DATANASCIMENTO, OBSERVACAO, RG, UFEXPEDIDOR, CPFCNPJ,\n"
    "  GENERO, ACAO)\n"
    "values (:IDPACIENTE, :CODIGOCLIENTE, :NOME, :NOMEROTULO, :NUMERODOCUMENTO,\n"
    "  :ORGAOEXPEDIDOR, :DATAEXPEDICAO, :DATANASCIMENTO, :OBSERVACAO, :RG, :UFEXPEDIDOR,\n"
    "  :CPFCNPJ, :GENERO, :ACAO)";
inline constexpr const char* qu_BuscaClienteFC =
    "select codigocliente from cliente where codigoclientefc = :codigoclientefc";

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
inline constexpr const char* kPacientePorId =
    "select idpaciente from paciente where idpaciente = :idpaciente limit 1";
inline constexpr const char* kInserePacienteSemCliente =
    "INSERT INTO PACIENTE (IDPACIENTE, NOME, NOMEROTULO, DATANASCIMENTO, RG, CPFCNPJ, GENERO)\n"
    "VALUES (:IDPACIENTE, :NOME, :NOMEROTULO, :DATANASCIMENTO, :RG, :CPFCNPJ, :GENERO)";
// The patient takes the customer's documents, birth date and gender.
inline constexpr const char* kInserePacienteDoCliente =
    "INSERT INTO PACIENTE (IDPACIENTE, CODIGOCLIENTE, NOME, NOMEROTULO, NUMERODOCUMENTO,\n"
    "  ORGAOEXPEDIDOR, DATAEXPEDICAO, DATANASCIMENTO, OBSERVACAO, RG, UFEXPEDIDOR, CPFCNPJ,\n"
    "  GENERO, ACAO)\n"
    "select CAST(:IDPACIENTE AS INTEGER), C.CODIGOCLIENTE, CAST(:NOME AS VARCHAR(60)),\n"
    "  CAST(:NOMEROTULO AS VARCHAR(30)), C.NUMERODOCUMENTOCLIENTE, C.ORGAOEXPEDIDORCLIENTE, \n"
    "  C.DATAEXPEDICAOCLIENTE, C.DATANASCIMENTOCLIENTE, null, C.RGCLIENTE, C.UFEXPEDIDORCLIENTE, \n"
    "  C.CPFCNPJCLIENTE, C.GENERO, null\n"
    "from CLIENTE C where C.CODIGOCLIENTE = :CODIGOCLIENTE";

// Products (migration): qu_Produto is opened on the key 0, 0 and only
// appended to; the sequence value is taken in the insert itself, in the
// order the rows are sent.
inline constexpr const char* qu_Produto =
    "select *\n"
    "from PRODUTO\n"
    "where CODIGOGRUPO = :VMI_PARCODIGOGRUPO\n"
    "and CODIGOPRODUTO = :VMI_PARCODIGOPRODUTO";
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
inline constexpr const char* kGruposSetor =
    "SELECT codigogrupo, setorfc FROM grupo WHERE setorfc is not null";
inline constexpr const char* kContaGrupoSetor =
    "select count(*) as qtde from grupo where SETORFC like :VMS_SETOR";
inline constexpr const char* kCodigoGrupoSetor =
    "select codigogrupo from grupo where setorfc = :VMS_SETOR";
inline constexpr const char* kInsereGrupoSetor =
    "INSERT INTO GRUPO(DESCRICAOGRUPO, COMISSAOGRUPO, PERCENTUALDESCONTOGRUPO, TIPOGRUPO, "
    "CODIGOGRUPO, SETORFC) \n"
    "VALUES(:VMS_DESCRICAO,0, 0, 0, (SELECT NEXTVAL('PROXIMO_GRUPO')), :VMS_SETOR)";
// DCB and NCM are read whole once: one round trip in place of one per code.
inline constexpr const char* kTodosDcb = "select codigodcb, iddcb from dcb";
inline constexpr const char* kTodosNcm = "select codigoncm, idncm from ncm";
inline constexpr const char* qu_BuscaListaControlado =
    "select CODIGOLISTACONTROLADO\n"
    "from LISTACONTROLADO\n"
    "where CODIGOLISTACONTROLADO = :VMS_PARCODIGOLISTACONTROLADO";
inline constexpr const char* kContaCas =
    "select count(*) as qtde from PRODUTO where CODIGOCAS = :VMS_CAS";
inline constexpr const char* qu_BuscaUnd =
    "select SIGLAUNIDADE\n"
    "from UNIDADE\n"
    "where SIGLAUNIDADE = :VMS_PARSIGLA";
inline constexpr const char* qu_BuscaCnpj =
    "select CODIGOFORNECEDOR\n"
    "from FORNECEDOR\n"
    "where  CNPJFORNECEDOR = :vms_parcnpj";
inline constexpr const char* qu_SqlProduto_Unidade =
    "update produto set siglaunidade='mg'\n"
    "where calculoproduto=1\n"
    "and siglaunidade='g'\n"
    "and dosemaximaproduto is null";
inline constexpr const char* qu_ConsultaProduto =
    "select codigogrupo, codigoproduto from produto\n"
    "where codigogrupo =:vmi_parcodigogrupo";

// Standard formulas
inline constexpr const char* kAtributoFormulaFc =
    "select data.create_attribute_if_not_exists('data' , 'formulapadrao' , "
    "'CODIGOFORMULAPADRAOFC', 'numeric');";
inline constexpr const char* kGrupoMateriaPrima =
    "select codigogrupo, descricaogrupo from grupo where codigogrupo =:vmi_cdpro and tipogrupo = 0";
inline constexpr const char* kListaGruposMateriaPrima =
    "select codigogrupo, descricaogrupo from grupo where tipogrupo = 0";
inline constexpr const char* kGrupoSemiAcabado =
    "select codigogrupo, descricaogrupo from grupo where codigogrupo =:vmi_cdpro and tipogrupo = 1";
inline constexpr const char* kListaGruposSemiAcabado =
    "select codigogrupo, descricaogrupo from grupo where tipogrupo = 1";
inline constexpr const char* qu_FormulaPadrao =
    "select * from formulapadrao where codigoformulapadrao = :VMI_PARCODIGOFORMULA";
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
inline constexpr const char* qu_ItemFormulaPadrao =
    "select * from itemformulapadrao where codigoformulapadrao = :VMI_PARCODIGOFORMULA\n"
    "order by calculoitemformula";
inline constexpr const char* us_ItemFormulaPadrao_Insert =
    "insert into itemformulapadrao (CODIGOFORMULAPADRAO, CODIGOGRUPO, CODIGOPRODUTO,\n"
    "  FASEITEMFORMULA, QUANTIDADEITEMFORMULA, QUANTIDADECALCULADAITEMFORMULA, SIGLAUNIDADE,\n"
    "  CALCULOITEMFORMULA, CODIGOSINONIMO, SEQUENCIAITEM)\n"
    "values (:CODIGOFORMULAPADRAO, :CODIGOGRUPO, :CODIGOPRODUTO, :FASEITEMFORMULA,\n"
    "  :QUANTIDADEITEMFORMULA, :QUANTIDADECALCULADAITEMFORMULA, :SIGLAUNIDADE,\n"
    "  :CALCULOITEMFORMULA, :CODIGOSINONIMO, :SEQUENCIAITEM)";
// The look-ups of the formula passes, read once each.
inline constexpr const char* kSiglasUnidade = "select siglaunidade from unidade";
inline constexpr const char* kCodigosMateriaPrima =
    "select distinct p.codigoproduto from produto p, grupo g\n"
    "where g.codigogrupo = p.codigogrupo and g.tipogrupo = 0";
inline constexpr const char* kDescricoesFormula =
    "select distinct descricaoformulapadrao from data.formulapadrao";
inline constexpr const char* kFormulasPorCodigoOrigem =
    "select codigoformulapadraofc, codigoformulapadrao, codigoforma from formulapadrao";
inline constexpr const char* kTipoDasFormas =
    "select codigoforma, tipoforma from formafarmaceutica";
inline constexpr const char* kProdutosEmOrdem = "select codigogrupo, codigoproduto from produto";
inline constexpr const char* kProdutosComDescricao =
    "select codigogrupo, codigoproduto, descricaoproduto from produto";
inline constexpr const char* kItensPorCodigoOrigem =
    "select distinct fp.codigoformulapadraofc, ifp.codigogrupo, ifp.codigoproduto\n"
    "from itemformulapadrao ifp, formulapadrao fp\n"
    "where ifp.codigoformulapadrao = fp.codigoformulapadrao\n"
    "and fp.codigoformulapadraofc is not null";
inline constexpr const char* kColunaIdForma =
    "select 1 from pg_attribute\nwhere attrelid = to_regclass('data.formafarmaceutica')\n"
    "and attname = 'id_forma_farmaceutica' and not attisdropped";
inline constexpr const char* kFormaPorIdOrigem =
    "select codigoforma, tipoforma, usoforma from formafarmaceutica where id_forma_farmaceutica "
    "=:vmi_id_forma_farmaceutica";
inline constexpr const char* kFormasPorIdOrigem =
    "select id_forma_farmaceutica, codigoforma from formafarmaceutica\n"
    "where id_forma_farmaceutica is not null";
inline constexpr const char* kProdutoQueFormulaRende =
    "select codigogrupo, codigoproduto from produto \nwhere codigoproduto =:vmi_codigoproduto ";
inline constexpr const char* qu_BuscaProdutoFinal =
    "select codigogrupo, codigoproduto\nfrom produto\n"
    "where descricaoproduto = :vms_pardescricaoproduto";
inline constexpr const char* kProdutoCalculoSemiAcabado =
    "update produto set calculoproduto=2\nwhere codigogrupo=:par_codigogrupo\n"
    "and codigoproduto=:par_codigoproduto";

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

// The in-use batches.
inline constexpr const char* kCombinacoesLote =
    "select distinct codigogrupo, codigoproduto, codigofilial from lote";
// Every batch with what the choice of the batch in use reads of it.
inline constexpr const char* kLotesParaUso =
    "select loteinterno, codigogrupo, codigoproduto, codigofilial,\n"
    "  (quantidadelote - quantidadecomprometidalote) > 0 as livre,\n"
    "  datavalidadelote, dataentradalote, loteemuso\n"
    "from lote order by loteinterno";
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
inline constexpr const char* kValidadeOrdemProducao =
    "update ordemproducao set validadeordemproducao = :validadeordemproducao\n"
    "where anoordemproducao = :anoordemproducao and numeroordemproducao = :numeroordemproducao";
inline constexpr const char* qu_DadosProdutoUnidadeEstoque =
    "select siglaunidadeestoque from produto\n"
    "where codigogrupo = :vmi_parcodigogrupo and codigoproduto = :vmi_parcodigoproduto";
inline constexpr const char* qu_DadosUnidade =
    "select tipounidade from unidade where siglaunidade = :vms_parsiglaunidade";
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
inline constexpr const char* kCriaIndiceLoteProduto =
    "create index if not exists projetoimp_lote_produto on lote (codigogrupo, codigoproduto)";
inline constexpr const char* kApagaIndiceLoteProduto =
    "drop index if exists projetoimp_lote_produto";
inline constexpr const char* qu_AtualizaLote =
    "SELECT  * FROM LOTE WHERE LOTEINTERNO = :VMI_PARLOTEINTERNO ";
inline constexpr const char* us_AtualizaLote_Modify =
    "update LOTE set QUANTIDADECOMPROMETIDALOTE = :QUANTIDADECOMPROMETIDALOTE,\n"
    "  QUANTIDADELOTE = :QUANTIDADELOTE\n"
    "where LOTEINTERNO = :OLD_LOTEINTERNO";

// Minimum stock and maximum daily dose of a product; each column changes
// only when its switch is on.
inline constexpr const char* us_Produto_EstoqueMinimo =
    "update PRODUTO set\n"
    "  DOSEMAXIMADIARIAPRODUTO = case when :muda_dose then :DOSEMAXIMADIARIAPRODUTO::numeric\n"
    "    else DOSEMAXIMADIARIAPRODUTO end,\n"
    "  ESTOQUEMINIMOPRODUTO = case when :muda_estoque then :ESTOQUEMINIMOPRODUTO::numeric\n"
    "    else ESTOQUEMINIMOPRODUTO end\n"
    "where CODIGOGRUPO = :OLD_CODIGOGRUPO and CODIGOPRODUTO = :OLD_CODIGOPRODUTO";
inline constexpr const char* kParesIncompatibilidade =
    "select codigogrupo, codigoproduto, codigogrupoincompatibilidade,\n"
    "  codigoprodutoincompatibilidade from incompatibilidade";
inline constexpr const char* us_ProdutoIncompatibilidade_Insert =
    "insert into INCOMPATIBILIDADE\n"
    "  (CODIGOGRUPOINCOMPATIBILIDADE, CODIGOPRODUTOINCOMPATIBILIDADE, CODIGOGRUPO, CODIGOPRODUTO)\n"
    "values (:CODIGOGRUPOINCOMPATIBILIDADE, :CODIGOPRODUTOINCOMPATIBILIDADE, :CODIGOGRUPO,\n"
    "  :CODIGOPRODUTO)";

// Finished products: the group that receives them all.
inline constexpr const char* kMenorGrupoAcabado =
    "select min(codigogrupo) as codigogrupo from grupo where tipogrupo = 2";
inline constexpr const char* kInsereGrupoAcabadoPadrao =
    "INSERT INTO GRUPO(DESCRICAOGRUPO, COMISSAOGRUPO, PERCENTUALDESCONTOGRUPO, TIPOGRUPO, "
    "CODIGOGRUPO) \nVALUES('ACABADO',0, 0, 2, (SELECT NEXTVAL('PROXIMO_GRUPO')))";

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
inline constexpr const char* kSinonimosPorProduto =
    "select codigoproduto, codigosinonimo from sinonimo";
inline constexpr const char* kSinonimoDoProduto =
    "select CODIGOSINONIMO from SINONIMO where CODIGOPRODUTO = :codigo";
inline constexpr const char* kPrecosReferencia =
    "select codigogrupo, codigoproduto, custoreferenciaproduto, fatorreferenciaproduto from "
    "produto";

// Sales: the closing statement. Base volumes of the formulas of form types
// 5 and 6, every such formula of the target.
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
    "group by fv.numerovenda, fv.numeroformula\n"
    "order by fv.numerovenda, fv.numeroformula) as tmp\n"
    "where tmp.numerovenda = f.numerovenda and tmp.numeroformula = f.numeroformula";

}  // namespace datamodules::lumivar_pg
