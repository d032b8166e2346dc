// The editors' own scroll bars: discrete positions, a thumb whose length shows how many there
// are, a pressed track that pages with auto-repeat and two arrow buttons that repeat while held.
// A bar reports to its parent with WM_HSCROLL or WM_VSCROLL (code in the low word, its handle in
// lParam).
#pragma once

#include "framework/view/ScrlBtn.h"
#include "platform/afx/ui/ScrollBar.h"

class CScrlBar : public CScrollBar {
  DECLARE_DYNAMIC(CScrlBar)
 public:
  enum { kButtonFirst = 5, kButtonSecond = 6 };
  // Pressed parts: before and after the thumb on a horizontal bar, above and below on a
  // vertical one.
  enum : BYTE { kNone = 0, kLeft = 1, kRight = 2, kUp = 3, kDown = 4 };

  CScrlBar() = default;
  ~CScrlBar() override = default;

  BOOL Create(CWnd* parent, UINT id);
  void SetRange(int minimum, int maximum);
  void KillTimers();
  int GetPos() const { return m_pos; }
  const CRect& GetThumb() const { return m_thumb; }
  BYTE GetPressedPart() const { return m_part; }
  BOOL IsDragging() const { return m_dragMode != 0; }

  virtual BOOL CreateButtons(int cx, int cy) { return FALSE; }
  virtual void PageScroll() = 0;
  virtual void HitTest(int x, int y) = 0;
  virtual void TrackThumb(int x, int y) = 0;
  virtual void GetTrackRect(RECT* rect) = 0;
  virtual void ComputeThumb() = 0;
  virtual void DrawArrow(HDC dc, UINT id, BOOL pushed) {}
  virtual CSize GetButtonSize() = 0;
  virtual void LayoutButtons(int cx, int cy) = 0;
  virtual void OnArrow(UINT id) {}
  virtual void SetPos(int position, BOOL redraw);
  // Makes the two faces of arrow button id and hands them over; the button keeps its previous
  // faces when they cannot be made.
  void MakeArrowBitmaps(UINT id);

  int m_min = 0;
  int m_max = 100;
  int m_pos = 0;
  int m_dragMode = 0;
  BYTE m_part = kNone;
  UINT_PTR m_delayTimer = 0;
  UINT_PTR m_repeatTimer = 0;
  CRect m_thumb;
  CPoint m_dragOffset;
  CPoint m_pressPoint;
  BYTE m_firstMove = 1;
  CScrlBtn m_buttons[2];
  CSize m_buttonSize;

 protected:
  // Sends a scroll code to the parent window.
  void Report(UINT code);
  // Shared by both kinds, along the bar's axis.
  void ComputeThumbAlong(bool vertical);
  void TrackThumbAlong(int value, bool vertical);
  void GetTrackRectAlong(RECT* rect, bool vertical);
  void PaintBar(bool vertical);
  void LayoutButtonsAlong(int cx, int cy, bool vertical);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnCtlColorBtn(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class CHorzScrlBar : public CScrlBar {
 public:
  BOOL CreateButtons(int cx, int cy) override;
  void PageScroll() override;
  void HitTest(int x, int y) override;
  void TrackThumb(int x, int y) override;
  void GetTrackRect(RECT* rect) override;
  void ComputeThumb() override;
  void DrawArrow(HDC dc, UINT id, BOOL pushed) override;
  CSize GetButtonSize() override;
  void LayoutButtons(int cx, int cy) override;
  void OnArrow(UINT id) override;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

class CVertScrlBar : public CScrlBar {
 public:
  BOOL CreateButtons(int cx, int cy) override;
  void PageScroll() override;
  void HitTest(int x, int y) override;
  void TrackThumb(int x, int y) override;
  void GetTrackRect(RECT* rect) override;
  void ComputeThumb() override;
  void DrawArrow(HDC dc, UINT id, BOOL pushed) override;
  CSize GetButtonSize() override;
  void LayoutButtons(int cx, int cy) override;
  void OnArrow(UINT id) override;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
