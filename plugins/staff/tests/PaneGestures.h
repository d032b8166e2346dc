// A press of the pen on the staff pane let go elsewhere: the pointer is moved to the release
// point and the moves and the release wait in the queue for the pane's tracker.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/view/EventTransform.h"
#include "platform/afx/ui/Ole.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/tests/StaffCanvas.h"
#include "plugins/staff/window/StaffEditWnd.h"

namespace zep::staff::test {

// Clipboard-format data holding empty elements of these names.
inline std::unique_ptr<COleDataSource> DataWithElements(const std::vector<std::u16string>& names) {
  IStorage* root = CreateMemoryStorage();
  if (!root) return nullptr;
  for (const std::u16string& name : names) {
    IStorage* sub = nullptr;
    if (FAILED(root->CreateStorage(reinterpret_cast<const OLECHAR*>(name.c_str()),
                                   STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &sub))) {
      root->Release();
      return nullptr;
    }
    sub->Release();
  }
  CClipFormat format;
  return std::unique_ptr<COleDataSource>(format.CreateDataSource(root));
}
// A staff pane of 900 x 500 pixels laid out and painted: the paint places the symbols.
inline void LayOutPane(CStaffDoc* doc, CStaffEditWnd* pane) {
  CDocAccess read(doc);
  pane->m_layout.RebuildTables();
  pane->m_layout.Rebuild(900);
  Canvas canvas(900, 500);
  pane->m_layout.Paint(&canvas.dc, CRect(0, 0, 900, 500), 900);
}
// Such a pane window showing one track, that track's block current; null when it cannot be made.
inline std::unique_ptr<CStaffEditWnd> OpenPane(CStaffDoc* doc, POSITION track, POSITION block) {
  auto pane = std::make_unique<CStaffEditWnd>(doc);
  if (!pane->CreateEx(0, nullptr, "staff pane", WS_POPUP, 0, 0, 900, 500, nullptr, nullptr)) return nullptr;
  pane->SetShownTracks({track});
  pane->m_layout.m_curRow = 0;
  pane->m_layout.m_curBlock = block;
  LayOutPane(doc, pane.get());
  return pane;
}
// The laid-out head of the first staff's note at a song time; null when there is none.
inline const CSymHead* PaneHeadAt(CStaffEditWnd* pane, int time) {
  for (auto& bar : pane->m_layout.m_rows[0].line->m_bars)
    if (bar.built)
      for (const CSymHead* h : bar.built->Work())
        if (h->m_absTime == time) return h;
  return nullptr;
}

inline BOOL PenFromTo(CStaffEditWnd* pane, CPoint press, CPoint release) {
  CPoint screen = release;
  pane->ClientToScreen(&screen);
  ::SetCursorPos(screen.x, screen.y);
  // The tracker passes over the first move it sees.
  for (int i = 0; i < 2; ++i) pane->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(release.x, release.y));
  pane->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(release.x, release.y));
  return pane->PenInput(press.x, press.y);
}

// A drag of the pane's notes pressed at a client point, as the framework starts one: the pane's
// own data source, which `data` holds; when it ends the pane is no longer the drag's source.
class PaneNoteDrag {
 public:
  PaneNoteDrag(CStaffEditWnd* pane, int x, int y) : m_pane(pane) {
    std::unique_ptr<CRollHit> hit(pane->HitTest(kHitPress, x, y));
    if (!hit || !(m_source = pane->CreateDragSource(hit.get()))) return;
    pane->SetDragSource(1);
    data.Attach(m_source->GetDataObject(), FALSE);
  }
  ~PaneNoteDrag() {
    if (!m_source) return;
    m_pane->SetDragSource(0);
    delete m_source;
  }
  PaneNoteDrag(const PaneNoteDrag&) = delete;
  PaneNoteDrag& operator=(const PaneNoteDrag&) = delete;
  bool Started() const { return m_source != nullptr; }
  COleDataObject data;

 private:
  CStaffEditWnd* m_pane;
  COleDataSource* m_source = nullptr;
};

}  // namespace zep::staff::test
