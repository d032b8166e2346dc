// Where the mixer's panes put their parts, in pixels: a strip's from the strip's top left, the
// master section's from the pane's.
#pragma once

#include "platform/afx/ui/Wnd.h"
#include "plugins/partblend/ui/MixControls.h"

namespace mixlayout {
// Sixteen strips side by side and one pixel more; both panes are as high as the strips' canvas.
inline constexpr int kStripWidth = 54, kMasterWidth = 90, kCanvasHeight = 441;
inline constexpr int kChannelCanvasWidth = 16 * kStripWidth + 1;
// A strip's drawn panel, and a row of it that no control covers (left of the knobs).
inline constexpr int kStripPanelHeight = 426, kStripPanelRow = 100;
// The pictures behind a strip (54 x 426), the selected strip (likewise) and the master section
// (90 x 442), and what lies around them in a pane.
inline constexpr UINT kStripBitmap = 8023, kSelectedStripBitmap = 8022, kMasterBitmap = 8024;
inline constexpr COLORREF kPaneBack = RGB(105, 105, 130);
// The strip's number, above its controls and again below them.
inline constexpr RECT kNumberRects[2] = {{0, 1, kStripWidth, 13}, {0, 411, kStripWidth, 423}};

// The knobs' windows, their pictures' size: the five assignable ones one below the other, the
// pan knob below MUTE and SOLO; each turns around the same point of its window.
inline constexpr int kKnobs = 6, kKnobWidth = 34, kKnobHeight = 35, kKnobRadius = 11;
inline constexpr int kKnobLeft = 18, kKnobTop = 20, kKnobStep = 37, kPanLeft = 10, kPanTop = 238;
inline constexpr POINT kKnobCentre = {22, 19};
// Knob k's window's top left in the strip (0..4 the assignable knobs, 5 pan).
inline POINT KnobOrigin(int k) { return k < 5 ? POINT{kKnobLeft, kKnobTop + k * kKnobStep} : POINT{kPanLeft, kPanTop}; }

// MUTE and SOLO, one below the other.
inline constexpr int kButtonLeft = 10, kButtonWidth = 34, kButtonHeight = 11, kMuteTop = 209, kSoloTop = 221;

// A fader's window, its track picture's size: the thumb travels the track less its own height,
// 127 at the top.
inline constexpr int kFaderLeft = 10, kFaderTop = 275, kFaderWidth = 14, kFaderHeight = 121, kThumbHeight = 31;
inline constexpr int kFaderTravel = kFaderHeight - kThumbHeight;
inline constexpr int kFaderWindowTop = kFaderTop;

// A strip's level meter beside its fader: 32 levels of 3 rows.
inline constexpr int kMeterLeft = 35, kMeterTop = 286, kMeterWidth = 8, kMeterHeight = 97;
// A strip's program display, below its fader.
inline constexpr RECT kProgramRect = {1, 398, 53, 412};

// The master section: MUTE and SOLO and the fader as a strip's, further right.
inline constexpr int kMasterButtonLeft = 27, kMasterFaderLeft = 37, kMasterFaderWidth = kFaderWidth,
                     kMasterFaderTop = kFaderTop;

// The value a fader shows with the pointer at a pane's y, and the pane's y of its thumb's
// centre for a value.
inline int FaderValue(int y) {
  return mixcontrols::FaderValueFromPoint(y - kFaderTop, kThumbHeight, kFaderTravel, 127);
}
inline int FaderY(int value) {
  return kFaderTop + kThumbHeight / 2 + mixcontrols::FaderThumbPosition(value, kFaderTravel, 127);
}
// The master section's entry k (0..4: the set's five names), in the pane.
inline RECT MasterEntryRect(int k) {
  static constexpr RECT kEntries[5] = {
      {19, 36, 86, 46}, {20, 70, 87, 80}, {19, 105, 86, 115}, {19, 140, 86, 150}, {19, 175, 86, 185}};
  return kEntries[k < 0 ? 0 : k > 4 ? 4 : k];
}
// Where the pointer shows entry k's name in a tip: rows 34 pixels apart, which drift above the
// drawn entries further down (the last pixel rows of the lower entries show no tip).
inline RECT MasterTipRect(int k) {
  const int row = k < 0 ? 0 : k > 4 ? 4 : k;
  return RECT{19, 36 + 34 * row, 86, 46 + 34 * row};
}
// The master section's set menu button, right of the set's name.
inline constexpr RECT kSetMenuRect = {70, 4, 86, 20};
// The set's name in the master section's header.
inline constexpr RECT kSetNameRect = {10, 13, 68, 24};
}  // namespace mixlayout
