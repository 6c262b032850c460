#pragma once
// What the program asks of the operating system beyond the standard
// library, in one place: a port to another system changes this folder.
#include <chrono>
#include <ctime>
#include <optional>
#include <string>

namespace services {

// The local calendar time of `instante`, by the machine's time zone.
std::tm HoraLocal(std::chrono::system_clock::time_point instante);

// Date and time in the machine's regional short-date and long-time formats
// (LC_TIME as resolved from the environment at the call). Without a regional
// setting (C, POSIX) or with a locale that is not installed: "dd/mm/yyyy"
// and 24-hour "hh:mm:ss".
std::string FormatarDataCurta(const std::tm& momento);
std::string FormatarHoraLonga(const std::tm& momento);

// The decimal separator of the locale `nome` ("pt_BR.UTF-8"); none when that
// locale is not installed or names no separator.
std::optional<char> SeparadorDecimalDoLocale(const std::string& nome);

// Whether the standard error goes to a terminal (a person watching), not to
// a file or a pipe.
bool ErroPadraoEmTerminal();

// The calling thread runs from now on in the processor time the rest of the
// system leaves it (the lowest priority), as do the threads it starts; work
// done ahead then never slows the work being waited for. Nothing where the
// system refuses.
void CederProcessador();

}  // namespace services
