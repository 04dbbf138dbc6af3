// A process that keeps the toolkit loaded, as a program that links it would: it loads the library
// named by its first argument, then makes the link FOLDER TITLE LOCATION of its other arguments
// once for each line on standard input, and says "made" or "failed" after each.
#include <dlfcn.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/function_cast.h"
#include "stkit/stkit432.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: toolkit_host LIBRARY FOLDER TITLE LOCATION\n";
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::cerr << dlerror() << "\n";
    return 2;
  }
  const auto make =
      pindrel::FunctionCast<decltype(&fCreateShellLink)>(dlsym(library, "fCreateShellLink"));
  if (!make) return 2;
  for (std::string line; std::getline(std::cin, line);) {
    std::cout << (make(argv[2], argv[3], argv[4], "") ? "made" : "failed") << std::endl;
  }
  dlclose(library);
  return 0;
}
