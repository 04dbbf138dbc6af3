// The locale's charset: UTF-8 handled here, any other charset through iconv.
#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <optional>

#include "text/ansi.h"
#include "text/utf8.h"

namespace text {
namespace {

void (*locale_loader)() = nullptr;

// The charset of LC_CTYPE, or nullptr when it is UTF-8 (the C/POSIX locale counts as UTF-8). While
// the C locale is in effect, the program's loader is asked once, the first time a conversion needs
// the charset, to load the user's locale.
const char* OtherCharset() {
  static bool asked = false;
  auto is_c = [](const char* name) {
    return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
  };
  if (is_c(std::setlocale(LC_CTYPE, nullptr))) {
    if (asked || !locale_loader) return nullptr;
    asked = true;
    locale_loader();
    if (is_c(std::setlocale(LC_CTYPE, nullptr))) return nullptr;
  }
  const char* charset = nl_langinfo(CODESET);
  if (charset == nullptr || *charset == '\0' || std::strcmp(charset, "UTF-8") == 0 ||
      std::strcmp(charset, "ANSI_X3.4-1968") == 0) {
    return nullptr;
  }
  return charset;
}

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much of [*in, *in + *in_left) as fits into `out`; returns false on a sequence
  // that cannot be converted (errno tells which), leaving *in at it.
  bool Step(const char** in, std::size_t* in_left, char* out, std::size_t* out_left) {
    char* src = const_cast<char*>(*in);
    const bool done = iconv(cd_, &src, in_left, &out, out_left) != static_cast<std::size_t>(-1);
    *in = src;
    return done;
  }

 private:
  iconv_t cd_;
};

std::wstring DecodeOther(const char* charset, std::string_view bytes) {
  Converter converter("WCHAR_T", charset);
  if (!converter.ok()) return DecodeUtf8(bytes);
  std::wstring text;
  const char* in = bytes.data();
  std::size_t in_left = bytes.size();
  wchar_t chunk[256];
  while (in_left > 0) {
    std::size_t out_left = sizeof chunk;
    const bool done = converter.Step(&in, &in_left, reinterpret_cast<char*>(chunk), &out_left);
    text.append(chunk, (sizeof chunk - out_left) / sizeof(wchar_t));
    if (!done && errno != E2BIG) {  // not valid in the charset: keep the byte
      text.push_back(static_cast<wchar_t>(0xDC00 + static_cast<unsigned char>(*in)));
      ++in, --in_left;
    }
  }
  return text;
}

std::string EncodeOther(const char* charset, std::wstring_view text) {
  Converter converter(charset, "WCHAR_T");
  if (!converter.ok()) return EncodeUtf8(text);
  std::string bytes;
  char chunk[1024];
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsEscapedByte(text[i])) {
      bytes.push_back(static_cast<char>(text[i] - 0xDC00));
      ++i;
      continue;
    }
    std::size_t run = i;
    while (run < text.size() && !IsEscapedByte(text[run])) ++run;
    const char* in = reinterpret_cast<const char*>(text.data() + i);
    std::size_t in_left = (run - i) * sizeof(wchar_t);
    while (in_left > 0) {
      std::size_t out_left = sizeof chunk;
      char* out = chunk;
      const bool done = converter.Step(&in, &in_left, out, &out_left);
      bytes.append(chunk, sizeof chunk - out_left);
      if (!done && errno != E2BIG) {  // not representable in the charset
        // An ASCII character that the charset writes no other way keeps its byte: U+005C in
        // JOHAB, whose byte 0x5C shows as the won sign and is still the path separator.
        wchar_t c;
        std::memcpy(&c, in, sizeof c);
        bytes.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        in += sizeof(wchar_t), in_left -= sizeof(wchar_t);
      }
    }
    i = run;
  }
  return bytes;
}

// The length of the character that starts `bytes` in `charset` (1 when it is not valid there).
std::size_t OtherCharacterLength(Converter& converter, std::string_view bytes) {
  const char* in = bytes.data();
  std::size_t in_left = bytes.size();
  wchar_t one;
  std::size_t out_left = sizeof one;
  converter.Step(&in, &in_left, reinterpret_cast<char*>(&one), &out_left);
  const auto used = static_cast<std::size_t>(in - bytes.data());
  return used == 0 ? 1 : used;
}

// Measures the characters of the locale's charset, one at a time.
class CharacterLengths {
 public:
  CharacterLengths() {
    if (const char* charset = OtherCharset()) converter_.emplace("WCHAR_T", charset);
  }
  // The length of the character that starts `bytes` (1 for a byte that is not valid there).
  std::size_t operator()(std::string_view bytes) {
    const std::size_t n = converter_ && converter_->ok() ? OtherCharacterLength(*converter_, bytes)
                                                         : Utf8SequenceLength(bytes);
    return n == 0 ? 1 : n;
  }

 private:
  std::optional<Converter> converter_;
};

}  // namespace

void SetLocaleLoader(void (*load)()) { locale_loader = load; }

std::wstring FromAnsi(std::string_view bytes) {
  if (bytes.empty()) return {};
  const char* charset = OtherCharset();
  return charset ? DecodeOther(charset, bytes) : DecodeUtf8(bytes);
}

std::string ToAnsi(std::wstring_view text) {
  if (text.empty()) return {};
  const char* charset = OtherCharset();
  return charset ? EncodeOther(charset, text) : EncodeUtf8(text);
}

std::size_t WholeCharacterPrefix(std::string_view bytes, std::size_t limit) {
  if (bytes.size() <= limit) return bytes.size();
  CharacterLengths length;
  std::size_t end = 0;
  while (end < bytes.size()) {
    const std::size_t n = length(bytes.substr(end));
    if (end + n > limit) break;
    end += n;
  }
  return end;
}

std::vector<std::string_view> SplitAnsi(std::string_view bytes, std::string_view separators) {
  CharacterLengths length;
  std::vector<std::string_view> parts;
  std::size_t start = 0, end = 0;
  while (end < bytes.size()) {
    const std::size_t n = length(bytes.substr(end));
    if (n == 1 && separators.find(bytes[end]) != std::string_view::npos) {
      parts.push_back(bytes.substr(start, end - start));
      start = end + 1;
    }
    end += n;
  }
  parts.push_back(bytes.substr(start));
  return parts;
}

bool IsValidAnsi(std::string_view bytes) {
  const char* charset = OtherCharset();
  if (!charset) return IsValidUtf8(bytes);
  for (const wchar_t c : DecodeOther(charset, bytes)) {
    if (IsEscapedByte(c)) return false;
  }
  return true;
}

std::string AnsiToUtf8(std::string_view bytes) {
  const char* charset = OtherCharset();
  return charset ? EncodeUtf8(DecodeOther(charset, bytes)) : std::string(bytes);
}

}  // namespace text
