// The lines for values not found, one lookup after another: what each says, and that a cause of
// a whole file or section is said in full once.
#include "not_found.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/settings_values.h"

namespace pindrel {
namespace {

// Puts a series of failed lookups to one NotFoundTeller and compares each line it gives with the
// full expected text. The teller remembers what it has already said, so a row's expected line
// depends on the rows before it. The fixture gives the test a fresh directory with one settings
// file and one path that is never written.
class NotFound : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the name must be a writable array and not a literal.
    char name[] = "/tmp/pindrel-not-found-XXXXXX";
    directory_ = mkdtemp(name);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::wstring Write(const std::string& bytes) {
    const std::string path = directory_ + "/pindrel.ini";
    std::ofstream(path, std::ios::binary) << bytes;
    // Widening char by char is enough because the path is plain ASCII. The temporary stream above
    // is already closed, so the bytes are on disk.
    return std::wstring(path.begin(), path.end());
  }
  std::wstring Absent() const {
    const std::string path = directory_ + "/absent.ini";
    return std::wstring(path.begin(), path.end());
  }
  std::string directory_;
};

TEST_F(NotFound, SaysEachCauseOnceInFull) {
  const std::wstring file = Write("[XTreme]\ntitel=x\n[Notes]\ntitle=Notes\nfolder=\n[Esc\x1b]\n");
  const std::wstring absent = Absent();
  NotFoundTeller teller;
  const struct {
    std::wstring section, key, file, line;
  } rows[] = {
      {L"S", L"titel", absent, L"\"titel\" in [S] of " + absent + L": there is no such file"},
      {L"S", L"locatie", absent, L"\"locatie\""},
      {L"T", L"titel", absent, L"\"titel\""},  // the whole file is missing, whatever the section
      {L"Xtrem", L"titel", file,
       L"\"titel\" in [Xtrem] of " + file +
           L": no such section (the file has 3 sections; did you mean [XTreme]?)"},
      {L"Xtrem", L"folder", file, L"\"folder\""},
      {L"Notes", L"titel", file,
       L"\"titel\" in [Notes] of " + file +
           L": no such key; \"title\" is not read, the key is \"titel\""},
      {L"Notes", L"locatie", file, L"\"locatie\" in [Notes] of " + file + L": no such key"},
      {L"Notes", L"folder", file, L"\"folder\" in [Notes] of " + file + L": its value is empty"},
      {L"Esc\x1b", L"titel", file, L"\"titel\" in [Esc\\x1b] of " + file + L": no such key"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(teller.Tell(row.section, row.key, row.file, SettingsEncoding(row.file)), row.line);
  }
}

}  // namespace
}  // namespace pindrel
