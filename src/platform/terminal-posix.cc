// Terminals on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/report.h"
#include "platform/terminal.h"
#include "text/ansi.h"
#include "text/escape.h"

namespace pindrel {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void RouteLinesToTheUser() {
  // A standard descriptor that is closed would be the number of the next file opened, and its
  // lines would go into that file: it is opened on /dev/null. One poll tells all three.
  pollfd standard[3] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
  const bool polled = poll(standard, 3, 0) >= 0;
  for (const pollfd& looked : standard) {
    if (polled ? (looked.revents & POLLNVAL) != 0 : fcntl(looked.fd, F_GETFD) == -1) {
      const int null = open("/dev/null", looked.fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (null > looked.fd) close(null);  // none of them: the descriptor stays closed
    }
  }
}

bool SendLinesToLog(const std::wstring& path) {
  const int log = open(text::ToAnsi(path).c_str(),
                       O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (log < 0 || dup2(log, STDERR_FILENO) < 0) {
    Report(L"cannot write the log " + text::Quoted(path) + L": " +
           text::FromAnsi(std::strerror(errno)) + L"; give --log a file that can be written");
    if (log >= 0) close(log);
    return false;
  }
  close(log);
  return true;
}

void ShowKeptLines(bool) {}

void ShowNoKeptLines() {}

void ShowKeptLinesOnlyOnTrouble() {}

}  // namespace pindrel
