// Terminals on Windows: a console.
#include <io.h>

#include <cstdio>

#include "platform/terminal.h"

namespace pindrel {

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

}  // namespace pindrel
