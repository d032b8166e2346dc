// What the test editor module's document and page share inside the module.
#pragma once

#include "framework/doc/PlugDoc.h"

// A COM class factory's creation function for a class whose objects start with no reference
// and answer through GetIdentity().
template <class T>
HRESULT CreateThroughIdentity(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  IUnknown* unk = (new T)->GetIdentity();
  unk->AddRef();
  const HRESULT hr = unk->QueryInterface(riid, ppv);
  unk->Release();
  return hr;
}

// The page object (the editor window).
HRESULT CreateEditorPage(IUnknown* outer, REFIID riid, void** ppv);
// The module's live document whose COM identity the object is; null for any other object.
CPersistDoc* FindEditorDocument(IUnknown* object);
