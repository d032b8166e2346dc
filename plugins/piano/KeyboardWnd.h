// The keyboard left of the notes: one key per pitch row, scrolled with the note pane, the C keys
// named (C3 or C4 for middle C as the frame's option says). A press selects the notes of its
// pitch; a drag over the keys selects the notes of the pitch range.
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
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  CNoteRollWnd* m_notes;
  int m_pressPitch = -1;
};
