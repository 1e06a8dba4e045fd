// The sixteen text colours by their numbers, as SetTextColor and SetBackground take them (the
// background only 0 to 7), and the blink added to a text colour.
#pragma once

namespace console::color {

inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kLightGray = 7;
inline constexpr int kDarkGray = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;
// Added to a text colour, it blinks (any value of 16 or more does; the colour is the value
// mod 16).
inline constexpr int kBlink = 128;

}  // namespace console::color
