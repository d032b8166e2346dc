/*
 * Saves and sizes the document's parameters from the block combo of the frame around its first
 * view; Serialize and GetSizeMax both reach it through ShownBlockList, so their layouts must
 * change together.
 */
#include "plugins/piano/PianoDoc.h"

#include "framework/plugins/PlugPropPage.h"
#include "platform/afx/Archive.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/com/Module.h"
#include "plugins/piano/PianoIds.h"

CComboBox* CPianoDocBase::ShownBlockList() {
  CView* view = GetFirstView();
  auto* frame = view ? dynamic_cast<CPlugPropPage*>(view->GetParentFrame()) : nullptr;
  // The frame can exist while its combo has no window, which also counts as no list.
  return frame && frame->m_blockCombo.GetSafeHwnd() ? &frame->m_blockCombo : nullptr;
}

void CPianoDocBase::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<DWORD>(1);
    // Without a list the marker is all that gets written.
    if (CComboBox* list = ShownBlockList()) SaveComboItems(ar, list);
  } else {
    DWORD marker = 0;
    ar >> marker;
    LoadComboItems(ar);
  }
}

DWORD CPianoDocBase::GetSizeMax() {
  CComboBox* list = ShownBlockList();
  // Three entries give 12 + 8 * 3 = 36 bytes.
  return list ? 12 + 8 * static_cast<DWORD>(list->GetCount()) : 8;
}

CPianoDoc::CPianoDoc() = default;
CPianoDoc::~CPianoDoc() = default;

void CPianoDoc::GetClassID(CLSID* clsid) { *clsid = zep::piano::kPianoDocument; }

HRESULT CreatePianoDocument(IUnknown* outer, REFIID riid, void** ppv) { return CreatePianoObject<CPianoDoc>(outer, riid, ppv); }
