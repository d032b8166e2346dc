// The data-entry page classes the module serves, by their creation functions.
#pragma once

#include "platform/com/Unknown.h"

namespace entrybank {

// The functions share one signature, the arguments of IClassFactory::CreateInstance with the outer
// unknown first, so one function pointer type fits them all. The concrete classes are not visible
// here; a caller works with the interface it asks for in riid.
HRESULT CreateVoicePage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateControllerPage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateSysexTemplatePage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateSysexDataPage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateLetterPage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateADPresetPage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateScalePage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateDestinationPage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateGlobalPage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateKeyBasedPage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateBitmapPage(IUnknown* outer, REFIID riid, void** ppv);

}  // namespace entrybank
