// Where the mixer's panes put their parts, in pixels: a strip's from the strip's top left, the
// master section's from the pane's.
#pragma once

#include "platform/afx/ui/Wnd.h"
#include "plugins/partblend/ui/MixControls.h"

// Where a strip's parts lie, in pixels from the strip's top left.
namespace mixlayout {
inline constexpr int kStripWidth = 53, kMasterWidth = 100;
inline constexpr int kKnobTop = 38, kKnobStep = 34, kKnobRadius = 12, kKnobs = 6;  // five knobs, then pan
inline constexpr int kMuteTop = 246, kSoloTop = 264, kButtonHeight = 16;
inline constexpr int kFaderTop = 288, kFaderHeight = 127, kThumbHeight = 10;
// The master fader's window: its track and thumb pictures (22 wide, the thumb's centre on
// kFaderTop for 127), centred in the master section.
inline constexpr int kMasterFaderWidth = 22, kMasterFaderLeft = 50 - kMasterFaderWidth / 2;
inline constexpr int kMasterFaderTop = kFaderTop - kThumbHeight / 2;
// A strip's fader window, as wide as the master's, centred in the strip.
inline constexpr int kFaderWidth = kMasterFaderWidth, kFaderLeft = kStripWidth / 2 - kFaderWidth / 2,
                     kFaderWindowTop = kMasterFaderTop;
inline constexpr int kMasterButtonLeft = 8, kMasterButtonWidth = 84;
// A strip's MUTE and SOLO windows lie this far inside its edges.
inline constexpr int kStripButtonInset = 6;
// A knob's window: its pictures' size, and the centre it turns around, in the window.
inline constexpr int kKnobWidth = 26, kKnobHeight = 25, kKnobLeft = kStripWidth / 2 - 13;
inline constexpr POINT kKnobCentre = {13, 12};
// A strip's level meter beside its fader: 32 levels of 3 rows up to the fader's lowest value.
// A strip's program display.
inline constexpr RECT kProgramRect = {1, 18, kStripWidth - 1, 32};
inline constexpr int kMeterLeft = kStripWidth - 8, kMeterWidth = 4, kMeterHeight = 96,
                     kMeterTop = kFaderTop + kFaderHeight - kMeterHeight;
// The height the panes draw: the fader, its value and a margin below.
inline constexpr int kCanvasHeight = kFaderTop + kFaderHeight + 32;
// The value a fader shows at a y inside its track, and the other way round: the thumb's centre
// travels the track's height, a pixel a value.
inline int FaderValue(int y) {
  return mixcontrols::FaderValueFromPoint(y - kFaderTop + kThumbHeight / 2, kThumbHeight, kFaderHeight, 127);
}
inline int FaderY(int value) { return kFaderTop + mixcontrols::FaderThumbPosition(value, kFaderHeight, 127); }
// The master section's entry k (0..4: the set's five names; 5 the pan row's), in the pane.
inline RECT MasterEntryRect(int k) {
  static constexpr RECT kEntries[6] = {{19, 36, 86, 46},   {20, 70, 87, 80},   {19, 105, 86, 115},
                                       {19, 140, 86, 150}, {19, 175, 86, 185}, {19, 210, 86, 220}};
  return kEntries[k < 0 ? 0 : k > 5 ? 5 : k];
}
// The master section's set menu button, right of the set's name.
inline constexpr RECT kSetMenuRect = {70, 4, 86, 20};
// The set's name in the master section's header.
inline constexpr RECT kSetNameRect = {2, 2, kSetMenuRect.left - 2, kKnobTop - 6};
}  // namespace mixlayout
