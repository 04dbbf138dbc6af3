// Conversion between wide texts and the locale's charset: lossless, and cut only between
// characters.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "text/ansi.h"
#include "text/utf8.h"

namespace pindrel {
namespace {

// Checks the charset conversions under UTF-8, "C" and Latin-1 locales. They depend on LC_CTYPE,
// which the whole process shares, so each test sets it before converting and TearDown puts C.UTF-8
// back for the next. The Latin-1 test is skipped where that locale can be neither found nor built.
class LocaleTest : public testing::Test {
 protected:
  void TearDown() override { std::setlocale(LC_CTYPE, "C.UTF-8"); }

  // Switches LC_CTYPE to a Latin-1 locale, compiling one when the system has none.
  static bool UseLatin1() {
    if (std::setlocale(LC_CTYPE, "en_US.ISO-8859-1")) return true;
    const std::string dir = testing::TempDir() + "pindrel-locales";
    const std::string command = "mkdir -p '" + dir + "' && localedef -i en_US -f ISO-8859-1 '" +
                                dir + "/en_US.ISO-8859-1' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return false;
    // The C library searches LOCPATH when a locale is set, so this must come before the second
    // setlocale.
    setenv("LOCPATH", dir.c_str(), 1);
    return std::setlocale(LC_CTYPE, "en_US.ISO-8859-1") != nullptr;
  }
};

TEST_F(LocaleTest, Utf8RoundTripKeepsEveryByte) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::string all;
  for (int i = 1; i < 256; ++i) all.push_back(static_cast<char>(i));
  for (const std::string& bytes :
       {std::string("Caf\xC3\xA9 \xF0\x9F\x98\x80"), all,
        std::string("\xED\xA0\x80 \xC0\xAF \xF4\x90\x80\x80 \xE2\x82")}) {
    EXPECT_EQ(text::ToAnsi(text::FromAnsi(bytes)), bytes);
  }
  EXPECT_EQ(text::FromAnsi("Caf\xC3\xA9"), L"Caf\u00E9");
  EXPECT_EQ(text::FromAnsi("\xFF"), std::wstring(1, wchar_t{0xDCFF}));
}

TEST_F(LocaleTest, PosixLocaleCountsAsUtf8) {
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(text::FromAnsi("\xC3\xA9"), L"\u00E9");
  EXPECT_EQ(text::ToAnsi(L"\u00E9"), "\xC3\xA9");
}

TEST_F(LocaleTest, OtherCharsetsConvertAndKeepInvalidBytes) {
  if (!UseLatin1()) GTEST_SKIP() << "no Latin-1 locale can be made here";
  EXPECT_EQ(text::FromAnsi("Caf\xE9"), L"Caf\u00E9");
  EXPECT_EQ(text::ToAnsi(L"Caf\u00E9"), "Caf\xE9");
  EXPECT_EQ(text::ToAnsi(L"\u65E5"), "?");  // not in the charset
  EXPECT_EQ(text::AnsiToUtf8("Caf\xE9"), "Caf\xC3\xA9");
  EXPECT_TRUE(text::IsValidAnsi("\xE9"));
}

TEST_F(LocaleTest, WholeCharacterPrefixNeverSplitsACharacter) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const struct {
    std::string bytes;
    std::size_t limit, prefix;
  } cases[] = {
      {"abc", 5, 3},           {"ab\xC3\xA9", 3, 2},
      {"ab\xC3\xA9", 4, 4},    {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 7, 4},
      {"a\xFF\xFE\xC3", 3, 3},  // invalid bytes are characters of their own
  };
  for (const auto& c : cases) EXPECT_EQ(text::WholeCharacterPrefix(c.bytes, c.limit), c.prefix);
}

}  // namespace
}  // namespace pindrel
