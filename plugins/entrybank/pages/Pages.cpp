/*
 * Turns each page description into a COM object that can be created. Each class does no more than
 * bind one PageKind to CDMPropPage, which supplies all the page behaviour; the view named in the
 * kind supplies the contents. The classes are local to this source, so other code gets a page only
 * through the creation functions, which hand the class to CreateThroughIdentity together with the
 * caller's arguments.
 */
#include "plugins/entrybank/pages/Pages.h"

#include "framework/doc/PlugApp.h"
#include "plugins/entrybank/pages/ADPresetView.h"
#include "plugins/entrybank/pages/BitmapView.h"
#include "plugins/entrybank/pages/ControllerView.h"
#include "plugins/entrybank/pages/SysexTemplateView.h"
#include "plugins/entrybank/pages/SysexViews.h"
#include "plugins/entrybank/pages/UniversalViews.h"
#include "plugins/entrybank/pages/VoiceView.h"

namespace entrybank {
namespace {

// The base keeps a reference to the kind, not a copy, so a kind has to outlive its pages; the
// namespace-level constants do. The constructor takes no arguments, as the kind is fixed by the
// class.
class CControllerPropPage final : public CDMPropPage {
 public:
  CControllerPropPage() : CDMPropPage(kControllerPage) {}
};

class CVoicePropPage final : public CDMPropPage {
 public:
  CVoicePropPage() : CDMPropPage(kVoicePage) {}
};

// kSysexTemplatePage makes this a CSysexView of 300 by 300 when CreatePage gets no rectangle.
class CSysexPropPage final : public CDMPropPage {
 public:
  CSysexPropPage() : CDMPropPage(kSysexTemplatePage) {}
};

class CSysexDataPropPage final : public CDMPropPage {
 public:
  CSysexDataPropPage() : CDMPropPage(kSysexDataPage) {}
};

// The kind brings CLetterDataView and a default size of 340 by 100.
class CLetterPropPage final : public CDMPropPage {
 public:
  CLetterPropPage() : CDMPropPage(kLetterPage) {}
};

class CADPresetPropPage final : public CDMPropPage {
 public:
  CADPresetPropPage() : CDMPropPage(kADPresetPage) {}
};

class CUnivNonRealSTPropPage final : public CDMPropPage {
 public:
  CUnivNonRealSTPropPage() : CDMPropPage(kScalePage) {}
};

class CUnivRealCDSPropPage final : public CDMPropPage {
 public:
  CUnivRealCDSPropPage() : CDMPropPage(kDestinationPage) {}
};

class CUnivRealGPCPropPage final : public CDMPropPage {
 public:
  CUnivRealGPCPropPage() : CDMPropPage(kGlobalPage) {}
};

class CUnivRealKBICPropPage final : public CDMPropPage {
 public:
  CUnivRealKBICPropPage() : CDMPropPage(kKeyBasedPage) {}
};

class CBitmapPropPage final : public CDMPropPage {
 public:
  CBitmapPropPage() : CDMPropPage(kBitmapPage) {}
};

}  // namespace

// A further page needs a PageKind with its view class, a class above that binds it, a function
// like this one and its declaration in the header.
HRESULT CreateControllerPage(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CControllerPropPage>(outer, riid, ppv);
}
HRESULT CreateVoicePage(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CVoicePropPage>(outer, riid, ppv);
}
HRESULT CreateSysexTemplatePage(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CSysexPropPage>(outer, riid, ppv);
}
HRESULT CreateSysexDataPage(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CSysexDataPropPage>(outer, riid, ppv);
}
HRESULT CreateLetterPage(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CLetterPropPage>(outer, riid, ppv);
}
HRESULT CreateADPresetPage(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CADPresetPropPage>(outer, riid, ppv);
}
// The class names from here on differ from the function names; the kind passed to the constructor
// is what ties the two together, here kScalePage.
HRESULT CreateScalePage(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CUnivNonRealSTPropPage>(outer, riid, ppv);
}
HRESULT CreateDestinationPage(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CUnivRealCDSPropPage>(outer, riid, ppv);
}
HRESULT CreateGlobalPage(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CUnivRealGPCPropPage>(outer, riid, ppv);
}
HRESULT CreateKeyBasedPage(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CUnivRealKBICPropPage>(outer, riid, ppv);
}
HRESULT CreateBitmapPage(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CBitmapPropPage>(outer, riid, ppv);
}

}  // namespace entrybank
