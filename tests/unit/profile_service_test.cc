// The INI reader against small fixture files, one rule per case.
#include "platform/profile_service.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profile_fixtures.h"

namespace pindrel {
namespace {

using namespace std::string_literals;

class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/pindrel-test-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  std::string path_;
};

struct Reading {
  unsigned count;
  std::string value;
};

// A lookup by `service`, which keeps what it read for the lookups that follow.
Reading Read(ProfileService& service, const std::string& file, const char* section, const char* key,
             unsigned size = 255) {
  std::string buffer(size + 1, '\x7f');
  const unsigned count =
      service.GetPrivateProfileStringA(section, key, "", buffer.data(), size, file.c_str());
  return {count, std::string(buffer.c_str())};
}

// A lookup by a service of its own.
Reading Read(const std::string& file, const char* section, const char* key, unsigned size = 255) {
  ProfileService service;
  return Read(service, file, section, key, size);
}

class ProfileRules : public testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() { std::setlocale(LC_CTYPE, "C.UTF-8"); }
};

TEST_P(ProfileRules, FindsWhatWindowsFinds) {
  TempDir dir;
  const Case& c = GetParam();
  const Reading got = Read(dir.Write("pindrel.ini", c.file), c.section.c_str(), c.key.c_str());
  if (c.value) {
    EXPECT_EQ(got.value, *c.value);
    EXPECT_EQ(got.count, c.value->size());
  } else {
    EXPECT_EQ(got.count, 0u);
    EXPECT_EQ(got.value, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ProfileRules, testing::ValuesIn(LoadCases()),
                         [](const testing::TestParamInfo<Case>& fixture) {
                           return fixture.param.name;
                         });

TEST(ProfileFixtures, AreAllLoaded) { EXPECT_GE(LoadCases().size(), 40u); }

TEST(ProfileLimits, LongValueIsCutToTheBuffer) {
  TempDir dir;
  const std::string file = dir.Write("p.ini", "[a]\nk=" + std::string(300, 'v') + "\n");
  const Reading got = Read(file, "a", "k");
  EXPECT_EQ(got.count, 254u);
  EXPECT_EQ(got.value, std::string(254, 'v'));
}

TEST(ProfileLimits, CutNeverSplitsACharacter) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  TempDir dir;
  // 253 ASCII bytes, then a two-byte character that would end at byte 255.
  const std::string file = dir.Write("p.ini", "[a]\nk=" + std::string(253, 'v') + "\xC3\xA9x\n");
  const Reading got = Read(file, "a", "k");
  EXPECT_EQ(got.count, 253u);
  EXPECT_EQ(got.value, std::string(253, 'v'));
}

TEST(ProfileLimits, NoLineLengthLimit) {
  TempDir dir;
  const std::string file =
      dir.Write("p.ini", "[a]\n" + std::string(1 << 20, 'z') + "=1\n[" + std::string(200000, ' ') +
                             "a\t]\nk=" + std::string(1 << 20, ' ') + "x\n");
  EXPECT_EQ(Read(file, "a", "k").count, 0u);  // the second [a] is never searched
  const std::string single = dir.Write(
      "q.ini", "[" + std::string(1 << 20, ' ') + "a]\nk= " + std::string(1 << 20, ' ') + "x\n");
  EXPECT_EQ(Read(single, "a", "k").value, "x");
}

TEST(ProfileLimits, QuotesAroundACutValueAreStillRemoved) {
  TempDir dir;
  const std::string file = dir.Write("p.ini", "[a]\nk=\"" + std::string(400, 'q') + "\"\n");
  EXPECT_EQ(Read(file, "a", "k").value, std::string(254, 'q'));
}

TEST(ProfileLookups, FollowingLookupsInASectionStartAtItsHeader) {
  TempDir dir;
  ProfileService service;
  const std::string before = "[a]\nk=old\n";
  const std::string file = dir.Write("p.ini", before + "[s]\nk=1\nj=2\n[t]\nm=3\n");
  EXPECT_EQ(Read(service, file, "s", "k").value, "1");
  // Same size and time, other bytes before the section: a lookup that starts at the header
  // cannot see them.
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << "[s]\nk=new\n";
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_EQ(Read(service, file, "s", "j").value, "2");
  EXPECT_EQ(Read(service, file, "s", "m").count, 0u);
  EXPECT_EQ(Read(service, file, "S", "k").value, "new");  // another name: read from the start
}

TEST(ProfileLookups, AChangedFileIsReadAnew) {
  TempDir dir;
  ProfileService service;
  const std::string file = dir.Write("p.ini", "[s]\nk=1\n");
  EXPECT_EQ(Read(service, file, "s", "k").value, "1");
  EXPECT_EQ(Read(service, file, "none", "k").count, 0u);
  dir.Write("p.ini", "[x]\n[none]\nk=22\n");
  EXPECT_EQ(Read(service, file, "none", "k").value, "22");
  dir.Write("p.ini", "[none]\nk=333\n");
  EXPECT_EQ(Read(service, file, "none", "k").value, "333");
}

TEST(ProfileLookups, ARunKeepsItsFirstVersionAndNoOtherServiceSeesIt) {
  TempDir dir;
  const std::string file = dir.Write("p.ini", "[s]\nk=1\nj=2\n");
  ProfileService run;
  run.KeepOneVersion({"k", "j"}, 255);
  EXPECT_EQ(Read(run, file, "s", "k").value, "1");
  dir.Write("p.ini", "[s]\nk=10\nj=20\n");
  EXPECT_EQ(Read(run, file, "s", "j").value, "2");  // the version it read first
  EXPECT_EQ(Read(file, "s", "j").value, "20");      // another service reads the file as it is
  ProfileService next;
  EXPECT_EQ(Read(next, file, "s", "k").value, "10");
}

// The descriptors this process has open.
std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

TEST(ProfileLookups, OnlyARunsKeptFileHoldsTheSettingsOpenAndOnlyWhileItLives) {
  TempDir dir;
  const std::string file = dir.Write("p.ini", "[s]\nk=1\n");
  const std::size_t before = OpenDescriptors();
  EXPECT_EQ(Read(file, "s", "k").value, "1");
  EXPECT_TRUE(ini::HasSection("s", file));
  EXPECT_EQ(OpenDescriptors(), before);  // a reader of its own leaves nothing open
  {
    ini::KeptFile kept;
    ProfileService first(&kept), second(&kept);
    EXPECT_EQ(Read(first, file, "s", "k").value, "1");
    EXPECT_TRUE(ini::HasSection("s", file, &kept));
    EXPECT_EQ(Read(second, file, "s", "k").value, "1");
    EXPECT_EQ(OpenDescriptors(), before + 1);  // one opening for all the run's readers
    EXPECT_EQ(Read(file, "s", "k").value, "1");
    EXPECT_EQ(OpenDescriptors(), before + 1);  // and none taken over by another reader
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(ProfileFailures, MissingFileAndDirectoryGiveTheDefault) {
  TempDir dir;
  char buffer[8];
  EXPECT_EQ(GetPrivateProfileStringA("a", "k", "dflt", buffer, sizeof buffer,
                                     (dir.path() + "/none.ini").c_str()),
            4u);
  EXPECT_STREQ(buffer, "dflt");
  EXPECT_EQ(Read(dir.path(), "a", "k").count, 0u);
}

TEST(ProfileFailures, DefaultIsCutToTheBufferToo) {
  char buffer[4];
  EXPECT_EQ(GetPrivateProfileStringA("a", "k", "default", buffer, sizeof buffer, "/nonexistent"),
            3u);
  EXPECT_STREQ(buffer, "def");
}

}  // namespace
}  // namespace pindrel
