// Pictures beside menu items: a copy of an icon shown at the left of an item's text; and the
// letters of the items a menu's owner draws itself.
#pragma once

#include "platform/win32/Types.h"

// A letter pressed in an open popup that no item's own text takes, while the popup holds items
// its owner draws: sent to the menu's window with MAKEWPARAM(letter, MF_POPUP) and the menu;
// the answer is MAKELRESULT(item position, MNC_EXECUTE or MNC_SELECT), MNC_CLOSE or MNC_IGNORE.
inline constexpr UINT WM_MENUCHAR = 0x0120;
inline constexpr UINT MNC_IGNORE = 0, MNC_CLOSE = 1, MNC_EXECUTE = 2, MNC_SELECT = 3;

// Gives the item (by command with MF_BYCOMMAND, searching popups, else by position) a copy of
// the icon; a null icon takes the picture away. FALSE when there is no such item.
BOOL SetMenuItemIcon(HMENU menu, UINT item, UINT flags, HICON icon);
// Whether the item shows a picture.
BOOL MenuItemHasIcon(HMENU menu, UINT item, UINT flags);
