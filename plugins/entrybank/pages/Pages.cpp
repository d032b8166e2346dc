#include "plugins/entrybank/pages/Pages.h"

#include "framework/doc/PlugApp.h"
#include "plugins/entrybank/pages/BitmapView.h"
#include "plugins/entrybank/pages/ControllerView.h"
#include "plugins/entrybank/pages/VoiceView.h"

namespace entrybank {
namespace {

class CControllerPropPage final : public CDMPropPage {
 public:
  CControllerPropPage() : CDMPropPage(kControllerPage) {}
};

class CVoicePropPage final : public CDMPropPage {
 public:
  CVoicePropPage() : CDMPropPage(kVoicePage) {}
};

class CBitmapPropPage final : public CDMPropPage {
 public:
  CBitmapPropPage() : CDMPropPage(kBitmapPage) {}
};

}  // namespace

HRESULT CreateControllerPage(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CControllerPropPage>(outer, riid, ppv);
}
HRESULT CreateVoicePage(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CVoicePropPage>(outer, riid, ppv);
}
HRESULT CreateBitmapPage(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CBitmapPropPage>(outer, riid, ppv);
}

}  // namespace entrybank
