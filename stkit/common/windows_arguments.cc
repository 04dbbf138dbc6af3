// Splitting Windows argument texts.
#include "stkit/common/windows_arguments.h"

namespace stkit {

// Walks the text once, holding back each run of backslashes until the next character shows whether
// it escapes a quote. Three before a '"' give one backslash and a literal '"'.
std::vector<std::string> SplitWindowsArguments(std::string_view text) {
  std::vector<std::string> arguments;
  std::string current;
  bool in_argument = false, quoted = false;
  std::size_t backslashes = 0;
  for (const char c : text) {
    if (c == '\\') {
      ++backslashes;
      in_argument = true;
      continue;
    }
    if (c == '"') {
      current.append(backslashes / 2, '\\');
      if (backslashes % 2 == 1) {
        current.push_back('"');
      } else {
        quoted = !quoted;
      }
      backslashes = 0;
      // Even a bare pair of quotes starts an argument, so "" yields an empty one.
      in_argument = true;
      continue;
    }
    current.append(backslashes, '\\');
    backslashes = 0;
    if ((c == ' ' || c == '\t') && !quoted) {
      if (in_argument) arguments.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is emptied before reuse.
      current.clear();
      in_argument = false;
    } else {
      current.push_back(c);
      in_argument = true;
    }
  }
  current.append(backslashes, '\\');
  if (in_argument) arguments.push_back(std::move(current));
  return arguments;
}

}  // namespace stkit
