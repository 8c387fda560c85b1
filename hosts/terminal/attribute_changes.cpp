/*
 * Works out the bytes that take a terminal from its current pen to a wanted colour. The
 * constructor expands the terminal's capabilities once; DrawsIn tells whether anything must
 * change, ChangePen gathers the needed pieces and updates the pen, and Join merges them to save
 * bytes. CostOfChange runs the same path only to count, so its figure matches what ChangePen would
 * write.
 */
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
  // An empty list means 0, a full reset; written out, it can be joined with others.
  return parameters.empty() ? "0" : parameters;
}

// The pieces in order, neighbouring SGR sequences joined into one.
void Join(std::span<const std::string* const> pieces, std::string& out) {
  std::size_t i = 0;
  while (i < pieces.size()) {
    std::optional<std::string> parameters = SgrParameters(*pieces[i]);
    std::size_t end = i + 1;
    // ESC[0m and ESC[1m become ESC[0;1m, 6 bytes instead of 8. A piece of another form ends the
    // run and is copied as it is.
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
  // Codes 22 and 25 end bold and blink alone. They are used only where the terminal's underline
  // end is their sibling 24; elsewhere the strings stay empty and ChangePen falls back on a full
  // reset.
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

bool AttributeChanges::DrawsIn(const Pen& pen, const TerminalColour& colour) const {
  if (!pen.known)
    return false;
  if (colour.foreground == kAnyForeground)
    return !colours_ || pen.background == colour.background;
  // An attribute the terminal has no code for counts as not wanted; otherwise the pen could never
  // match and each cell would send a change.
  return (colour.bold && !bold_.empty()) == pen.bold &&
         (colour.blink && !blink_.empty()) == pen.blink &&
         (!colours_ ||
          (pen.foreground == colour.foreground && pen.background == colour.background));
}

void AttributeChanges::ChangePen(Pen& pen, const TerminalColour& wanted, std::string& out) const {
  if (DrawsIn(pen, wanted))
    return;  // the common case: the next cell in the same colour
  // A blank keeps whatever foreground and attributes the pen has.
  const bool any = wanted.foreground == kAnyForeground;
  // Settled before the reset below clears the pen, so an attribute that must survive it is known
  // and sent again.
  const bool bold = any ? pen.bold : wanted.bold && !bold_.empty();
  const bool blink = any ? pen.blink : wanted.blink && !blink_.empty();
  std::array<const std::string*, 7> pieces{};
  std::size_t count = 0;
  const bool bold_ends = pen.bold && !bold;
  const bool blink_ends = pen.blink && !blink;
  // The reset drops colours too. Going from bold and blinking to blinking only, without a code to
  // end bold, sends the reset, then both colours, then blink again.
  if (!pen.known || (bold_ends && bold_off_.empty()) || (blink_ends && blink_off_.empty())) {
    pieces[count++] = &reset_;
    pen = Pen{true, std::nullopt, std::nullopt, false, false};
  }
  // Asked again because the reset may already have ended it.
  if (pen.bold && bold_ends)
    pieces[count++] = &bold_off_;
  if (pen.blink && blink_ends)
    pieces[count++] = &blink_off_;
  if (colours_) {
    if (!any && pen.foreground != wanted.foreground) {
      pieces[count++] = &foregrounds_[wanted.foreground & 15];
      pen.foreground = wanted.foreground;
    }
    if (pen.background != wanted.background) {
      pieces[count++] = &backgrounds_[wanted.background & 7];
      pen.background = wanted.background;
    }
  }
  if (bold && !pen.bold)
    pieces[count++] = &bold_;
  if (blink && !pen.blink)
    pieces[count++] = &blink_;
  pen.bold = bold;
  pen.blink = blink;
  Join(std::span(pieces.data(), count), out);
}

// Moves `pen` on to `wanted` just as ChangePen does, so the costs of successive cells add up; pass
// a copy to keep the original.
std::size_t AttributeChanges::CostOfChange(Pen& pen, const TerminalColour& wanted) const {
  if (DrawsIn(pen, wanted))
    return 0;
  std::string bytes;
  ChangePen(pen, wanted, bytes);
  return bytes.size();
}

void AttributeChanges::Reset(std::string& out) {
  out += reset_;
  out += original_colours_;
  // With neither colour known, the next cell on a colour terminal sends its background again, and
  // its foreground unless it takes any.
  pen_ = Pen{true, std::nullopt, std::nullopt, false, false};
}

}  // namespace korvand::hosts
