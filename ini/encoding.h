// Which encoding a settings file's text is in, for the readers that turn its bytes into text.
#pragma once

#include <string>

namespace ini {

/// True when `file` holds UTF-8 text: it starts with a UTF-8 byte order mark, or its bytes (up to
/// the first MiB) are valid UTF-8 and not all ASCII. Text in a single-byte code page that holds
/// letters beyond ASCII is almost never valid UTF-8, so such a file is still read in its code
/// page. False for a file that cannot be read, and for UTF-16. Judged once a process for each
/// name.
bool HoldsUtf8(const std::string& file);

}  // namespace ini
