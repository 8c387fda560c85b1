// The fuzz targets' one way to fail: the broken invariant is named and the
// run aborts, so libFuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace korvand::fuzz {

inline void Require(bool holds, const char* invariant) {
  if (!holds) {
    std::fprintf(stderr, "Invariant broken: %s\n", invariant);
    std::abort();
  }
}

}  // namespace korvand::fuzz
