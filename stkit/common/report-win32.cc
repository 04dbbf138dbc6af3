// The toolkit's messages on Windows, under the base name of the program's executable.
#include <windows.h>

#include <cstdio>

#include "stkit/common/report.h"
#include "text/stream.h"

namespace stkit {

void Report(const std::string& line) {
  if (!FirstTimeSaid(line)) return;
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name = path;
  name = name.substr(name.find_last_of("\\/") + 1);
  // pindrel.exe and its console twin pindrel.com alike.
  if (name.size() > 4 && (_stricmp(name.c_str() + name.size() - 4, ".exe") == 0 ||
                          _stricmp(name.c_str() + name.size() - 4, ".com") == 0)) {
    name.resize(name.size() - 4);
  }
  const std::string text = name + ": " + line + "\n";
  text::WriteUtf8(stderr, text);
}

std::string PathText(const std::string& path) { return path; }

}  // namespace stkit
