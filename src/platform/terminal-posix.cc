// Terminals on POSIX systems.
#include <unistd.h>

#include "platform/terminal.h"

namespace pindrel {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void RouteLinesToTheUser() {}

void ShowKeptLines() {}

}  // namespace pindrel
