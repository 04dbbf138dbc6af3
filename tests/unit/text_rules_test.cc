// The text rules that are the same on every system: UTF-8 kept byte for byte, UTF-16 LE read in
// pieces, and the one escape of outside text in messages.
#include <gtest/gtest.h>

#include <string>

#include "text/escape.h"
#include "text/utf16.h"
#include "text/utf8.h"

namespace text {
namespace {

TEST(Utf8, KeepsEveryByteOfTextAndOfWhatIsNone) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {{"plain", true},
               {"Cr\xC3\xA8me \xE2\x82\xAC", true},
               {std::string("\0x", 2), true},
               {"cut \xC3", false},
               {"\xFF\xFE bytes", false},
               {"\xED\xA0\x80 a surrogate", false},
               {"\xC0\xAF overlong", false},
               // Beyond U+FFFF (a surrogate pair where wchar_t has 16 bits), beside bytes that are
               // none, whose stand-ins are low surrogates alone.
               {"\xF0\x9F\x9A\x80 rocket", true},
               {"\xF0\x9F\x9A\x80\xFF\xED\xB2\x80\xF0\x9F\x9A", false}};
  for (const auto& [bytes, valid] : cases) {
    EXPECT_EQ(EncodeUtf8(DecodeUtf8(bytes)), bytes);
    EXPECT_EQ(IsValidUtf8(bytes), valid) << bytes;
  }
  EXPECT_EQ(DecodeUtf8("Cr\xC3\xA8me"), L"Cr\u00E8me");
  EXPECT_EQ(DecodeUtf8("\xF0\x9F\x9A\x80"), L"\U0001F680");
  EXPECT_EQ(EncodeUtf8(L"\U0001F680"), "\xF0\x9F\x9A\x80");
}

TEST(Utf16Decoder, JoinsUnitsAndPairsSplitBetweenPieces) {
  // "a", U+00E9 and U+20AC, each cut between its two bytes.
  const std::string bytes("a\0\xE9\0\xAC\x20", 6);
  Utf16Decoder decoder;
  std::wstring text;
  for (std::size_t i = 0; i < bytes.size(); ++i) text += decoder.Decode(bytes.substr(i, 1));
  EXPECT_EQ(text, L"a\u00E9\u20AC");
  // A low surrogate alone is no character.
  Utf16Decoder alone;
  EXPECT_EQ(alone.Decode(std::string("\x00\xDC"
                                     "b\0",
                                     4)),
            L"\uFFFDb");
  // A pair is one character, in UTF-8 too.
  Utf16Decoder pair;
  EXPECT_EQ(EncodeUtf8(pair.Decode(std::string("\x3D\xD8\x80\xDE", 4))), "\xF0\x9F\x9A\x80");
}

TEST(Escaped, KeepsAMessageOnOneLineAndNamesEachByteThatIsNoText) {
  EXPECT_EQ(Escaped(L"a\tb\nc\x7F"), L"a\\x09b\\x0ac\\x7f");
  EXPECT_EQ(Escaped(L"\u0085"), L"\\u0085");  // C1, which some terminals act on
  EXPECT_EQ(Escaped(DecodeUtf8("\xFF")), L"\\xff");
  EXPECT_EQ(Bracketed(L"S\n"), L"[S\\x0a]");
  EXPECT_EQ(QuotedUtf8("Cr\xC3\xA8me"), "\"Cr\xC3\xA8me\"");
}

}  // namespace
}  // namespace text
