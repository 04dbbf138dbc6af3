// The system's ANSI code page, through the Windows conversion calls.
#include <windows.h>

#include "platform/ansi.h"

namespace pindrel {
namespace {

// Calls the conversion twice, first for the length and then to fill the text. The byte count is
// passed explicitly, so no terminator is needed or counted. A failed measurement gives an empty
// text.
std::wstring Decode(UINT code_page, std::string_view bytes, DWORD flags = 0) {
  // The Windows call treats a length of zero as an error, so empty input is answered here.
  if (bytes.empty()) return {};
  const int n = MultiByteToWideChar(code_page, flags, bytes.data(), static_cast<int>(bytes.size()),
                                    nullptr, 0);
  std::wstring text(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) {
    MultiByteToWideChar(code_page, flags, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        n);
  }
  return text;
}

// The last two arguments must stay null, since CP_UTF8 accepts nothing else there.
std::string Encode(UINT code_page, std::wstring_view text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n,
                        nullptr, nullptr);
  }
  return bytes;
}

}  // namespace

std::wstring FromAnsi(std::string_view bytes) { return Decode(CP_ACP, bytes); }
std::string ToAnsi(std::wstring_view text) { return Encode(CP_ACP, text); }

// Walks from the start, because a trail byte can have the value of a lead byte and looking back
// from `limit` could misjudge it. Two double-byte characters with a limit of 3 give 2.
std::size_t WholeCharacterPrefix(std::string_view bytes, std::size_t limit) {
  if (bytes.size() <= limit) return bytes.size();
  std::size_t end = 0;
  while (end < bytes.size()) {
    // A lead byte at the very end has no partner and counts as one byte.
    const std::size_t n =
        IsDBCSLeadByte(static_cast<BYTE>(bytes[end])) && end + 1 < bytes.size() ? 2 : 1;
    if (end + n > limit) break;
    end += n;
  }
  return end;
}

bool IsValidAnsi(std::string_view bytes) {
  return bytes.empty() || MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(),
                                              static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

std::string AnsiToUtf8(std::string_view bytes) { return Encode(CP_UTF8, Decode(CP_ACP, bytes)); }

}  // namespace pindrel
