#pragma once
// The screen as one routine of a journalled run sees it: what the routine's
// input boxes are answered is recorded, and a routine run again (its run
// continued after a stop) is given the answers it was given before, in
// order, without asking again; questions beyond them are asked.
#include <string>
#include <vector>

#include "platform/interacao.h"
#include "run/diario_execucao.h"

namespace run {

class InteracaoRegistrada final : public services::Interacao {
 public:
  // `continuada`: the routine ran before in this run, so it may have
  // answers recorded (a new run has none to read).
  InteracaoRegistrada(services::Interacao& ui, DiarioExecucao& diario, int etapa, int rotina,
                      bool continuada)
      : ui_(ui), diario_(diario), etapa_(etapa), rotina_(rotina) {
    if (continuada) respostas_ = diario.Respostas(etapa, rotina);
  }

  std::string Entrada(const std::string& titulo, const std::string& prompt,
                      const std::string& padrao) override {
    if (proxima_ < respostas_.size()) return respostas_[proxima_++];
    std::string r = ui_.Entrada(titulo, prompt, padrao);
    diario_.RegistrarResposta(etapa_, rotina_, static_cast<int>(proxima_++), r);
    return r;
  }
  void Mensagem(const std::string& texto) override { ui_.Mensagem(texto); }
  void Erro(const std::string& texto) override { ui_.Erro(texto); }
  bool Pergunta(const std::string& titulo, const std::string& texto) override {
    return ui_.Pergunta(titulo, texto);
  }
  void IniciarEtapa(const std::string& funcionalidade, const std::string& total) override {
    ui_.IniciarEtapa(funcionalidade, total);
  }
  void AtualizarRegistro(std::int64_t atual) override { ui_.AtualizarRegistro(atual); }
  void ConcluirEtapa() override { ui_.ConcluirEtapa(); }
  void ExibirProgresso() override { ui_.ExibirProgresso(); }
  void FecharProgresso() override { ui_.FecharProgresso(); }
  void ExibirAviso(const std::string& mensagem) override { ui_.ExibirAviso(mensagem); }
  void FecharAviso() override { ui_.FecharAviso(); }
  void ProcessarEventos() override { ui_.ProcessarEventos(); }

 private:
  services::Interacao& ui_;
  DiarioExecucao& diario_;
  int etapa_;
  int rotina_;
  std::vector<std::string> respostas_;
  std::size_t proxima_ = 0;
};

}  // namespace run
