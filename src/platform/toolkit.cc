// The toolkit's calls, the same on every system; loading the library is the system's part.
#include "platform/toolkit.h"

#include <string_view>

#include "platform/function_cast.h"
#include "stkit/stkit432.h"
#include "text/ansi.h"

namespace pindrel {
namespace {

using CreateShellFolderFunction = decltype(&fCreateShellFolder);
using CreateShellLinkFunction = decltype(&fCreateShellLink);
using SetOptionsFunction = decltype(&stkitSetOptions);
using SetIconFunction = decltype(&stkitSetIcon);
using SetJournalFunction = decltype(&stkitSetJournal);
using SetTargetFunction = decltype(&stkitSetTarget);
using LinkStateFunction = decltype(&stkitLinkState);
using LinkStatesFunction = decltype(&stkitLinkStates);
using RemoveLinkFunction = decltype(&stkitRemoveLink);
using ListLinksFunction = decltype(&stkitListLinks);
using ListOwnedLinksFunction = decltype(&stkitListOwnedLinks);
using SetOwnerFunction = decltype(&stkitSetOwner);

void AddLink(void* context, const char* section, const char* folder, const char* title,
             const char* location, const char* file) {
  static_cast<std::vector<Toolkit::Link>*>(context)->push_back(
      {text::FromAnsi(section), text::FromAnsi(folder), text::FromAnsi(title),
       text::FromAnsi(location), text::FromAnsi(file), L""});
}

void AddOwnedLink(void* context, const char* section, const char* folder, const char* title,
                  const char* location, const char* file, const char* owner) {
  AddLink(context, section, folder, title, location, file);
  static_cast<std::vector<Toolkit::Link>*>(context)->back().owner = text::FromAnsi(owner);
}

}  // namespace

int Toolkit::CreateShellFolder(const std::wstring& group) {
  const auto function = FunctionCast<CreateShellFolderFunction>(Function("fCreateShellFolder"));
  const int made = function ? function(text::ToAnsi(group).c_str()) : 0;
  if (made == 0) failed_ = true;
  return made;
}

int Toolkit::CreateShellLink(const std::wstring& folder, const std::wstring& title,
                             const std::wstring& location, const std::wstring& arguments) {
  const auto function = FunctionCast<CreateShellLinkFunction>(Function("fCreateShellLink"));
  const int made = function
                       ? function(text::ToAnsi(folder).c_str(), text::ToAnsi(title).c_str(),
                                  text::ToAnsi(location).c_str(), text::ToAnsi(arguments).c_str())
                       : 0;
  if (made == 0) failed_ = true;
  return made;
}

void Toolkit::SetOptions(int options, const std::wstring& section) {
  const auto function = FunctionCast<SetOptionsFunction>(Function("stkitSetOptions", false));
  if (function) function(options, text::ToAnsi(section).c_str());
}

void Toolkit::SetIcon(const std::wstring& icon) {
  const auto function = FunctionCast<SetIconFunction>(Function("stkitSetIcon", false));
  if (function) function(text::ToAnsi(icon).c_str());
}

void Toolkit::SetOwner(const std::wstring& owner) {
  const auto function = FunctionCast<SetOwnerFunction>(Function("stkitSetOwner", false));
  if (function) function(text::ToAnsi(owner).c_str());
}

void Toolkit::SetTarget(const std::wstring& data, const std::wstring& config,
                        const std::wstring& root) {
  const bool given = !data.empty() || !config.empty() || !root.empty();
  const auto function = FunctionCast<SetTargetFunction>(Function("stkitSetTarget", given));
  if (function) {
    function(text::ToAnsi(data).c_str(), text::ToAnsi(config).c_str(), text::ToAnsi(root).c_str());
  } else if (given) {
    failed_ = true;
  }
}

void Toolkit::SetJournal(FileVisitor take, void* context) {
  const auto function = FunctionCast<SetJournalFunction>(Function("stkitSetJournal"));
  if (function) {
    function(take, context);
  } else {
    failed_ = true;
  }
}

void* Toolkit::Function(const char* name, bool required) {
  if (const auto known = functions_.find(std::string_view(name)); known != functions_.end()) {
    return known->second;
  }
  void* function = LookUp(name, required);
  if (function) functions_.emplace(name, function);
  return function;
}

int Toolkit::LinkState(const std::wstring& folder, const std::wstring& title,
                       const std::wstring& location) {
  const auto function = FunctionCast<LinkStateFunction>(Function("stkitLinkState"));
  return function ? function(text::ToAnsi(folder).c_str(), text::ToAnsi(title).c_str(),
                             text::ToAnsi(location).c_str(), "")
                  : -1;
}

bool Toolkit::LinkStates(std::vector<Query>* queries) {
  const auto function = FunctionCast<LinkStatesFunction>(Function("stkitLinkStates", false));
  if (!function) return false;
  // The texts in ANSI form, kept while the call reads them.
  std::vector<std::string> texts;
  texts.reserve(queries->size() * 5);
  std::vector<StkitLinkQuery> asked;
  for (const Query& query : *queries) {
    for (const std::wstring* text :
         {&query.section, &query.folder, &query.title, &query.location, &query.icon}) {
      texts.push_back(text::ToAnsi(*text));
    }
    const std::string* at = &texts[texts.size() - 5];
    asked.push_back({at[0].c_str(), at[1].c_str(), at[2].c_str(), at[3].c_str(), at[4].c_str(), 0});
  }
  if (function(asked.data(), static_cast<int>(asked.size())) != 0) {
    failed_ = true;
    for (Query& query : *queries) query.state = -1;
    return true;
  }
  for (std::size_t i = 0; i < asked.size(); ++i) (*queries)[i].state = asked[i].state;
  return true;
}

int Toolkit::RemoveLink(const std::wstring* folder, const std::wstring* title) {
  const auto function = FunctionCast<RemoveLinkFunction>(Function("stkitRemoveLink"));
  if (!function) return -1;
  const std::string folder_text = folder ? text::ToAnsi(*folder) : "";
  const std::string title_text = title ? text::ToAnsi(*title) : "";
  return function(folder ? folder_text.c_str() : nullptr, title ? title_text.c_str() : nullptr);
}

int Toolkit::ListLinks(std::vector<Link>* links) {
  if (const auto owned =
          FunctionCast<ListOwnedLinksFunction>(Function("stkitListOwnedLinks", false))) {
    return owned(AddOwnedLink, links);
  }
  const auto function = FunctionCast<ListLinksFunction>(Function("stkitListLinks"));
  return function ? function(AddLink, links) : -1;
}

}  // namespace pindrel
