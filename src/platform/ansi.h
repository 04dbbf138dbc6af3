// Conversion between the program's wide texts and the single-byte ("ANSI") texts that outside
// services take: on Windows the system's ANSI code page, elsewhere the charset of the user's locale
// (LC_CTYPE, loaded when first needed), where the C/POSIX locale counts as UTF-8. Outside Windows
// no byte is ever lost: a byte that is not valid in the charset comes back as the same byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pindrel {

std::string ToAnsi(std::wstring_view text);
std::wstring FromAnsi(std::string_view bytes);

/// The length of the longest prefix of `bytes` that ends on a character boundary and is at most
/// `limit` bytes long. A byte that is not valid in the charset counts as a character of its own.
std::size_t WholeCharacterPrefix(std::string_view bytes, std::size_t limit);

/// True when `bytes` is valid text in the charset throughout.
bool IsValidAnsi(std::string_view bytes);

/// `bytes` in the charset, as UTF-8; bytes not valid in the charset are carried over unchanged.
std::string AnsiToUtf8(std::string_view bytes);

}  // namespace pindrel
