// The end of the process on Windows.
#include <windows.h>

#include <cstdio>

#include "platform/process.h"
#include "platform/terminal.h"

namespace pindrel {

void EndProcess(int status) {
  std::fflush(nullptr);
  ShowKeptLines(status != 0);
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace pindrel
