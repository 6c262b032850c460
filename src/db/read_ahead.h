#pragma once
// A cursor read ahead on a thread of its own: the rows of the backend's
// cursor are fetched (and decoded) in blocks while the caller works on the
// rows before them. The caller sees the same rows in the same order, and a
// failure of the backend at the row where it happened, after every row
// before it.
//
// While it is open, the wrapped cursor's connection belongs to the reading
// thread: nothing else may use that connection until the cursor is
// destroyed.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "db/connection.h"

namespace db {

class ReadAheadCursor final : public Cursor {
 public:
  // At most `blocks` blocks of `rows_per_block` rows wait for the caller.
  explicit ReadAheadCursor(std::unique_ptr<Cursor> cursor, std::size_t rows_per_block = 256,
                           std::size_t blocks = 8);
  ~ReadAheadCursor() override;
  ReadAheadCursor(const ReadAheadCursor&) = delete;
  ReadAheadCursor& operator=(const ReadAheadCursor&) = delete;

  // Told, on the caller's thread, when the caller has waited `after` for
  // rows (true) and when they came (false): a reading the source is slow to
  // give can then be shown as a wait.
  using Espera = std::function<void(bool esperando)>;
  void AoEsperar(std::chrono::milliseconds after, Espera espera) {
    espera_apos_ = after;
    espera_ = std::move(espera);
  }

  const std::vector<Column>& columns() const override { return columns_; }
  bool Fetch(std::vector<Value>& row) override;
  std::optional<std::int64_t> KnownRowCount() const override { return known_rows_; }

 private:
  struct Block {
    std::vector<std::vector<Value>> rows;
    std::exception_ptr failure;  // after the rows
    bool last = false;           // no block comes after this one
  };
  void Read();

  std::unique_ptr<Cursor> cursor_;
  const std::vector<Column> columns_;
  const std::optional<std::int64_t> known_rows_;
  const std::size_t rows_per_block_;
  const std::size_t blocks_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> ready_;
  bool stop_ = false;

  // The caller's side.
  std::chrono::milliseconds espera_apos_{0};
  Espera espera_;
  Block current_;
  std::size_t next_row_ = 0;
  bool finished_ = false;

  std::thread reader_;  // last: started once the rest is built
};

}  // namespace db
