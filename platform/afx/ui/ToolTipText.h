// A text asked of its owner each time it is shown, and the tool tip's request for it
// (TTN_NEEDTEXT, sent as WM_NOTIFY to the tool's window).
#pragma once

#include <cstdint>

#include "platform/afx/ui/Messages.h"

#define LPSTR_TEXTCALLBACK (reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1)))

// The owner either fills szText (80 characters with the terminating zero) or points lpszText
// at a text of its own.
struct TOOLTIPTEXT {
  NMHDR hdr;
  LPSTR lpszText;
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
