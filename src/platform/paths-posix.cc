// Path conventions on POSIX systems.
#include "platform/platform.h"

namespace pindrel {

const wchar_t kPathSeparator = L'/';

}  // namespace pindrel
