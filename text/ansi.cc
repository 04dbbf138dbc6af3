// What the ANSI charset can hold, the same on every system.
#include "text/ansi.h"

namespace text {

std::optional<std::wstring> FirstOutsideAnsi(std::wstring_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // A character of two UTF-16 units (on Windows) is one character.
    const std::size_t n = i + 1 < text.size() && text[i] >= 0xD800 && text[i] < 0xDC00 ? 2 : 1;
    const std::wstring_view character = text.substr(i, n);
    // ASCII is a byte of its own in every charset, whatever some make of it (Shift_JIS shows the
    // byte of '\\' as a yen sign): only the rest is asked about.
    if (character[0] >= 0x80 && FromAnsi(ToAnsi(character)) != character) {
      return std::wstring(character);
    }
    i += n;
  }
  return std::nullopt;
}

}  // namespace text
