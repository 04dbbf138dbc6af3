// Managing what runs made: every section's entry listed against the settings file, and one
// section's entry removed.
#pragma once

#include <string>

#include "run.h"

namespace pindrel {

/// Lists each section of the settings file, with whether its entry is installed as a run would
/// make it now, and then the entries made for sections that the file no longer has; as lines, or
/// as one JSON document when the platform asks for it. Returns the exit status: 0 listed, 1 the
/// menu could not be read, 2 the settings file could not be read, 3 the toolkit could not be
/// loaded.
int ListEntries(Run& platform);

/// Writes the name of each section of the settings file that a lookup finds, one a line, for shell
/// completion: as they stand, but for names holding a control character other than a tab, which
/// are left out. Returns the exit status: 0, or 2 when the settings file cannot be read.
int NameSections(Run& platform);

/// Removes the entry that the run of `section` made, found by the section recorded in it (or, for
/// an entry that records none, by the title and group the settings give). Returns the exit
/// status: 0 removed, or nothing to remove (already gone); 1 a file left alone or not removable;
/// 3 the toolkit could not be loaded.
int RemoveEntry(Run& platform, const std::wstring& section);

}  // namespace pindrel
