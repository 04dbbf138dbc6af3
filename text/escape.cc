// The one escape of outside text in messages.
#include "text/escape.h"

#include "text/hex.h"
#include "text/utf8.h"

namespace text {
namespace {

// On Windows '\' separates the names of a path and '"' is in no name: both are shown as they are,
// as the system shows paths.
#ifdef _WIN32
constexpr bool kEscapesQuotes = false;
#else
constexpr bool kEscapesQuotes = true;
#endif

}  // namespace

std::wstring Escaped(std::wstring_view text, bool quotes) {
  quotes = quotes && kEscapesQuotes;
  std::wstring escaped;
  escaped.reserve(text.size());
  const auto hex = [&](wchar_t prefix, unsigned byte) {
    escaped += {L'\\', prefix};
    if (prefix == L'u') escaped += {L'0', L'0'};
    escaped +=
        {static_cast<wchar_t>(kHexDigits[byte >> 4]), static_cast<wchar_t>(kHexDigits[byte & 15])};
  };
  for (const wchar_t c : text) {
    if (quotes && (c == L'"' || c == L'\\')) {
      escaped += {L'\\', c};
    } else if (c < 0x20 || c == 0x7F) {
      hex(L'x', static_cast<unsigned>(c));
    } else if (c >= 0x80 && c <= 0x9F) {
      hex(L'u', static_cast<unsigned>(c));
    } else if (IsEscapedByte(c)) {
      hex(L'x', static_cast<unsigned>(c - 0xDC00));
    } else {
      escaped.push_back(c);
    }
  }
  return escaped;
}

std::wstring Quoted(std::wstring_view text) { return L"\"" + Escaped(text) + L"\""; }

std::wstring Bracketed(std::wstring_view text) { return L"[" + Escaped(text) + L"]"; }

std::string QuotedUtf8(std::string_view bytes) {
  std::string quoted(1, '"');
  quoted += EncodeUtf8(Escaped(DecodeUtf8(bytes)));
  quoted.push_back('"');
  return quoted;
}

}  // namespace text
