// The Windows API's text conversions and error texts, for the program's Windows adapters and its
// Windows toolkit alike.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace text {

/// `bytes` in `code_page` as wide text.
std::wstring Widen(UINT code_page, std::string_view bytes);

/// `text` in `code_page`.
std::string Narrow(UINT code_page, std::wstring_view text);

/// The system's text for `error` in `code_page`, on one line, with the error's number.
std::string SystemMessage(DWORD error, UINT code_page);

}  // namespace text
