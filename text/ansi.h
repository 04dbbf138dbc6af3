// Conversion between wide texts and the single-byte ("ANSI") texts that outside services take: on
// Windows the system's ANSI code page, elsewhere the charset of LC_CTYPE, where the C/POSIX locale
// counts as UTF-8. Outside Windows no byte is ever lost: a byte that is not valid in the charset
// comes back as the same byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

/// Outside Windows: `load` is called once, the first time a conversion needs the charset while
/// LC_CTYPE is the C locale, so that a program can load the user's locale only when it must
/// (setlocale is the program's to call, not this library's). Without it the C locale stays.
void SetLocaleLoader(void (*load)());

std::string ToAnsi(std::wstring_view text);
std::wstring FromAnsi(std::string_view bytes);

/// The length of the longest prefix of `bytes` that ends on a character boundary and is at most
/// `limit` bytes long. A byte that is not valid in the charset counts as a character of its own.
std::size_t WholeCharacterPrefix(std::string_view bytes, std::size_t limit);

/// `bytes` cut at each separator: a character of one byte that is one of `separators`, recognised
/// on the bytes whatever the charset makes of them (Shift_JIS reads byte 0x5C as a yen sign, which
/// Windows still takes for a path separator). The second byte of a two-byte character is none.
std::vector<std::string_view> SplitAnsi(std::string_view bytes, std::string_view separators);

/// The first character of `text` beyond ASCII that the charset cannot hold (it would come back as
/// another, as "?"); nothing when it holds them all.
std::optional<std::wstring> FirstOutsideAnsi(std::wstring_view text);

/// True when `bytes` is valid text in the charset throughout.
bool IsValidAnsi(std::string_view bytes);

/// `bytes` in the charset, as UTF-8; bytes not valid in the charset are carried over unchanged.
std::string AnsiToUtf8(std::string_view bytes);

}  // namespace text
