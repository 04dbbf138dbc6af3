// The end of the process.
#pragma once

namespace pindrel {

/// Ends the process with `status`, once pending output is written.
[[noreturn]] void EndProcess(int status);

}  // namespace pindrel
