// UTF-16 LE decoding.
#include "text/utf16.h"

namespace text {
namespace {

// One code point as wide text: a pair of units where wchar_t has 16 bits (Windows).
void Append(std::wstring* text, char32_t cp) {
  if constexpr (sizeof(wchar_t) == 2) {
    if (cp >= 0x10000) {
      text->push_back(static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10)));
      text->push_back(static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      return;
    }
  }
  text->push_back(static_cast<wchar_t>(cp));
}

}  // namespace

std::wstring Utf16Decoder::Decode(std::string_view piece) {
  std::wstring text;
  text.reserve(piece.size() / 2 + 1);
  for (const char byte : piece) {
    if (!have_low_) {
      low_ = static_cast<unsigned char>(byte);
      have_low_ = true;
      continue;
    }
    have_low_ = false;
    const char32_t unit = low_ | static_cast<char32_t>(static_cast<unsigned char>(byte)) << 8;
    if (high_ != 0 && unit >= 0xDC00 && unit <= 0xDFFF) {
      Append(&text, 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00));
      high_ = 0;
      continue;
    }
    if (high_ != 0) text.push_back(L'\uFFFD');  // a lone high surrogate
    high_ = 0;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_ = unit;
    } else {
      Append(&text, unit >= 0xDC00 && unit <= 0xDFFF ? U'\uFFFD' : unit);
    }
  }
  return text;
}

}  // namespace text
