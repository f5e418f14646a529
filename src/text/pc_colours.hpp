#pragma once

namespace morvane::text {

// The sixteen colours of the PC text screen, by their numbers: the low eight
// are the foreground and background colours, the high eight foreground only.
// Adding kBlink to a foreground colour makes it blink.
enum PcColour : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
  kBlink = 0x80,
};

}  // namespace morvane::text
