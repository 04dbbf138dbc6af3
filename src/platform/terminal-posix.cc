// Terminals on POSIX systems.
#include <fcntl.h>
#include <unistd.h>

#include "platform/terminal.h"

namespace pindrel {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void RouteLinesToTheUser() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) {
      const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (null > fd) close(null);  // none of them: the descriptor stays closed
    }
  }
}

bool LinesAreKept() { return false; }

void ShowKeptLines(bool) {}

}  // namespace pindrel
