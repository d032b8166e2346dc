// The numeric fields of the location and recording bars: a skinned child window showing one
// integer, changed by the wheel, by dragging out of the field, by the panel's step buttons and
// by typing, in place or, while the bar floats over a plug-in frame, in a small modal dialog
// owned by that frame.
#pragma once

#include "framework/ui/TimeEdit.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Edit.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Wnd.h"

// Sent by a field to its parent: the window that owns typed entries now (0 for in place).
inline constexpr UINT WM_BAR_ENTRY_OWNER = 0x0400 + 220;
// Posted by the dialog's edit to the dialog when it lost the focus.
inline constexpr UINT WM_ENTRY_LOST_FOCUS = 6006;
inline constexpr UINT kFieldEditId = 2000;

class CValueField : public CWnd {
 public:
  CValueField() = default;
  ~CValueField() override;

  void SetRange(int minimum, int maximum) {
    m_min = minimum;
    m_max = maximum;
  }
  int GetValue() const { return m_value; }
  virtual void Step(int delta) { SetValue(m_value + delta); }
  virtual void SetValue(int value);
  virtual void StepTowardsPoint(int x, int y);
  virtual BOOL BeginEdit() { return FALSE; }
  virtual void InitEditText() {}
  virtual void SetEntryText(CEdit* edit);
  virtual void DrawValue(CDC* dc);

  BOOL m_pressed = FALSE;
  CPoint m_lastPoint;
  CPoint m_dragOrigin;
  BYTE m_dragMode = 0;  // 2 while dragging outside the field
  int m_max = 0, m_min = 0, m_value = 0;
  int m_dragSteps = 0;
  CFont m_ownFont;
  COLORREF m_background = 0;
  COLORREF m_text = 0xFFFFFF;

 protected:
  // The value's text, all of it selected, in an edit.
  static void PutEditText(CEdit* edit, const CString& text);
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class CFieldEdit : public CFontEdit {
 public:
  // Keys that type or move in the text go to the edit itself; Enter, Escape, Up and Down end
  // the entry; every other key is the edit's alone. None reaches a frame's shortcuts.
  BOOL PreTranslateMessage(MSG* msg) override;
  static BOOL TypesOrMoves(const MSG& msg);
  COLORREF m_textColour = 0x6AFF;
  COLORREF m_backColour = 0;
};

class CSkinValueField : public CValueField {
 public:
  static constexpr UINT_PTR kEntryTimer = 1500;

  BOOL Create(CWnd* parent, const RECT& rect, UINT id, COLORREF background, COLORREF text, CFont* valueFont,
              CFont* editFont, UINT backgroundBitmap);
  BOOL BeginEdit() override;
  virtual void ApplyText(LPCTSTR text) {}
  // Tells the parent about a change (code 768).
  void NotifyChanged();
  BOOL IsEditing() const { return m_edit.m_hWnd != nullptr; }
  CFieldEdit& FieldEdit() { return m_edit; }

  CFieldEdit m_edit;
  CFont* m_valueFont = nullptr;
  CFont* m_editFont = nullptr;
  UINT m_backgroundBitmap = 0;
  int m_integerMode = 0;
  HWND m_focusReturn = nullptr;
  HWND m_pressWindow = nullptr;
  UINT_PTR m_entryTimer = 0;

 protected:
  // The field edit lost the focus: apply or discard, close it, give the focus back.
  void EndInPlaceEntry();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc) { return TRUE; }
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnEditKillFocus() { EndInPlaceEntry(); }
  DECLARE_MESSAGE_MAP()
};

class CEntryEdit : public CEdit {
 public:
  ~CEntryEdit() override;
  COLORREF m_textColour = 0x6AFF;
  COLORREF m_backColour = 0;
  CFont m_font;
  int m_exitKey = 27;
  BOOL m_lostFocus = FALSE;

 protected:
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  DECLARE_MESSAGE_MAP()
};

class CEntryDlg : public CDialog {
 public:
  CEntryDlg(CWnd* owner, CSkinValueField* field, const CRect& rect, CFont* editFont);
  BOOL OnInitDialog() override;
  void OnOK() override;

  CEntryEdit m_edit;
  CSkinValueField* m_field;
  CRect m_rect;
  CFont* m_editFont;
  CString m_text;
  BOOL m_ready = FALSE;
  BOOL m_cancelledByFocusLoss = FALSE;

 protected:
  afx_msg LRESULT OnEditLostFocus(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};
