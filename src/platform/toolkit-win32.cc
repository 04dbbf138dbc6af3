// The setup toolkit on Windows: STKIT432.DLL, loaded by full path from the executable's directory.
#include <windows.h>

#include <string>

#include "platform/ansi.h"
#include "platform/executable.h"
#include "platform/function_cast.h"
#include "platform/report.h"
#include "platform/toolkit.h"

namespace pindrel {
namespace {

// The system's text for `error`, on one line.
std::string SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = text ? text : L"";
  LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  return ToAnsi(message) + " (error " + std::to_string(error) + ")";
}

}  // namespace

Toolkit::~Toolkit() {
  if (library_) FreeLibrary(static_cast<HMODULE>(library_));
}

void* Toolkit::Function(const char* name) {
  if (unavailable_) return nullptr;
  if (!library_) {
    const std::wstring path = ExecutableDirectory() + L"\\STKIT432.DLL";
    library_ = LoadLibraryW(path.c_str());
    if (!library_) {
      Report("cannot load the setup toolkit " + ToAnsi(path) + ": " +
             SystemMessage(GetLastError()));
      unavailable_ = true;
      return nullptr;
    }
  }
  void* symbol = FunctionCast<void*>(GetProcAddress(static_cast<HMODULE>(library_), name));
  if (!symbol) {
    Report(std::string("the setup toolkit lacks ") + name + ": " + SystemMessage(GetLastError()));
  }
  return symbol;
}

}  // namespace pindrel
