// The profile-string service of Windows, as our reader answers it: one value of one section.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ini {

/// Places the value of `key` in the first section named `section` of `file` into `buffer`, or
/// `default_value` when there is none, cut to at most `size` - 1 bytes on a character boundary and
/// ended by a NUL. Returns the count of bytes placed, without the NUL. An empty value, a missing
/// key, section or file, and a file that cannot be read all place the default. Null names are not
/// supported (Windows lists names for them): nothing is placed and the result is 0.
///
/// Reads only a plain file (never a FIFO or a device), never past the size it had when opened,
/// and keeps the section it found last: a following lookup in the same section of the same file,
/// unchanged in identity, size and time, is answered from what was kept, so that the lookups of
/// one run read the file once and see one version of it.
/// Memory stays bounded: a section's text is kept whole only when short; of a longer one, the
/// values of the keys declared here, read in the same pass.
///
/// From now on, a lookup in the section kept last answers from what was kept, whatever happens to
/// the file meanwhile (rewritten, replaced, removed), and a file that could not be opened stays
/// unopened for it: for a process whose lookups must all see one version of its settings. That
/// holds for the declared `keys`, looked up with buffers of at most `size` bytes, in a section of
/// any length; for other keys only in a short section.
void KeepFirstVersion(const std::vector<std::string>& keys, unsigned size);

/// The name of the section of `file` that a lookup of `section` reads, as its header writes it
/// (it differs in ASCII case at most); nothing when there is none. A process that keeps the
/// first version answers from it.
std::optional<std::string> SectionAsWritten(const std::string& section, const std::string& file);

/// True when `file` can be read and has a section named `section` that a lookup finds (the first
/// of its name, not empty): read only up to its header, with the search for headers that lookups
/// use.
bool HasSection(const std::string& section, const std::string& file);

unsigned GetProfileString(const char* section, const char* key, const char* default_value,
                          char* buffer, unsigned size, const char* file);

}  // namespace ini
