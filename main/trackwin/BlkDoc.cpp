#include "main/trackwin/BlkDoc.h"

#include "main/trackwin/TrkBlkView.h"

IMPLEMENT_DYNCREATE(CBlkDoc, CPlugDoc)

void CBlkDoc::SetView(CTrkBlkView* view) {
  m_view = view;
  // Only the list: the view keeps its song document and the list's change hook does not run.
  if (view && !m_viewList.Find(view)) m_viewList.AddTail(view);
}

void CBlkDoc::OnFinalRelease() {
  if (m_view)
    if (POSITION p = m_viewList.Find(m_view)) m_viewList.RemoveAt(p);
  m_view = nullptr;
  CPlugSysDoc::OnFinalRelease();
}

int CBlkDoc::SendToolHint(int value) {
  tagMPNOTIFY record{};
  record.kind = MPHINT_TOOL;
  record.value = static_cast<DWORD>(value) & 0xFF;
  CMPmsg hint(record);
  UpdateAllViews(nullptr, 2, &hint);
  return 1;
}
