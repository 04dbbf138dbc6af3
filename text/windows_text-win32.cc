// Text conversions and error texts through the Windows API.
#include "text/windows_text.h"

namespace text {

// Converts between code pages and wide text by calling the Windows API twice, first for the length
// and then to fill a string of that size. Lengths are passed explicitly, so no terminating null is
// needed or counted. A failed measurement gives an empty string, the same result as empty input.
// SystemMessage builds on Narrow to put an error text into the code page asked for.
std::wstring Widen(UINT code_page, std::string_view bytes) {
  if (bytes.empty()) return {};
  const int n =
      MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) {
    MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
  }
  return text;
}

std::string Narrow(UINT code_page, std::wstring_view text) {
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

std::string SystemMessage(DWORD error, UINT code_page) {
  // Stays null when FormatMessageW finds no text, and the result is then just the error number
  // part.
  wchar_t* text = nullptr;
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = text ? text : L"";
  // The system allocated this buffer, so it is released here, after `message` has taken its copy.
  LocalFree(text);
  // System texts usually end in a full stop and a line break; trimming them lets the number follow
  // directly, as in "Access is denied (error 5)".
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  return Narrow(code_page, message) + " (error " + std::to_string(error) + ")";
}

}  // namespace text
