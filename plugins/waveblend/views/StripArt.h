// The mixer's bitmaps by resource id, painted by the program at their sizes the first time one
// is asked for: strip backgrounds, buttons in their off, pressed and on looks, knob filmstrips,
// fader tracks and thumbs, text backgrounds and the two meter images.
#pragma once

#include <map>
#include <memory>

#include "platform/afx/ui/GdiObject.h"

namespace zep::mixview {

// Knob filmstrips hold this many frames, each 34 x 35; the MASTER's balance knob (normal,
// focused, disabled from kArtBalance) is 48 x 44 with its L and R marks below it.
inline constexpr int kKnobFrames = 31, kKnobWidth = 34, kKnobHeight = 35;
inline constexpr int kBalanceWidth = 48, kBalanceHeight = 44;
inline constexpr UINT kArtBalance = 27145;
// Where a knob picture of that width has its centre.
inline CPoint KnobCentre(int width) { return width >= kBalanceWidth ? CPoint(22, 19) : CPoint(16, 16); }
// Pictures that are not resource ids of their own: the meter images (the view's pair), and the
// generic effect editor's fader track and thumbs and its rows (the focused one lighter).
inline constexpr UINT kArtMeterLit = 1, kArtMeterDark = 2, kArtParamTrack = 3, kArtParamThumb = 4,
                      kArtParamThumbFocused = 5, kArtParamRow = 6, kArtParamRowFocused = 7;

class CStripArt {
 public:
  // Null for an id the mixer does not draw.
  CBitmap* Get(UINT id);
  static CSize SizeOf(UINT id);

 private:
  std::map<UINT, std::unique_ptr<CBitmap>> m_bitmaps;
};

}  // namespace zep::mixview
