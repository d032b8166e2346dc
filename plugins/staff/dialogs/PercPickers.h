// The percussion grid's sight pickers, drawn in the "ZVmusic3" music font: the note-head popup
// menu (items are glyph indices), the glyph drop-down (entries are glyph indices) and the
// staff-position picker, a five-line staff on which the note head is dragged to a staff step
// (0 the upper ledger line, 4 the top line, 12 the bottom line).
#pragma once

#include "plugins/staff/dialogs/ParamBox.h"

inline constexpr int kNoteHeadGlyphCount = 10;
// The music-font character of a note-head index, 0 outside the table.
int NoteHeadGlyph(int index);
// The note heads' font: "ZVmusic3" at 28 pixels.
void MakeGlyphFont(CFont& font);

class CPercPbMenu : public CMenu {
  DECLARE_DYNCREATE(CPercPbMenu)
 public:
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
};

class CGlyphCombo : public CPbComboEdit {
 public:
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
};

class CStaffPositionPicker : public CWnd {
 public:
  using CWnd::Create;
  CStaffPositionPicker();
  ~CStaffPositionPicker() override;
  CStaffPositionPicker(const CStaffPositionPicker&) = delete;
  CStaffPositionPicker& operator=(const CStaffPositionPicker&) = delete;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent);
  void SetValue(int value);
  int GetValue() const { return m_nValue; }
  int NoteY() const { return m_noteY; }

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  // Puts the note on the step under a client y.
  void SnapTo(int y);

  CFont m_font;
  int m_noteX = 35, m_noteY = 5;
  int m_nValue = 0;
  BOOL m_tracking = FALSE;
  bool* m_alive = nullptr;
};
