// A terminal capability with its parameters filled in, as the terminal
// takes it: terminfo's parameter language ("%i%p1%d;%p2%dH", "%?...%t...%e
// ...%;") worked out here, byte for byte as the system's terminfo library
// does it, so a host needs no such library to speak to a terminal.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace korvand::hosts {

// A parameter: a number, or a text for "%s" and "%l".
using CapabilityParameter = std::variant<int, std::string_view>;

// `capability` expanded with up to nine parameters (those left out are 0),
// padding ("$<5>") left out: the bytes go out unpadded, as every emulator
// takes them. Empty where the capability is. A variable ("%PA", "%Pa")
// starts at 0 in every expansion.
[[nodiscard]] std::string ExpandCapability(std::string_view capability,
                                           std::span<const CapabilityParameter> parameters);
[[nodiscard]] inline std::string ExpandCapability(
    std::string_view capability, std::initializer_list<CapabilityParameter> parameters = {}) {
  return ExpandCapability(capability, std::span(parameters.begin(), parameters.size()));
}

}  // namespace korvand::hosts
