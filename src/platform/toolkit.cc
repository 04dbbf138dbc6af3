// The toolkit's calls, the same on every system; loading the library is the system's part.
#include "platform/toolkit.h"

#include <string_view>
#include <tuple>

#include "platform/function_cast.h"
#include "platform/report.h"
#include "stkit/stkit432.h"
#include "text/ansi.h"
#include "text/utf8.h"

namespace pindrel {
namespace {

using CreateShellFolderFunction = decltype(&fCreateShellFolder);
using CreateShellLinkFunction = decltype(&fCreateShellLink);
using CreateShellFolderWideFunction = decltype(&fCreateShellFolderW);
using CreateShellLinkWideFunction = decltype(&fCreateShellLinkW);
using SetCallOptionsFunction = decltype(&stkitSetCallOptions);
using SetLinkValuesFunction = decltype(&stkitSetLinkValues);
using LinkStatesFunction = decltype(&stkitLinkStates);
using RemoveLinkFunction = decltype(&stkitRemoveLink);

// The texts of the calls beyond the two original ones travel as UTF-8 (kStkitUtf8), whole.
using text::DecodeUtf8;
using text::EncodeUtf8;

// A link's values as the toolkit takes them, kept while it reads them.
class ValueTexts {
 public:
  explicit ValueTexts(const Toolkit::LinkValues& values)
      : texts_{EncodeUtf8(values.icon),           EncodeUtf8(values.description),
               EncodeUtf8(values.keywords),       EncodeUtf8(values.arguments),
               EncodeUtf8(values.working_folder), EncodeUtf8(values.terminal)} {}
  StkitLinkValues Given() const {
    return {texts_[0].c_str(), texts_[1].c_str(), texts_[2].c_str(),
            texts_[3].c_str(), texts_[4].c_str(), texts_[5].c_str()};
  }

 private:
  std::string texts_[6];
};

void AddLink(void* context, const char* section, const char* folder, const char* title,
             const char* location, const char* file, const char* owner) {
  static_cast<std::vector<Toolkit::Link>*>(context)->push_back(
      {DecodeUtf8(section), DecodeUtf8(folder), DecodeUtf8(title), DecodeUtf8(location),
       DecodeUtf8(file), DecodeUtf8(owner)});
}

}  // namespace

int Toolkit::CreateShellFolder(const std::wstring& group) {
  int made = 0;
  if (!text::FirstOutsideAnsi(group)) {
    const auto call = FunctionCast<CreateShellFolderFunction>(Function("fCreateShellFolder"));
    made = call ? call(text::ToAnsi(group).c_str()) : 0;
  } else {
    const auto call = FunctionCast<CreateShellFolderWideFunction>(Function("fCreateShellFolderW"));
    made = call ? call(group.c_str()) : 0;
  }
  if (made == 0) failed_ = true;
  return made;
}

int Toolkit::CreateShellLink(const std::wstring& folder, const std::wstring& title,
                             const std::wstring& location, const std::wstring& arguments) {
  int made = 0;
  if (!text::FirstOutsideAnsi(folder + title + location + arguments)) {
    const auto call = FunctionCast<CreateShellLinkFunction>(Function("fCreateShellLink"));
    made = call ? call(text::ToAnsi(folder).c_str(), text::ToAnsi(title).c_str(),
                       text::ToAnsi(location).c_str(), text::ToAnsi(arguments).c_str())
                : 0;
  } else {
    const auto call = FunctionCast<CreateShellLinkWideFunction>(Function("fCreateShellLinkW"));
    made = call ? call(folder.c_str(), title.c_str(), location.c_str(), arguments.c_str()) : 0;
  }
  if (made == 0) failed_ = true;
  return made;
}

void Toolkit::SetCallOptions(const CallOptions& options) {
  // The same options again (a section's link after its group) go on with the calls before: what
  // those said is not said again.
  const auto call = [](const CallOptions& o) {
    return std::tie(o.flags, o.section, o.owner, o.data_dir, o.config_dir, o.root, o.journal,
                    o.journal_context);
  };
  if (sent_ && call(options) == call(options_)) {
    if (options.values != options_.values) SetValues(options.values);
    return;
  }
  options_ = options;
  SendOptions();
}

void Toolkit::SetValues(const LinkValues& values) {
  options_.values = values;
  if (!sent_) return SendOptions();
  const auto function = FunctionCast<SetLinkValuesFunction>(Function("stkitSetLinkValues"));
  const ValueTexts texts(values);
  const StkitLinkValues given = texts.Given();
  if (!function || function(&given) == 0) failed_ = true;
}

void Toolkit::SendOptions() {
  const auto function = FunctionCast<SetCallOptionsFunction>(Function("stkitSetCallOptions"));
  if (!function) {
    failed_ = true;
    return;
  }
  const std::string section = EncodeUtf8(options_.section), owner = EncodeUtf8(options_.owner),
                    data = EncodeUtf8(options_.data_dir), config = EncodeUtf8(options_.config_dir),
                    root = EncodeUtf8(options_.root);
  const ValueTexts values(options_.values);
  const StkitCallOptions given = {sizeof(StkitCallOptions),
                                  options_.flags | kStkitUtf8,
                                  section.c_str(),
                                  values.Given(),
                                  owner.c_str(),
                                  data.c_str(),
                                  config.c_str(),
                                  root.c_str(),
                                  options_.journal,
                                  options_.journal_context};
  sent_ = true;
  if (function(&given) == 0) {
    sent_ = false;
    Report(
        L"the setup toolkit does not take the options of this pindrel: install the two "
        L"together again");
    lacks_function_ = true;
    failed_ = true;
  }
}

void* Toolkit::Function(const char* name) {
  // Every call the program makes is looked up when the first is needed, in the order of the
  // interface: a toolkit that lacks one is unusable, said once, for the first it lacks.
  static constexpr const char* kCalls[] = {
      "fCreateShellFolder",  "fCreateShellLink",   "fCreateShellFolderW", "fCreateShellLinkW",
      "stkitSetCallOptions", "stkitSetLinkValues", "stkitLinkStates",     "stkitRemoveLink"};
  if (functions_.empty() && !unusable()) {
    for (const char* call : kCalls) {
      void* function = LookUp(call);
      if (!function) {
        functions_.clear();
        break;
      }
      functions_.emplace(call, function);
    }
  }
  const auto known = functions_.find(std::string_view(name));
  return known == functions_.end() ? nullptr : known->second;
}

bool Toolkit::LinkStates(std::vector<Query>* queries, std::vector<Link>* links) {
  const auto function = FunctionCast<LinkStatesFunction>(Function("stkitLinkStates"));
  // The texts, kept while the call reads them.
  std::vector<std::string> texts;
  texts.reserve(queries->size() * 4);
  std::vector<ValueTexts> values;
  values.reserve(queries->size());
  std::vector<StkitLinkQuery> asked;
  for (const Query& query : *queries) {
    texts.push_back(EncodeUtf8(query.section));
    for (const std::wstring* text : {&query.folder, &query.title, &query.location}) {
      texts.push_back(EncodeUtf8(*text));
    }
    values.emplace_back(query.values);
    const std::string* at = &texts[texts.size() - 4];
    asked.push_back(
        {at[0].c_str(), at[1].c_str(), at[2].c_str(), at[3].c_str(), values.back().Given(), 0});
  }
  if (!function || function(asked.data(), static_cast<int>(asked.size()), links ? AddLink : nullptr,
                            links) != 0) {
    failed_ = true;
    return false;
  }
  for (std::size_t i = 0; i < asked.size(); ++i) (*queries)[i].state = asked[i].state;
  return true;
}

int Toolkit::RemoveLink(const std::wstring* folder, const std::wstring* title) {
  const auto function = FunctionCast<RemoveLinkFunction>(Function("stkitRemoveLink"));
  if (!function) return -1;
  const std::string folder_text = folder ? EncodeUtf8(*folder) : "";
  const std::string title_text = title ? EncodeUtf8(*title) : "";
  return function(folder ? folder_text.c_str() : nullptr, title ? title_text.c_str() : nullptr);
}

}  // namespace pindrel
