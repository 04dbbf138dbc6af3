// Turning a symbol looked up in a loaded library into the function type it is known to have.
#pragma once

namespace pindrel {

template <typename Function>
Function FunctionCast(void* symbol) {
  return reinterpret_cast<Function>(symbol);
}

}  // namespace pindrel
