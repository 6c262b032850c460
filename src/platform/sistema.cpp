/*
 * Formats dates and times by the regional settings, converts instants to local time, and asks the
 * system about locales, the terminal and thread priority. The two formatting functions share
 * Formatar, which builds a LocaleTempo for the call and passes it explicitly, so the process's
 * global locale is neither read nor changed.
 */
#include "platform/sistema.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string_view>

namespace services {
namespace {

constexpr const char* kDataPadrao = "%d/%m/%Y";
constexpr const char* kHoraPadrao = "%H:%M:%S";

class LocaleTempo {
 public:
  // LC_TIME as the environment names it now; the C locale when that one is
  // not installed, so a missing locale never stops a run.
  LocaleTempo() : loc_(newlocale(LC_TIME_MASK, "", locale_t{})) {
    if (loc_ == locale_t{}) loc_ = newlocale(LC_TIME_MASK, "C", locale_t{});
  }
  ~LocaleTempo() {
    if (loc_ != locale_t{}) freelocale(loc_);
  }
  LocaleTempo(const LocaleTempo&) = delete;
  LocaleTempo& operator=(const LocaleTempo&) = delete;

  locale_t get() const { return loc_; }
  bool Regional() const {
    const std::string_view nome = nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), loc_);
    // The "C." prefix catches variants such as "C.UTF-8", which name an encoding but no region, so
    // they get the default formats too.
    return !(nome == "C" || nome == "POSIX" || nome.starts_with("C."));
  }

 private:
  locale_t loc_;
};

std::string Formatar(const std::tm& momento, nl_item item, const char* padrao) {
  const LocaleTempo loc;
  const char* formato = padrao;
  if (loc.Regional()) {
    const char* regional = nl_langinfo_l(item, loc.get());
    if (regional != nullptr && *regional != '\0') formato = regional;
  }
  char texto[256];
  // strftime_l returns 0 when the text does not fit in the buffer, and the result is then an empty
  // string.
  const std::size_t n = strftime_l(texto, sizeof texto, formato, &momento, loc.get());
  return std::string(texto, n);
}

}  // namespace

std::string FormatarDataCurta(const std::tm& momento) {
  return Formatar(momento, D_FMT, kDataPadrao);
}

std::string FormatarHoraLonga(const std::tm& momento) {
  return Formatar(momento, T_FMT, kHoraPadrao);
}

std::tm HoraLocal(std::chrono::system_clock::time_point instante) {
  const std::time_t t = std::chrono::system_clock::to_time_t(instante);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

std::optional<char> SeparadorDecimalDoLocale(const std::string& nome) {
  locale_t loc = newlocale(LC_NUMERIC_MASK, nome.c_str(), locale_t{});
  if (loc == locale_t{}) return std::nullopt;
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  std::optional<char> separador;
  // Copies the first byte before freelocale, because the text radix points to belongs to the
  // locale object. For a locale whose separator is "," the result is ','.
  if (radix != nullptr && *radix != '\0') separador = *radix;
  freelocale(loc);
  return separador;
}

bool ErroPadraoEmTerminal() {
  return isatty(STDERR_FILENO) != 0;
}

void CederProcessador() {
  // On Linux a thread's own id names it alone to setpriority.
  const auto thread = static_cast<id_t>(syscall(SYS_gettid));
  // 19 is the weakest nice value. The result is discarded, so a refusal leaves the thread at its
  // current priority.
  static_cast<void>(setpriority(PRIO_PROCESS, thread, 19));
}

}  // namespace services
