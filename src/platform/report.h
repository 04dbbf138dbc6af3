// The program's name, and the one-line messages it writes to standard error.
#pragma once

#include <string_view>

namespace pindrel {

inline constexpr char kProgramName[] = "pindrel";

/// Writes "pindrel: <line>" and a line end to standard error.
void Report(std::string_view line);

/// Writes `line` (wide text, written in the ANSI charset) and a line end to standard output.
void Print(std::wstring_view line);

}  // namespace pindrel
