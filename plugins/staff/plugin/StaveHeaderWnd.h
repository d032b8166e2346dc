// The stave header pane left of the staff pane: per shown track its name, the clef of each stave
// in the music font (the percussion clef on a percussion staff, the tablature clef on a
// tablature), the start of its stave lines beside the staff pane's rows, and the key and time
// signatures in force at the first measure in view; a click makes a row and its stave current,
// the right button opens the header menu.
#pragma once

#include "framework/view/RollWnd.h"

class CCaretRollWnd;
namespace zep::staff {
class CPianoView;
}

class CStaveHeaderWnd : public CRollWnd {
 public:
  explicit CStaveHeaderWnd(CCaretRollWnd* pane);
  ~CStaveHeaderWnd() override;
  void Draw(CDC* pDC, const CRect& clip) override;
  // Pixels between stave lines at a zoom index 0-3 (other indices: the nearest).
  static int ZoomLineSpacing(int zoomIndex);
  // Zoom number 1-4: the scroll offset keeps its line (whole lines of the old spacing in the
  // new one) and the pane is drawn again.
  void SetZoom(int zoom);
  // The track names' font, from the module's strings; the scroll offset goes to 16 lines.
  BOOL CreateTextFont();
  // The vertical scroll position, taken from the staff pane when there is one: every row is
  // drawn and hit at its top less this.
  int ScrollOffset();
  // The row at a client y: from its name, four spaces above its top line, to its last stave's
  // bottom line; -1 outside every row.
  int RowAt(int y);
  // The stave of a row at a client y: the next one from the middle between two staves on (a
  // tablature's is the stave above it).
  int StaveAt(int row, int y);

  // The music font at the staff pane's size (its staff space).
  CFont* MusicFont();
  // One music-font character with its cell top at (x, top).
  void DrawGlyph(CDC* pDC, char ch, int x, int top, COLORREF color);

  CCaretRollWnd* m_pane;
  CFont m_music;
  int m_musicSpace = 0;
  // Time-signature digits: numbers of up to two digits, and of three.
  CFont m_digits, m_digits3;
  int m_digitSpace = 0;
  zep::staff::CPianoView* m_view = nullptr;
  BYTE m_zoomIndex = 2;
  CFont* m_textFont = nullptr;

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  // The header menu; its dialogs take the first measure in view.
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  // The staff window scrolls; the header follows it at its next paint.
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()

 private:
  // The staff pane's staff space, else the zoom's.
  int Space();
  // Pixels from a row's top line down to its last stave's bottom line.
  int LastLineOffset(int row);
};
