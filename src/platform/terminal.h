// Whether a person reads the program's messages.
#pragma once

namespace pindrel {

/// True when standard error is a terminal.
bool StandardErrorIsTerminal();

}  // namespace pindrel
