#pragma once
// The customers' reading (qu_dadoscliente) put together from its three
// tables: each is read alone, in the customers' order, on an attachment and
// a thread of its own, and their rows are joined here by the customer's
// code (both joined tables have it as their whole primary key, so a
// customer has at most one row in each, which the customers' count
// assumes too). The source engine walks the joins of qu_dadoscliente one row at a
// time on one thread; three plain readings at once give the same rows in
// about half the time. Should any of them fail, qu_dadoscliente itself
// takes over from the row reached on, so a row the source cannot give
// fails where and as it fails there.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "db/connection.h"
#include "db/fb_connection.h"

namespace migrations {

class LeituraClientes final : public db::Cursor {
 public:
  // Opened, its rows being read ahead; null where the source refuses the
  // attachments or a reading cannot be opened.
  static std::unique_ptr<LeituraClientes> Abrir(const db::FbConnection& origem);
  ~LeituraClientes() override;
  LeituraClientes(const LeituraClientes&) = delete;
  LeituraClientes& operator=(const LeituraClientes&) = delete;

  // T_CLIENTE's columns as qu_dadoscliente names them, then CLI_CPF_CNPJ
  // and CLI_RG_IE.
  const std::vector<db::Column>& columns() const override { return colunas_; }
  bool Fetch(std::vector<db::Value>& row) override;

 private:
  // The person's (1) and the company's (2) rows.
  struct Juntada {
    std::unique_ptr<db::Cursor> cursor;
    std::vector<db::Value> linha;
    std::int64_t codigo = 0;
    bool lida = false;  // `linha` holds a row
    bool fim = false;
  };

  explicit LeituraClientes(std::array<std::unique_ptr<db::FbConnection>, 3> conexoes);
  // Whether `j` has a row of the customer `codigo`, reading on to it.
  static bool Alcancar(Juntada& j, std::int64_t codigo);
  // The joined reading from the row after the last one given.
  void PassarAJuncao();
  bool DaJuncao(std::vector<db::Value>& row);

  std::array<std::unique_ptr<db::FbConnection>, 3> conexoes_;
  std::array<std::unique_ptr<db::Statement>, 3> sentencas_;
  std::unique_ptr<db::Cursor> clientes_;
  Juntada fisica_;
  Juntada juridica_;
  std::vector<db::Column> colunas_;
  std::int64_t dados_ = 0;  // rows given
  std::unique_ptr<db::Statement> juncao_;
  std::unique_ptr<db::Cursor> juncao_cursor_;
  std::vector<std::size_t> posicao_na_juncao_;  // for each column here, its place there
};

}  // namespace migrations
