/*
 * Gives the section's property pages a way from a COM object back to the C++ document, and writes
 * and removes the module's registry entries. A page is handed objects by its host, TakeDocument
 * checks how many there are, and DocumentOf asks the one object for the private interface and
 * unwraps the pointer. That interface and the page list are answered by parts that are members of
 * the document. Registration and removal walk two separate tables and stop at the first step that
 * fails.
 */
#include "plugins/condtrack/CondTrackDoc.h"

#include "framework/doc/PlugModule.h"
#include "framework/section/PlugSysPropPage.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/win32/CodePage.h"

#include <cstring>
#include <string>

IMPLEMENT_DYNCREATE(CCondTrackDoc, CFollowDoc)

// Ends the connection first, so that the site goes even when the host never disconnected.
CCondTrackDoc::~CCondTrackDoc() { OnDisconnect(); }

// The two parts are members, so their pointers stay good only as long as the document itself. An
// identifier not known here goes on to the base class.
void* CCondTrackDoc::FindInterface(REFIID iid) {
  if (iid == IID_ISpecifyPropertyPages) return static_cast<ISpecifyPropertyPages*>(&m_pages);
  if (iid == IID_ICondTrackDocument) return static_cast<ICondTrackDocument*>(&m_documentPart);
  return CFollowDoc::FindInterface(iid);
}

STDMETHODIMP CCondTrackDoc::PagesPart::GetPages(CAUUID* pages) { return SectionPages(pages, condtrack::kPage); }

// The cast to CCondTrackDoc* before the pointer becomes void* matters: DocumentOf casts back to
// exactly that type, and a pointer to another base could have a different address.
STDMETHODIMP CCondTrackDoc::DocumentPart::GetDocument(void** document) {
  if (!document) return E_POINTER;
  *document = static_cast<CCondTrackDoc*>(m_doc);
  return S_OK;
}

namespace condtrack {

namespace {
// One row of the registration table: the class, its readable name and its COM threading model.
struct ClassName {
  const CLSID* clsid;
  LPCSTR name;
  LPCSTR threading;
};
// In registration order.
const ClassName kClassNames[] = {
    {&kDocument, "CondTrackSect", "Both"},
    {&kPage, "CondTrackSect Property Page", "Apartment"},
    {&kMarkerPage, "RediruVadoz Section Marker Property Page", "Apartment"},
    {&kMarkerListPage, "RediruVadoz Section MarkerList Property Page", "Apartment"},
    {&kTempoPage, "RediruVadoz Section Tempo Property Page", "Apartment"},
    {&kTimeSigPage, "RediruVadoz Section TimeSignature Property Page", "Apartment"},
    {&kChordPage, "RediruVadoz Section Chord Property Page", "Apartment"},
    {&kRepeatPage, "RediruVadoz Section Repeat Property Page", "Apartment"},
};
// Unregistration order after the document: the page, marker list, marker, tempo, time
// signature, chord, repeat.
const CLSID* const kUnregisterOrder[] = {&kDocument,    &kPage,     &kMarkerListPage, &kMarkerPage,
                                         &kTempoPage,   &kTimeSigPage, &kChordPage,   &kRepeatPage};

// An empty result means the identifier could not be turned into text. Both callers test for it
// before they touch the registry.
CString SectionKey(REFCLSID clsid) {
  CString text;
  if (FAILED(ClsidToString(clsid, text))) return CString();
  return CString(zep::com::kCondTrackSectionKey) + "\\" + text;
}
}  // namespace

HRESULT RegisterModule() {
  for (const ClassName& c : kClassNames)
    if (FAILED(RegisterComServer(*c.clsid, c.name, c.threading))) return SELFREG_E_CLASS;
  const CString key = SectionKey(kDocument);
  if (key.IsEmpty() || FAILED(RegSetDwordValue(HKEY_LOCAL_MACHINE, key, "Type", 18))) return SELFREG_E_CLASS;
  return S_OK;
}

HRESULT UnregisterModule() {
  const CString key = SectionKey(kDocument);
  // The empty test comes first because the key is passed to a tree delete under
  // HKEY_LOCAL_MACHINE, where an empty path would not name the section.
  if (key.IsEmpty() || DeleteRegKeyTree(HKEY_LOCAL_MACHINE, key) != 0) return SELFREG_E_CLASS;
  for (const CLSID* clsid : kUnregisterOrder) {
    CString text;
    if (FAILED(ClsidToString(*clsid, text)) || DeleteRegKeyTree(HKEY_CLASSES_ROOT, CString("CLSID\\") + text) != 0)
      return SELFREG_E_CLASS;
  }
  return S_OK;
}

// `hr` may be null. The interface is released before the document is returned, and GetDocument
// adds no reference, so the result is a borrowed pointer: the caller must keep the object alive
// while using it.
CCondTrackDoc* DocumentOf(IUnknown* object, HRESULT* hr) {
  ICondTrackDocument* part = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_ICondTrackDocument, reinterpret_cast<void**>(&part))) || !part) {
    if (hr) *hr = E_NOINTERFACE;
    return nullptr;
  }
  void* doc = nullptr;
  const HRESULT got = part->GetDocument(&doc);
  part->Release();
  if (FAILED(got) || !doc) {
    if (hr) *hr = E_FAIL;
    return nullptr;
  }
  if (hr) *hr = S_OK;
  return static_cast<CCondTrackDoc*>(doc);
}

// On an error `*document` keeps its former value; only a count of 0 sets it to null.
HRESULT TakeDocument(ULONG count, IUnknown** objects, CCondTrackDoc** document) {
  if (count == 0) {
    *document = nullptr;
    return S_OK;
  }
  if (count != 1 || !objects) return E_UNEXPECTED;
  HRESULT hr = S_OK;
  CCondTrackDoc* doc = DocumentOf(objects[0], &hr);
  if (doc) *document = doc;
  return hr;
}

WCHAR* TaskText(const char* text) { return SectionTaskText(text); }

}  // namespace condtrack
