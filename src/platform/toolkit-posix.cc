// The setup toolkit on POSIX systems: libstkit432.so, beside the executable or on the library path.
#include <dlfcn.h>

#include <string>

#include "platform/executable.h"
#include "platform/library_file.h"
#include "platform/report.h"
#include "platform/toolkit.h"
#include "text/ansi.h"

namespace pindrel {
namespace {

// Finds the toolkit's functions by name with dlopen and dlsym, loading the library at the first
// lookup. LookUp checks the copy beside the executable: an unusable one ends the search, while a
// missing one, or one that dlopen refuses, sends it on to the library path. The handle stays in
// library_ until the destructor. A failed load sets unavailable_, so later lookups return null at
// once without another report.
constexpr char kLibraryName[] = "libstkit432.so";

std::string DlError() {
  const char* text = dlerror();
  return text ? text : "unknown error";
}

}  // namespace

Toolkit::~Toolkit() {
  if (library_) dlclose(library_);
}

void* Toolkit::LookUp(const char* name) {
  if (unavailable_) return nullptr;
  if (!library_) {
    const std::string directory = text::ToAnsi(ExecutableDirectory());
    const std::string beside = directory + "/" + kLibraryName;
    std::string why;
    const LibraryFile file =
        directory.empty() ? LibraryFile::kMissing : CheckLibraryFile(beside, &why);
    if (file == LibraryFile::kUnusable) {
      Report("cannot load the setup toolkit " + beside + ": " + why +
             "; reinstall pindrel to restore it");
      unavailable_ = true;
      return nullptr;
    }
    if (file == LibraryFile::kLoadable) library_ = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
      const std::string first_error =
          file == LibraryFile::kMissing ? beside + ": " + why : DlError();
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
  if (!symbol) {
    Report(std::string("the setup toolkit lacks ") + name + ": " + DlError());
    lacks_function_ = true;
  }
  return symbol;
}

}  // namespace pindrel
