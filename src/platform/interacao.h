#pragma once
// What the run and the routines ask of the technician's screen: message
// boxes, Yes/No questions, input boxes, the progress window, the wait
// window and the processing of pending window events. The window and the
// console each implement it; routines never touch widgets.
#include <cstdint>
#include <string>

namespace services {

class Interacao {
 public:
  virtual ~Interacao() = default;

  // A message box with an OK button.
  virtual void Mensagem(const std::string& texto) = 0;
  // The same for a failure: the box carries the error icon.
  virtual void Erro(const std::string& texto) = 0;
  // A Yes/No question box; true for Yes.
  virtual bool Pergunta(const std::string& titulo, const std::string& texto) = 0;
  // An input box; returns the text entered. May raise when no answer can be
  // had (a headless run without a prepared answer).
  virtual std::string Entrada(const std::string& titulo, const std::string& prompt,
                              const std::string& padrao) = 0;

  // Progress window. `total` is the record count as decimal text; a text
  // that is not an integer raises db::ConversionError.
  virtual void IniciarEtapa(const std::string& funcionalidade, const std::string& total) = 0;
  virtual void AtualizarRegistro(std::int64_t atual) = 0;
  virtual void ConcluirEtapa() = 0;
  virtual void ExibirProgresso() = 0;
  virtual void FecharProgresso() = 0;

  // Wait window: at most one; a second replaces the first; closing when
  // none is shown does nothing.
  virtual void ExibirAviso(const std::string& mensagem) = 0;
  virtual void FecharAviso() = 0;

  virtual void ProcessarEventos() = 0;
};

// The wait window's text while a routine reads what it needs.
inline constexpr const char* kCarregandoDados = "Carregando dados...";

// Closes the wait window when the scope ends, whatever happens inside.
class AvisoAberto {
 public:
  AvisoAberto(Interacao& ui, const std::string& mensagem) : ui_(ui) { ui_.ExibirAviso(mensagem); }
  ~AvisoAberto() { ui_.FecharAviso(); }
  AvisoAberto(const AvisoAberto&) = delete;
  AvisoAberto& operator=(const AvisoAberto&) = delete;

 private:
  Interacao& ui_;
};

}  // namespace services
