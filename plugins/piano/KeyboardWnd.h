// The keyboard left of the notes: one key per pitch row, drawn from a picture of one octave and
// scrolled with the note pane, the C keys named (C3 or C4 for middle C as the frame's option
// says). A held key sounds through the song's
// output; a drag over the keys selects the notes of the pitch range, a double click those of
// one pitch.
#pragma once

#include "framework/view/RollWnd.h"

class CNoteRollWnd;

class CKeyboardWnd : public CRollWnd {
 public:
  explicit CKeyboardWnd(CNoteRollWnd* notes) : m_notes(notes) { m_background = RGB(255, 255, 255); }
  void Draw(CDC* pDC, const CRect& clip) override;
  int PitchAt(int y) const;

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  // The range marker, and the C keys' names; h the row height.
  void DrawRange(CDC* pDC);
  void DrawLabels(CDC* pDC, const CRect& clip, int h);
  // The key sounding, one at a time; -1 when none.
  void Play(int pitch);
  void Stop();
  // The drag's callbacks: the range follows the pointer, and beyond the top or bottom edge
  // the view scrolls a row each tick while the range grows by a pitch.
  static int OnDragMove(CRollWnd* pane, int x, int y);
  static int OnDragScroll(CRollWnd* pane, BYTE edges);
  CNoteRollWnd* m_notes;
  int m_sounding = -1;
  int m_anchor = -1;
  // The pitch range being dragged, marked on the keys; -1 when no drag runs.
  int m_rangeTop = -1, m_rangeBottom = -1;
  // One octave of keys, B at the top, ten rows a semitone: stretched to the row height.
  static constexpr int kKeysWidth = 127, kOctaveRows = 120;
  CBitmap m_keys;
};
