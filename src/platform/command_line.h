// The command line's argument text.
#pragma once

#include <string>
#include <vector>

namespace pindrel {

/// Everything after the program's own name on its command line, as one text.
std::wstring ArgumentText(int argc, char** argv);

/// Everything after the program's own name as the command line holds it, blanks at its ends
/// dropped: on Windows the line itself (two blanks, a tab and quotes kept), elsewhere ArgumentText.
std::wstring WholeArgumentText(int argc, char** argv);

/// The words after the program's own name, as the system splits its command line.
std::vector<std::wstring> ArgumentWords(int argc, char** argv);

/// `words` as one line that the system's shell (sh; on Windows, cmd and the C runtime's rules)
/// splits back into them.
std::wstring CommandLine(const std::vector<std::wstring>& words);

}  // namespace pindrel
