// The setup toolkit on POSIX systems: libstkit432.so, beside the executable or on the library path.
#include <dlfcn.h>

#include <string>

#include "platform/ansi.h"
#include "platform/executable.h"
#include "platform/function_cast.h"
#include "platform/report.h"
#include "platform/toolkit.h"

namespace pindrel {
namespace {

constexpr char kLibraryName[] = "libstkit432.so";

using CreateShellFolderFunction = int (*)(const char*);
using CreateShellLinkFunction = int (*)(const char*, const char*, const char*, const char*);

std::string DlError() {
  const char* text = dlerror();
  return text ? text : "unknown error";
}

}  // namespace

Toolkit::~Toolkit() {
  if (library_) dlclose(library_);
}

void* Toolkit::Function(const char* name) {
  if (unavailable_) return nullptr;
  if (!library_) {
    const std::string beside = ToAnsi(ExecutableDirectory()) + "/" + kLibraryName;
    library_ = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
      const std::string first_error = DlError();
      library_ = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
      if (!library_) {
        Report(std::string("cannot load the setup toolkit: ") + first_error +
               "; nor from the library path: " + DlError());
        unavailable_ = true;
        return nullptr;
      }
    }
  }
  dlerror();
  void* symbol = dlsym(library_, name);
  if (!symbol) Report(std::string("the setup toolkit lacks ") + name + ": " + DlError());
  return symbol;
}

int Toolkit::CreateShellFolder(const std::wstring& group) {
  const auto function = FunctionCast<CreateShellFolderFunction>(Function("fCreateShellFolder"));
  const int made = function ? function(ToAnsi(group).c_str()) : 0;
  if (made == 0) failed_ = true;
  return made;
}

int Toolkit::CreateShellLink(const std::wstring& folder, const std::wstring& title,
                             const std::wstring& location, const std::wstring& arguments) {
  const auto function = FunctionCast<CreateShellLinkFunction>(Function("fCreateShellLink"));
  const int made = function ? function(ToAnsi(folder).c_str(), ToAnsi(title).c_str(),
                                       ToAnsi(location).c_str(), ToAnsi(arguments).c_str())
                            : 0;
  if (made == 0) failed_ = true;
  return made;
}

}  // namespace pindrel
