// The toolkit's messages on POSIX systems.
#include <errno.h>

#include <cstdio>

#include "stkit/common/report.h"
#include "text/ansi.h"
#include "text/stream.h"

namespace stkit {

void Report(const std::string& line) {
  if (!FirstTimeSaid(line)) return;
  const std::string text = std::string(program_invocation_short_name) + ": " + line + "\n";
  text::WriteUtf8(stderr, text);
}

std::string PathText(const std::string& path) { return text::AnsiToUtf8(path); }

}  // namespace stkit
