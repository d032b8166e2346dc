// The header band controls of the effect dialogs: CEffectPane shows the current program name
// and renames it in place (a double click opens an edit; Enter keeps, Escape or leaving
// discards), CImageButton is a bitmap push button that commands its parent as it goes down.
#pragma once

#include <memory>

#include "platform/afx/ui/Bars.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/Wnd.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class CEffectPane;

// The in-place edit of a pane.
class CEffectPaneEdit : public CEdit {
 public:
  static constexpr UINT kDiscard = 512;  // Escape or focus lost

  explicit CEffectPaneEdit(CEffectPane* pane) : m_pane(pane) {}
  void SetColours(COLORREF text, COLORREF background);
  COLORREF TextColour() const { return m_text; }
  COLORREF BackgroundColour() const { return m_background; }
  // The answer to the edit's colour query: the colours put into the context and the background
  // brush; null before the colours are set.
  HBRUSH CtlColor(CDC* dc);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CEffectPane* m_pane;
  COLORREF m_text = 0, m_background = 0;
  CBrush m_brush;
  BOOL m_coloured = FALSE;
};

class CEffectPane : public CWnd {
 public:
  static constexpr UINT kEditId = 1024;
  static constexpr COLORREF kCaptionColour = RGB(255, 128, 64);
  static constexpr COLORREF kEditText = RGB(255, 255, 255);
  static constexpr COLORREF kEditBackground = RGB(9, 7, 28);

  CEffectPane();
  ~CEffectPane() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Replaces the caption and repaints.
  void SetText(LPCTSTR text);
  const CString& GetText() const { return m_caption; }
  // The dialog's font (not owned), for the caption and the edit.
  void SetPaneFont(CFont* font) { m_font = font; }
  // TRUE while the in-place edit is open.
  BOOL IsEditing() const;
  CEffectPaneEdit* GetEdit() const { return m_edit.get(); }
  // The tip over the pane's top left corner, which shows the caption.
  const CToolTipCtrl& GetToolTip() const { return m_tips; }
  // From the edit: NM_RETURN keeps its text, kDiscard drops it.
  void OnEditDone(UINT code);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void DropEdit();
  // The mouse over the pane: the tip takes the caption as its text first.
  void RelayToTip(UINT message, WPARAM wParam, LPARAM lParam);

  CString m_caption;
  CToolTipCtrl m_tips;
  CString m_tipText;
  CFont* m_font = nullptr;
  std::unique_ptr<CEffectPaneEdit> m_edit;
  BOOL m_closing = FALSE;
};

class CImageButton : public CWnd {
 public:
  BOOL Create(const RECT& rect, CWnd* parent, UINT id, UINT releasedBitmap, UINT pressedBitmap);

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  UINT m_released = 0;
  UINT m_pressed = 0;
};

// The header band the effect dialogs share: the name pane and the two menu buttons (program
// 184/185, file or preset 186/187) over bitmap 181 with 13031 and 13032 at its ends.
struct CEffectHeader {
  static constexpr int kHeight = 32;
  // Creates the three controls across a client area `width` wide.
  static void Create(CWnd* dialog, int width, CEffectPane& name, UINT nameId, CImageButton& program, UINT programId,
                     CImageButton& file, UINT fileId);
  static void Place(int width, CEffectPane& name, CImageButton& program, CImageButton& file);
  static void Paint(CDC& dc, int width);
};

ZEP_PUBLIC_END(zep_dialogs)
