// The message box on POSIX systems: a line on standard error.
#include <cstdio>

#include "platform/ansi.h"
#include "platform/message_box.h"

namespace pindrel {

void ShowMessageBox(const std::wstring& caption, const std::wstring& text) {
  const std::string line = ToAnsi(caption + L": " + text + L"\n");
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace pindrel
