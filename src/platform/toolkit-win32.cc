// The setup toolkit on Windows: STKIT432.DLL, loaded by full path from the executable's directory.
#include <windows.h>

#include <string>

#include "platform/executable.h"
#include "platform/function_cast.h"
#include "platform/report.h"
#include "platform/toolkit.h"
#include "text/ansi.h"
#include "text/utf8.h"
#include "text/windows_text.h"

namespace pindrel {

Toolkit::~Toolkit() {
  if (library_) FreeLibrary(static_cast<HMODULE>(library_));
}

void* Toolkit::LookUp(const char* name) {
  if (unavailable_) return nullptr;
  if (!library_) {
    const std::wstring path = ExecutableDirectory() + L"\\STKIT432.DLL";
    library_ = LoadLibraryW(path.c_str());
    if (!library_) {
      const DWORD error = GetLastError();
      // Windows' own text for this one names no file ("%1 is not a valid Win32 application").
      const std::string why = error == ERROR_BAD_EXE_FORMAT
                                  ? std::string("it is no library for this pindrel, which is ") +
                                        (sizeof(void*) == 8 ? "64" : "32") +
                                        "-bit: put the STKIT432.DLL of the same download beside it"
                                  : text::SystemMessage(error, CP_UTF8);
      Report(L"cannot load the setup toolkit " + path + L": " + text::DecodeUtf8(why));
      unavailable_ = true;
      return nullptr;
    }
  }
  void* symbol = FunctionCast<void*>(GetProcAddress(static_cast<HMODULE>(library_), name));
  if (!symbol) {
    lacks_function_ = true;
    Report(L"the setup toolkit lacks " + text::FromAnsi(name) + L": " +
           text::DecodeUtf8(text::SystemMessage(GetLastError(), CP_UTF8)));
  }
  return symbol;
}

}  // namespace pindrel
