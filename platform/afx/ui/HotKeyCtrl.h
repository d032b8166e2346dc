// Hot-key controls: a field that shows one key with its modifiers ("Ctrl + Shift + A") and takes
// the key pressed while it has the focus.
#pragma once

#include "platform/afx/ui/Gdi.h"

inline constexpr UINT HKM_SETHOTKEY = 0x0401, HKM_GETHOTKEY = 0x0402;
inline constexpr WORD HOTKEYF_SHIFT = 0x1, HOTKEYF_CONTROL = 0x2, HOTKEYF_ALT = 0x4, HOTKEYF_EXT = 0x8;

class CHotKeyCtrl : public CWnd {
 public:
  using CWnd::Create;
  DECLARE_DYNAMIC(CHotKeyCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  void SetHotKey(WORD wVirtualKeyCode, WORD wModifiers);
  // The key in the low byte, the modifiers in the next.
  DWORD GetHotKey() const;
  void GetHotKey(WORD& wVirtualKeyCode, WORD& wModifiers) const;
  // "Ctrl + Shift + Alt + " and the key's name, as the control shows it.
  static CString GetHotKeyName(WORD wVirtualKeyCode, WORD wModifiers);
};
