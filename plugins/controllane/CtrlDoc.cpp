/*
 * Gathers the registered MIDI plug-ins for a control section, offers the suitable ones as menu
 * items and passes the chosen one to the editor through m_site. A command number links the two
 * steps: AppendJobItems adds the plug-in's index to kCmdJobFirst and RunJob subtracts it again. A
 * page reaches the C++ document through TakeDocument, which asks for IControlSectionDoc. The
 * remaining functions write and delete the registry keys.
 */
#include "plugins/controllane/CtrlDoc.h"

#include <cstring>
#include <string>

#include "framework/doc/PlugModule.h"
#include "platform/afx/ui/Menu.h"
#include "framework/section/PlugSysPropPage.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/win32/CodePage.h"

IMPLEMENT_DYNCREATE(CCtrlDoc, CFollowDoc)

namespace {
// Offered on the lanes' menus: enabled, for menus, and a selection job.
constexpr DWORD kJobFlags = 0x441;
}  // namespace

CCtrlDoc::CCtrlDoc() {
  m_pluginList = std::make_unique<CMidiPluginList>(this);
  m_pluginList->AddFromRegistry(zep::com::kMidiPluginsKey);
  m_pluginList->AddFromRegistry(zep::com::kPluginsKey);
}

// Ends the connection first, so that the site goes even when the host never disconnected.
CCtrlDoc::~CCtrlDoc() {
  OnDisconnect();
  ReleaseEntryDatabase(&m_entryDatabase);
  m_pluginList.reset();
}

IDatabaseManager* CCtrlDoc::EntryDatabase() { return GetEntryDatabase(this, &m_entryDatabase); }

void* CCtrlDoc::FindInterface(REFIID iid) {
  // Each part is cast to its interface before it becomes a void pointer, so that the address fits
  // the interface asked for.
  if (iid == IID_ISpecifyPropertyPages) return static_cast<ISpecifyPropertyPages*>(&m_pages);
  if (iid == IID_IControlSectionDoc) return static_cast<IControlSectionDoc*>(&m_documentPart);
  return CFollowDoc::FindInterface(iid);
}

void CCtrlDoc::AppendJobItems(CMenu* menu) {
  if (!menu || !m_pluginList) return;
  for (POSITION p = m_pluginList->m_catalogue.GetHeadPosition(); p;) {
    const CMidiPluginInfo* entry = m_pluginList->m_catalogue.GetNext(p);
    // All bits of the mask must be set: a type of 0x440 lacks the lowest one and is skipped.
    if ((entry->m_type & kJobFlags) != kJobFlags) continue;
    const UINT id = ctrllane::kCmdJobFirst + static_cast<UINT>(entry->m_index);
    // Index 100 gives 50100 and still fits; 101 is skipped, and the walk goes on because later
    // entries may have lower indexes.
    if (id > ctrllane::kCmdJobLast) continue;
    menu->AppendMenu(MF_STRING, id, entry->m_displayName);
  }
}

void CCtrlDoc::RunJob(UINT command) {
  if (!m_pluginList || !m_site || command < ctrllane::kCmdJobFirst || command > ctrllane::kCmdJobLast) return;
  m_site->RunMidiPlugin(static_cast<int>(command - ctrllane::kCmdJobFirst));
}

STDMETHODIMP CCtrlDoc::PagesPart::GetPages(CAUUID* pages) { return SectionPages(pages, ctrllane::kPage); }

STDMETHODIMP CCtrlDoc::DocumentPart::GetDocument(void** document) {
  if (!document) return E_POINTER;
  *document = static_cast<CCtrlDoc*>(m_doc);
  return S_OK;
}

namespace ctrllane {

namespace {
CString SectionKey(REFCLSID clsid) {
  CString text;
  // Callers stop on the empty string; otherwise the path would name the parent key, which
  // UnregisterModule would delete with its whole tree.
  if (FAILED(ClsidToString(clsid, text))) return CString();
  return CString(zep::com::kControlSectionKey) + "\\" + text;
}
}  // namespace

HRESULT RegisterModule() {
  if (FAILED(RegisterComServer(kDocument, "Brevano Ctrl Section", "Both")) ||
      FAILED(RegisterComServer(kPage, "Brevano Ctrl Section Property Page", "Apartment")))
    return SELFREG_E_CLASS;
  const CString key = SectionKey(kDocument);
  if (key.IsEmpty() || FAILED(RegSetDwordValue(HKEY_LOCAL_MACHINE, key, "Type", 18))) return SELFREG_E_CLASS;
  return S_OK;
}

HRESULT UnregisterModule() {
  const CString key = SectionKey(kDocument);
  // If this fails, both class keys stay untouched.
  if (key.IsEmpty() || DeleteRegKeyTree(HKEY_LOCAL_MACHINE, key) != 0) return SELFREG_E_CLASS;
  for (const CLSID* clsid : {&kDocument, &kPage}) {
    CString text;
    if (FAILED(ClsidToString(*clsid, text)) || DeleteRegKeyTree(HKEY_CLASSES_ROOT, CString("CLSID\\") + text) != 0)
      return SELFREG_E_CLASS;
  }
  return S_OK;
}

// Only the first object is examined. The pointer handed out carries no reference, so the document
// must be kept alive elsewhere. Every failure leaves *document as it was.
HRESULT TakeDocument(ULONG count, IUnknown** objects, CCtrlDoc** document) {
  if (count == 0) {
    if (objects) return E_UNEXPECTED;
    *document = nullptr;
    return S_OK;
  }
  if (!objects || !objects[0]) return E_NOINTERFACE;
  IControlSectionDoc* part = nullptr;
  if (FAILED(objects[0]->QueryInterface(IID_IControlSectionDoc, reinterpret_cast<void**>(&part))) || !part)
    return E_NOINTERFACE;
  void* doc = nullptr;
  const HRESULT got = part->GetDocument(&doc);
  part->Release();
  if (FAILED(got) || !doc) return E_FAIL;
  *document = static_cast<CCtrlDoc*>(doc);
  return S_OK;
}

WCHAR* TaskText(const char* text) { return SectionTaskText(text); }

}  // namespace ctrllane
