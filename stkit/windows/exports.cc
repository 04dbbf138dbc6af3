// The toolkit's two calls on Windows: program groups are folders of the user's Start menu Programs
// folder, and shell links are .lnk files in them, written by the shell's own link object.
#include <windows.h>
// After windows.h:
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "stkit/common/link_life.h"
#include "stkit/common/options.h"
#include "stkit/common/report.h"
#include "stkit/common/request.h"
#include "stkit/stkit432.h"
#include "stkit/windows/link_plan.h"
#include "stkit/windows/shell_link_record.h"
#include "stkit/windows/shell_links.h"
#include "text/ansi.h"
#include "text/ascii.h"
#include "text/windows_text.h"

namespace stkit {
namespace {

// True when `found` holds what saving `planned` would write.
bool SameLink(const ShellLinkFile& found, const ShellLinkFile& planned) {
  if (found.internet != planned.internet ||
      found.section.has_value() != planned.section.has_value() ||
      (found.section &&
       !text::EqualsIgnoringAsciiCase(Utf8(*found.section), Utf8(*planned.section))) ||
      found.owner != planned.owner) {
    return false;
  }
  if (planned.internet) return found.target == planned.target;
  // The link object keeps a target as it resolves it: compare with what it keeps of ours.
  ComPtr<IShellLinkW> link;
  wchar_t target[MAX_PATH] = L"";
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              link.void_out())) ||
      FAILED(link->SetPath(planned.target.c_str())) ||
      FAILED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))) {
    return false;
  }
  return _wcsicmp(found.target.c_str(), target) == 0 && found.arguments == planned.arguments &&
         _wcsicmp(found.working_directory.c_str(), planned.working_directory.c_str()) == 0 &&
         found.description == planned.description;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// True when `folder` is one of the shell's own folders inside a Programs folder, which stay even
// when empty.
bool IsShellFolder(const std::wstring& folder) {
  for (const KNOWNFOLDERID& id :
       {FOLDERID_Startup, FOLDERID_CommonStartup, FOLDERID_AdminTools, FOLDERID_CommonAdminTools}) {
    wchar_t* path = nullptr;
    const bool same = SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) &&
                      _wcsicmp(path, folder.c_str()) == 0;
    CoTaskMemFree(path);
    if (same) return true;
  }
  return false;
}

// Removes the toolkit's link `link` and then each of its folders that it leaves empty, up to the
// Programs folder; false (in `status`) when it could not.
bool RemoveLinkFile(const ShellLinkFile& link, const std::wstring& programs, Status* status) {
  if (!ReadLinkFile(link.path, link.folder)) return status->Fail(NotOursLine(Utf8(link.path)));
  if (!DeleteFileW(link.path.c_str())) {
    const DWORD error = GetLastError();
    return status->Fail("cannot remove the link " + Quoted(Utf8(link.path)) + ": " +
                        SystemMessage(error) + Hint(error));
  }
  SHChangeNotify(SHCNE_DELETE, SHCNF_PATHW, link.path.c_str(), nullptr);
  TellFile(FileAction::kRemove, Utf8(link.path));
  std::wstring folder = link.path.substr(0, link.path.find_last_of(L'\\'));
  while (folder.size() > programs.size() && !IsShellFolder(folder) &&
         RemoveDirectoryW(folder.c_str())) {
    SHChangeNotify(SHCNE_RMDIR, SHCNF_PATHW, folder.c_str(), nullptr);
    folder.resize(folder.find_last_of(L'\\'));
  }
  return true;
}

// The user's (or every user's) Start menu Programs folder, as the life of links sees it.
class StartMenuLinks {
 public:
  using Plan = PlannedLink;
  using Found = ShellLinkFile;
  static constexpr const char* kAnyLocation = "C:\\";

  std::optional<Plan> PlanLink(CallText folder, CallText title, CallText location,
                               CallText arguments, Status* status) {
    return stkit::PlanLink(folder, title, location, arguments, status);
  }

  bool Write(const Plan& planned, Status* status) {
    const ShellLinkFile& link = planned.file;
    if (!MakeFolders(planned.submenus, status) || !MayReplace(link.path, status)) return false;
    const bool check_only = CurrentOptions().check_only;
    const auto found =
        check_only || Journaling() ? ReadLinkFile(link.path, link.folder) : std::nullopt;
    // A shortcut's text is the journal's; a shell link is no text.
    const std::optional<std::string> text =
        link.internet ? std::optional(InternetShortcut(link.target, link.section)) : std::nullopt;
    const auto tell = [&] {
      if (found && SameLink(*found, link)) {
        TellFile(FileAction::kUnchanged, Utf8(link.path));
      } else {
        const std::string after = text ? Utf8(Decode(CP_ACP, *text)) : "";
        TellFile(found ? FileAction::kReplace : FileAction::kWrite, Utf8(link.path), nullptr,
                 text ? &after : nullptr);
      }
    };
    if (!check_only) {
      if (!(link.internet ? SaveInternetShortcut(link.path, link.target, *text, status)
                          : SaveLink(link, status))) {
        return false;
      }
      tell();
      return true;
    }
    tell();
    if (link.internet) {
      TellStart("open", Utf8(link.target));
      return true;
    }
    // Appended piece by piece: GCC 12 warns wrongly of overlap in `" " + std::string&&`.
    std::string run = "\"";
    run.append(Utf8(link.target)).append("\"");
    if (!link.arguments.empty()) run.append(" ").append(Utf8(link.arguments));
    run.append(" in \"").append(Utf8(link.working_directory)).append("\"");
    TellStart("run", run);
    return true;
  }

  /// For a listing's queries, which write nothing: the Start menu read whole once, for the rest
  /// of the call.
  bool ReadWhole(Status* status) {
    whole_ = Links(status);
    return whole_.has_value();
  }

  std::optional<std::vector<Found>> Links(Status* status) {
    if (whole_) return whole_;
    if (!Programs(status)) return std::nullopt;
    return FindLinkFiles(*programs_);
  }

  std::optional<std::string> RecordedSection(const Found& link) const {
    if (!link.section) return std::nullopt;
    return Utf8(*link.section);
  }
  bool SameFile(const Found& link, const Plan& plan) const {
    return SamePath(link.path, plan.file.path);
  }
  // Either extension: a link that opened an address then a file has the other.
  bool AtPlace(const Found& link, const Plan& plan) const {
    const auto stem = [](const std::wstring& path) {
      return path.substr(0, path.find_last_of(L'.'));
    };
    return SamePath(stem(link.path), stem(plan.file.path));
  }
  bool Unchanged(const Found& link, const Plan& plan) const { return SameLink(link, plan.file); }
  bool Remove(const Found& link, Status* status) {
    return Programs(status) && RemoveLinkFile(link, *programs_, status);
  }
  std::string PathOf(const Found& link) const { return Utf8(link.path); }
  ListedLink Describe(const Found& link) const {
    return {CallerText(Utf8(link.section.value_or(L""))),
            CallerText(Utf8(link.folder)),
            CallerText(Utf8(link.title)),
            CallerText(Utf8(link.target)),
            CallerText(Utf8(link.path)),
            CallerText(Utf8(link.owner.value_or(L"")))};
  }
  std::optional<std::string> ForeignOwner(const Found& link) const {
    const auto owner = link.owner ? std::optional(Utf8(*link.owner)) : std::nullopt;
    return OwnerOtherThanCallers(owner, [](const std::string& path) {
      const std::wstring wide = text::Widen(CP_UTF8, path);
      return GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES &&
             (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND);
    });
  }
  std::string Where() {
    Status unsaid;
    return Programs(&unsaid) ? Utf8(*programs_) : "";
  }

 private:
  // The Programs folder, found once; false (in `status`) when it cannot be.
  bool Programs(Status* status) {
    if (!programs_) programs_ = ProgramsFolder(status);
    return programs_.has_value();
  }
  const ComScope com_;
  std::optional<std::wstring> programs_;
  std::optional<std::vector<Found>> whole_;  // read by ReadWhole, for this call
};

static_assert(LinkStore<StartMenuLinks>);

}  // namespace

using SystemStore = StartMenuLinks;
constexpr std::string (*SystemPath)(const std::string&) = nullptr;

}  // namespace stkit

#define STKIT_EXPORT __declspec(dllexport)
#include "stkit/common/exported_calls.inc"
