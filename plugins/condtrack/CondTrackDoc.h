// The conductor-track section's document: a document that follows its embedding editor, with
// the fields the section view writes and the edit pages read (the event to edit, the time to
// insert at, the marker lane, whether the marker list starts by inserting), the one page it
// offers and the interface through which the pages reach it. Also the module's registration.
#pragma once

#include "framework/section/FollowDoc.h"
#include "plugins/condtrack/CondTrackIds.h"
#include "platform/com/PropertyPage.h"

class CMarkerLane;

class CCondTrackDoc : public CFollowDoc {
  DECLARE_DYNCREATE(CCondTrackDoc)
 public:
  CCondTrackDoc() = default;
  ~CCondTrackDoc() override;

  POSITION m_editEvent = nullptr;
  int m_insertTime = 0;
  CMarkerLane* m_markerLane = nullptr;
  BYTE m_insertMarker = 0;

 protected:
  void* FindInterface(REFIID iid) override;

 private:
  class PagesPart final : public Part<ISpecifyPropertyPages> {
   public:
    using Part::Part;
    STDMETHODIMP GetPages(CAUUID* pages) override;
  };
  class DocumentPart final : public Part<ICondTrackDocument> {
   public:
    using Part::Part;
    STDMETHODIMP GetDocument(void** document) override;
  };
  PagesPart m_pages{this};
  DocumentPart m_documentPart{this};
};

namespace condtrack {
// The document, the page and the six edit pages as classes, then the section key ("Type" 18);
// the first failing step ends it with SELFREG_E_CLASS.
HRESULT RegisterModule();
// The section key, then the class keys in their order; a missing key ends it likewise.
HRESULT UnregisterModule();
// The section document of a page's object (ICondTrackDocument); null when it has none.
CCondTrackDoc* DocumentOf(IUnknown* object, HRESULT* hr);
// A page's SetObjects: one object gives the document (E_NOINTERFACE, E_FAIL when it cannot),
// none forgets it, any other count is E_UNEXPECTED.
HRESULT TakeDocument(ULONG count, IUnknown** objects, CCondTrackDoc** document);
// A text as a task-memory wide string (the receiver frees it); null when none can be had.
WCHAR* TaskText(const char* text);
}  // namespace condtrack
