// The cell value box: a bordered window over the edited cell. Dragging away from it steps the
// value (one step per five pixels, right or up positive); a double click or a typed character
// turns it into a text field whose text is set when the field is left (unless by Escape).
#pragma once

#include <cstdint>

#include "framework/ui/TimeEdit.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Wnd.h"

class CListWnd;

class CValueBox : public CWnd {
 public:
  static constexpr UINT kTextId = 10000;
  explicit CValueBox(CListWnd* owner) : m_owner(owner) {}
  ~CValueBox() override;
  CValueBox(const CValueBox&) = delete;
  CValueBox& operator=(const CValueBox&) = delete;

  BOOL Open(const CRect& rect);
  BOOL OpenText();
  // The text field opened on a typed character: the character replaces the value.
  BOOL OpenTextWith(UINT ch);
  BOOL HasText() const { return m_text.GetSafeHwnd() != nullptr; }
  BOOL IsDragging() const { return m_dragMode == 2; }
  // Hidden without committing anything; the owner deletes it later.
  void Retire();
  CFontEdit m_text;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnTextKillFocus();
  DECLARE_MESSAGE_MAP()

 private:
  CListWnd* m_owner;
  CFont m_font;
  BOOL m_down = FALSE;
  int m_dragMode = 0;
  CPoint m_dragStart;
  int64_t m_applied = 0;
  BOOL m_closing = FALSE;
};
