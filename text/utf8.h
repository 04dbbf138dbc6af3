// UTF-8 to wide text and back, without loss: a byte that is not part of a valid UTF-8 sequence
// becomes the code point U+DC00 + byte (as Python's "surrogateescape" does) and turns back into
// the same byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text {

/// Decodes `bytes`; never fails. Where wchar_t has 16 bits (Windows), a character beyond U+FFFF
/// becomes its surrogate pair.
std::wstring DecodeUtf8(std::string_view bytes);

/// Encodes `text`; a surrogate pair becomes its character, an escaped byte that byte again, and a
/// code point that UTF-8 cannot carry (another lone surrogate, or one past U+10FFFF) '?'.
std::string EncodeUtf8(std::wstring_view text);

/// Appends the code point `cp` to `text`: as a surrogate pair where wchar_t has 16 bits and `cp`
/// is beyond U+FFFF.
void AppendCodePoint(std::wstring* text, char32_t cp);

/// The length of the valid UTF-8 sequence that starts `bytes`, or 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view bytes);

/// `bytes` cut at each byte that is one of `separators` (ASCII): no byte of a longer UTF-8
/// character is one.
std::vector<std::string_view> SplitUtf8(std::string_view bytes, std::string_view separators);

/// True when `bytes` is valid UTF-8 throughout.
bool IsValidUtf8(std::string_view bytes);

/// True for the code points that stand for a byte that was not valid text.
constexpr bool IsEscapedByte(wchar_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

}  // namespace text
