/*
 * Passes rows from a reading thread to the caller through a bounded queue of blocks. Read fills
 * blocks from the wrapped cursor and queues them in ready_; Fetch takes them in order and hands
 * out their rows one at a time. mutex_ guards ready_ and stop_, and changed_ signals new blocks,
 * freed room and the stop alike.
 */
#include "db/read_ahead.h"

#include <utility>

namespace db {

// Columns and row count are copied before the thread starts, so asking for them never touches the
// cursor it is using.
ReadAheadCursor::ReadAheadCursor(std::unique_ptr<Cursor> cursor, std::size_t rows_per_block,
                                 std::size_t blocks)
    : cursor_(std::move(cursor)),
      columns_(cursor_->columns()),
      known_rows_(cursor_->KnownRowCount()),
      rows_per_block_(rows_per_block == 0 ? 1 : rows_per_block),
      blocks_(blocks == 0 ? 1 : blocks),
      reader_([this] { Read(); }) {}

ReadAheadCursor::~ReadAheadCursor() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  reader_.join();
}

void ReadAheadCursor::Read() {
  bool last = false;
  while (!last) {
    Block block;
    block.rows.reserve(rows_per_block_);
    try {
      while (block.rows.size() < rows_per_block_) {
        std::vector<Value> row;
        if (!cursor_->Fetch(row)) {
          block.last = true;
          break;
        }
        block.rows.push_back(std::move(row));
      }
    } catch (...) {
      // An exception may not leave the thread; it travels behind the rows read before it.
      block.failure = std::current_exception();
      block.last = true;
    }
    last = block.last;
    std::unique_lock lock(mutex_);
    // With the defaults the queue holds 8 x 256 = 2048 rows before the reader waits.
    changed_.wait(lock, [this] { return stop_ || ready_.size() < blocks_; });
    if (stop_) return;
    ready_.push_back(std::move(block));
    lock.unlock();
    changed_.notify_all();
  }
}

bool ReadAheadCursor::Fetch(std::vector<Value>& row) {
  while (next_row_ == current_.rows.size()) {
    if (current_.failure) {
      // Raised once; the cursor ends with it.
      const std::exception_ptr failure = std::exchange(current_.failure, nullptr);
      finished_ = true;
      std::rethrow_exception(failure);
    }
    if (finished_ || current_.last) {
      finished_ = true;
      return false;
    }
    {
      std::unique_lock lock(mutex_);
      const auto pronto = [this] { return !ready_.empty(); };
      if (espera_ && !changed_.wait_for(lock, espera_apos_, pronto)) {
        // Unlocked during the callback, so the reader can queue blocks meanwhile.
        lock.unlock();
        espera_(true);
        lock.lock();
        changed_.wait(lock, pronto);
        lock.unlock();
        espera_(false);
        lock.lock();
      }
      changed_.wait(lock, pronto);
      current_ = std::move(ready_.front());
      ready_.pop_front();
    }
    changed_.notify_all();
    next_row_ = 0;
  }
  row = std::move(current_.rows[next_row_++]);
  return true;
}

}  // namespace db
