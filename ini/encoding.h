// Which encoding a settings file's text is in, for the readers that turn its bytes into text.
#pragma once

#include <string>

#include "ini/settings_file.h"

namespace ini {

enum class Encoding { kAnsi, kUtf8, kUtf16 };

/// The encoding of `file`'s text. UTF-16 (little-endian) when it starts with that byte order mark;
/// UTF-8 when it starts with UTF-8's, or when its bytes (up to the first MiB) are valid UTF-8 and
/// not all ASCII: text in a single-byte code page that holds letters beyond ASCII is almost never
/// valid UTF-8, so such a file is still read in its code page. Else, and for a file that cannot be
/// read, the ANSI charset. Judged anew at each call (from the run's `kept` file, when given).
Encoding EncodingOf(const std::string& file, KeptFile* kept = nullptr);

}  // namespace ini
