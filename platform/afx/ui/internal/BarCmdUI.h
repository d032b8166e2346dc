// Private to the window layer's bars: the command-UI object of the update pass over a bar's
// items (tool-bar buttons, status-bar panes).
#pragma once

#include <functional>

#include "platform/afx/ui/ControlBar.h"

namespace zep::ui {

// Enable sets or clears the item's disabled style bit; each bar says how its items show a check
// and a text.
class BarItemCmdUI : public CCmdUI {
 public:
  // style and setStyle read and write item m_nIndex's style bits.
  BarItemCmdUI(CControlBar* bar, UINT disabledBit, std::function<UINT(int)> style,
               std::function<void(int, UINT)> setStyle);
  void Enable(BOOL on) override;
  // Runs the handlers' update for items 0 .. count - 1; idOf gives an item's command id and
  // answers false for an item that takes no update.
  void UpdateItems(CFrameWnd* target, BOOL disableIfNoHandler, int count,
                   const std::function<bool(int, UINT*)>& idOf);

 protected:
  UINT Style() const { return m_style(static_cast<int>(m_nIndex)); }
  void SetStyle(UINT s) { m_setStyle(static_cast<int>(m_nIndex), s); }

 private:
  UINT m_disabledBit;
  std::function<UINT(int)> m_style;
  std::function<void(int, UINT)> m_setStyle;
};

}  // namespace zep::ui
