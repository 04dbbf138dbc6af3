// Terminals on Windows: a console, the parent's console, or for a program started from Explorer or
// a shortcut, one box at the end that lists the lines.
#include <windows.h>
// After windows.h:
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "platform/report.h"
#include "platform/terminal.h"
#include "text/ansi.h"
#include "text/utf8.h"
#include "text/windows_text.h"

namespace pindrel {
namespace {

// The read end of the pipe that standard output and error go to when nobody reads them.
HANDLE kept_lines = nullptr;

bool IsOpen(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Points the C runtime's `stream` (file descriptor `fd`) at `handle`. A program with a window of
// its own starts with its standard streams closed when it has no standard handles, and the
// runtime cannot reopen them: the stream takes the state of one opened on the descriptor.
void Redirect(FILE* stream, int fd, HANDLE handle) {
  const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (opened < 0 || _dup2(opened, fd) != 0) return;
  FILE* on_fd = _fdopen(fd, "wb");
  if (!on_fd) return;
  *stream = *on_fd;
  std::setvbuf(stream, nullptr, _IONBF, 0);
}

// A line as wide text: the program writes the ANSI charset, the toolkit UTF-8.
std::wstring Widened(const std::string& line) {
  return charset::IsValidUtf8(line) ? charset::Widen(CP_UTF8, line) : charset::FromAnsi(line);
}

}  // namespace

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

void RouteLinesToTheUser() {
  if (IsOpen(STD_ERROR_HANDLE)) return;  // a console of its own, or sent somewhere
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    std::freopen("CONOUT$", "w", stderr);
    if (!IsOpen(STD_OUTPUT_HANDLE)) std::freopen("CONOUT$", "w", stdout);
    return;
  }
  // Nobody would read them: they are kept in a pipe, large enough for every line of a run, and
  // so is what the toolkit writes, which takes the process's standard handles when it is loaded.
  HANDLE write = nullptr;
  if (!CreatePipe(&kept_lines, &write, nullptr, 1 << 16)) {
    kept_lines = nullptr;
    return;
  }
  SetStdHandle(STD_ERROR_HANDLE, write);
  Redirect(stderr, 2, write);
  if (!IsOpen(STD_OUTPUT_HANDLE)) {
    SetStdHandle(STD_OUTPUT_HANDLE, write);
    Redirect(stdout, 1, write);
  }
}

void ShowKeptLines() {
  if (!kept_lines) return;
  std::fflush(nullptr);
  std::string bytes;
  DWORD available = 0;
  while (PeekNamedPipe(kept_lines, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    std::string chunk(available, '\0');
    DWORD got = 0;
    if (!ReadFile(kept_lines, chunk.data(), available, &got, nullptr) || got == 0) break;
    bytes.append(chunk, 0, got);
  }
  std::wstring text;
  const std::string prefix = std::string(kProgramName) + ": ";
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());  // the caption says it
    text += (text.empty() ? L"" : L"\n") + Widened(line);
  }
  if (!text.empty()) {
    MessageBoxW(nullptr, text.c_str(), charset::FromAnsi(kProgramName).c_str(),
                MB_OK | MB_ICONWARNING);
  }
}

}  // namespace pindrel
