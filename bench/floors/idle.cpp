// The floor of memory: a C++ program that uses the C++ library (a string
// on the heap) and then only waits, linked to the runtime as the game is.
#include <unistd.h>

#include <string>

int main(int argc, char**) {
  std::string s(static_cast<std::size_t>(argc) * 40, '*');
  pause();
  return s.size() == 1;
}
