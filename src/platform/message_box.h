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

}  // namespace pindrel
