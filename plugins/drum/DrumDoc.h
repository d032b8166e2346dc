// The drum editor's document: the piano roll's document base (the block list as parameters)
// with the drum's own COM faces: its page list and the pointer its page finds it by, under the
// drum's own identifier, so that the piano's page never takes a drum document.
#pragma once

#include "plugins/drum/DrumIds.h"
#include "plugins/piano/PianoDoc.h"

ZEP_IID(IDrumDocObject, 0xC52166FC, 0x1F9C, 0x4EA1, 0xB4, 0xF1, 0x02, 0xCD, 0x27, 0xE1, 0x64, 0xD1);
struct IDrumDocObject : public IPianoDocPointer {};

class CDrumDoc : public CRollDocFaces<IDrumDocObject, zep::drum::kDrumPage> {
 public:
  CDrumDoc();
  ~CDrumDoc() override;
  void GetClassID(CLSID* clsid) override;
};

HRESULT CreateDrumDocument(IUnknown* outer, REFIID riid, void** ppv);
