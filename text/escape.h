// Outside text made safe for a message: one line, and nothing a terminal acts on.
#pragma once

#include <string>
#include <string_view>

namespace text {

/// `text` with '"' and '\' written as \" and \\ (unless `quotes` is false, for a text that is
/// quoted already, such as a shell command; and on Windows, where '\' is the separator of paths
/// and shown as it is), C0 controls and DEL as \xNN, C1 controls as \u00NN, and bytes that were no
/// valid text (the code points that stand for them) as \xNN.
std::wstring Escaped(std::wstring_view text, bool quotes = true);

/// `text`, escaped as Escaped() escapes it, in double quotes.
std::wstring Quoted(std::wstring_view text);

/// `text`, escaped as Escaped() escapes it, in brackets: a section's name as a message shows it.
std::wstring Bracketed(std::wstring_view text);

/// `bytes`, UTF-8 text, escaped as Escaped() escapes it, in double quotes.
std::string QuotedUtf8(std::string_view bytes);

}  // namespace text
