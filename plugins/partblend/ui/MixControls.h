// The arithmetic of the mixer's controls, apart from their drawing: the knob's film-strip
// pictures and the two ways of turning it, the fader's thumb, the meter's levels, and the
// channel pane's keyboard grid of controls.
#pragma once

#include <vector>

#include "platform/afx/ui/Wnd.h"

namespace mixcontrols {

// The value at which each of a knob's `frames` pictures begins, for values min..min+span. The
// middle picture begins exactly at the centre value. Under three pictures there is no middle
// between two ends: the pictures then share the range evenly.
std::vector<int> BuildFrameTable(int span, int minimum, int frames);
// The picture that shows `value`: 0 (the strip's top) for the largest values, frames-1 for the
// smallest.
int FrameForValue(const std::vector<int>& thresholds, int value, int minimum, int maximum);

struct KnobPress {
  CPoint centre;
  CPoint press;
  int pressValue = 0;
};
// The knob's value at `point`: dragging (mode non-zero) adds one per pixel right or up from the
// press; turning (mode 0) reads the angle around the centre.
int KnobValueFromPoint(int mode, const KnobPress& knob, CPoint point, int minimum, int maximum);

// A vertical fader whose thumb travels `travel` pixels over 0..maximum.
int FaderValueFromPoint(int y, int thumbHeight, int travel, int maximum);
int FaderThumbPosition(int value, int travel, int maximum);

// The meter's 32 levels from a note's velocity, and what each timer tick takes off.
inline constexpr int kMeterLevels = 32, kMeterPixelsPerLevel = 3, kMeterDecay = 2, kMeterTickMs = 150;
inline int MeterLevel(int velocity) { return ((velocity & 127) * kMeterLevels) / 127; }

// One direction of a pane's scrolling over its canvas, in whole pixels.
struct ScrollAxis {
  int position = 0;
  int maximum = 1;  // the range is 0..maximum; 0..1 while scrolling is off
  int page = 10, line = 1;
  bool enabled = false;
};
// After a size change: `shown` pixels of a `canvas` wide one. Scrolling is off when the canvas
// fits; the page is a tenth of what does not fit, the line a tenth of the page; a position that
// would show space past the canvas comes back.
void UpdateScrollAxis(ScrollAxis* axis, int canvas, int shown);
// The position a scroll code (0 line back, 1 line on, 2 page back, 3 page on, 4 and 5 the thumb
// at `thumb`) asks for; other codes and a switched-off axis keep it.
int ScrollPosition(const ScrollAxis& axis, UINT code, int thumb);

// A mixer button: its value in 0..1 and what a press and a release of the mouse do to it by
// its mode (momentary: 1 while held; latch: set by a click, cleared only from outside; toggle:
// flipped at each release). A change is reported once: Press, Release and Step answer whether
// the value now differs from the one last reported.
class BtnState {
 public:
  enum Mode { kMomentary = 0, kLatch = 1, kToggle = 2 };
  // The pictures a button shows.
  enum Picture { kNormal, kOn, kPressed, kDisabled };
  explicit BtnState(Mode mode = kToggle) : m_mode(mode) {}
  // A value from outside (the document's): shown, never reported.
  void SetValue(int value);
  int Value() const { return m_value; }
  bool IsPressed() const { return m_pressed; }
  // A left button down (or a double-click) on the button.
  bool Press();
  // The left button up; only a button that was pressed takes it.
  bool Release();
  bool Step(int delta);
  // What is drawn: the pressed picture while held when there is one, otherwise on for value 1
  // and normal for any other; a disabled button with a disabled picture shows that.
  Picture Shown(bool enabled, bool hasPressed, bool hasDisabled) const;

 private:
  bool Notify();
  Mode m_mode;
  int m_value = 0, m_reported = 0;
  bool m_pressed = false;
};

// The channel pane's controls as identifiers: ten groups of sixteen, one per channel.
inline constexpr int kCtrl1 = 5352, kMute = 5300, kSolo = 5316, kPan = 5432, kVolume = 5334, kProgram = 5200;
inline constexpr int kGroupBases[10] = {5352, 5368, 5384, 5400, 5416, kMute, kSolo, kPan, kVolume, kProgram};
// Left and right walk the row table (along a row of strips), up and down the column table
// (down one strip, then into the next).
void BuildChannelTables(std::vector<int>* rows, std::vector<int>* columns);
// The index after `index` for an arrow key, wrapping at both ends; other keys leave it.
int NextIndex(UINT key, int index, int length);
// A button's value once the mouse comes up, by its mode (BtnState::Mode).
int ValueAfterRelease(int mode, int value);
// What a step command adds to the current control (0 for other commands).
int StepOf(UINT command);

// A control's status line: its name from the string table (the fallback when the table has
// none), then " : " and its value, or " : ON" or " : OFF".
CString StatusName(UINT name, const char* fallback);
CString StatusLine(UINT name, const char* fallback, int value);
CString StatusOnOff(UINT name, const char* fallback, int on);

}  // namespace mixcontrols
