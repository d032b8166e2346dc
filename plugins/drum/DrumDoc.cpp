/*
 * Builds drum documents through the piano's creation template and has them report the drum's class
 * identifier.
 */
#include "plugins/drum/DrumDoc.h"

CDrumDoc::CDrumDoc() = default;
CDrumDoc::~CDrumDoc() = default;

void CDrumDoc::GetClassID(CLSID* clsid) { *clsid = zep::drum::kDrumDocument; }

HRESULT CreateDrumDocument(IUnknown* outer, REFIID riid, void** ppv) { return CreatePianoObject<CDrumDoc>(outer, riid, ppv); }
