// The command line's argument text.
#pragma once

#include <string>
#include <vector>

namespace pindrel {

/// Everything after the program's own name on its command line, as one text.
std::wstring ArgumentText(int argc, char** argv);

/// The words after the program's own name, as the system splits its command line.
std::vector<std::wstring> ArgumentWords(int argc, char** argv);

}  // namespace pindrel
