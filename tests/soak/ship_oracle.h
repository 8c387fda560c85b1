// The soak's oracle of ships is the one the end-to-end and game tests share.
#pragma once

#include "tests/support/ship_oracle.h"

namespace korvand::soak {

using test_support::ShipOracle;

}  // namespace korvand::soak
