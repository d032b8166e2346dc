// The mixer's port selector: the current port's name, cut to fit; a click opens the menu of the
// song's ports and selects the chosen one in the document.
#pragma once

#include <vector>

#include "platform/afx/ui/Bars.h"
#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/partblend/doc/IPartBlendDoc.h"

// The text as it fits `width` pixels in the DC's font: whole when it fits, else its longest
// leading run of whole characters followed by "..." and its last four characters (empty when
// not even one fits). Double-byte characters count as one.
CString FitText(CDC& dc, const CString& text, int width);

class CPortSelector : public CWnd, public IPortListTarget {
 public:
  BOOL Create(CWnd* parent, const RECT& rect, UINT id, IPartBlendDoc* document);
  void SetPorts(const std::vector<CString>& names, const std::vector<DWORD>& ids, int selected) override;
  void SelectIndex(int index);
  // Index - 1 (up) or + 1 (down), when there is one; the document selects its port.
  void Step(int delta);
  int CurrentIndex() const { return m_current; }
  const std::vector<CString>& Names() const { return m_names; }
  // The port's name in a tip while the pointer is over it.
  CToolTipCtrl m_tips;
  // Set while the port menu is open: the arrow is drawn pressed.
  BOOL m_pressed = FALSE;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  void Choose(int index);
  // The arrow's picture at its place, straight into the window.
  void DrawArrow(CBitmap& picture);
  // The box (281 x 23), its arrow held down and let go (24 x 23 each).
  CBitmap m_box, m_arrowDown, m_arrowUp;
  CString m_tipText;
  IPartBlendDoc* m_document = nullptr;
  CFont m_font;
  std::vector<CString> m_names;
  std::vector<DWORD> m_ids;
  int m_current = 0;
  CString m_currentName;
};
