// The toolkit's exported calls as a program that links it makes them, several times in one
// process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "stkit/stkit432.h"

namespace {

// A menu of its own for the calls: HOME and the XDG base directories, the system's too, in a
// scratch folder; as they were afterwards.
class ScratchMenu {
 public:
  ScratchMenu() {
    char name[] = "/tmp/pindrel-calls-XXXXXX";
    root_ = mkdtemp(name);
    for (const char* variable :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
      const char* value = std::getenv(variable);
      before_.emplace_back(variable, value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("HOME", root_.c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root_ + "/system-data").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root_ + "/system-config").c_str(), 1);
  }
  ~ScratchMenu() {
    for (const auto& [variable, value] : before_) {
      if (value) {
        setenv(variable.c_str(), value->c_str(), 1);
      } else {
        unsetenv(variable.c_str());
      }
    }
    std::system(("rm -rf '" + root_ + "'").c_str());
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> before_;
};

void Record(void* context, const char* action, const char* subject, const char*, const char*) {
  static_cast<std::vector<std::string>*>(context)->push_back(std::string(action) + " " + subject);
}

// Each setting of the options starts what the calls tell anew: a second check of the same link
// hands over every file again, and says its refusal again, as the first did. Between the group's
// call and the link's, with the options left as they are, each is told once.
TEST(ToolkitCalls, EachSettingOfTheOptionsTellsItsCallsAnew) {
  const ScratchMenu menu;
  const std::string entry = menu.root() + "/data/applications/pindrel-/s.desktop";
  std::vector<std::string> rounds[2];
  std::string said[2];
  for (int round = 0; round < 2; ++round) {
    StkitCallOptions options = {sizeof options,
                                kStkitCheckOnly | kStkitUtf8,
                                "S",
                                {},
                                "owner",
                                nullptr,
                                nullptr,
                                nullptr,
                                &Record,
                                &rounds[round]};
    ASSERT_NE(stkitSetCallOptions(&options), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(fCreateShellFolder("..\\..\\out"), 0);
    EXPECT_EQ(fCreateShellLink("..\\..\\out", "T", "/bin/true", ""), 0);
    said[round] = testing::internal::GetCapturedStderr();
    EXPECT_NE(fCreateShellLink("G", "T", "/bin/true", ""), 0);
    const StkitLinkValues values = {"icon-name", nullptr, nullptr, nullptr, nullptr, nullptr};
    ASSERT_NE(stkitSetLinkValues(&values), 0);
    EXPECT_NE(fCreateShellLink("G", "T", "/bin/true", ""), 0);
  }
  EXPECT_EQ(std::count(rounds[0].begin(), rounds[0].end(), "write " + entry), 1);
  EXPECT_EQ(rounds[1], rounds[0]);
  EXPECT_NE(said[0].find("leads out of the Programs folder"), std::string::npos);
  EXPECT_EQ(said[0].find("leads out", said[0].find("leads out") + 1), std::string::npos);
  EXPECT_EQ(said[1], said[0]);
}

}  // namespace
