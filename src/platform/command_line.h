// The command line's argument text.
#pragma once

#include <string>

namespace pindrel {

/// Everything after the program's own name on its command line, as one text.
std::wstring ArgumentText(int argc, char** argv);

}  // namespace pindrel
