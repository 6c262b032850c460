#pragma once
// An INI file read and written in place: sections and keys are matched
// without regard to case, values are trimmed, and writing a key keeps every
// other key, line and comment as it was.
#include <filesystem>
#include <string>
#include <vector>

namespace services {

class IniFile {
 public:
  // A missing file reads as empty. Throws std::runtime_error naming the
  // file when it exists but cannot be read.
  static IniFile Load(const std::filesystem::path& path);

  // Empty when the section or key is absent.
  std::string Get(std::string_view section, std::string_view key) const;
  void Set(std::string_view section, std::string_view key, std::string_view value);

  // Writes a temporary file beside the target and renames it over it, so a
  // failed write never leaves a half file. The file is readable by its
  // owner only: it may hold passwords. Throws naming the file on failure.
  void Save(const std::filesystem::path& path) const;

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace services
