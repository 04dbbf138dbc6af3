// One-line messages on standard error.
#include "platform/report.h"

#include <cstdio>
#include <string>

namespace pindrel {

void Report(std::string_view line) {
  std::string text = std::string(kProgramName) + ": ";
  text.append(line);
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace pindrel
