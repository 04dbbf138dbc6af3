// Argument texts of Windows shell links, split as a Windows program splits its command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace stkit {

/// Splits `text` at blanks and tabs outside double quotes. A '"' toggles quoting; 2n backslashes
/// before a '"' stand for n backslashes, 2n+1 for n and a literal '"'; other backslashes are
/// literal.
std::vector<std::string> SplitWindowsArguments(std::string_view text);

}  // namespace stkit
