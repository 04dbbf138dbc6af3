// The modal message box.
#pragma once

#include <string>

namespace pindrel {

/// Shows `text` with an OK button alone and no icon, under the caption `caption`, and returns once
/// it is closed. Where no box can be shown, or `window` is false, writes "caption: text" to
/// standard error instead. A `detail` (what the box does not say) goes to standard error either
/// way, as "caption: text: detail".
void ShowMessageBox(const std::wstring& caption, const std::wstring& text,
                    const std::wstring& detail = L"", bool window = true);

/// False where nobody can see a box, so none is shown: on Windows in a window station without a
/// display (a service, session 0, a task run whether its user is logged on or not).
bool BoxesCanBeSeen();

}  // namespace pindrel
