// The toolkit's record block in shell link files, on links laid out as the shell writes them.
#include "stkit/windows/shell_link_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>

#include "stkit/windows/record_texts.h"

namespace stkit {
namespace {

void Put(std::string* bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes->push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// A link with an item ID list, link information, a working directory and arguments (UTF-16), one
// extra data block of the shell's (a special folder block) and the terminal block.
std::string SampleLink() {
  std::string link;
  Put(&link, 0x4C, 4);
  link.append(16, '\x01');                        // the class ID
  Put(&link, 0x1 | 0x2 | 0x10 | 0x20 | 0x80, 4);  // ID list, link info, two strings, Unicode
  link.append(0x4C - link.size(), '\0');
  Put(&link, 6, 2);
  Put(&link, 4, 2);  // one item of two bytes, then the list's end
  link.append("ab");
  Put(&link, 0, 2);
  Put(&link, 12, 4);
  link.append(8, '\x02');
  for (const char* text : {"C:\\", "-x"}) {
    const std::string s = text;
    Put(&link, static_cast<std::uint32_t>(s.size()), 2);
    for (const char c : s) Put(&link, static_cast<unsigned char>(c), 2);
  }
  Put(&link, 16, 4);
  Put(&link, 0xA0000005, 4);
  link.append(8, '\x03');
  Put(&link, 0, 4);
  return link;
}

TEST(ShellLinkRecord, AddedBeforeTheTerminalBlockAndReadBack) {
  const std::string link = SampleLink();
  EXPECT_EQ(RecordOf(link), std::nullopt);
  const auto with = WithRecord(link, "Made by pindrel\nSection=My App\n");
  ASSERT_TRUE(with);
  EXPECT_EQ(RecordOf(*with), "Made by pindrel\nSection=My App\n");
  // Everything else as it was: the block sits just before the terminal block.
  const std::size_t block = 8 + 31;
  EXPECT_EQ(with->size(), link.size() + block);
  EXPECT_EQ(with->substr(0, link.size() - 4), link.substr(0, link.size() - 4));
  EXPECT_EQ(with->substr(with->size() - 4), std::string(4, '\0'));
  // A second record replaces the first.
  const auto again = WithRecord(*with, "other");
  ASSERT_TRUE(again);
  EXPECT_EQ(RecordOf(*again), "other");
  EXPECT_EQ(again->size(), link.size() + 8 + 5);
}

TEST(ShellLinkRecord, NoWholeLinkIsNeverChanged) {
  const std::string link = *WithRecord(SampleLink(), "record");
  // Every cut of the file, and a file of another kind, is no shell link.
  for (std::size_t size = 0; size < link.size() - 3; ++size) {
    EXPECT_EQ(WithRecord(link.substr(0, size), "x"), std::nullopt) << size;
    EXPECT_EQ(RecordOf(link.substr(0, size)), std::nullopt) << size;
  }
  EXPECT_EQ(RecordOf("[InternetShortcut]\r\nURL=https://example.org/\r\n"), std::nullopt);
  // A block that claims more than the file holds.
  std::string lying = SampleLink();
  lying[lying.size() - 20] = '\x7f';
  EXPECT_EQ(WithRecord(lying, "x"), std::nullopt);
}

// The texts earlier versions wrote are read as they were meant.
TEST(RecordTexts, ReadWhatEarlierVersionsWrote) {
  using Read = std::optional<RecordedLink>;
  const struct {
    std::string_view text;
    Read shortcut, record;
  } cases[] = {
      {"[InternetShortcut]\r\nURL=https://x/\r\nIconFile=C:\\i.ico\r\nIconIndex=0\r\n"
       "[pindrel]\r\nMark=Made by pindrel\r\nSection=My \\App\r\n",
       RecordedLink{"My \\App", "https://x/", std::nullopt, false}, std::nullopt},
      {"[InternetShortcut]\r\nURL=https://x/\r\n[pindrel]\r\nMark=Made by pindrel\r\n",
       RecordedLink{std::nullopt, "https://x/", std::nullopt, false}, std::nullopt},
      // Another program's shortcut, and keys that only end in the names sought.
      {"[InternetShortcut]\r\nURL=https://x/\r\n", std::nullopt, std::nullopt},
      {"[InternetShortcut]\r\nBaseURL=b\r\n[pindrel]\r\nMark=Made by pindrel\r\nxSection=s",
       RecordedLink{std::nullopt, std::nullopt, std::nullopt, false}, std::nullopt},
      {"Made by pindrel\nSection=S\\x41\n", std::nullopt,
       RecordedLink{"S\\x41", std::nullopt, std::nullopt, true}},
      {"Made by pindrel\n", std::nullopt,
       RecordedLink{std::nullopt, std::nullopt, std::nullopt, true}},
      {"Made by someone\nSection=S\n", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto fields = [](const Read& r) {
      return r ? std::tuple(r->section, r->url, r->owner, r->utf8)
               : std::tuple(std::optional<std::string>("none"), std::optional<std::string>(),
                            std::optional<std::string>(), false);
    };
    EXPECT_EQ(fields(ReadInternetShortcutText(c.text)), fields(c.shortcut)) << c.text;
    EXPECT_EQ(fields(ReadShellLinkRecordText(c.text)), fields(c.record)) << c.text;
  }
}

// A section and an owner read back byte for byte, in a text of printable ASCII alone.
TEST(RecordTexts, KeepSectionsAndOwnersWhole) {
  const std::optional<std::string> texts[] = {std::nullopt,
                                              "",
                                              "My App",
                                              "\xCE\xA8"
                                              "1",
                                              "\xF0\x9F\x9A\x80",
                                              "a\\x41\\",
                                              "line\nend\r",
                                              std::string("nul\0in", 6),
                                              "C:\\Users\\Z\xC3\xAB\\pindrel.ini"};
  for (const auto& section : texts) {
    for (const auto& owner : texts) {
      const std::string shortcut = InternetShortcutText("https://x/", "", section, owner);
      const std::string record = ShellLinkRecordText(section, owner);
      for (const auto& read :
           {ReadInternetShortcutText(shortcut), ReadShellLinkRecordText(record)}) {
        ASSERT_TRUE(read);
        EXPECT_EQ(read->section, section);
        EXPECT_EQ(read->owner, owner && !owner->empty() ? owner : std::nullopt);
        EXPECT_TRUE(read->utf8);
      }
      const std::string_view own = std::string_view(shortcut).substr(shortcut.find("[pindrel]"));
      for (const char c : own.substr(0, own.size() - 2)) {
        EXPECT_TRUE((c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n') << shortcut;
      }
    }
  }
  EXPECT_EQ(InternetShortcutText("https://x/", "", "S", "o"),
            "[InternetShortcut]\r\nURL=https://x/\r\n[pindrel]\r\nMark=Made by pindrel\r\n"
            "Section=S\r\nOwner=o\r\n");
}

}  // namespace
}  // namespace stkit
