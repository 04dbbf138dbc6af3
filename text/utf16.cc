// UTF-16 LE decoding.
#include "text/utf16.h"

#include "text/utf8.h"

namespace text {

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
      AppendCodePoint(&text, 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00));
      high_ = 0;
      continue;
    }
    if (high_ != 0) text.push_back(L'\uFFFD');  // a lone high surrogate
    high_ = 0;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_ = unit;
    } else {
      AppendCodePoint(&text, unit >= 0xDC00 && unit <= 0xDFFF ? U'\uFFFD' : unit);
    }
  }
  return text;
}

}  // namespace text
