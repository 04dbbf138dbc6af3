// The message box on Windows: the system's own.
#include <windows.h>

#include <cstdio>

#include "platform/message_box.h"
#include "platform/report.h"
#include "text/ansi.h"

namespace pindrel {

bool BoxesCanBeSeen() {
  USEROBJECTFLAGS flags{};
  const HWINSTA station = GetProcessWindowStation();
  return !station ||
         !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) ||
         (flags.dwFlags & WSF_VISIBLE) != 0;
}

void ShowMessageBox(const std::wstring& caption, const std::wstring& text,
                    const std::wstring& detail, bool window) {
  // A box that nobody can see would wait for an OK that never comes.
  window = window && BoxesCanBeSeen();
  // A button's number once the box is closed; 0 when it failed, and less when the box could not
  // be shown at all (Wine without a display gives -1).
  if (window && MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK) > 0 && detail.empty()) {
    return;
  }
  WriteText(stderr, caption + L": " + text + (detail.empty() ? L"" : L": " + detail) + L"\n");
}

}  // namespace pindrel
