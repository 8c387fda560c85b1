// A shared library opened when it is first wanted instead of linked, so a
// program that never needs it never loads it: SDL2 for sound, libcurl for
// boards.
#pragma once

#include <memory>
#include <string>

namespace korvand::hosts {

class RuntimeLibrary {
 public:
  // Opens `name`; nullptr where it cannot, with `why` saying
  // "NAME could not be loaded (the loader's reason)".
  [[nodiscard]] static std::unique_ptr<RuntimeLibrary> Open(const std::string& name,
                                                            std::string& why);

  // Unloads the library unless KeepLoaded was called.
  ~RuntimeLibrary();
  RuntimeLibrary(const RuntimeLibrary&) = delete;
  RuntimeLibrary& operator=(const RuntimeLibrary&) = delete;

  // Finds `symbol` as a function of the type it is stored in; false, with
  // `missing` naming it, where the library lacks it.
  template <typename Function>
  bool Find(const char* symbol, Function& function, std::string& missing) const {
    void* address = Address(symbol);
    if (address == nullptr) {
      missing = symbol;
      return false;
    }
    // POSIX guarantees that a function's address survives the round trip.
    function = reinterpret_cast<Function>(address);
    return true;
  }

  // For a library that keeps handlers of its own until the program exits:
  // unloading it earlier would leave them pointing nowhere.
  void KeepLoaded() { keep_loaded_ = true; }

 private:
  explicit RuntimeLibrary(void* handle) : handle_(handle) {}
  void* Address(const char* symbol) const;

  void* handle_;  // from dlopen
  bool keep_loaded_ = false;
};

}  // namespace korvand::hosts
