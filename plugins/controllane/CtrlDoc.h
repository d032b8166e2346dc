// The control section's document: a document that follows its embedding editor, with the MIDI
// plug-ins its lanes' "Job" menu runs through the editor, the one page it offers and the
// interface through which that page reaches it. Also the module's registration.
#pragma once

#include <memory>

#include "framework/doc/EntryDatabase.h"
#include "framework/plugins/MidiPluginList.h"
#include "framework/section/FollowDoc.h"
#include "plugins/controllane/CtrlIds.h"
#include "platform/com/PropertyPage.h"

class CMenu;

class CCtrlDoc : public CFollowDoc {
  DECLARE_DYNCREATE(CCtrlDoc)
 public:
  CCtrlDoc();
  ~CCtrlDoc() override;

  // Appends one item per plug-in offered on menus (commands 50000 + index, at most 50100).
  void AppendJobItems(CMenu* menu);
  // Runs the plug-in of a "Job" command through the editor; nothing without a list or a site.
  void RunJob(UINT command);

  // The data-entry database with a reference for the caller; null when there is none.
  IDatabaseManager* EntryDatabase();

  std::unique_ptr<CMidiPluginList> m_pluginList;
  IDatabaseManager* m_entryDatabase = nullptr;

 protected:
  void* FindInterface(REFIID iid) override;

 private:
  class PagesPart final : public Part<ISpecifyPropertyPages> {
   public:
    using Part::Part;
    STDMETHODIMP GetPages(CAUUID* pages) override;
  };
  class DocumentPart final : public Part<IControlSectionDoc> {
   public:
    using Part::Part;
    STDMETHODIMP GetDocument(void** document) override;
  };
  PagesPart m_pages{this};
  DocumentPart m_documentPart{this};
};

namespace ctrllane {
// The document's and the page's classes, then the section key with "Type" 18; the first
// failing step ends it with SELFREG_E_CLASS.
HRESULT RegisterModule();
// The section key, then both class keys; the first failing step ends it likewise.
HRESULT UnregisterModule();
// A page's SetObjects: one object gives the document (E_NOINTERFACE, E_FAIL when it cannot),
// none forgets it, a count of 0 with objects is E_UNEXPECTED.
HRESULT TakeDocument(ULONG count, IUnknown** objects, CCtrlDoc** document);
// A text as a task-memory wide string (the receiver frees it); null when none can be had.
WCHAR* TaskText(const char* text);
}  // namespace ctrllane
