// What the program says of itself: its usage and its help, in the words of the system it runs on.
#pragma once

#include <string>

namespace pindrel {

/// The usage lines, for standard error.
extern const wchar_t kUsage[];

/// The help text, naming `settings`, the settings file a run would read.
std::wstring HelpText(const std::wstring& settings);

}  // namespace pindrel
