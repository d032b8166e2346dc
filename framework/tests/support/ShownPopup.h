// A popup as an editor frame shows it: built from items, handed to the frame as the menu bar
// hands over each popup it opens (WM_INITMENUPOPUP), and read back item by item.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/Messages.h"
#include "platform/afx/ui/Wnd.h"

namespace zep::fwtest {

// An item: its command, its text without the key column, whether it is greyed.
struct ShownItem {
  UINT id = 0;
  std::string text;
  bool greyed = false;
  bool operator==(const ShownItem&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const ShownItem& item) {
  return out << item.id << " \"" << item.text << "\"" << (item.greyed ? " greyed" : "");
}

// The items of a popup made of (id, text) pairs after `page` prepared it for showing.
inline std::vector<ShownItem> ShownPopup(HWND page, std::initializer_list<std::pair<UINT, const char*>> items) {
  CMenu popup;
  std::vector<ShownItem> out;
  if (!popup.CreatePopupMenu()) return out;
  for (const auto& [id, text] : items) popup.AppendMenu(MF_STRING, id, text);
  ::SendMessage(page, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.GetSafeHmenu()), MAKELPARAM(0, FALSE));
  for (int i = 0; i < popup.GetMenuItemCount(); ++i) {
    CString text;
    popup.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    const UINT state = popup.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
    std::string shown = static_cast<LPCTSTR>(text);
    shown = shown.substr(0, shown.find('\t'));
    out.push_back({popup.GetMenuItemID(i), shown, (state & (MF_GRAYED | MF_DISABLED)) != 0});
  }
  popup.DestroyMenu();
  return out;
}

}  // namespace zep::fwtest
