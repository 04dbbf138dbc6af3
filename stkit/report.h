// The toolkit's one-line messages on standard error, under the name of the program that uses it.
#pragma once

#include <string>
#include <string_view>

namespace stkit {

/// Writes "<program>: <line>" and a line end to standard error.
void Report(const std::string& line);

/// `text` in double quotes, with '"', '\' and control characters escaped so that it stays on
/// one line.
std::string Quoted(std::string_view text);

}  // namespace stkit
