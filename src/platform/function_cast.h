// Turning a symbol looked up in a loaded library into the function type it is known to have.
#pragma once

namespace pindrel {

template <typename To, typename From>
To FunctionCast(From symbol) {
  return reinterpret_cast<To>(reinterpret_cast<void (*)()>(symbol));
}

}  // namespace pindrel
