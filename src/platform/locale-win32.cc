// On Windows the ANSI code page is the system's: there is no locale to load.
#include "platform/locale.h"

namespace pindrel {

void LoadUserLocaleWhenNeeded() {}

}  // namespace pindrel
