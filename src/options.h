// What the command line asks beside a section: usage, help, version, and how a run reads and says
// things.
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "invocation.h"

namespace pindrel {

/// A command line answered without a run: what to print, and the exit status.
struct Answered {
  int status = 0;
  std::wstring out;  // for standard output
  std::wstring err;  // for standard error
};

/// Reads the command line: its whole argument text `text` and its `words`.
///
/// When the whole argument text names a section of the settings file, that section runs, whatever
/// it looks like. Only otherwise is a leading word that starts with '-' an option, each in turn,
/// until the rest names a section or a word is no option: "--help"/"-h" and "--version"/"-V"
/// print the usage text or the version on standard output; "--no-box" shows "not found" on
/// standard error only, even in a graphical session; "--file PATH" reads the settings from PATH;
/// "--" ends the options. An unknown option gets one line and the usage, status 2. Without an
/// argument text, nothing is asked (the caller says the usage where a person reads it).
///
/// `names_section(file, name)` tells whether the settings file `file` has a section `name`;
/// `settings()` names the file beside the program, asked only when an option may follow.
std::variant<Invocation, Answered> ReadCommandLine(
    const std::wstring& text, const std::vector<std::wstring>& words,
    const std::function<std::wstring()>& settings,
    const std::function<bool(const std::wstring& file, const std::wstring& name)>& names_section);

}  // namespace pindrel
