// The options of the process's calls.
#include "options.h"

namespace stkit {

Options& CurrentOptions() {
  static Options options;
  return options;
}

}  // namespace stkit
