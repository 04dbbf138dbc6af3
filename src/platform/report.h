// The program's name, and the lines it writes for the user.
#pragma once

#include <cstdio>
#include <string_view>

namespace pindrel {

inline constexpr char kProgramName[] = "pindrel";

/// Writes "pindrel: <line>" and a line end to standard error.
void Report(std::wstring_view line);
/// The same for a `line` in the ANSI charset (the system's own texts).
void Report(std::string_view line);

/// Writes `line` and a line end to standard output.
void Print(std::wstring_view line);

/// Writes `text` as it stands to `stream` (standard output or error); false when it could not be
/// written. Every line of the program reaches its stream through here, in the stream's one
/// encoding (text::WriteUtf8).
bool WriteText(std::FILE* stream, std::wstring_view text);

}  // namespace pindrel
