#pragma once
// One run's block inside a log that other runs, started from the same
// folder, append their blocks to while it is written. The block is saved
// again and again as the run goes; each save replaces what this run saved
// last, where it is now, and keeps every other byte of the file as it is.
//
// The block is found by its bytes, as the same occurrence of them counting
// from the start as when it was written: the blocks before it may have
// grown or shrunk since, and a block of another run may hold the same
// bytes so far (started in the same second, the same entries), or begin
// with them. With fewer occurrences than that (one before it went) the
// last is taken. Not found (the file was cleared, or edited there), the
// block is appended at the end again.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace run {

class BlocoNoLog {
 public:
  // The file's content with the block replaced by `novo`, or `novo`
  // appended on a line of its own when there is no block yet or it is not
  // found. Records where `novo` went, so it is called on a copy that
  // replaces this one once the content is saved.
  std::string Substituir(const std::string& arquivo, std::string_view novo);

 private:
  std::optional<std::size_t> Localizar(std::string_view arquivo) const;

  std::string bytes_;      // what the last save wrote, separator included
  std::string separador_;  // the line end put before the block, if any
  std::size_t ordem_ = 0;  // occurrences of bytes_ before it
};

}  // namespace run
