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
#include "stkit/common/status.h"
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
/// is there. Each member that can fail says why, and what it warns of, in the call's `status`.
template <typename S>
concept LinkStore = requires(S store, CallText text, const typename S::Plan& plan,
                             const typename S::Found& found, Status* status) {
  /// The link that fCreateShellLink(folder, title, location, arguments) makes; nothing when it
  /// is refused.
  {
    store.PlanLink(text, text, text, text, status)
    } -> std::same_as<std::optional<typename S::Plan>>;
  /// Writes the planned link (with check_only, tells what it would write).
  { store.Write(plan, status) } -> std::same_as<bool>;
  /// Every link of the toolkit's in the options' menu; nothing when it cannot be read.
  { store.Links(status) } -> std::same_as<std::optional<std::vector<typename S::Found>>>;
  /// The section a link records, or none.
  { store.RecordedSection(found) } -> std::same_as<std::optional<std::string>>;
  /// True when the link is the planned one's file; AtPlace: at its place, whatever it opens.
  { store.SameFile(found, plan) } -> std::same_as<bool>;
  { store.AtPlace(found, plan) } -> std::same_as<bool>;
  /// True when the link holds what writing the plan would write.
  { store.Unchanged(found, plan) } -> std::same_as<bool>;
  { store.Remove(found, status) } -> std::same_as<bool>;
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
/// link at `place`'s place; in the order the menu lists them; nothing when they cannot be read. A
/// store that finds them by the names it gives them (NamedLinks) is asked; any other store's links
/// are read whole.
template <LinkStore S>
std::optional<std::vector<typename S::Found>> SectionLinks(
    S& store, const std::optional<std::string>& section, const typename S::Plan* place,
    Status* status) {
  if constexpr (requires { store.NamedLinks(section, place, status); }) {
    return store.NamedLinks(section, place, status);
  } else {
    auto links = store.Links(status);
    if (!links) return std::nullopt;
    std::vector<typename S::Found> found;
    for (auto& link : *links) {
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
/// the menu: the store's lock, when it has one and the call writes (Lock); false (in `status`)
/// when it cannot be had.
template <LinkStore S>
bool Locked(S& store, Status* status) {
  if constexpr (requires { store.Lock(status); }) {
    if (!CurrentOptions().check_only) return store.Lock(status);
  }
  return true;
}

/// fCreateShellLink. The section's links are looked at before anything is written: one of
/// another owner's, or another section's link at the same place, is refused. Then the planned link
/// is written, and the section's earlier links go (the store's own file, rewritten, leaves its
/// earlier place: Leave).
template <LinkStore S>
int CreateLink(S& store, CallText folder, CallText title, CallText location, CallText arguments,
               Status* status) {
  const auto plan = store.PlanLink(folder, title, location, arguments, status);
  if (!plan) return 0;
  const Options& options = CurrentOptions();
  if (!Locked(store, status)) return 0;
  std::vector<typename S::Found> earlier;
  if (options.section) {
    auto found = SectionLinks(store, options.section, &*plan, status);
    if (!found) return 0;
    earlier = std::move(*found);
    for (const auto& old : earlier) {
      if (const auto refusal = OwnerRefusal(store, old)) return status->Fail(*refusal);
    }
  }
  if constexpr (requires { store.Collision(*plan, earlier); }) {
    if (const auto refusal = store.Collision(*plan, earlier)) return status->Fail(*refusal);
  }
  if (!store.Write(*plan, status)) return 0;
  for (const auto& old : earlier) {
    if (store.SameFile(old, *plan)) {
      if constexpr (requires { store.Leave(old, *plan, status); }) {
        if (!store.Leave(old, *plan, status)) return 0;
      }
      continue;
    }
    // A store that knows what the plan takes over of an earlier link removes the rest (Replace);
    // any other removes it whole, or with the option to check only tells that it would.
    if constexpr (requires { store.Replace(old, *plan, status); }) {
      if (!store.Replace(old, *plan, status)) return 0;
    } else if (options.check_only) {
      TellFile(FileAction::kRemove, store.PathOf(old));
    } else if (!store.Remove(old, status)) {
      return 0;
    }
  }
  return 1;
}

/// Where the options' section's link stands, for stkitLinkStates: see StkitLinkQuery. What it
/// finds wrong is the state's, not said.
template <LinkStore S>
int LinkState(S& store, CallText folder, CallText title, CallText location, CallText arguments) {
  Status unsaid;
  const auto plan = store.PlanLink(folder, title, location, arguments, &unsaid);
  const auto found =
      SectionLinks(store, CurrentOptions().section, plan ? &*plan : nullptr, &unsaid);
  if (!found || found->empty()) return 0;
  if (!plan || found->size() > 1 || !store.SameFile(found->front(), *plan) ||
      !store.Unchanged(found->front(), *plan) || OwnerRefusal(store, found->front())) {
    return 2;
  }
  return 1;
}

/// stkitRemoveLink. Nothing is removed when one of the links is another owner's.
template <LinkStore S>
int RemoveLink(S& store, CallText folder, CallText title, Status* status) {
  std::optional<typename S::Plan> place;
  if (folder.bytes && title.bytes) {
    Status unsaid;  // any location makes the same place
    place = store.PlanLink(folder, title, {S::kAnyLocation, true}, {"", true}, &unsaid);
  }
  if (!Locked(store, status)) return -1;
  const auto& section = CurrentOptions().section;
  const auto found = SectionLinks(store, section, place ? &*place : nullptr, status);
  if (!found) return -1;
  if (found->empty()) {
    if (!Journaling()) Tell(NothingToRemove(section.value_or(""), store.Where()));
    return 0;
  }
  for (const auto& link : *found) {
    if (const auto refusal = OwnerRefusal(store, link)) {
      status->Fail(*refusal);
      return -1;
    }
  }
  int removed = 0;
  for (const auto& link : *found) {
    if (!store.Remove(link, status)) return -1;
    ++removed;
  }
  return removed;
}

/// `visit` called with each link's ListedLink, for stkitLinkStates.
template <LinkStore S, typename Visit>
int ListLinks(S& store, const Visit& visit, Status* status) {
  const auto links = store.Links(status);
  if (!links) return -1;
  for (const auto& link : *links) visit(store.Describe(link));
  return static_cast<int>(links->size());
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
int LinkStates(S& store, StkitLinkQuery* queries, int count, StkitLinkVisitor visit, void* context,
               Status* status) {
  if constexpr (requires { store.ReadWhole(status); }) {
    if (!store.ReadWhole(status)) return -1;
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
  return visit && ListLinks(store, LinkVisitor(visit, context), status) < 0 ? -1 : 0;
}

}  // namespace stkit
