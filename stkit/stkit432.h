// The setup toolkit: makes Start-menu program groups and shell links. On freedesktop systems the
// Start menu's Programs folder is the user's applications menu; texts are in the locale's charset.
#pragma once

extern "C" {

/// Makes the program group `group`, a path of names below the Programs folder separated by '\'
/// (or '/'). Returns nonzero when the group exists afterwards.
int fCreateShellFolder(const char* group);

/// Makes the link `title` in the folder `folder`, a Windows-style path relative to the Programs
/// folder ("..\..\Start Menu\Programs\Games" is the group Games). The link runs `location` with
/// `arguments` (split as a Windows program splits its command line), or opens `location` when it
/// is no program. Returns nonzero when the link was made.
int fCreateShellLink(const char* folder, const char* title, const char* location,
                     const char* arguments);

// pindrel's own additions, for managing what the two calls made. The two calls work without them.

/// The two calls with wide texts (UTF-16 on Windows, UTF-32 elsewhere), for titles and folders in
/// a script that the ANSI charset cannot hold: the same in all else.
int fCreateShellFolderW(const wchar_t* group);
int fCreateShellLinkW(const wchar_t* folder, const wchar_t* title, const wchar_t* location,
                      const wchar_t* arguments);

/// Values of StkitCallOptions's `flags`, added together.
enum StkitOption {
  kStkitAllUsers = 1,   // every user's menu: the system's menu directories, not the user's own
  kStkitCheckOnly = 2,  // write nothing: tell on standard output what the calls would write
  /// The texts of these additions are UTF-8, not the ANSI charset, so that every character
  /// stays whole: the options', stkitLinkStates's queries' and those its visitor is handed, and
  /// stkitRemoveLink's.
  kStkitUtf8 = 4,
};

/// Called for each file that the calls that follow write, replace or remove, or find as they would
/// write it; with kStkitCheckOnly, for what they would do. `action` is "write", "replace",
/// "remove", "unchanged" or "make folder" (Windows), `subject` the file's path, `before` and
/// `after` its text (null: no file, or none that is text); with kStkitCheckOnly also once with
/// the action "run" or "open" and, as `subject`, what the link would start. Paths and texts are
/// UTF-8; each action on a file is handed over once for the calls that follow one setting of the
/// options, as each line of theirs on standard error is said once.
typedef void (*StkitFileVisitor)(void* context, const char* action, const char* subject,
                                 const char* before, const char* after);

/// What a settings section says of its link beyond the values of fCreateShellLink, each null or
/// empty for none: its icon (a theme icon name or an image's path; on Windows an .ico, or an .exe
/// or .dll with its index as "file,index"), in place of the one it would show; a description (a
/// desktop entry's Comment, a shortcut's description); search keywords, separated by ';' (Linux);
/// arguments for the program, after the location's own (split as sh splits them on Linux, as they
/// stand on Windows); the folder the program starts in; and "1" or "0": whether it runs in a
/// terminal (Linux; none: as the program's own desktop entry says).
typedef struct StkitLinkValues {
  const char* icon;
  const char* description;
  const char* keywords;
  const char* arguments;
  const char* working_folder;
  const char* terminal;
} StkitLinkValues;

/// What the calls that follow do beyond their own arguments. Texts are in the ANSI charset (with
/// kStkitUtf8, UTF-8); null, or empty but for `section`, is none.
typedef struct StkitCallOptions {
  /// sizeof(StkitCallOptions) as the caller was built with: the options' version. The toolkit
  /// takes a size it does not know for none it can follow.
  unsigned size;
  int flags;  // kStkit... values
  /// The settings section that the links made are for: it is recorded in each, and a link made
  /// for it replaces the section's earlier link of another title or folder.
  const char* section;
  /// What the links made hold beyond the calls' values.
  StkitLinkValues values;
  /// The owner that the links made record (the settings file they come from, or a name their
  /// maker gives), and for whom the calls act: a link that another owner made is neither
  /// replaced nor removed (one that records none is anyone's, and so is one whose owner is a
  /// settings file's path where no file is).
  const char* owner;
  /// Where every user's menu is (with kStkitAllUsers): the data and the configuration directory
  /// the menu's files go below (none: /usr/local/share and /etc/xdg, or with a root /usr/share
  /// and /etc/xdg), never the caller's session's; and a root that they are written under, as a
  /// package build stages its files for the target it names. Relative paths are taken from the
  /// current directory. Links made under a root take no lock, and the desktops' merge links are
  /// not made there. Ignored on Windows.
  const char* data_dir;
  const char* config_dir;
  const char* root;
  /// Takes what the calls do to files, in place of the lines that kStkitCheckOnly writes on
  /// standard output (null: no one), with `journal_context`.
  StkitFileVisitor journal;
  void* journal_context;
} StkitCallOptions;

/// Sets the options of the calls that follow, all of them at once: the calls after it are told of
/// anew. Returns nonzero when the toolkit takes them, 0 (and the options are as before) for a
/// `size` it does not know.
int stkitSetCallOptions(const StkitCallOptions* options);

/// Sets the options' `values` alone, for the calls that follow within the same options (a
/// section's link after its group). Returns nonzero, 0 for null `values`.
int stkitSetLinkValues(const StkitLinkValues* values);

/// One section's link asked about by stkitLinkStates: the values a run of the section would give
/// fCreateShellLink (with no arguments) and its `values`. `state` receives where the
/// section's link stands against the link that the run would make now: 0 none of the section's
/// is there, 1 it is there as it would be made, 2 one is there that a run would change (or that
/// another owner made).
typedef struct StkitLinkQuery {
  const char* section;
  const char* folder;
  const char* title;
  const char* location;
  StkitLinkValues values;
  int state;
} StkitLinkQuery;

/// Removes the options' section's link, with the folders it alone used: those recorded for the
/// section, else (for links recorded for no section) the link `title` in `folder` when both are
/// given. Returns how many links were removed; 0 when there was none, which is said on standard
/// output (nothing to do is no failure); -1 (reported) when a file was left alone or could not be
/// removed.
int stkitRemoveLink(const char* folder, const char* title);

/// Called by stkitLinkStates once for each link of the toolkit's in the menu: the section it was
/// made for (empty when none is recorded), its folder below the Programs folder (names joined by
/// '\'), its title, its location, the file that holds it, and the owner it records (empty: none).
typedef void (*StkitLinkVisitor)(void* context, const char* section, const char* folder,
                                 const char* title, const char* location, const char* file,
                                 const char* owner);

/// The state of each of `count` sections' links, then (when `visit` is not null) `visit` for
/// each link of the toolkit's in the options' menu, in one call that reads the menu's files once,
/// anew: for a listing. Returns 0, or -1 (reported) when the menu cannot be read.
int stkitLinkStates(StkitLinkQuery* queries, int count, StkitLinkVisitor visit, void* context);
}
