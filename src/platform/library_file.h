// Checking a shared library's file before the dynamic loader maps it: the loader blocks on a FIFO
// and dies of SIGBUS on a file cut short, where the program must say what is wrong instead.
#pragma once

#include <string>

namespace pindrel {

enum class LibraryFile { kLoadable, kMissing, kUnusable };

/// Whether the file at `path` can be handed to the dynamic loader: a plain file in the ELF format
/// of this program (class, byte order, machine) whose program headers and the file ranges they
/// name lie inside it. `why` is set to the reason when it is kMissing or kUnusable.
LibraryFile CheckLibraryFile(const std::string& path, std::string* why);

}  // namespace pindrel
