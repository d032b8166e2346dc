// The piano roll's document: the plug-in object the host creates and connects to the song. Its
// parameters are the frame's block list: marker 1, the entry count, (track, block) ordinals
// and the selected entry. CPianoDocBase holds what a document of the roll's family keeps;
// CPianoDoc adds the piano's COM faces (its page and the pointer its page finds it by).
#pragma once

#include "framework/doc/PlugDoc.h"
#include "platform/com/PropertyPage.h"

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

class CPianoDoc : public CPianoDocBase {
 public:
  CPianoDoc();
  ~CPianoDoc() override;
  void GetClassID(CLSID* clsid) override;

 protected:
  void* FindInterface(REFIID iid) override;

 private:
  class PagesPart final : public Part<ISpecifyPropertyPages> {
   public:
    using Part::Part;
    STDMETHODIMP GetPages(CAUUID* pages) override;
  };
  class PointerPart final : public Part<IPianoDocPointer> {
   public:
    using Part::Part;
    STDMETHODIMP GetDocument(CPianoDocBase** document) override;
  };
  PagesPart m_pages{this};
  PointerPart m_pointer{this};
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
