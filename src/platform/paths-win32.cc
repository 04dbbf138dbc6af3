// Path conventions on Windows.
#include "platform/platform.h"

namespace pindrel {

const wchar_t kPathSeparator = L'\\';

}  // namespace pindrel
