#include "hosts/terminal/attribute_changes.h"

#include <array>
#include <span>

#include "hosts/terminal/expand_capability.h"

namespace korvand::hosts {

namespace {

// The parameters of "ESC [ parameters m", or nothing where `piece` is not
// just that.
std::optional<std::string> SgrParameters(const std::string& piece) {
  if (piece.size() < 3 || piece[0] != '\x1b' || piece[1] != '[' || piece.back() != 'm')
    return std::nullopt;
  std::string parameters = piece.substr(2, piece.size() - 3);
  for (char c : parameters) {
    if ((c < '0' || c > '9') && c != ';')
      return std::nullopt;
  }
  return parameters.empty() ? "0" : parameters;
}

// The pieces in order, neighbouring SGR sequences joined into one.
void Join(std::span<const std::string* const> pieces, std::string& out) {
  std::size_t i = 0;
  while (i < pieces.size()) {
    std::optional<std::string> parameters = SgrParameters(*pieces[i]);
    std::size_t end = i + 1;
    if (parameters) {
      while (end < pieces.size()) {
        const std::optional<std::string> more = SgrParameters(*pieces[end]);
        if (!more)
          break;
        *parameters += ';' + *more;
        ++end;
      }
    }
    if (end == i + 1)
      out += *pieces[i];
    else
      out += "\x1b[" + *parameters + "m";
    i = end;
  }
}

}  // namespace

AttributeChanges::AttributeChanges(const TerminalCodes& codes)
    : colours_(codes.HasColours()),
      reset_(ExpandCapability(codes.exit_attribute_mode)),
      bold_(ExpandCapability(codes.enter_bold_mode)),
      blink_(ExpandCapability(codes.enter_blink_mode)),
      original_colours_(ExpandCapability(codes.orig_pair)) {
  if (ExpandCapability(codes.exit_underline_mode) == "\x1b[24m") {
    bold_off_ = "\x1b[22m";
    blink_off_ = "\x1b[25m";
  }
  if (!colours_)
    return;
  for (int colour = 0; colour < 16 && colour < codes.colours; ++colour)
    foregrounds_[colour] = ExpandCapability(codes.set_a_foreground, {colour});
  for (int colour = 0; colour < 8; ++colour)
    backgrounds_[colour] = ExpandCapability(codes.set_a_background, {colour});
}

bool AttributeChanges::DrawsIn(const TerminalColour& colour) const {
  return known_ && (colour.bold && !bold_.empty()) == bold_on_ &&
         (colour.blink && !blink_.empty()) == blink_on_ &&
         (!colours_ || (foreground_ == colour.foreground && background_ == colour.background));
}

void AttributeChanges::Change(const TerminalColour& wanted, std::string& out) {
  if (DrawsIn(wanted))
    return;  // the common case: the next cell in the same colour
  const bool bold = wanted.bold && !bold_.empty();
  const bool blink = wanted.blink && !blink_.empty();
  std::array<const std::string*, 7> pieces{};
  std::size_t count = 0;
  const bool bold_ends = bold_on_ && !bold;
  const bool blink_ends = blink_on_ && !blink;
  if (!known_ || (bold_ends && bold_off_.empty()) || (blink_ends && blink_off_.empty())) {
    pieces[count++] = &reset_;
    known_ = true;
    foreground_.reset();
    background_.reset();
    bold_on_ = blink_on_ = false;
  }
  if (bold_on_ && bold_ends)
    pieces[count++] = &bold_off_;
  if (blink_on_ && blink_ends)
    pieces[count++] = &blink_off_;
  if (colours_) {
    if (foreground_ != wanted.foreground) {
      pieces[count++] = &foregrounds_[wanted.foreground & 15];
      foreground_ = wanted.foreground;
    }
    if (background_ != wanted.background) {
      pieces[count++] = &backgrounds_[wanted.background & 7];
      background_ = wanted.background;
    }
  }
  if (bold && !bold_on_)
    pieces[count++] = &bold_;
  if (blink && !blink_on_)
    pieces[count++] = &blink_;
  bold_on_ = bold;
  blink_on_ = blink;
  Join(std::span(pieces.data(), count), out);
}

void AttributeChanges::Reset(std::string& out) {
  out += reset_;
  out += original_colours_;
  known_ = true;
  foreground_.reset();
  background_.reset();
  bold_on_ = blink_on_ = false;
}

}  // namespace korvand::hosts
