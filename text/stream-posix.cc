// Text on POSIX streams: in the locale's charset.
#include <string>

#include "text/ansi.h"
#include "text/stream.h"
#include "text/utf8.h"

namespace text {

bool WriteUtf8(std::FILE* stream, std::string_view utf8, bool keep_utf8) {
  const std::string text = keep_utf8 ? std::string(utf8) : ToAnsi(DecodeUtf8(utf8));
  std::fwrite(text.data(), 1, text.size(), stream);
  return std::fflush(stream) == 0 && !std::ferror(stream);
}

}  // namespace text
