#pragma once
// Records what the windows ask of the desktop instead of showing modal
// boxes or starting a viewer.
#include <QWidget>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/servicos_desktop.h"

namespace guitest {

class DesktopGravador final : public app::ServicosDesktop {
 public:
  void Mensagem(QWidget* pai, const std::string& texto) override {
    mensagens.push_back(texto);
    pais.push_back(pai);
    if (ao_mostrar) ao_mostrar(texto);
  }
  // Errors are messages too, and also listed apart.
  void Erro(QWidget* pai, const std::string& texto) override {
    erros.push_back(texto);
    Mensagem(pai, texto);
  }
  bool Pergunta(QWidget*, const std::string& titulo, const std::string& texto) override {
    perguntas.push_back(titulo + "|" + texto);
    if (respostas.empty()) return false;
    const bool r = respostas.front();
    respostas.pop_front();
    return r;
  }
  std::string Entrada(QWidget*, const std::string& titulo, const std::string& prompt,
                      const std::string& padrao) override {
    entradas.push_back(titulo + "|" + prompt + "|" + padrao);
    return padrao;
  }
  bool AbrirArquivo(const std::string& caminho) override {
    abertos.push_back(caminho);
    return abre;
  }

  std::vector<std::string> mensagens;
  std::vector<std::string> erros;  // the messages shown with the error icon
  std::vector<QWidget*> pais;
  std::vector<std::string> perguntas;
  std::deque<bool> respostas;
  std::vector<std::string> entradas;
  std::vector<std::string> abertos;
  bool abre = true;  // false: a desktop without a viewer for the file
  // Runs while a message box would be on screen.
  std::function<void(const std::string&)> ao_mostrar;
};

}  // namespace guitest
