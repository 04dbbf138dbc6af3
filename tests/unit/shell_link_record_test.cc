// The toolkit's record block in shell link files, on links laid out as the shell writes them.
#include "stkit/windows/shell_link_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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

}  // namespace
}  // namespace stkit
