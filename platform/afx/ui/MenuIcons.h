// Pictures beside menu items: a copy of an icon shown at the left of an item's text.
#pragma once

#include "platform/win32/Types.h"

// Gives the item (by command with MF_BYCOMMAND, searching popups, else by position) a copy of
// the icon; a null icon takes the picture away. FALSE when there is no such item.
BOOL SetMenuItemIcon(HMENU menu, UINT item, UINT flags, HICON icon);
// Whether the item shows a picture.
BOOL MenuItemHasIcon(HMENU menu, UINT item, UINT flags);
