// The toolbar's port display: the arrangement port's name painted like a small liquid-crystal
// panel, shortened to its head, "..." and its last four characters when it is too wide (the
// whole name then in its tooltip), and a click that opens a list of "NONE" and the song's ports
// over it; the port chosen becomes the arrangement port, which the part tracks take.
#pragma once

#include <memory>

#include "platform/afx/String.h"
#include "platform/afx/ui/Bars.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/arrange/ui/NotifyCombo.h"
#include "plugins/arrange/ui/UiIds.h"

class CArrangeDoc;
class CDC;
class CFont;

namespace arrange {

inline constexpr UINT IDB_PORT_DISPLAY = 5217, kPortTool = 9221;
inline constexpr UINT WM_PORT_LIST_CLOSED = WM_LIST_CLOSED;
// Where the name is drawn and how wide it may be.
inline constexpr int kPortTextLeft = 5, kPortTextTop = 2, kPortTextRight = 259, kPortTextBottom = 20, kPortTextWidth = 257;

class CPortDisplay : public CWnd {
 public:
  CPortDisplay();
  ~CPortDisplay() override;
  BOOL CreateDisplay(CWnd* parent, const RECT& rect);
  void SetDocument(CArrangeDoc* doc) { m_doc = doc; }
  void SetTextFont(CFont* font) { m_font = font; }
  CFont* GetTextFont() const { return m_font; }
  void SetFocusWindow(CWnd* wnd) { m_focus = wnd; }

  // The text as it fits into `width` pixels of the device context's font.
  static CString FitText(CDC& dc, const CString& text, int width);
  // The name last painted (the tooltip's text) and the open list, if any.
  const CString& GetText() const { return m_text; }
  CComboBox* GetList() const { return m_list.get(); }
  CToolTipCtrl& ToolTip() { return m_tip; }
  // While the list is open every key is the list's (and this window's), none the host's: TRUE.
  // FALSE when no list is open.
  BOOL RouteKeys(MSG* msg);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg LRESULT OnListClosed(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CString PortName() const;
  void OpenList();
  void CloseList();

  CString m_text;
  CString m_tipText;
  CFont* m_font = nullptr;
  std::unique_ptr<CNotifyCombo> m_list;
  CWnd* m_focus = nullptr;
  CToolTipCtrl m_tip;
  CArrangeDoc* m_doc = nullptr;
};

}  // namespace arrange
