// Edit controls.
#pragma once

#include "platform/afx/ui/Gdi.h"

// Defines the style bits of an edit and the class that wraps one. The class adds no fields: its
// methods send messages to the window or act on the widget behind it.
inline constexpr DWORD ES_LEFT = 0x0, ES_CENTER = 0x1, ES_RIGHT = 0x2, ES_MULTILINE = 0x4,
    ES_PASSWORD = 0x20, ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80, ES_READONLY = 0x800,
    ES_WANTRETURN = 0x1000, ES_NUMBER = 0x2000;

class CEdit : public CWnd {
 public:
  using CWnd::Create;
  DECLARE_DYNAMIC(CEdit)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
  void GetSel(int& nStartChar, int& nEndChar) const;
  void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
  void SetLimitText(UINT nMax);
  // The default of 0 does not forbid typing; EM_LIMITTEXT turns it into 32767.
  void LimitText(int nChars = 0) { SetLimitText(static_cast<UINT>(nChars)); }
  BOOL SetReadOnly(BOOL bReadOnly = TRUE);
  int GetLineCount() const;
  void Clear();
  void Copy();
  void Cut();
  void Paste();
  BOOL Undo();
  BOOL GetModify() const;
  void SetModify(BOOL bModified = TRUE);
};

