// The piano roll's document: the plug-in object the host creates and connects to the song. Its
// parameters are the frame's block list: marker 1, the entry count, (track, block) ordinals
// and the selected entry. CPianoDocBase holds what a document of the roll's family keeps;
// CPianoDoc adds the piano's COM faces (its page and the pointer its page finds it by).
#pragma once

#include "framework/doc/PlugDoc.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/com/Com.h"
#include "platform/com/PropertyPage.h"
#include "plugins/piano/PianoIds.h"

class CComboBox;

// IPianoDocPointer: the document's own address, for the page inside the same module.
ZEP_IID(IPianoDocPointer, 0x85F00E1B, 0x1B90, 0x44D1, 0xB6, 0x55, 0x95, 0x3E, 0xE9, 0x6B, 0x44, 0xDD);
class CPianoDocBase;
struct IPianoDocPointer : public IUnknown {
  STDMETHOD(GetDocument)(CPianoDocBase** document) = 0;
};

class CPianoDocBase : public CPersistDoc {
 public:
  void Serialize(CArchive& ar) override;
  DWORD GetSizeMax() override;

 protected:
  // The block list of the open window, null while none is open.
  CComboBox* ShownBlockList();
};

// The COM faces a document of the roll's family adds to the base: the list of its one page and
// the pointer (an interface shaped as IPianoDocPointer, under the editor's own identifier) its
// page finds it by. Both switch to the module's state of the editor that instantiates them.
template <class Pointer, const CLSID& Page>
class CRollDocFaces : public CPianoDocBase {
 protected:
  void* FindInterface(REFIID iid) override {
    if (iid == IID_ISpecifyPropertyPages) return static_cast<ISpecifyPropertyPages*>(&m_pages);
    if (iid == zep::uuidof<Pointer>()) return static_cast<Pointer*>(&m_pointer);
    return CPianoDocBase::FindInterface(iid);
  }

 private:
  class PagesPart final : public Part<ISpecifyPropertyPages> {
   public:
    using Part<ISpecifyPropertyPages>::Part;
    STDMETHODIMP GetPages(CAUUID* pages) override {
      AFX_MANAGE_STATE(AfxGetStaticModuleState());
      if (!pages) return E_POINTER;
      pages->cElems = 1;
      pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
      if (!pages->pElems) return E_OUTOFMEMORY;
      pages->pElems[0] = Page;
      return S_OK;
    }
  };
  class PointerPart final : public Part<Pointer> {
   public:
    using Part<Pointer>::Part;
    STDMETHODIMP GetDocument(CPianoDocBase** document) override {
      AFX_MANAGE_STATE(AfxGetStaticModuleState());
      if (!document) return E_POINTER;
      *document = static_cast<CPianoDocBase*>(this->m_doc);
      return S_OK;
    }
  };
  PagesPart m_pages{this};
  PointerPart m_pointer{this};
};

class CPianoDoc : public CRollDocFaces<IPianoDocPointer, zep::piano::kPianoPage> {
 public:
  CPianoDoc();
  ~CPianoDoc() override;
  void GetClassID(CLSID* clsid) override;
};

HRESULT CreatePianoDocument(IUnknown* outer, REFIID riid, void** ppv);

// A class factory's creation for the roll's objects, which start with no reference and answer
// through their identity.
template <class T>
HRESULT CreatePianoObject(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  IUnknown* unk = (new T)->GetIdentity();
  unk->AddRef();
  const HRESULT hr = unk->QueryInterface(riid, ppv);
  unk->Release();
  return hr;
}
