// Text on POSIX streams: in the locale's charset.
#include <algorithm>
#include <string>

#include "text/ansi.h"
#include "text/stream.h"
#include "text/utf8.h"

namespace text {

bool WriteUtf8(std::FILE* stream, std::string_view utf8, bool keep_utf8) {
  // ASCII is the same in every locale's charset.
  const bool as_it_stands = keep_utf8 || std::all_of(utf8.begin(), utf8.end(), [](char c) {
                              return static_cast<unsigned char>(c) < 0x80;
                            });
  if (as_it_stands) {
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
  } else {
    const std::string text = ToAnsi(DecodeUtf8(utf8));
    std::fwrite(text.data(), 1, text.size(), stream);
  }
  return std::fflush(stream) == 0 && !std::ferror(stream);
}

}  // namespace text
