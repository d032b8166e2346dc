// Key codes and key names of the US keyboard layout: virtual keys to scan codes and back, and
// the English key names that shortcut texts show.
#pragma once

#include "platform/afx/ui/Messages.h"

inline constexpr UINT MAPVK_VK_TO_VSC = 0, MAPVK_VSC_TO_VK = 1, MAPVK_VK_TO_CHAR = 2,
    MAPVK_VSC_TO_VK_EX = 3;

// MAPVK_VK_TO_VSC: the scan code of a virtual key (the keypad's for keys that also sit on the
// navigation block), 0 for keys without one. MAPVK_VSC_TO_VK(_EX): the virtual key of a scan
// code (_EX tells left from right Shift, Ctrl and Alt). MAPVK_VK_TO_CHAR: the unshifted
// character of a key ('A' for letters). 0 when there is no answer.
UINT MapVirtualKey(UINT uCode, UINT uMapType);
// The name of the key in a key message's lParam (scan code in bits 16-23, bit 24 the extended
// key, bit 25 "left and right alike") copied into lpString (nSize characters with the zero);
// the name's length, 0 when the key has no name.
int GetKeyNameText(LONG lParam, LPSTR lpString, int nSize);
// Bits 16-24 of a key message's lParam for a virtual key: its scan code and extended flag.
LPARAM KeyMessageScanBits(UINT vk);

inline constexpr DWORD KEYEVENTF_EXTENDEDKEY = 0x1, KEYEVENTF_KEYUP = 0x2;
// A key pressed (or released, KEYEVENTF_KEYUP) as the keyboard would: it reaches the window with
// the focus through the same pre-translation, shortcut keys and character messages. Shift, Ctrl
// and Alt stay down between calls until they are released.
void keybd_event(BYTE bVk, BYTE bScan, DWORD dwFlags, ULONG_PTR dwExtraInfo);

