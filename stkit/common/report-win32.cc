// The toolkit's messages on Windows, under the base name of the program's executable.
#include <windows.h>

#include <cstdio>

#include "stkit/common/report.h"

namespace stkit {

void Report(const std::string& line) {
  if (!FirstTimeSaid(line)) return;
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name = path;
  name = name.substr(name.find_last_of("\\/") + 1);
  if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".exe") == 0)
    name.resize(name.size() - 4);
  const std::string text = name + ": " + line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace stkit
