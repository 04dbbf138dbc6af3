// Text written to a stream in the one form its reader reads.
#pragma once

#include <cstdio>
#include <string_view>

namespace text {

/// Writes `utf8`, text in UTF-8, to `stream` and flushes it. On Windows: at a console as the
/// console's own wide text (whatever its code page), to a file or a pipe as UTF-8, so that every
/// line of a stream, the program's and the toolkit's alike, is in one encoding. Elsewhere in the
/// locale's charset, unless `keep_utf8` (a format that is UTF-8 by definition, as JSON is). False
/// when it could not be written.
bool WriteUtf8(std::FILE* stream, std::string_view utf8, bool keep_utf8 = false);

}  // namespace text
