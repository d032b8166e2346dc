// The audio mixer's module: the document class, the main page's class and the registration that
// makes the plug-in the song's audio mixer.
#include "framework/doc/PlugApp.h"
#include "framework/doc/PlugModule.h"
#include "platform/com/Module.h"
#include "plugins/waveblend/WaveBlendDoc.h"

namespace {

HRESULT CreateDocument(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CWaveBlendDoc>(outer, riid, ppv);
}

// The mixer's main page is not built yet: its window cannot be created.
HRESULT CreatePage(IUnknown*, REFIID, void** ppv) {
  if (ppv) *ppv = nullptr;
  return E_NOTIMPL;
}

const zep::com::ClassEntry kClasses[] = {{&CLSID_WaveBlendDoc, CreateDocument}, {&CLSID_WaveBlendPage, CreatePage}};

const WindowPluginRegistration kRegistration = {&CLSID_WaveBlendDoc, "Audio Mixer", &CLSID_WaveBlendPage,
                                                "Audio Mixer Property Page", 0x142, 0x80000002};

}  // namespace

ZEP_PLUGIN_APPLICATION(CPlugApp, theApp)
ZEP_PLUGIN_EXPORTS(kClasses, kRegistration)
