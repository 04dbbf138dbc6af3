// Lossless UTF-8 decoding and encoding.
#include "text/utf8.h"

#include <cstddef>
#include <type_traits>

namespace text {
namespace {

// Decodes the valid sequence at the start of `bytes`; returns its length (0 when invalid).
std::size_t DecodeOne(std::string_view bytes, char32_t* out) {
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 < 0x80) {
    *out = b0;
    return 1;
  }
  std::size_t length;
  char32_t cp, min;
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, and bytes above 0xF4 only code points
  // past U+10FFFF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if ((b & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  // `min` rejects overlong forms: E0 80 AF yields 0x2F, below 0x800. Surrogates are refused so
  // that ED B2 80, which would yield U+DC80, cannot be confused with an escaped byte 0x80; its
  // three bytes are escaped one by one instead.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *out = cp;
  return length;
}

// The length of the run of ASCII bytes (or characters) that `text` starts with.
template <typename Char>
std::size_t AsciiRun(std::basic_string_view<Char> text) {
  std::size_t n = 0;
  while (n < text.size() && static_cast<std::make_unsigned_t<Char>>(text[n]) < 0x80) ++n;
  return n;
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view bytes) {
  char32_t ignored;
  // DecodeOne reads the first byte unchecked, so empty input is answered here.
  return bytes.empty() ? 0 : DecodeOne(bytes, &ignored);
}

bool IsValidUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t n = Utf8SequenceLength(bytes);
    if (n == 0) return false;
    bytes.remove_prefix(n);
  }
  return true;
}

std::wstring DecodeUtf8(std::string_view bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    // Most text is ASCII: each run of it is widened at once.
    const std::size_t ascii = AsciiRun(bytes);
    const std::size_t at = text.size();
    text.resize(at + ascii);
    for (std::size_t i = 0; i < ascii; ++i) text[at + i] = static_cast<wchar_t>(bytes[i]);
    bytes.remove_prefix(ascii);
    if (bytes.empty()) break;
    char32_t cp;
    std::size_t n = DecodeOne(bytes, &cp);
    if (n == 0) {
      cp = 0xDC00 + static_cast<unsigned char>(bytes[0]);
      n = 1;
    }
    AppendCodePoint(&text, cp);
    bytes.remove_prefix(n);
  }
  return text;
}

void AppendCodePoint(std::wstring* text, char32_t cp) {
  if constexpr (sizeof(wchar_t) == 2) {
    if (cp >= 0x10000) {
      text->push_back(static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10)));
      text->push_back(static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      return;
    }
  }
  text->push_back(static_cast<wchar_t>(cp));
}

std::string EncodeUtf8(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (const std::size_t ascii = AsciiRun(text.substr(i))) {
      const std::size_t at = bytes.size();
      bytes.resize(at + ascii);
      for (std::size_t j = 0; j < ascii; ++j) bytes[at + j] = static_cast<char>(text[i + j]);
      i += ascii - 1;
      continue;
    }
    const wchar_t c = text[i];
    auto cp = static_cast<char32_t>(c);
    // A high surrogate and a low one are one character; an escaped byte is a low surrogate alone.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() &&
        static_cast<char32_t>(text[i + 1]) >= 0xDC00 &&
        static_cast<char32_t>(text[i + 1]) <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(text[++i]) - 0xDC00);
    }
    if (cp < 0x80) {
      bytes.push_back(static_cast<char>(cp));
    } else if (cp < 0x10000 && IsEscapedByte(c)) {
      bytes.push_back(static_cast<char>(cp - 0xDC00));
    } else if (cp < 0x800) {
      bytes.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      bytes.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      bytes.push_back('?');
    } else if (cp < 0x10000) {
      bytes.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      bytes.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      bytes.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      bytes.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return bytes;
}

std::vector<std::string_view> SplitUtf8(std::string_view bytes, std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = bytes.find_first_of(separators, start)) != std::string_view::npos;) {
    parts.push_back(bytes.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(bytes.substr(start));
  return parts;
}

}  // namespace text
