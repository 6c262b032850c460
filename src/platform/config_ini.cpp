/*
 * Holds an INI file as a list of raw lines and edits it without building a tree. Load fills the
 * list, Get and Set walk it while tracking whether the current section is the wanted one, and Save
 * writes it all back. Lines that Set does not touch keep their text, though Save ends each with CR
 * LF.
 */
#include "platform/config_ini.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "db/ascii.h"

namespace services {
namespace {

// An INI line's padding: spaces, tabs and line ends only (a value keeps
// other control characters; the routines' trim of source texts, Aparar,
// drops every byte up to the blank).
std::string TrimSpacesTabsAndLineEnds(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  // Text made only of padding gives an empty string; the second search can then count on finding
  // something.
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

std::optional<std::string> SectionName(const std::string& line) {
  const std::string t = TrimSpacesTabsAndLineEnds(line);
  // "[ Origem ]" gives "Origem", and "[]" gives an empty name, which is still a section. The size
  // test comes first because front and back need a non-empty string.
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
    return TrimSpacesTabsAndLineEnds(t.substr(1, t.size() - 2));
  }
  return std::nullopt;
}

// The key of a "Key=Value" line; nullopt for comments and other lines.
std::optional<std::string> KeyName(const std::string& line) {
  const std::string t = TrimSpacesTabsAndLineEnds(line);
  if (t.empty() || t[0] == ';' || t[0] == '#') return std::nullopt;
  // The first '=' splits the line, so "Senha=a=b" has the key "Senha" and Get returns "a=b".
  const auto eq = t.find('=');
  if (eq == std::string::npos) return std::nullopt;
  return TrimSpacesTabsAndLineEnds(t.substr(0, eq));
}

}  // namespace

IniFile IniFile::Load(const std::filesystem::path& path) {
  IniFile ini;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return ini;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("não foi possível ler o arquivo " + path.string() + ": " +
                             std::strerror(errno));
  }
  std::string line;
  while (std::getline(in, line)) {
    // The file is read in binary, so CR stays on the line; left there, Save would write it twice.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ini.lines_.push_back(line);
  }
  // With the UTF-8 mark in front, a first line "[Origem]" would not start with '[' and its section
  // would be missed.
  if (!ini.lines_.empty() && ini.lines_.front().rfind("\xEF\xBB\xBF", 0) == 0) {
    ini.lines_.front().erase(0, 3);
  }
  return ini;
}

std::string IniFile::Get(std::string_view section, std::string_view key) const {
  bool in_section = false;
  for (const auto& line : lines_) {
    if (auto s = SectionName(line)) {
      // A section that appears twice is searched in both places; the first matching key wins.
      in_section = db::EqualsIgnoreCaseAscii(*s, section);
      continue;
    }
    if (!in_section) continue;
    if (auto k = KeyName(line); k && db::EqualsIgnoreCaseAscii(*k, key)) {
      // Nothing after the value is cut: "Porta=5432 ; nota" returns "5432 ; nota".
      return TrimSpacesTabsAndLineEnds(line.substr(line.find('=') + 1));
    }
  }
  return {};
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string entry = std::string(key) + "=" + std::string(value);
  bool in_section = false;
  std::optional<std::size_t> section_end;  // index after the section's last key line
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (auto s = SectionName(lines_[i])) {
      in_section = db::EqualsIgnoreCaseAscii(*s, section);
      if (in_section) section_end = i + 1;
      continue;
    }
    if (!in_section) continue;
    if (auto k = KeyName(lines_[i])) {
      if (db::EqualsIgnoreCaseAscii(*k, key)) {
        // The whole line is replaced, so the key takes the caller's spelling and any spaces around
        // '=' go.
        lines_[i] = entry;
        return;
      }
      // With "[Origem]", "Host=a", a blank line and "[Destino]", this ends at 2, so a new key goes
      // right after "Host=a" and before the blank line.
      section_end = i + 1;
    }
  }
  if (section_end) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*section_end), entry);
    return;
  }
  lines_.push_back("[" + std::string(section) + "]");
  lines_.push_back(entry);
}

void IniFile::Save(const std::filesystem::path& path) const {
  std::ostringstream text;
  for (const auto& line : lines_) text << line << "\r\n";
  const std::filesystem::path tmp = path.string() + ".tmp";
  {
    // The file is created with mode 0600, so passwords are not readable by others even briefly.
    // The mask belongs to the whole process, hence its return right after the open.
    const mode_t old = umask(077);
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    umask(old);
    out << text.str();
    // Buffered bytes are pushed out so that the test below sees a write that failed.
    out.flush();
    if (!out) {
      std::error_code ignore;
      std::filesystem::remove(tmp, ignore);
      throw std::runtime_error("não foi possível gravar o arquivo " + path.string() + ": " +
                               std::strerror(errno));
    }
  }
  std::error_code ec;
  // The mask acts only on creation; a temporary file left from before keeps its old mode until
  // this call.
  std::filesystem::permissions(
      tmp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    throw std::runtime_error("não foi possível gravar o arquivo " + path.string() + ": " +
                             ec.message());
  }
}

}  // namespace services
