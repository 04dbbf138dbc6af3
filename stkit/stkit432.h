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
}
