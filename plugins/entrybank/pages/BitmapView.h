// The display bitmap page's view: the 16 x 16 dots of the stored message, toggled with the
// mouse, set, cleared or inverted all at once, or drawn from a typed text.
#pragma once

#include <vector>

#include "platform/afx/ui/GdiObject.h"
#include "plugins/entrybank/pages/BitmapPicture.h"
#include "plugins/entrybank/pages/PageBase.h"

namespace entrybank {

inline constexpr UINT kBitmapDialog = 1006, kAllSetButton = 2001, kAllClearButton = 2002, kAllReverseButton = 2003,
                      kBitmapTextEdit = 2004;

class CBitmapDataView : public CUIView {
  DECLARE_DYNCREATE(CBitmapDataView)
 public:
  CBitmapDataView() : CUIView(kBitmapDialog, true) {}
  void OnInitialUpdate() override;
  void OnUpdate(CView*, LPARAM, CObject*) override {}  // change notices are not followed
  void OnDraw(CDC* dc) override;
  const CBitmapPicture& Picture() const { return m_picture; }
  bool Active() const { return !m_message.empty(); }

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnAllSet();
  afx_msg void OnAllClear();
  afx_msg void OnAllReverse();
  afx_msg void OnTextChange();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void Toggle(int cell);
  // A user's edit: the picture into the message, stored, and the dots shown again.
  void Changed();
  void DrawDots(CDC* dc);

  CBitmapPicture m_picture;
  std::vector<BYTE> m_message;  // the stored message's bytes; empty: the view is inert
  CFont m_font;
  bool m_dragging = false;
  int m_lastCell = -1;
};

extern const PageKind kBitmapPage;

}  // namespace entrybank
