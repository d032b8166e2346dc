// The update pass over a bar's items.
#include "platform/afx/ui/internal/BarCmdUI.h"

#include <utility>

namespace zep::ui {

BarItemCmdUI::BarItemCmdUI(CControlBar* bar, UINT disabledBit, std::function<UINT(int)> style,
                           std::function<void(int, UINT)> setStyle)
    : m_disabledBit(disabledBit), m_style(std::move(style)), m_setStyle(std::move(setStyle)) {
  m_pOther = bar;
}

// Changes only the disabled bit and keeps the rest of the item's style. With a disabled bit of
// 0x4, disabling turns 0x2 into 0x6, and enabling turns it back.
void BarItemCmdUI::Enable(BOOL on) {
  m_bEnableChanged = TRUE;
  UINT s = Style();
  SetStyle(on ? (s & ~m_disabledBit) : (s | m_disabledBit));
}

void BarItemCmdUI::UpdateItems(CFrameWnd* target, BOOL disableIfNoHandler, int count,
                               const std::function<bool(int, UINT*)>& idOf) {
  m_nIndexMax = static_cast<UINT>(count);
  // The loop counter is the member itself, so during DoUpdate this object stands at the item being
  // updated.
  for (m_nIndex = 0; m_nIndex < m_nIndexMax; ++m_nIndex) {
    UINT id = 0;
    if (!idOf(static_cast<int>(m_nIndex), &id)) continue;
    m_nID = id;
    DoUpdate(target, disableIfNoHandler);
  }
}

}  // namespace zep::ui
