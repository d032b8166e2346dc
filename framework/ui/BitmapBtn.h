// A bitmap push button with a tool tip: the base of the scroll, arrow and zoom buttons. It
// relays mouse messages to its tool tip, ignores a press while it is already pushed and hands
// the keyboard focus back to its parent.
#pragma once

#include "platform/afx/ui/Bars.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Gdi.h"

class CBitmapBtn : public CBitmapButton {
  DECLARE_DYNAMIC(CBitmapBtn)
 public:
  CBitmapBtn() = default;
  ~CBitmapBtn() override;

  // Makes target a screen-compatible copy of source at the source's size.
  static BOOL CopyBitmap(CBitmap& target, HBITMAP source);
  // Stretches source over (0, 0, width, height) of pDC. With keepAspect the rest is black and
  // the image centred; allowTwoSteps retries through an intermediate size when a stretch fails.
  static BOOL StretchBitmap(CDC* pDC, int width, int height, HBITMAP source, BOOL keepAspect,
                            BOOL allowTwoSteps);

  // Drops the four faces, then loads each given one (0 skips it) as a screen-compatible copy.
  // The up face is required: without it FALSE at once. A pressed or focused face that fails
  // makes the answer FALSE but the others are still loaded; a failed disabled face ends it.
  BOOL LoadBitmaps(UINT up, UINT pressed = 0, UINT focused = 0, UINT disabled = 0);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CToolTipCtrl m_toolTip;
};

// Relays a mouse message of wnd to tip as the tool tip's own relay would see it (double clicks
// are not relayed).
void ZepRelayToolTipMouse(CToolTipCtrl& tip, CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);
