// A stand-in for the platform that answers from a table of settings and records, in order, what
// the run asked of it.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace pindrel {

// Lets a run be tested without touching the system: a test fills in the public fields, hands the
// object over and then compares events with the calls it expects. Reads are answered from
// settings, and both toolkit calls return toolkit_result. Reads, messages, toolkit calls and the
// end go into one list, so their order relative to each other can be checked.
class RecordingPlatform : public Platform {
 public:
  std::wstring argument_text;
  std::wstring directory = L"/opt/app";
  std::map<std::pair<std::wstring, std::wstring>, std::wstring> settings;  // (section, key)
  int toolkit_result = 1;
  std::vector<std::wstring> events;  // what the run asked for, in order

  std::wstring ArgumentText() override { return argument_text; }
  std::wstring ExecutableDirectory() override { return directory; }
  void ShowMessage(const std::wstring& text) override { events.push_back(L"message " + text); }
  unsigned GetPrivateProfileStringA(const std::wstring& section, const std::wstring& key,
                                    const std::wstring& default_value, std::wstring& buffer,
                                    unsigned size, const std::wstring& file) override {
    // Recorded before the lookup, so a read that falls back to the default is listed too.
    events.push_back(L"read [" + section + L"] " + key + L" from " + file);
    const auto it = settings.find({section, key});
    std::wstring value = it == settings.end() ? default_value : it->second;
    // Room is kept for the NUL, so size must be at least 1: with size 4, "default" becomes "def"
    // and the count is 3.
    value.resize(std::min<std::size_t>(value.size(), size - 1));
    buffer.replace(0, value.size() + 1, value + L'\0');
    return static_cast<unsigned>(value.size());
  }
  int fCreateShellFolder(const std::wstring& group) override {
    events.push_back(L"group " + group);
    return toolkit_result;
  }
  int fCreateShellLink(const std::wstring& folder, const std::wstring& title,
                       const std::wstring& location, const std::wstring& arguments) override {
    events.push_back(L"link " + folder + L" | " + title + L" | " + location + L" | " + arguments);
    return toolkit_result;
  }
  // Unlike a real end, this returns to the caller.
  void EndProcess() override { events.push_back(L"end"); }
};

}  // namespace pindrel
