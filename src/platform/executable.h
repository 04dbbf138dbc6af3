// Where the program's executable file lies.
#pragma once

#include <string>

namespace pindrel {

/// The directory that holds the executable file, links resolved; empty (after reporting why) when
/// the system cannot tell.
std::wstring ExecutableDirectory();

}  // namespace pindrel
