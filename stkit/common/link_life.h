// The life of the toolkit's links, the same on every system: a link made (the section's earlier
// link of another title or folder going once it is in place), looked at, removed, listed. A
// system's store says where its links are kept and how each step touches them.
#pragma once

#include <algorithm>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "stkit/common/options.h"
#include "stkit/common/report.h"
#include "stkit/common/request.h"
#include "stkit/stkit432.h"
#include "text/ascii.h"

namespace stkit {

/// A link of the toolkit's as the life cycle hands it to stkitListLinks's visitor, in the
/// locale's charset.
struct ListedLink {
  std::string section, folder, title, location, file, owner;
};

/// What a system keeps links in. `Plan` is a link as a call would make it now, `Found` one that
/// is there. Each member reports what fails.
template <typename S>
concept LinkStore = requires(S store, const char* text, const typename S::Plan& plan,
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

/// The links of a store's menu, with their places by the section each records: what a store of
/// type S found last, for the calls of one process that only look (a listing asks for the state
/// of every section's link in turn), kept while the toolkit writes nothing and the menu is the
/// same, so that a listing reads the menu once and finds each section's link at once.
template <typename S>
struct KnownLinks {
  bool valid = false;
  std::string where;
  std::vector<typename S::Found> links;
  std::unordered_map<std::string, std::vector<std::size_t>> by_section;  // folded
  std::vector<std::size_t> unrecorded;
};
template <typename S>
KnownLinks<S>& Known() {
  static KnownLinks<S> known;
  return known;
}

/// Drops what was kept when it is made and when it ends: for the calls that write.
template <typename S>
struct ForgetLinks {
  ForgetLinks() { Known<S>().valid = false; }
  ~ForgetLinks() { Known<S>().valid = false; }
  ForgetLinks(const ForgetLinks&) = delete;
  ForgetLinks& operator=(const ForgetLinks&) = delete;
};

/// Every link of the store's menu, as last found when nothing was written since; *ok false
/// (reported) when the menu cannot be read.
template <LinkStore S>
const KnownLinks<S>& AllLinks(S& store, bool* ok) {
  KnownLinks<S>& known = Known<S>();
  const std::string where = store.Where();
  if (known.valid && known.where == where) return known;
  known = KnownLinks<S>{};
  known.links = store.Links(ok);
  for (std::size_t i = 0; i < known.links.size(); ++i) {
    if (const auto recorded = store.RecordedSection(known.links[i])) {
      known.by_section[charset::AsciiLowered(*recorded)].push_back(i);
    } else {
      known.unrecorded.push_back(i);
    }
  }
  known.where = where;
  known.valid = *ok && !where.empty();
  return known;
}

/// The links of `section` in `store`: those recorded for it (its name compared as lookups compare
/// section names, ignoring ASCII case), and when one records no section, the link at `place`'s
/// place; in the order the menu lists them.
///
/// A store that keeps an index of its links by section answers from it (IndexedLinks: nothing
/// when the index does not hold), unless the whole menu has been read already; a store that can
/// rebuild its index (Reindex) is handed each whole reading of a call that writes.
template <LinkStore S>
std::vector<typename S::Found> SectionLinks(S& store, const std::optional<std::string>& section,
                                            const typename S::Plan* place, bool* ok) {
  if constexpr (requires { store.IndexedLinks(section, place); }) {
    if (!Known<S>().valid || Known<S>().where != store.Where()) {
      if (auto indexed = store.IndexedLinks(section, place)) return std::move(*indexed);
    }
  }
  const KnownLinks<S>& known = AllLinks(store, ok);
  if constexpr (requires { store.Reindex(known.links); }) {
    if (*ok) store.Reindex(known.links);
  }
  std::vector<std::size_t> at;
  if (section) {
    if (const auto recorded = known.by_section.find(charset::AsciiLowered(*section));
        recorded != known.by_section.end()) {
      at = recorded->second;
    }
  }
  if (place) {
    for (const std::size_t i : known.unrecorded) {
      if (store.AtPlace(known.links[i], *place)) at.push_back(i);
    }
  }
  std::sort(at.begin(), at.end());
  std::vector<typename S::Found> found;
  for (const std::size_t i : at) found.push_back(known.links[i]);
  return found;
}

/// fCreateShellLink.
template <LinkStore S>
int CreateLink(S& store, const char* folder, const char* title, const char* location,
               const char* arguments) {
  const auto plan = store.PlanLink(folder, title, location, arguments);
  const ForgetLinks<S> forget;
  if (!plan || !store.Write(*plan)) return 0;
  const Options& options = CurrentOptions();
  if (!options.section) return 1;
  bool ok = true;
  for (const auto& old : SectionLinks(store, options.section, nullptr, &ok)) {
    if (store.SameFile(old, *plan)) continue;
    if (options.check_only) {
      TellFile(FileAction::kRemove, store.PathOf(old));
    } else if (!store.Remove(old)) {
      return 0;
    }
  }
  return ok ? 1 : 0;
}

/// stkitLinkState.
template <LinkStore S>
int LinkState(S& store, const char* folder, const char* title, const char* location,
              const char* arguments) {
  const MutedReports muted;
  const auto plan = store.PlanLink(folder, title, location, arguments);
  bool ok = true;
  const auto found = SectionLinks(store, CurrentOptions().section, plan ? &*plan : nullptr, &ok);
  if (!ok || found.empty()) return 0;
  if (!plan || found.size() > 1 || !store.SameFile(found[0], *plan) ||
      !store.Unchanged(found[0], *plan)) {
    return 2;
  }
  return 1;
}

/// stkitRemoveLink.
template <LinkStore S>
int RemoveLink(S& store, const char* folder, const char* title) {
  std::optional<typename S::Plan> place;
  if (folder && title) {
    const MutedReports muted;  // any location makes the same place
    place = store.PlanLink(folder, title, S::kAnyLocation, "");
  }
  bool ok = true;
  const auto& section = CurrentOptions().section;
  const ForgetLinks<S> forget;
  const auto found = SectionLinks(store, section, place ? &*place : nullptr, &ok);
  if (!ok) return -1;
  if (found.empty()) {
    if (!Journaling()) Tell(NothingToRemove(section.value_or(""), store.Where()));
    return 0;
  }
  int removed = 0;
  for (const auto& link : found) {
    if (!store.Remove(link)) return -1;
    ++removed;
  }
  return removed;
}

/// stkitListLinks and stkitListOwnedLinks: `visit` called with each link's ListedLink.
template <LinkStore S, typename Visit>
int ListLinks(S& store, const Visit& visit) {
  bool ok = true;
  const KnownLinks<S>& known = AllLinks(store, &ok);
  if (!ok) return -1;
  for (const auto& link : known.links) visit(store.Describe(link));
  return static_cast<int>(known.links.size());
}

/// The visitors of stkitListLinks and stkitListOwnedLinks, over ListedLink.
inline auto LinkVisitor(StkitLinkVisitor visit, void* context) {
  return [=](const ListedLink& l) {
    visit(context, l.section.c_str(), l.folder.c_str(), l.title.c_str(), l.location.c_str(),
          l.file.c_str());
  };
}
inline auto OwnedLinkVisitor(StkitOwnedLinkVisitor visit, void* context) {
  return [=](const ListedLink& l) {
    visit(context, l.section.c_str(), l.folder.c_str(), l.title.c_str(), l.location.c_str(),
          l.file.c_str(), l.owner.c_str());
  };
}

}  // namespace stkit
