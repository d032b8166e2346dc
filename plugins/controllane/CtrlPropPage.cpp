/*
 * Connects an embedding editor to the lane view: CreatePage builds the view inside a frame, and
 * the two interface parts pass the editor's calls on to it. Between CreatePage and OnDeactivate
 * m_view points to that view; outside that span nearly every call answers E_FAIL. The document
 * must be set through OnSetObjects before the page is created, since the frame is built with it.
 */
#include "plugins/controllane/CtrlPropPage.h"

#include "plugins/controllane/CtrlVw.h"
#include "plugins/controllane/LaneHeader.h"
#include "plugins/controllane/LaneSlot.h"
#include "plugins/controllane/LaneWnd.h"
#include "platform/com/Com.h"

IMPLEMENT_DYNCREATE(CCtrlPropPage, CPlugSysPropPage)

void* CCtrlPropPage::FindInterface(REFIID iid) {
  if (iid == IID_IControlSection) return static_cast<IControlSection*>(&m_section);
  if (iid == IID_IControlSection2) return static_cast<IControlSection2*>(&m_section2);
  return nullptr;
}

HRESULT CCtrlPropPage::OnSetObjects(ULONG count, IUnknown** objects) {
  return ctrllane::TakeDocument(count, objects, &m_document);
}

HRESULT CCtrlPropPage::OnGetPageInfo(PROPPAGEINFO* info) { return FillSectionPageInfo(info, 50); }

BOOL CCtrlPropPage::CreatePage(HWND parent, const RECT* rect) {
  // A page that already has its window refuses to build a second one.
  if (GetSafeHwnd()) return FALSE;
  // The cast gives null both when no view was made and when it is of another class, and the page
  // then reports failure.
  m_view = dynamic_cast<CCtrlVw*>(CreateViewFrame(parent, rect, 0, RUNTIME_CLASS(CCtrlVw), m_document));
  return m_view != nullptr;
}

BOOL CCtrlPropPage::OnDeactivate() {
  DestroyViewFrame(m_document);
  // Cleared once the frame is gone, so that later section calls fail in VIEW_OR_FAIL and do not
  // reach a destroyed view.
  m_view = nullptr;
  return TRUE;
}

// ---- IControlSection

#define SECTION_STATE AFX_MANAGE_STATE(m_page->m_pModuleState)
// Declares a local and may return, so it is used once per method, and only where nothing still has
// to be freed.
#define VIEW_OR_FAIL                    \
  CCtrlVw* view = m_page->m_view;       \
  if (!view) return E_FAIL

STDMETHODIMP CCtrlPropPage::SectionPart::AddOrRemoveLane(BOOL add, int* freedHeight) {
  // Switches MFC to this module's state until the method returns, so it comes before any work on
  // the view.
  SECTION_STATE;
  if (!freedHeight) return E_INVALIDARG;
  VIEW_OR_FAIL;
  // Only removal passes freedHeight on; adding leaves the value alone, though the pointer is
  // required either way.
  return (add ? view->AddLane() : view->RemoveLane(freedHeight)) ? S_OK : E_FAIL;
}

STDMETHODIMP CCtrlPropPage::SectionPart::SetScrollX(int x) {
  SECTION_STATE;
  VIEW_OR_FAIL;
  view->SetScrollOrigin(x);
  return S_OK;
}

STDMETHODIMP CCtrlPropPage::SectionPart::ScrollBy(int dx, int dy) {
  SECTION_STATE;
  VIEW_OR_FAIL;
  view->ScrollBy(dx, dy);
  return S_OK;
}

STDMETHODIMP CCtrlPropPage::SectionPart::SetBlock(POSITION track, POSITION block, int channel) {
  SECTION_STATE;
  VIEW_OR_FAIL;
  view->SetBlock(track, block, channel);
  return S_OK;
}

STDMETHODIMP CCtrlPropPage::SectionPart::InvalidateTimeRange(int from, int to, int extra) {
  SECTION_STATE;
  VIEW_OR_FAIL;
  view->InvalidateRange(from, to, extra);
  return S_OK;
}

STDMETHODIMP CCtrlPropPage::SectionPart::SetHeaderWidth(int width) {
  SECTION_STATE;
  VIEW_OR_FAIL;
  view->SetHeaderWidth(width);
  return S_OK;
}

STDMETHODIMP CCtrlPropPage::SectionPart::SetPenStyle(int interval, int shape) {
  SECTION_STATE;
  VIEW_OR_FAIL;
  view->SetPenStyle(interval, shape);
  return S_OK;
}

STDMETHODIMP CCtrlPropPage::SectionPart::SetDisplay(const SectionViewSettings* settings) {
  SECTION_STATE;
  if (!settings) return E_INVALIDARG;
  VIEW_OR_FAIL;
  // Only settings whose mask bit is set are applied; the others keep their present state.
  if (settings->mask & kViewGrid) view->SetGrid(settings->grid);
  if (settings->mask & kViewPlayScroll) view->SetFollow(settings->playScroll);
  if (settings->mask & kViewScrollOff) view->SetHold(settings->scrollOff);
  return S_OK;
}

STDMETHODIMP CCtrlPropPage::SectionPart::SelectAllInLane(int lane) {
  SECTION_STATE;
  VIEW_OR_FAIL;
  // Only the low byte of the lane number counts: 0x102 selects row 2.
  CLaneWnd* target = view->LaneAt(lane & 0xFF);
  if (!target) return E_INVALIDARG;
  target->SelectAllOfKind();
  return S_OK;
}

STDMETHODIMP CCtrlPropPage::SectionPart::GetLaneKinds(int* count, void** list) {
  SECTION_STATE;
  if (!count || !list) return E_INVALIDARG;
  VIEW_OR_FAIL;
  // The first row's header answers for the whole section, so a view without rows cannot give a
  // list.
  if (view->m_slots.empty() || !view->m_slots.front()->m_header) return E_FAIL;
  LaneKindEntry* entries = nullptr;
  const HRESULT hr = view->m_slots.front()->m_header->GetKindList(count, &entries);
  // The list pointer is written only on success; on failure the caller's variable stays as it was.
  if (SUCCEEDED(hr)) *list = entries;
  return hr;
}

STDMETHODIMP CCtrlPropPage::SectionPart::SetLaneKind(int index, int kind) {
  SECTION_STATE;
  VIEW_OR_FAIL;
  const int i = index & 0xFF;
  // Checked after masking: -1 becomes 255 and is refused unless there are that many rows.
  if (i >= view->GetSlotCount()) return E_INVALIDARG;
  CLaneSlot* slot = view->m_slots[static_cast<size_t>(i)];
  // Evaluated from left to right, so the header selects the kind only once the lane has been
  // replaced. E_FAIL can therefore also follow a completed replacement.
  return view->ReplaceLane(slot, kind) && slot->m_header && slot->m_header->SelectKind(kind) ? S_OK : E_FAIL;
}

STDMETHODIMP CCtrlPropPage::SectionPart::SetChannel(int channel) {
  SECTION_STATE;
  VIEW_OR_FAIL;
  view->SetChannel(channel);
  return S_OK;
}

STDMETHODIMP CCtrlPropPage::SectionPart::SetNoteColors(int* colours, int count) {
  SECTION_STATE;
  // The count is a byte on the wire: only its low eight bits are read.
  if (!colours || static_cast<BYTE>(count) != 128) {
    CoTaskMemFree(colours);
    return E_INVALIDARG;
  }
  // The method takes over the colour array and must free it on every path, so a missing view is
  // tested here and not with VIEW_OR_FAIL, which would return first. Without a view the result is
  // still S_OK.
  if (m_page->m_view) m_page->m_view->SetNoteColors(colours);
  CoTaskMemFree(colours);
  return S_OK;
}

STDMETHODIMP CCtrlPropPage::Section2Part::ShowLaneKindMenu(int index) {
  SECTION_STATE;
  VIEW_OR_FAIL;
  const int i = index & 0xFF;
  if (i >= view->GetSlotCount()) return E_INVALIDARG;
  CLaneHeader* header = view->m_slots[static_cast<size_t>(i)]->m_header;
  // The menu needs an existing header window.
  if (!header || !header->GetSafeHwnd()) return E_FAIL;
  header->TrackKindMenu(71, 19);
  return S_OK;
}

STDMETHODIMP CCtrlPropPage::Section2Part::GetLaneInfo(int index, int* info) {
  SECTION_STATE;
  if (!info) return E_POINTER;
  VIEW_OR_FAIL;
  const int i = index & 0xFF;
  if (i >= view->GetSlotCount()) return E_INVALIDARG;
  CLaneSlot* slot = view->m_slots[static_cast<size_t>(i)];
  if (!slot->m_header) return E_FAIL;
  // The caller's array must have room for two integers: the kind, then the height.
  info[0] = slot->m_header->m_kind;
  info[1] = slot->GetLaneHeight();
  return S_OK;
}
