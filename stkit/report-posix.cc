// The toolkit's messages on POSIX systems.
#include <errno.h>

#include <cstdio>

#include "report.h"

namespace stkit {

// Builds the whole message before a single write to standard error; Quoted() prepares text for
// such messages.
void Report(const std::string& line) {
  const std::string text = std::string(program_invocation_short_name) + ": " + line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

std::string Quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative, pass the control test and index
    // outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += {'\\', c};
    } else if (byte < 0x20 || byte == 0x7F) {
      quoted += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "\"";
}

}  // namespace stkit
