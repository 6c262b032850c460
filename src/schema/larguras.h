#pragma once
// The widths, in characters, texts are cut to before they are written into
// a target column, said once here for every routine that writes the column:
// the column's own width, unless noted. The cut itself is db::Utf8Left, or
// one of the width helpers of schema/texto.h (trimmed then cut, cut then
// trimmed).
#include <cstddef>

namespace services::largura {

// ESTADO's abbreviation, wherever a column holds one
inline constexpr std::size_t kSiglaEstado = 2;

// BAIRRO, CIDADE
inline constexpr std::size_t kNomeBairro = 50;
inline constexpr std::size_t kNomeCidade = 50;

// PRODUTO
inline constexpr std::size_t kDescricaoProduto = 50;
inline constexpr std::size_t kDescricaoRotuloProduto = 30;  // the column holds 50
inline constexpr std::size_t kCodigoCas = 20;

// FORMAFARMACEUTICA
inline constexpr std::size_t kDescricaoForma = 50;
inline constexpr std::size_t kUsoForma = 20;
inline constexpr std::size_t kIdFormaFarmaceutica = 2;

// FORNECEDOR
inline constexpr std::size_t kEnderecoFornecedor = 50;
inline constexpr std::size_t kComplementoFornecedor = 20;

// ESPECIALIDADE, MEDICO
inline constexpr std::size_t kDescricaoEspecialidade = 50;
inline constexpr std::size_t kNomeMedico = 50;
inline constexpr std::size_t kNomeRotuloMedico = 30;
inline constexpr std::size_t kCrmMedico = 10;
inline constexpr std::size_t kEnderecoMedico = 50;
inline constexpr std::size_t kCepMedico = 8;
inline constexpr std::size_t kEmailMedico = 60;
inline constexpr std::size_t kTelefoneMedico = 20;

// CLIENTE
inline constexpr std::size_t kNomeCliente = 50;
inline constexpr std::size_t kNomeRotuloCliente = 30;
inline constexpr std::size_t kEnderecoCliente = 50;  // the column holds 100
inline constexpr std::size_t kComplementoCliente = 20;
inline constexpr std::size_t kNumeroEnderecoCliente = 7;
inline constexpr std::size_t kCepCliente = 8;
inline constexpr std::size_t kCpfCnpjCliente = 18;
inline constexpr std::size_t kRgCliente = 20;
inline constexpr std::size_t kMensagemVendaCliente = 100;
inline constexpr std::size_t kTelefoneCliente = 20;
inline constexpr std::size_t kCelularCliente = 20;
inline constexpr std::size_t kEmailCliente = 60;

// CLIENTE_ENDERECO_ENTREGA
inline constexpr std::size_t kContatoCelularEntrega = 50;
inline constexpr std::size_t kTituloEntrega = 50;
inline constexpr std::size_t kEnderecoEntrega = 100;
inline constexpr std::size_t kNumeroEnderecoEntrega = 7;
inline constexpr std::size_t kComplementoEntrega = 255;
inline constexpr std::size_t kCepEntrega = 8;
inline constexpr std::size_t kDddTelefoneEntrega = 4;
inline constexpr std::size_t kTelefoneEntrega = 20;
inline constexpr std::size_t kDddCelularEntrega = 4;
inline constexpr std::size_t kCelularEntrega = 20;

// PACIENTE
inline constexpr std::size_t kNomePaciente = 60;
inline constexpr std::size_t kNomeRotuloPaciente = 30;
inline constexpr std::size_t kCpfCnpjPaciente = 18;

// FORMULAVENDA, ITEMFORMULAVENDA, POSOLOGIA
inline constexpr std::size_t kUsoFormula = 20;
inline constexpr std::size_t kMetodoItemFormula = 12;
inline constexpr std::size_t kDescricaoPosologia = 100;

}  // namespace services::largura
