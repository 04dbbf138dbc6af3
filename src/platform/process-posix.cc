// The end of the process on POSIX systems.
#include <cstdlib>

#include "platform/process.h"

namespace pindrel {

void EndProcess(int status) { std::exit(status); }

}  // namespace pindrel
