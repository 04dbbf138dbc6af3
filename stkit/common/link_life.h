// The life of the toolkit's links, the same on every system: a link made (the section's earlier
// link of another title or folder going once it is in place), looked at, removed, listed, each
// from what the menu's files say at that moment. A system's store says where its links are kept
// and how each step touches them.
#pragma once

#include <algorithm>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stkit/common/options.h"
#include "stkit/common/report.h"
#include "stkit/common/request.h"
#include "stkit/stkit432.h"
#include "text/ansi.h"
#include "text/ascii.h"

namespace stkit {

/// A link of the toolkit's as the life cycle hands it to stkitLinkStates's visitor, in the
/// locale's charset.
struct ListedLink {
  std::string section, folder, title, location, file, owner;
};

/// What a system keeps links in. `Plan` is a link as a call would make it now, `Found` one that
/// is there. Each member reports what fails.
template <typename S>
concept LinkStore = requires(S store, CallText text, const typename S::Plan& plan,
                             const typename S::Found& found, bool* ok) {
  /// The link that fCreateShellLink(folder, title, location, arguments) makes; nothing when it
  /// is refused.
  { store.PlanLink(text, text, text, text) } -> std::same_as<std::optional<typename S::Plan>>;
  /// Writes the planned link (with check_only, tells what it would write).
  { store.Write(plan) } -> std::same_as<bool>;
  /// Every link of the toolkit's in the options' menu; *ok false when it cannot be read.
  { store.Links(ok) } -> std::same_as<std::vector<typename S::Found>>;
  /// The section a link records, or none.
  { store.RecordedSection(found) } -> std::same_as<std::optional<std::string>>;
  /// True when the link is the planned one's file; AtPlace: at its place, whatever it opens.
  { store.SameFile(found, plan) } -> std::same_as<bool>;
  { store.AtPlace(found, plan) } -> std::same_as<bool>;
  /// True when the link holds what writing the plan would write.
  { store.Unchanged(found, plan) } -> std::same_as<bool>;
  { store.Remove(found) } -> std::same_as<bool>;
  { store.PathOf(found) } -> std::same_as<std::string>;
  { store.Describe(found) } -> std::same_as<ListedLink>;
  /// Where the links are, for a message.
  { store.Where() } -> std::same_as<std::string>;
  /// A location that any link may have, for a link looked for by its folder and title alone.
  { S::kAnyLocation } -> std::convertible_to<const char*>;
};

/// True when `recorded` (as a link records it) is the section `section`: compared as lookups
/// compare section names, ignoring ASCII case.
inline bool SameSection(const std::string& recorded, const std::string& section) {
  return text::EqualsIgnoringAsciiCase(recorded, section);
}

/// The links of `section` in `store`: those recorded for it, and when one records no section, the
/// link at `place`'s place; in the order the menu lists them. A store that finds them by the names
/// it gives them (NamedLinks) is asked; any other store's links are read whole.
template <LinkStore S>
std::vector<typename S::Found> SectionLinks(S& store, const std::optional<std::string>& section,
                                            const typename S::Plan* place, bool* ok) {
  if constexpr (requires { store.NamedLinks(section, place, ok); }) {
    return store.NamedLinks(section, place, ok);
  } else {
    std::vector<typename S::Found> found;
    for (auto& link : store.Links(ok)) {
      const auto recorded = store.RecordedSection(link);
      if (recorded ? section && SameSection(*recorded, *section)
                   : place && store.AtPlace(link, *place)) {
        found.push_back(std::move(link));
      }
    }
    return found;
  }
}

/// The owner `recorded` when it is another's than the calls': a link of an earlier version records
/// none and is anyone's, and so is one whose owner is a settings file that is gone (`gone`), so
/// that a settings file that moved takes its entries along. For a store's ForeignOwner.
template <typename Gone>
std::optional<std::string> OwnerOtherThanCallers(const std::optional<std::string>& recorded,
                                                 const Gone& gone) {
  if (!recorded || recorded->empty() || *recorded == CurrentOptions().owner.value_or("") ||
      gone(*recorded)) {
    return std::nullopt;
  }
  return recorded;
}

/// The line that refuses to touch `link`, when another owner's it is (ForeignOwner); nothing when
/// the caller may change it, or the store records no owners.
template <LinkStore S>
std::optional<std::string> OwnerRefusal(S& store, const typename S::Found& link) {
  if constexpr (requires { store.ForeignOwner(link); }) {
    if (const auto owner = store.ForeignOwner(link)) {
      return LeftAloneLine(store.PathOf(link),
                           " is the link of [" + store.RecordedSection(link).value_or("") +
                               "] that " + Quoted(*owner) +
                               " made; to change or remove it, give that owner (pindrel --owner " +
                               Quoted(*owner) + ")");
    }
  }
  return std::nullopt;
}

/// For a call that writes, once what it was asked is known to be sound and before it looks at
/// the menu: the store's lock, when it has one and the call writes (Lock); false (reported) when
/// it cannot be had.
template <LinkStore S>
bool Locked(S& store) {
  if constexpr (requires { store.Lock(); }) {
    if (!CurrentOptions().check_only) return store.Lock();
  }
  return true;
}

/// fCreateShellLink. The section's links are looked at before anything is written: one of
/// another owner's, or another section's link at the same place, is refused. Then the planned link
/// is written, and the section's earlier links go (the store's own file, rewritten, leaves its
/// earlier place: Leave).
template <LinkStore S>
int CreateLink(S& store, CallText folder, CallText title, CallText location, CallText arguments) {
  const auto plan = store.PlanLink(folder, title, location, arguments);
  if (!plan) return 0;
  const Options& options = CurrentOptions();
  if (!Locked(store)) return 0;
  bool ok = true;
  std::vector<typename S::Found> earlier;
  if (options.section) {
    earlier = SectionLinks(store, options.section, &*plan, &ok);
    if (!ok) return 0;
    for (const auto& old : earlier) {
      if (const auto refusal = OwnerRefusal(store, old)) {
        Report(*refusal);
        return 0;
      }
    }
  }
  if constexpr (requires { store.Collision(*plan, earlier); }) {
    if (const auto refusal = store.Collision(*plan, earlier)) {
      Report(*refusal);
      return 0;
    }
  }
  if (!store.Write(*plan)) return 0;
  for (const auto& old : earlier) {
    if (store.SameFile(old, *plan)) {
      if constexpr (requires { store.Leave(old, *plan); }) {
        if (!store.Leave(old, *plan)) return 0;
      }
      continue;
    }
    // A store that knows what the plan takes over of an earlier link removes the rest (Replace);
    // any other removes it whole, or with the option to check only tells that it would.
    if constexpr (requires { store.Replace(old, *plan); }) {
      if (!store.Replace(old, *plan)) return 0;
    } else if (options.check_only) {
      TellFile(FileAction::kRemove, store.PathOf(old));
    } else if (!store.Remove(old)) {
      return 0;
    }
  }
  return 1;
}

/// Where the options' section's link stands, for stkitLinkStates: see StkitLinkQuery.
template <LinkStore S>
int LinkState(S& store, CallText folder, CallText title, CallText location, CallText arguments) {
  const MutedReports muted;
  const auto plan = store.PlanLink(folder, title, location, arguments);
  bool ok = true;
  const auto found = SectionLinks(store, CurrentOptions().section, plan ? &*plan : nullptr, &ok);
  if (!ok || found.empty()) return 0;
  if (!plan || found.size() > 1 || !store.SameFile(found[0], *plan) ||
      !store.Unchanged(found[0], *plan) || OwnerRefusal(store, found[0])) {
    return 2;
  }
  return 1;
}

/// stkitRemoveLink. Nothing is removed when one of the links is another owner's.
template <LinkStore S>
int RemoveLink(S& store, CallText folder, CallText title) {
  std::optional<typename S::Plan> place;
  if (folder.bytes && title.bytes) {
    const MutedReports muted;  // any location makes the same place
    place = store.PlanLink(folder, title, {S::kAnyLocation, true}, {"", true});
  }
  if (!Locked(store)) return -1;
  bool ok = true;
  const auto& section = CurrentOptions().section;
  const auto found = SectionLinks(store, section, place ? &*place : nullptr, &ok);
  if (!ok) return -1;
  if (found.empty()) {
    if (!Journaling()) Tell(NothingToRemove(section.value_or(""), store.Where()));
    return 0;
  }
  for (const auto& link : found) {
    if (const auto refusal = OwnerRefusal(store, link)) {
      Report(*refusal);
      return -1;
    }
  }
  int removed = 0;
  for (const auto& link : found) {
    if (!store.Remove(link)) return -1;
    ++removed;
  }
  return removed;
}

/// `visit` called with each link's ListedLink, for stkitLinkStates.
template <LinkStore S, typename Visit>
int ListLinks(S& store, const Visit& visit) {
  bool ok = true;
  const auto links = store.Links(&ok);
  if (!ok) return -1;
  for (const auto& link : links) visit(store.Describe(link));
  return static_cast<int>(links.size());
}

/// The visitor of stkitLinkStates, over ListedLink.
inline auto LinkVisitor(StkitLinkVisitor visit, void* context) {
  return [=](const ListedLink& l) {
    visit(context, l.section.c_str(), l.folder.c_str(), l.title.c_str(), l.location.c_str(),
          l.file.c_str(), l.owner.c_str());
  };
}

/// stkitLinkStates: each query's section and values in the options for its turn, as they were
/// after; then, with `visit`, each link, from the same reading. A store that can read its
/// whole menu at once for the queries that follow (ReadWhole) does so first. One that can look at
/// several at once (LookAtOnce, each thread with a store of its own over that reading) does: the
/// queries only read, and each has a link of its own.
template <LinkStore S>
int LinkStates(S& store, StkitLinkQuery* queries, int count, StkitLinkVisitor visit,
               void* context) {
  if constexpr (requires { store.ReadWhole(); }) {
    if (!store.ReadWhole()) return -1;
  }
  Options& options = CurrentOptions();
  const Options before = options;
  // Each query's options, the callers' texts converted here, in the calling thread.
  std::vector<Options> asked(static_cast<std::size_t>(std::max(count, 0)));
  for (std::size_t i = 0; i < asked.size(); ++i) {
    options.section = FromCaller(queries[i].section);
    SetCurrentValues(queries[i].values);
    asked[i] = options;
  }
  options = before;
  const auto look = [&](S& at, std::size_t i) {
    const UsingOptions using_options(asked[i]);
    StkitLinkQuery& query = queries[i];
    query.state = LinkState(at, AdditionText(query.folder), AdditionText(query.title),
                            AdditionText(query.location), {"", true});
  };
  bool looked = false;
  if constexpr (requires { store.LookAtOnce(asked.size(), look); }) {
    // A check or a journal tells what it finds; those lines stay in the queries' order.
    if (!before.check_only && !before.journal) {
      store.LookAtOnce(asked.size(), look);
      looked = true;
    }
  }
  if (!looked) {
    for (std::size_t i = 0; i < asked.size(); ++i) look(store, i);
  }
  return visit && ListLinks(store, LinkVisitor(visit, context)) < 0 ? -1 : 0;
}

}  // namespace stkit
