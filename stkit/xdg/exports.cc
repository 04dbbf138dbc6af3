// The toolkit's two calls on freedesktop systems: program groups are submenus of the user's
// applications menu, and shell links are desktop entries in them.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stkit/common/link_life.h"
#include "stkit/common/options.h"
#include "stkit/common/report.h"
#include "stkit/common/request.h"
#include "stkit/stkit432.h"
#include "stkit/xdg/at_once.h"
#include "stkit/xdg/base_directories.h"
#include "stkit/xdg/desktop_entry.h"
#include "stkit/xdg/entry_names.h"
#include "stkit/xdg/icons.h"
#include "stkit/xdg/launch.h"
#include "stkit/xdg/link_plan.h"
#include "stkit/xdg/menu_links.h"
#include "stkit/xdg/menu_places.h"
#include "stkit/xdg/menu_store.h"

namespace stkit {
namespace {

// `argv` as a line that a shell would run as it stands.
std::string ShellLine(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& argument : argv) {
    if (!line.empty()) line.push_back(' ');
    line += "'";
    for (const char c : argument) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += "'";
  }
  return line;
}

// The section a link's entry is for: the one it records, or for an entry named from a section that
// records another (edited in place), the section its name gives, which finds it again.
std::optional<std::string> SectionOf(const FoundLink& link) {
  if (!link.keys.record) return std::nullopt;
  const std::string& recorded = link.keys.record->section;
  if (!IsSectionBaseName(link.base) || SectionBaseName(recorded) == link.base) return recorded;
  if (const auto named = DecodeSectionBaseName(link.base)) return *named;
  return recorded;
}

// The user's (or every user's) applications menu, as the life of links sees it. Everything is
// read from the menu's files as the call asks: nothing is kept from one call to the next.
class MenuLinks {
 public:
  using Plan = LinkFiles;
  using Found = FoundLink;
  static constexpr const char* kAnyLocation = "/";

  std::optional<Plan> PlanLink(CallText folder, CallText title, CallText location,
                               CallText arguments, Status* status) {
    const MenuPlaces* places = Places(status) ? &*places_ : nullptr;
    return BuildLink(folder, title, location, arguments, places, status);
  }

  bool Write(const Plan& link, Status* status) {
    const Options& options = CurrentOptions();
    if (options.check_only) TellStart("run", ShellLine(link.command));
    if (!Places(status) || !WriteEntryFiles(link.files, *places_, status)) return false;
    // A link without a group has no menu file; an earlier toolkit's, which put it at the menu's
    // top, goes now that the entry lists it where the programs of no category are.
    if (link.depth == 0) {
      RemoveTopLevelMenu(link.place, {link.base, link.place}, *places_, options.check_only);
    }
    return true;
  }

  /// The section's link at the name its section gives, and an entry of an earlier version at the
  /// name the plan's place gives, when it records this section or none: the names tell, and no
  /// other entry is read.
  std::optional<std::vector<Found>> NamedLinks(const std::optional<std::string>& section,
                                               const Plan* place, Status* status) {
    if (!Places(status)) return std::nullopt;
    std::vector<Found> found;
    Status foreign;
    // A link for no section is named by its place, as earlier versions named every link.
    const std::optional<std::string> own = section ? std::optional(SectionBaseName(*section))
                                           : place ? std::optional(place->base)
                                                   : std::nullopt;
    if (own) {
      const Kind kind = EntryKindOf(*own);
      if (auto link = ReadLink(kind, *own, *places_, &foreign)) found.push_back(std::move(*link));
      if (foreign.failed()) {
        status->Add(foreign);
        return std::nullopt;
      }
      // The last version's entry of the same id, directly in the applications folder.
      if (kind != Kind::kApplication) {
        if (auto link = ReadLink(Kind::kApplication, *own, *places_)) {
          found.push_back(std::move(*link));
        }
      }
    }
    if (place && place->place != own) {
      if (auto link = ReadLink(Kind::kApplication, place->place, *places_)) {
        const auto recorded = RecordedSection(*link);
        if (recorded ? section && SameSection(*recorded, *section) : true) {
          found.push_back(std::move(*link));
        }
      }
    }
    return found;
  }

  /// For a listing's queries: the applications directory read whole, once; the listing of the
  /// links that follows them is this reading.
  bool ReadWhole(Status* status) {
    whole_ = Links(status);
    return whole_.has_value();
  }

  /// `look(store, i)` for each i below `count`, on several cores at once, each thread with a
  /// store of its own: the same places, and a reading of its own over this store's, which does
  /// not change meanwhile.
  template <typename Look>
  void LookAtOnce(std::size_t count, const Look& look) const {
    ForEachAtOnce(
        count, [this] { return MenuLinks(*this, kHelper); }, look);
  }

  std::optional<std::vector<Found>> Links(Status* status) {
    if (whole_) {
      std::optional<std::vector<Found>> links = std::move(whole_);
      whole_.reset();
      return links;
    }
    if (!Places(status)) return std::nullopt;
    return FindLinks(*places_, status);
  }

  /// The owner of `link` when it is another's than the calls' (OwnerOtherThanCallers): an
  /// absolute path where nothing is, is a settings file that is gone.
  std::optional<std::string> ForeignOwner(const Found& link) const {
    return OwnerOtherThanCallers(
        link.keys.record ? link.keys.record->owner : std::nullopt, [](const std::string& owner) {
          struct stat st;
          return owner.starts_with('/') && lstat(owner.c_str(), &st) != 0 && errno == ENOENT;
        });
  }

  /// The line that refuses `plan` when its place holds another section's link.
  std::optional<std::string> Collision(const Plan& plan, const std::vector<Found>& earlier) {
    if (!places_ || plan.depth == 0) return std::nullopt;
    const auto menu = ReadOwnFile(Kind::kMenu, plan.place, *places_);
    if (!menu) return std::nullopt;
    for (const std::string& id : MenuEntries(*menu)) {
      if (id == plan.base) continue;
      if (std::any_of(earlier.begin(), earlier.end(),
                      [&](const Found& old) { return old.base == id; })) {
        continue;  // taken over
      }
      const auto other = ReadLinkOfId(id, *places_);
      if (!other) continue;
      return "refused: the link " + Quoted(plan.title) + " in the group " + Quoted(plan.folder) +
             " is there already, made for [" + SectionOf(*other).value_or("") + "] (" +
             Quoted(other->path) + "); give this link another title or group, or remove that one";
    }
    return std::nullopt;
  }

  std::optional<std::string> RecordedSection(const Found& link) const { return SectionOf(link); }
  bool SameFile(const Found& link, const Plan& plan) const { return link.base == plan.base; }
  bool AtPlace(const Found& link, const Plan& plan) const { return link.base == plan.place; }
  bool Unchanged(const Found&, const Plan& plan) {
    for (const EntryFile& file : plan.files) {
      if (!places_ || LookAtEntryFile(file, *places_) != FileState::kSame) return false;
    }
    return true;
  }
  bool Leave(const Found& link, const Plan& plan, Status* status) {
    return Places(status) && LeaveEarlierPlace(link, plan.place, plan.depth, *places_, status);
  }
  bool Remove(const Found& link, Status* status) {
    return Places(status) && RemoveLinkFiles(link, *places_, status);
  }
  /// An earlier link that `plan` takes the place of, with the option to check only: what its
  /// removal would take, but the menu file the plan writes anew.
  bool Replace(const Found& link, const Plan& plan, Status* status) {
    return Places(status) && RemoveLinkFiles(link, *places_, status, plan.place);
  }
  std::string PathOf(const Found& link) const { return link.path; }
  ListedLink Describe(const Found& link) const {
    const LinkRecord record = link.keys.record.value_or(LinkRecord{});
    return {CallerText(SectionOf(link).value_or("")),
            CallerText(record.folder),
            CallerText(link.keys.name),
            CallerText(record.location),
            CallerText(link.path),
            CallerText(record.owner.value_or(""))};
  }
  std::string Where() { return places_ ? places_->DirectoryOf(Kind::kApplication) : ""; }

  /// Takes the menu's lock for the rest of the call; false (in `status`) when it cannot be had.
  bool Lock(Status* status) {
    if (!Places(status)) return false;
    lock_.emplace(*places_, status);
    // What was read before the lock was had is read again under it.
    places_->reads->Forget();
    whole_.reset();
    if (lock_->held() && !IsStagedCall()) RemoveEarlierIndex(*places_);
    return lock_->held();
  }

  MenuLinks() = default;

 private:
  enum HelperTag { kHelper };
  MenuLinks(const MenuLinks& over, HelperTag)
      : places_(over.places_), looked_(over.looked_), not_found_(over.not_found_) {
    if (places_) places_->reads = std::make_shared<CallReads>(over.places_->reads);
  }

  // Where the menu lies, found once a call; false, with why in `status`, when it cannot be told.
  bool Places(Status* status) {
    if (!looked_) {
      places_ = FindMenuPlaces(&not_found_);
      looked_ = true;
    }
    if (!places_) status->Add(not_found_);
    return places_.has_value();
  }
  std::optional<MenuPlaces> places_;
  bool looked_ = false;
  Status not_found_;                         // why the places could not be told
  std::optional<MenuLock> lock_;             // let go when the call ends
  std::optional<std::vector<Found>> whole_;  // ReadWhole's links, until Links hands them on
};

static_assert(LinkStore<MenuLinks>);

}  // namespace

using SystemStore = MenuLinks;
constexpr std::string (*SystemPath)(const std::string&) = AbsolutePath;

}  // namespace stkit

#define STKIT_EXPORT __attribute__((visibility("default")))
#include "stkit/common/exported_calls.inc"
