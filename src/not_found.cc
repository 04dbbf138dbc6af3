// The lines for values that were not found.
#include "not_found.h"

#include "ini/settings_file.h"
#include "platform/settings_values.h"
#include "settings.h"
#include "text/ansi.h"
#include "text/escape.h"
#include "text/utf8.h"

namespace pindrel {
namespace {

using text::Bracketed;
using text::Escaped;
using text::Quoted;

// True when the current directory holds a pindrel.ini other than `file`: a user may have put the
// settings there.
bool OtherSettingsHere(const std::wstring& file) {
  const ini::SettingsFile here(ini::SettingsPath(kSettingsFileName));
  if (here.access() != ini::Access::kOk) return false;
  const ini::SettingsFile settings(ini::SettingsPath(file));
  return settings.access() != ini::Access::kOk ||
         here.identity().device != settings.identity().device ||
         here.identity().inode != settings.identity().inode;
}

}  // namespace

std::wstring Reason(const LookupFailure& failure, const std::string& key, ini::Encoding encoding) {
  using Cause = LookupFailure::Cause;
  switch (failure.cause) {
    case Cause::kNoFile:
      return L"there is no such file";
    case Cause::kUnreadable:
      return L"the file cannot be read: " + text::FromAnsi(failure.why);
    case Cause::kNotPlainFile:
      return L"it is not a plain file";
    case Cause::kNoSection: {
      std::wstring reason = L"no such section (the file has " + std::to_wstring(failure.sections) +
                            (failure.sections == 1 ? L" section" : L" sections");
      for (std::size_t i = 0; i < failure.nearest.size(); ++i) {
        reason += (i == 0                            ? L"; did you mean "
                   : i + 1 == failure.nearest.size() ? L" or "
                                                     : L", ") +
                  Bracketed(SettingsText(failure.nearest[i], encoding));
      }
      return reason + (failure.nearest.empty() ? L")" : L"?)");
    }
    case Cause::kNoKey:
      if (failure.instead.empty()) return L"no such key";
      return L"no such key; " + Quoted(SettingsText(failure.instead, encoding)) +
             L" is not read, the key is " + Quoted(text::FromAnsi(key));
    case Cause::kEmptyValue:
      return L"its value is empty";
    case Cause::kUnknown:
      break;
  }
  return L"";
}

const LookupFailure& NotFoundTeller::Diagnose(const std::wstring& section, const std::wstring& key,
                                              const std::wstring& file, ini::Encoding encoding) {
  if (last_.empty() || last_file_ != file || last_section_ != section) {
    std::vector<std::string> keys;
    for (const wchar_t* known : kSectionKeys) keys.push_back(text::ToAnsi(known));
    last_ = DiagnoseLookups(SettingsBytes(section, encoding), keys, ini::SettingsPath(file), kept_);
    last_file_ = file;
    last_section_ = section;
  }
  for (std::size_t i = 0; i < std::size(kSectionKeys); ++i) {
    if (key == kSectionKeys[i]) return last_[i];
  }
  static const LookupFailure unknown;  // no key of a section's
  return unknown;
}

std::wstring NotFoundTeller::Tell(const std::wstring& section, const std::wstring& key,
                                  const std::wstring& file, ini::Encoding encoding) {
  using Cause = LookupFailure::Cause;
  const std::string ansi_key = text::ToAnsi(key);
  const LookupFailure& failure = Diagnose(section, key, file, encoding);
  const bool whole_file = failure.cause == Cause::kNoFile || failure.cause == Cause::kUnreadable ||
                          failure.cause == Cause::kNotPlainFile;
  if (whole_file || failure.cause == Cause::kNoSection) {
    const std::wstring cause = std::to_wstring(static_cast<int>(failure.cause)) + L"|" + file +
                               (whole_file ? L"" : L"|" + section);
    if (!told_.insert(cause).second) return Quoted(key);
  }
  std::wstring line = Quoted(key) + L" in " + Bracketed(section) + L" of " + Escaped(file);
  const std::wstring reason = Reason(failure, ansi_key, encoding);
  if (!reason.empty()) line += L": " + reason;
  if (failure.cause == Cause::kNoFile && OtherSettingsHere(file)) {
    line += L"; the pindrel.ini in the current directory is not read, only the one beside pindrel";
  }
  return line;
}

}  // namespace pindrel
