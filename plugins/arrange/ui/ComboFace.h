// A painted face over one of the view's drop-down lists: its own picture, the list's current
// text written over it in a display-like colour, a mark while it has the focus or is disabled.
// A click or an arrow key tells the parent (0x593 with the face's id), which opens or steps the
// real list.
#pragma once

#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Static.h"

class CDC;
class CFont;

namespace arrange {

inline constexpr UINT WM_COMBO_FACE = 0x593;
inline constexpr UINT IDB_FACE_MARK = 2018, IDB_FACE_MARK_DISABLED = 2022;
inline constexpr COLORREF kFaceText = 0xD5FF00, kFaceFocusText = 0x006AFF, kFaceDisabledText = 0xBFBFBF;

class CComboFace : public CStatic {
 public:
  CComboFace();
  ~CComboFace() override;
  // The face of size of picture `bitmap` at (x, y) of `parent`.
  BOOL CreateFace(CWnd* parent, int x, int y, UINT id, UINT bitmap);
  void SetFont(CFont* font) { m_font = font; }
  CFont* GetTextFont() const { return m_font; }
  void SetCombo(CComboBox* combo) { m_combo = combo; }
  CComboBox* GetCombo() const { return m_combo; }
  // Paints the face as it now stands into `dc` at (0, 0).
  void Render(CDC* dc);
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL IsArrow(UINT key) const { return key >= VK_LEFT && key <= VK_DOWN; }
  void Notify();

  CFont* m_font = nullptr;
  CComboBox* m_combo = nullptr;
  CBitmap m_picture, m_mark, m_markDisabled;
};

}  // namespace arrange
