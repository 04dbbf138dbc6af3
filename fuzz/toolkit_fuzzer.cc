// Fuzzes the toolkit's link call: arbitrary folder, title, location and arguments, written into a
// scratch root. Checks that nothing lands outside the menu directories, that no temporary file is
// left, that a refused link writes nothing, and that GLib reads back exactly the title as Name
// and the intended command from Exec, and parses every menu file.
#include <dirent.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "stkit/common/request.h"
#include "stkit/stkit432.h"
#include "stkit/xdg/base_directories.h"
#include "stkit/xdg/desktop_entry.h"
#include "stkit/xdg/launch.h"

namespace {

// The scratch directory, made once by LLVMFuzzerInitialize and shared by every input. The link
// call is led into it by environment variables, Walk reports what lies below it, and each input
// ends by unlinking its files, because the next one counts entries from zero.
std::string root;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "toolkit_fuzzer: %s\n", why.c_str());
  std::abort();
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every path below `dir` (relative to the root), directories included.
void Walk(const std::string& dir, std::vector<std::string>* found) {
  // A directory that does not exist yet counts as empty: before the first link is made, none of
  // the menu directories need be there.
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = dir + "/" + name;
    // The extra one drops the slash after the root, so "/tmp/x/data/a" under root "/tmp/x" is
    // stored as "data/a". `dir` must therefore begin with the root.
    found->push_back(path.substr(root.size() + 1));
    struct stat st;
    // lstat does not follow symbolic links, so a link to a directory is listed but not entered,
    // and the walk stays below the root.
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Walk(path, found);
  }
  closedir(d);
}

std::string KeyFileString(const std::string& text, const char* key) {
  GKeyFile* file = g_key_file_new();
  if (!g_key_file_load_from_data(file, text.data(), text.size(), G_KEY_FILE_NONE, nullptr)) {
    Fail("GLib cannot load an entry:\n" + text);
  }
  gchar* value = g_key_file_get_string(file, "Desktop Entry", key, nullptr);
  if (!value) Fail(std::string("no ") + key + " in:\n" + text);
  std::string result = value;
  g_free(value);
  g_key_file_free(file);
  return result;
}

std::vector<std::string> LauncherArgv(std::string exec) {
  std::string expanded;  // GLib's launcher turns "%%" into '%' before it splits
  for (std::size_t i = 0; i < exec.size(); ++i) {
    expanded.push_back(exec[i]);
    // Skipping the second '%' of a pair makes "%%%%" give "%%"; a single '%' before another
    // character is kept.
    if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%') ++i;
  }
  gchar** argv = nullptr;
  if (!g_shell_parse_argv(expanded.c_str(), nullptr, &argv, nullptr)) Fail("Exec: " + exec);
  std::vector<std::string> result;
  for (gchar** p = argv; *p; ++p) result.emplace_back(*p);
  g_strfreev(argv);
  return result;
}

void CheckMenu(const std::string& text) {
  // A parser without callbacks ignores the content and leaves only GLib's check of the syntax. The
  // end_parse call is what notices an element still open at the end of the text.
  static const GMarkupParser parser = {};
  GMarkupParseContext* context = g_markup_parse_context_new(&parser, {}, nullptr, nullptr);
  if (!g_markup_parse_context_parse(context, text.data(), static_cast<gssize>(text.size()),
                                    nullptr) ||
      !g_markup_parse_context_end_parse(context, nullptr)) {
    Fail("menu file is not well-formed:\n" + text);
  }
  g_markup_parse_context_free(context);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  char name[] = "/tmp/pindrel-fuzz-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so `name` has to be a writable array.
  root = mkdtemp(name);
  // HOME is moved too, and "home" is not among the paths accepted below, so anything created there
  // is reported.
  setenv("HOME", (root + "/home").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  std::atexit([] { std::system(("rm -rf '" + root + "'").c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<std::string> fields(4);
  std::size_t field = 0;
  for (std::size_t i = 0; i < size && field < 4; ++i) {
    if (data[i] == 0) {
      ++field;
    } else {
      fields[field].push_back(static_cast<char>(data[i]));
    }
  }
  const std::string &folder = fields[0], &title = fields[1], &location = fields[2],
                    &arguments = fields[3];
  const bool made =
      fCreateShellLink(folder.c_str(), title.c_str(), location.c_str(), arguments.c_str()) != 0;

  std::vector<std::string> found;
  Walk(root, &found);
  std::vector<std::string> desktop_files;
  for (const std::string& path : found) {
    const std::string full = root + "/" + path;
    if (path.find("/.pindrel-") != std::string::npos) Fail("temporary file left: " + path);
    if (path == "data" || path == "config" || path == "config/menus" ||
        path == "data/applications" || path == "data/desktop-directories" ||
        path == "config/menus/applications-merged" ||
        path == "config/menus/gnome-applications-merged" ||
        path == "config/menus/cinnamon-applications-merged" ||
        path == "data/applications/.pindrel.lock") {
      continue;
    }
    if (path.starts_with("data/applications/pindrel-") && path.ends_with(".desktop")) {
      desktop_files.push_back(full);
    } else if (path.starts_with("data/desktop-directories/pindrel-") &&
               path.ends_with(".directory")) {
      KeyFileString(Read(full), "Name");
    } else if (path.starts_with("config/menus/applications-merged/pindrel-") &&
               path.ends_with(".menu")) {
      CheckMenu(Read(full));
    } else {
      Fail("written outside the menu directories: " + path);
    }
  }
  if (!made && !desktop_files.empty()) Fail("a refused link left an entry");
  if (made) {
    if (desktop_files.size() != 1) Fail("a link made other than one entry");
    const std::string text = Read(desktop_files[0]);
    if (KeyFileString(text, "Name") != title) Fail("Name differs from the title:\n" + text);
    const std::vector<std::string> argv = LauncherArgv(KeyFileString(text, "Exec"));
    // A location that names no file but begins with a program that is ("/bin/sh 2%/x=y") is that
    // program and its arguments, as a shortcut's Target field is.
    const stkit::SplitLocation target = stkit::SplitTarget(
        location, arguments,
        [](const std::string& path) {
          struct stat st;
          return stat(path.c_str(), &st) == 0;
        },
        [](const std::string& path) { return stkit::IsProgramFile(path); });
    stkit::Status warnings;  // the link's call said them
    if (argv != stkit::LaunchCommand(target.location, target.arguments, {}, &warnings)) {
      Fail("Exec differs:\n" + text);
    }
    const std::string& started = target.location;
    const bool runs = argv[0] == started || (argv.size() > 3 && argv[3] == started);
    const bool opens = argv.size() == 2 && argv[0] == "xdg-open" &&
                       (argv[1] == started || argv[1] == "./" + started);
    if (!runs && !opens) Fail("the entry does not start the location:\n" + text);
  }
  // A clean root for the next input; the directories stay.
  for (const char* dir :
       {"/data/applications", "/data/desktop-directories", "/config/menus/applications-merged"}) {
    std::vector<std::string> files;
    Walk(root + dir, &files);
    for (const std::string& path : files) unlink((root + "/" + path).c_str());
  }
  return 0;
}
