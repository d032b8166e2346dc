/*
 * Answers an embedding editor's calls on this section by passing them to the view and the
 * document. OnSetObjects must store the document before CreatePage, which hands it to the new
 * view. The two interface parts reach both through m_page and test the pointers, since calls can
 * come before the view exists or after OnDeactivate has cleared it. Without a view, most calls do
 * nothing and return S_OK, while those that owe a result fail.
 */
#include "plugins/condtrack/CondTrackPage.h"

#include <cstring>

#include "plugins/condtrack/CondTrackLanes.h"
#include "plugins/condtrack/CondTrackView.h"
#include "platform/afx/String.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

IMPLEMENT_DYNCREATE(CCondTrackPropPage, CPlugSysPropPage)

BEGIN_MESSAGE_MAP(CCondTrackPropPage, CPlugSysPropPage)
  ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

// The name's resource id is first plus index, so the six strings need consecutive ids: index 2
// loads first + 2. The text is handed over in out->text and not freed here; out is written only on
// success.
HRESULT NameOf(UINT first, int index, SectionText* out) {
  if (!out) return E_POINTER;
  if (index < 0 || index > 5) return E_FAIL;
  CString text;
  if (!text.LoadString(first + static_cast<UINT>(index))) return E_FAIL;
  WCHAR* copy = condtrack::TaskText(text);
  if (!copy) return E_FAIL;
  out->text = copy;
  out->id = index;
  return S_OK;
}

}  // namespace

int CCondTrackPropPage::OnCreate(LPCREATESTRUCT cs) { return CPlugSysPropPage::OnCreate(cs) == -1 ? -1 : 0; }

// Each part is a member object with its own interface, so the cast picks the matching one. The
// parts pass AddRef and Release to the page, so holding either interface keeps the whole page
// alive.
void* CCondTrackPropPage::FindInterface(REFIID iid) {
  if (iid == IID_ICondTrackSection) return static_cast<ICondTrackSection*>(&m_section);
  if (iid == IID_ICondTrackSection2) return static_cast<ICondTrackSection2*>(&m_section2);
  return nullptr;
}

HRESULT CCondTrackPropPage::OnSetObjects(ULONG count, IUnknown** objects) {
  return condtrack::TakeDocument(count, objects, &m_document);
}

HRESULT CCondTrackPropPage::OnGetPageInfo(PROPPAGEINFO* info) {
  return FillSectionPageInfo(info, condtrack::kRulerHeight);
}

BOOL CCondTrackPropPage::CreatePage(HWND parent, const RECT* rect) {
  // A second call while the window exists is refused, so m_view is not replaced under a live
  // frame.
  if (GetSafeHwnd()) return FALSE;
  m_view = dynamic_cast<CCondTrackView*>(
      CreateViewFrame(parent, rect, condtrack::kRulerHeight, RUNTIME_CLASS(CCondTrackView), m_document));
  return m_view != nullptr;
}

BOOL CCondTrackPropPage::OnDeactivate() {
  DestroyViewFrame(m_document);
  m_view = nullptr;
  return TRUE;
}

// ---- ICondTrackSection

#define SECTION_STATE AFX_MANAGE_STATE(m_page->m_pModuleState)

STDMETHODIMP CCondTrackPropPage::SectionPart::ShowLane(int type, int* height) {
  SECTION_STATE;
  if (!height) return E_POINTER;
  *height = m_page->m_view ? m_page->m_view->ShowLane(type) : 0;
  // Height 0 doubles as the failure sign: no view, an unknown type and a lane that could not be
  // created all end in E_FAIL.
  return *height ? S_OK : E_FAIL;
}

STDMETHODIMP CCondTrackPropPage::SectionPart::HideLane(int type, int* delta) {
  SECTION_STATE;
  // The delta is the negative height of the lane removed, or 0, still with S_OK, when there was
  // none to hide.
  if (!delta) return E_POINTER;
  *delta = m_page->m_view ? m_page->m_view->HideLane(type) : 0;
  return S_OK;
}

STDMETHODIMP CCondTrackPropPage::SectionPart::SetScrollOrigin(int x) {
  SECTION_STATE;
  if (m_page->m_view) m_page->m_view->SetScrollOrigin(x);
  return S_OK;
}

STDMETHODIMP CCondTrackPropPage::SectionPart::ScrollBy(int dx, int dy) {
  SECTION_STATE;
  if (m_page->m_view) m_page->m_view->ScrollBy(dx, dy);
  return S_OK;
}

STDMETHODIMP CCondTrackPropPage::SectionPart::InvalidateRange(int a, int b, int c) {
  SECTION_STATE;
  if (m_page->m_view) m_page->m_view->InvalidateRange(a, b, c);
  return S_OK;
}

STDMETHODIMP CCondTrackPropPage::SectionPart::HasSelection(BOOL* selected) {
  SECTION_STATE;
  if (!selected) return E_POINTER;
  CCondTrackDoc* doc = m_page->m_document;
  if (!doc) return E_FAIL;
  CDocAccess access(doc);
  if (!access.IsOpen()) return E_FAIL;
  POSITION event = nullptr;
  *selected = doc->FindSelEvent(doc->m_posCurTrack, doc->m_posCurBlock, &event);
  return S_OK;
}

STDMETHODIMP CCondTrackPropPage::SectionPart::GetLaneName(int type, SectionText* out) {
  SECTION_STATE;
  return NameOf(condtrack::kStrLaneFirst, type, out);
}

STDMETHODIMP CCondTrackPropPage::SectionPart::GetCommandName(int index, SectionText* out) {
  SECTION_STATE;
  return NameOf(condtrack::kStrCommandFirst, index, out);
}

STDMETHODIMP CCondTrackPropPage::SectionPart::GetEditPage(int index, CLSID* page, IUnknown** object) {
  SECTION_STATE;
  CCondTrackDoc* doc = m_page->m_document;
  if (doc) {
    // A page asked for by the editor starts without an event, at the current song time, or at 0 if
    // that can't be read. The view's EditEvent sets its own event and time and calls the view's
    // GetEditPage directly, so they survive.
    doc->m_editEvent = nullptr;
    int now = 0;
    doc->m_insertTime = doc->GetCurrentTime(&now) ? now : 0;
  }
  if (!page || !object || index < 0 || index > 5) return E_INVALIDARG;
  if (!m_page->m_view) return E_FAIL;
  return m_page->m_view->GetEditPage(index, page, object);
}

STDMETHODIMP CCondTrackPropPage::SectionPart::Refresh() {
  SECTION_STATE;
  CCondTrackView* view = m_page->m_view;
  if (!view) return S_OK;
  // The grid is rebuilt before the panes drop their cached drawing, so the repaint uses the new
  // lines.
  view->BuildGrid();
  for (CLaneRollWnd* lane : view->m_panes) {
    lane->ResetDrawCache();
    if (lane->GetSafeHwnd()) lane->Invalidate(FALSE);
  }
  return S_OK;
}

STDMETHODIMP CCondTrackPropPage::SectionPart::SetViewSettings(const SectionViewSettings* settings) {
  SECTION_STATE;
  if (!settings) return E_INVALIDARG;
  CCondTrackView* view = m_page->m_view;
  if (!view) return S_OK;
  // Only settings whose mask bit is set are taken; the other fields are ignored.
  if (settings->mask & kViewGrid) {
    view->SetGrid(settings->grid);
    for (CLaneRollWnd* lane : view->m_panes)
      if (lane->GetSafeHwnd()) lane->Invalidate(FALSE);
  }
  if (settings->mask & kViewPlayScroll) view->SetFollow(settings->playScroll);
  if (settings->mask & kViewScrollOff) view->SetHold(settings->scrollOff);
  return S_OK;
}

STDMETHODIMP CCondTrackPropPage::Section2Part::JumpToMarker(BOOL forward) {
  SECTION_STATE;
  return m_page->m_view ? m_page->m_view->JumpToMarker(forward) : E_FAIL;
}
