// Terminals on Windows: a console, the parent's console, or for a program started from Explorer or
// a shortcut, one box at the end that lists the lines.
#include <windows.h>
// After windows.h:
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/message_box.h"
#include "platform/report.h"
#include "platform/terminal.h"
#include "text/ansi.h"
#include "text/escape.h"
#include "text/utf8.h"
#include "text/windows_text.h"

namespace pindrel {
namespace {

// The pipe that standard output and error go to when nobody reads them, and what a thread of its
// own has read of it: drained as the lines come, so that no write ever waits for a full pipe.
HANDLE kept_lines = nullptr, kept_lines_writer = nullptr;
bool kept_lines_unshown = false;     // ShowNoKeptLines
bool kept_lines_on_trouble = false;  // ShowKeptLinesOnlyOnTrouble
HANDLE drainer = nullptr;
std::string drained;  // the drainer's until it has ended
// Written last, so that the drainer knows it has read everything before it.
constexpr char kEndOfLines[] = "\x01pindrel: end of the lines\x01";

DWORD WINAPI Drain(void*) {
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(kept_lines, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    drained.append(buffer, got);
    const std::size_t end = drained.rfind(kEndOfLines);
    if (end != std::string::npos) {
      drained.resize(end);
      break;
    }
  }
  return 0;
}

bool IsOpen(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// True when the standard handle `which` was sent to a file or a pipe.
bool IsSent(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

// Sends the standard stream `which` (STD_OUTPUT_HANDLE or STD_ERROR_HANDLE) to `handle`: the
// process's standard handle, which the toolkit takes, and the C runtime's stream alike. A program
// with a window of its own starts with its standard streams closed when it has no standard
// handles, and the runtime cannot reopen them: the stream takes the state of one opened on the
// descriptor.
void Send(DWORD which, HANDLE handle) {
  SetStdHandle(which, handle);
  const bool error = which == STD_ERROR_HANDLE;
  FILE* const stream = error ? stderr : stdout;
  const int fd = error ? 2 : 1;
  const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (opened < 0 || _dup2(opened, fd) != 0) return;
  FILE* on_fd = _fdopen(fd, "wb");
  if (!on_fd) return;
  *stream = *on_fd;
  std::setvbuf(stream, nullptr, _IONBF, 0);
}

// More lines than a box shows on a small screen.
constexpr long kLinesInABox = 30;

// The parts of the scrolling window: its text and its OK button.
constexpr int kTextId = 100, kOkId = IDOK;

LRESULT CALLBACK ScrollingWindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_SIZE: {
      const int width = LOWORD(l), height = HIWORD(l);
      MoveWindow(GetDlgItem(window, kTextId), 8, 8, width - 16, height - 52, TRUE);
      MoveWindow(GetDlgItem(window, kOkId), width - 96, height - 36, 88, 28, TRUE);
      return 0;
    }
    case WM_COMMAND:
      // The button's click, or Escape's IDCANCEL; the text's own notifications pass.
      if ((LOWORD(w) == kOkId && HIWORD(w) == BN_CLICKED) || LOWORD(w) == IDCANCEL) {
        DestroyWindow(window);
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, w, l);
  }
}

// Shows `text` in a window of its own whose text scrolls, until OK, Enter, Escape or the close
// button ends it.
void ShowInScrollingWindow(const std::wstring& caption, const std::wstring& text) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW type{};
  type.lpfnWndProc = ScrollingWindowProcedure;
  type.hInstance = instance;
  type.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  type.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  type.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  type.lpszClassName = L"pindrel lines";
  RegisterClassW(&type);
  RECT work{0, 0, 800, 600};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int width = std::min<int>(720, work.right - work.left);
  const int height = std::min<int>(480, work.bottom - work.top);
  const HWND window = CreateWindowExW(0, type.lpszClassName, caption.c_str(), WS_OVERLAPPEDWINDOW,
                                      work.left + (work.right - work.left - width) / 2,
                                      work.top + (work.bottom - work.top - height) / 2, width,
                                      height, nullptr, nullptr, instance, nullptr);
  if (!window) {
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK);
    return;
  }
  std::wstring lines;  // an edit control breaks lines at "\r\n"
  for (const wchar_t c : text) lines += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
  const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const HWND edit =
      CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", lines.c_str(),
                      WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                          ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                      0, 0, 0, 0, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)),
                      instance, nullptr);
  const HWND ok = CreateWindowExW(
      0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0,
      window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kOkId)), instance, nullptr);
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  SendMessageW(ok, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  ShowWindow(window, SW_SHOW);
  RECT client;
  GetClientRect(window, &client);
  SendMessageW(window, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  SetFocus(ok);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Enter and Escape end it from anywhere in it, as they end a box.
    if (message.message == WM_KEYDOWN &&
        (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE) && IsWindow(window)) {
      DestroyWindow(window);
      continue;
    }
    if (!IsDialogMessageW(window, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

}  // namespace

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

void RouteLinesToTheUser() {
  if (IsOpen(STD_ERROR_HANDLE)) return;  // a console of its own, or sent somewhere
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    // The console's own handle, opened by its name: the runtime's freopen of "CONOUT$" fails on
    // some systems (Wine) once the console is attached.
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
      Send(STD_ERROR_HANDLE, console);
      // Standard output stays where it was sent (a file, a pipe); a console handle that the
      // program was handed before it had a console is none it can write to.
      if (!IsSent(STD_OUTPUT_HANDLE)) Send(STD_OUTPUT_HANDLE, console);
      return;
    }
    FreeConsole();
  }
  // Nobody would read them: they are kept in a pipe, large enough for every line of a run, and
  // so is what the toolkit writes, which takes the process's standard handles when it is loaded.
  HANDLE write = nullptr;
  if (!CreatePipe(&kept_lines, &write, nullptr, 1 << 16)) {
    kept_lines = nullptr;
    return;
  }
  kept_lines_writer = write;
  drainer = CreateThread(nullptr, 0, Drain, nullptr, 0, nullptr);
  Send(STD_ERROR_HANDLE, write);
  if (!IsOpen(STD_OUTPUT_HANDLE)) Send(STD_OUTPUT_HANDLE, write);
}

bool SendLinesToLog(const std::wstring& path) {
  const HANDLE log = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) {
    Report(L"cannot write the log " + text::Quoted(path) + L": " +
           text::FromAnsi(text::SystemMessage(GetLastError(), CP_ACP)) +
           L"; give --log a file that can be written");
    return false;
  }
  Send(STD_ERROR_HANDLE, log);
  return true;
}

void ShowNoKeptLines() { kept_lines_unshown = true; }

void ShowKeptLinesOnlyOnTrouble() { kept_lines_on_trouble = true; }

void ShowKeptLines(bool trouble) {
  if (!kept_lines || !drainer || kept_lines_unshown || (kept_lines_on_trouble && !trouble) ||
      !BoxesCanBeSeen()) {
    return;
  }
  std::fflush(nullptr);
  DWORD written = 0;
  WriteFile(kept_lines_writer, kEndOfLines, sizeof kEndOfLines - 1, &written, nullptr);
  WaitForSingleObject(drainer, INFINITE);
  const std::string bytes = drained;
  std::wstring text;
  const std::string prefix = std::string(kProgramName) + ": ";
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());   // the caption says it
    text += (text.empty() ? L"" : L"\n") + text::DecodeUtf8(line);  // as every pipe holds
  }
  if (text.empty()) return;
  const std::wstring caption = text::FromAnsi(kProgramName);
  // A box as tall as the screen would hide its button: long lines go into a window that scrolls.
  if (std::count(text.begin(), text.end(), L'\n') < kLinesInABox) {
    MessageBoxW(nullptr, text.c_str(), caption.c_str(),
                MB_OK | (trouble ? MB_ICONWARNING : MB_ICONINFORMATION));
  } else {
    ShowInScrollingWindow(caption, text);
  }
}

}  // namespace pindrel
