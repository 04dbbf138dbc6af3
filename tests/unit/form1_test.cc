// The order of events in one run: messages, toolkit calls and the end of the process.
#include "form1.h"

#include <gtest/gtest.h>

#include "recording_platform.h"

namespace pindrel {
namespace {

using Events = std::vector<std::wstring>;

// The separator is made a string of its own because adding a character to a literal would move the
// pointer instead of joining text. The constants below are built from this one, so it must stay
// above them.
const std::wstring kFile = L"/opt/app" + std::wstring(1, kPathSeparator) + L"pindrel.ini";
const std::wstring kReadTitel = L"read [S] titel from " + kFile;
const std::wstring kReadLocatie = L"read [S] locatie from " + kFile;
const std::wstring kReadFolder = L"read [S] folder from " + kFile;

struct RunCase {
  const char* name;
  std::map<std::wstring, std::wstring> section_s;  // key -> value in section "S"
  Events events;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RunCase; failures then show the case's name.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class RunTest : public testing::TestWithParam<RunCase> {};

// The whole list is compared, so an extra or misplaced event fails as surely as a missing one.
TEST_P(RunTest, AsksForWhatTheSettingsSayInOrder) {
  RecordingPlatform platform;
  platform.argument_text = L"S";
  for (const auto& [key, value] : GetParam().section_s) platform.settings[{L"S", key}] = value;
  Form1 form(platform);
  form.Form_Load();
  EXPECT_EQ(platform.events, GetParam().events);
}

// Each missing value brings its message right after its own read, and the remaining reads go on.
// The group is asked for only when there is a folder, but the link always is: without a folder its
// path ends at "Programs\", and missing texts are passed empty. The names become parts of test
// names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunTest,
    testing::Values(
        RunCase{"AllThreePresent",
                {{L"titel", L"Editor"}, {L"locatie", L"/usr/bin/ed"}, {L"folder", L"Tools"}},
                {kReadTitel, kReadLocatie, kReadFolder, L"group Tools",
                 L"link ..\\..\\Start Menu\\Programs\\Tools | Editor | /usr/bin/ed | ", L"end"}},
        RunCase{"SectionMissing",
                {},
                {kReadTitel, L"message not found", kReadLocatie, L"message not found", kReadFolder,
                 L"message not found", L"link ..\\..\\Start Menu\\Programs\\ |  |  | ", L"end"}},
        RunCase{"OnlyFolderMissing",
                {{L"titel", L"Editor"}, {L"locatie", L"/usr/bin/ed"}},
                {kReadTitel, kReadLocatie, kReadFolder, L"message not found",
                 L"link ..\\..\\Start Menu\\Programs\\ | Editor | /usr/bin/ed | ", L"end"}},
        RunCase{"OnlyLocatieMissing",
                {{L"titel", L"Editor"}, {L"folder", L"A\\B"}},
                {kReadTitel, kReadLocatie, L"message not found", kReadFolder, L"group A\\B",
                 L"link ..\\..\\Start Menu\\Programs\\A\\B | Editor |  | ", L"end"}},
        RunCase{"EmptyValueCountsAsMissing",
                {{L"titel", L""}, {L"locatie", L"/x"}, {L"folder", L"G"}},
                {kReadTitel, L"message not found", kReadLocatie, kReadFolder, L"group G",
                 L"link ..\\..\\Start Menu\\Programs\\G |  | /x | ", L"end"}}),
    [](const testing::TestParamInfo<RunCase>& run) { return run.param.name; });

// A value is set under the empty section name, so a lookup would have something to find; the lone
// "end" shows that none is made.
TEST(RunTest, EmptyArgumentTextEndsAtOnce) {
  RecordingPlatform platform;
  platform.settings[{L"", L"titel"}] = L"x";
  Form1 form(platform);
  form.Form_Load();
  EXPECT_EQ(platform.events, Events{L"end"});
}

TEST(RunTest, ArgumentTextIsOneSectionNameBlanksIncluded) {
  RecordingPlatform platform;
  platform.argument_text = L" My  App ";
  Form1 form(platform);
  form.Form_Load();
  EXPECT_EQ(platform.events[0], L"read [ My  App ] titel from " + kFile);
}

// A result of 0 stands for failure here. The link is still tried after the group has failed, and
// the run ends normally.
TEST(RunTest, FailedToolkitCallsDoNotStopTheRun) {
  RecordingPlatform platform;
  platform.argument_text = L"S";
  platform.toolkit_result = 0;
  platform.settings = {
      {{L"S", L"titel"}, L"T"}, {{L"S", L"locatie"}, L"/l"}, {{L"S", L"folder"}, L"G"}};
  Form1 form(platform);
  form.Form_Load();
  EXPECT_EQ(platform.events.back(), L"end");
  EXPECT_EQ(platform.events.end()[-2], L"link ..\\..\\Start Menu\\Programs\\G | T | /l | ");
}

// Of 300 characters 254 come back. The comparison covers the length too, so a NUL or filler left
// at the end would fail.
TEST(ReadIniTest, ValueIsTheBufferUpToItsFirstNul) {
  RecordingPlatform platform;
  platform.settings[{L"S", L"titel"}] = std::wstring(300, L'x');
  Form1 form(platform);
  form.ReadIni(L"S");
  EXPECT_EQ(form.strTitel, std::wstring(254, L'x'));
}

// No setting exists, so the lookup of this key fails. A field is therefore not cleared by a failed
// read, and a second read into the same form can leave an older value standing.
TEST(ReadIniTest, ValueNotFoundKeepsTheFieldAsItWas) {
  RecordingPlatform platform;
  Form1 form(platform);
  form.strLocatie = L"earlier";
  form.ReadIni(L"S");
  EXPECT_EQ(form.strLocatie, L"earlier");
}

}  // namespace
}  // namespace pindrel
