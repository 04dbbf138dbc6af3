// The message box on POSIX systems: a GTK window in a graphical session, through a module that is
// loaded the first time a box is shown; else, or when that fails, a line on standard error.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gtk_box/gtk_box.h"
#include "platform/executable.h"
#include "platform/function_cast.h"
#include "platform/library_file.h"
#include "platform/message_box.h"
#include "platform/report.h"
#include "text/ansi.h"
#include "text/utf8.h"

namespace pindrel {
namespace {

constexpr char kModuleName[] = "libpindrel-gtk.so";

using ShowFunction = decltype(&pindrel_show_message_box);

bool InGraphicalSession() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// The module's function, loaded once; null when there is no window to be had.
ShowFunction WindowedBox() {
  static const ShowFunction show = []() -> ShowFunction {
    if (!InGraphicalSession()) return nullptr;
    const std::string path = text::ToAnsi(ExecutableDirectory()) + "/" + kModuleName;
    std::string why;
    if (CheckLibraryFile(path, &why) != LibraryFile::kLoadable) return nullptr;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);  // kept for the whole run
    return module ? FunctionCast<ShowFunction>(dlsym(module, "pindrel_show_message_box")) : nullptr;
  }();
  return show;
}

}  // namespace

// Where no display is, the box is not shown (WindowedBox): nothing else to ask.
bool BoxesCanBeSeen() { return true; }

void ShowMessageBox(const std::wstring& caption, const std::wstring& text,
                    const std::wstring& detail, bool window) {
  // After a box could not be shown, the following ones go straight to the fallback.
  static bool windows_work = true;
  if (window && windows_work) {
    const ShowFunction show = WindowedBox();
    windows_work =
        show && show(text::EncodeUtf8(caption).c_str(), text::EncodeUtf8(text).c_str()) != 0;
    if (windows_work && detail.empty()) return;
  }
  WriteText(stderr, caption + L": " + text + (detail.empty() ? L"" : L": " + detail) + L"\n");
}

}  // namespace pindrel
