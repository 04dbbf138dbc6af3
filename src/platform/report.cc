// One-line messages on standard error.
#include "platform/report.h"

#include <cstdio>
#include <string>

#include "text/ansi.h"

namespace pindrel {

void Report(std::string_view line) {
  std::string text = std::string(kProgramName) + ": ";
  text.append(line);
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void Print(std::wstring_view line) {
  const std::string text = charset::ToAnsi(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);  // the toolkit writes to the same stream, maybe through a buffer of its own
}

}  // namespace pindrel
