// UTF-16 LE bytes to wide text, as they come piece by piece.
#pragma once

#include <string>
#include <string_view>

namespace text {

/// Decodes UTF-16 LE handed over in pieces, carrying a unit or a surrogate pair split between
/// pieces over to the next. A surrogate that is not part of a pair becomes U+FFFD.
class Utf16Decoder {
 public:
  /// The text that `piece` completes.
  std::wstring Decode(std::string_view piece);

 private:
  char32_t low_ = 0, high_ = 0;
  bool have_low_ = false;
};

}  // namespace text
