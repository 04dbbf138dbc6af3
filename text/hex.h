// Hexadecimal digits, for the escapes of messages and the names of files.
#pragma once

namespace text {

inline constexpr char kHexDigits[] = "0123456789abcdef";
inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

}  // namespace text
