// Where the program's executable file lies.
#pragma once

#include <string>

namespace pindrel {

/// The directory that holds the executable file, links resolved, looked up once for the run;
/// empty (after reporting why, once) when the system cannot tell, or when the file lies in no
/// directory of its own.
std::wstring ExecutableDirectory();

}  // namespace pindrel
