// Text on Windows streams: wide at a console, UTF-8 elsewhere.
#include <windows.h>
// After windows.h:
#include <io.h>

#include <algorithm>
#include <string>

#include "text/stream.h"
#include "text/utf8.h"

namespace text {

bool WriteUtf8(std::FILE* stream, std::string_view utf8, bool) {
  std::fflush(stream);  // what the stream holds goes first
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    const std::wstring text = DecodeUtf8(utf8);
    for (std::size_t at = 0; at < text.size();) {
      DWORD written = 0;
      const DWORD part = static_cast<DWORD>(std::min<std::size_t>(text.size() - at, 8192));
      if (!WriteConsoleW(handle, text.data() + at, part, &written, nullptr) || written == 0) {
        return false;
      }
      at += written;
    }
    return true;
  }
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  return std::fflush(stream) == 0 && !std::ferror(stream);
}

}  // namespace text
