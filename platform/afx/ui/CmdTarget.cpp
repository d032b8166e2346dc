// Command targets: message-map dispatch and command routing, and command-UI updates.
#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QGuiApplication>
#include <QWidget>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/internal/Internal.h"

using namespace zep::ui;

// ---------------------------------------------------------------- CCmdTarget

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The null handler ends the entry list, and the null base getter ends the chain of maps that
  // DispatchToMaps climbs.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Searches the most derived map first, then its bases. With presenceOnly it reports a matching
// entry without calling it.
BOOL CCmdTarget::DispatchToMaps(UINT nMessage, UINT nCode, AFX_MSGCALL& call, BOOL presenceOnly) {
  bool commandLike = nMessage == WM_COMMAND || nMessage == WM_NOTIFY;
  for (const AFX_MSGMAP* map = GetMessageMap(); map;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
      if (e->pRegistered) {
        // A registered message's number is known only at run time, so it is read through the
        // pointer; such entries never match commands or notifications.
        if (commandLike || *e->pRegistered != nMessage) continue;
      } else if (e->nMessage != nMessage) {
        continue;
      }
      if (commandLike) {
        // Codes compare in their low word, as the command message carries them.
        if ((e->nCode & 0xFFFF) != (nCode & 0xFFFF)) continue;
        if (call.nID < e->nID || call.nID > e->nLastID) continue;
      }
      if (presenceOnly) return TRUE;
      // A handler that returns FALSE declines the message, and the search goes on to later entries
      // and base maps.
      if (e->pfn(this, call)) return TRUE;
    }
  }
  return FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  UINT nMsg = WM_COMMAND;
  UINT code = static_cast<UINT>(nCode);
  // Notifications arrive with WM_NOTIFY in the high word: 0x004EFFFE splits into WM_NOTIFY and
  // code 0xFFFE, which matches an entry for -2 by its low word.
  if (nCode != CN_UPDATE_COMMAND_UI && HIWORD(static_cast<DWORD>(nCode)) == WM_NOTIFY) {
    nMsg = WM_NOTIFY;
    code = LOWORD(static_cast<DWORD>(nCode));
  }
  AFX_MSGCALL call{nMsg, 0, 0, nID, pExtra, 0};
  // With a handler info the call is a question only: it names the target and runs nothing.
  if (pHandlerInfo) {
    if (!DispatchToMaps(nMsg, code, call, TRUE)) return FALSE;
    pHandlerInfo->pTarget = this;
    return TRUE;
  }
  if (nMsg == WM_NOTIFY) {
    auto* n = static_cast<AFX_NOTIFY*>(pExtra);
    call.pExtra = n ? n->pNMHDR : nullptr;
    BOOL r = DispatchToMaps(nMsg, code, call);
    // The result is copied out only when a handler took the notification.
    if (r && n && n->pResult) *n->pResult = call.result;
    return r;
  }
  return DispatchToMaps(nMsg, code, call);
}

// ---------------------------------------------------------------- CCmdUI

void CCmdUI::Enable(BOOL bOn) {
  if (m_pMenu) m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
  else if (m_pOther) m_pOther->EnableWindow(bOn);
  // Set even without a menu or control, so that DoUpdate leaves the handler's choice alone.
  m_bEnableChanged = TRUE;
}
void CCmdUI::SetCheck(int nCheck) {
  // A menu item knows only checked or not, so 2 shows as checked; a control is sent the number
  // itself.
  if (m_pMenu) m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
  else if (m_pOther) m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck), 0);
}
void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }
void CCmdUI::SetText(LPCTSTR lpszText) {
  if (m_pMenu) {
    // A new text leaves the state an update handler already set (grey, disabled, checked).
    const UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) &
                       (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_RADIOCHECK);
    // ModifyMenu replaces the item's flags as a whole, so the state read above has to be passed
    // back in.
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
  }
  else if (m_pOther) m_pOther->SetWindowText(lpszText);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  if (m_nID == 0 || m_nID >= 0xF000) return TRUE;  // separators and system commands
  m_bEnableChanged = FALSE;
  BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  if (bDisableIfNoHndler && !m_bEnableChanged) {
    // Not touched by an update handler: enabled exactly when a command handler exists.
    AFX_CMDHANDLERINFO info{nullptr};
    // Passing the info makes OnCmdMsg look for a command handler without running the command.
    Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
  }
  return handled;
}

