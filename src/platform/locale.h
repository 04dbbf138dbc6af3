// The user's locale, for the charset of the texts that the program exchanges with the system.
#pragma once

namespace pindrel {

/// Has the user's locale (LC_CTYPE) loaded the first time a text conversion needs its charset,
/// and only when its name does not say UTF-8: loading one is costly, UTF-8 needs none, and a run
/// that converts nothing loads nothing. The toolkit, in the same process, then sees it too.
void LoadUserLocaleWhenNeeded();

}  // namespace pindrel
