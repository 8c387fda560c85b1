/*
 * Owns one dlopen handle from a successful open until destruction, which closes it unless it was
 * marked to stay.
 */
#include "hosts/runtime_library/runtime_library.h"

#include <dlfcn.h>

namespace korvand::hosts {

std::unique_ptr<RuntimeLibrary> RuntimeLibrary::Open(const std::string& name, std::string& why) {
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // Reading dlerror also clears it, so the one result is kept for both uses.
    const char* error = dlerror();
    why = name + " could not be loaded" + (error != nullptr ? " (" + std::string(error) + ")" : "");
    return nullptr;
  }
  return std::unique_ptr<RuntimeLibrary>(new RuntimeLibrary(handle));
}

RuntimeLibrary::~RuntimeLibrary() {
  if (!keep_loaded_)
    dlclose(handle_);
}

void* RuntimeLibrary::Address(const char* symbol) const {
  return dlsym(handle_, symbol);
}

}  // namespace korvand::hosts
