// The toolkit's messages on POSIX systems.
#include <errno.h>

#include <cstdio>

#include "stkit/common/report.h"

namespace stkit {

void Report(const std::string& line) {
  if (!FirstTimeSaid(line)) return;
  const std::string text = std::string(program_invocation_short_name) + ": " + line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace stkit
