// The system's ANSI code page, through the Windows conversion calls.
#include <windows.h>

#include "text/ansi.h"
#include "text/windows_text.h"

namespace text {

// Serves the ANSI text calls from the system code page, so the loader passed in here is ignored.
// Decoding and encoding go through Widen and Narrow, while the prefix and split walks step over
// the raw bytes without converting them, asking IsDBCSLeadByte where a two-byte character starts.
void SetLocaleLoader(void (*)()) {}  // the ANSI code page is the system's

std::wstring FromAnsi(std::string_view bytes) { return Widen(CP_ACP, bytes); }
std::string ToAnsi(std::wstring_view text) { return Narrow(CP_ACP, text); }

std::size_t WholeCharacterPrefix(std::string_view bytes, std::size_t limit) {
  if (bytes.size() <= limit) return bytes.size();
  std::size_t end = 0;
  while (end < bytes.size()) {
    // A lead byte with nothing after it counts as one byte, so `end` cannot pass the size. With a
    // limit of 3, a one-byte character and two two-byte ones give 1, then 3, and stop before 5.
    const std::size_t n =
        IsDBCSLeadByte(static_cast<BYTE>(bytes[end])) && end + 1 < bytes.size() ? 2 : 1;
    if (end + n > limit) break;
    end += n;
  }
  return end;
}

std::vector<std::string_view> SplitAnsi(std::string_view bytes, std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0, end = 0;
  while (end < bytes.size()) {
    // The pair is skipped before the separator test because a second byte can have the value of a
    // separator such as 0x5C.
    if (IsDBCSLeadByte(static_cast<BYTE>(bytes[end])) && end + 1 < bytes.size()) {
      end += 2;
      continue;
    }
    if (separators.find(bytes[end]) != std::string_view::npos) {
      parts.push_back(bytes.substr(start, end - start));
      start = end + 1;
    }
    ++end;
  }
  // The rest is added even when empty: "a;" cut at ';' gives "a" and "", and empty input gives one
  // empty part.
  parts.push_back(bytes.substr(start));
  return parts;
}

bool IsValidAnsi(std::string_view bytes) {
  // MultiByteToWideChar fails on a length of zero, so empty input has to be accepted first.
  return bytes.empty() || MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(),
                                              static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

std::string AnsiToUtf8(std::string_view bytes) { return Narrow(CP_UTF8, Widen(CP_ACP, bytes)); }

}  // namespace text
