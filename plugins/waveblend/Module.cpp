// The audio mixer's module: the document class, the main page's class and the registration that
// makes the plug-in the song's audio mixer.
#include <cstdio>

#include "framework/doc/PlugApp.h"
#include "framework/doc/PlugModule.h"
#include "platform/com/Module.h"
#include "plugins/waveblend/WaveBlendDoc.h"
#include "plugins/waveblend/effects/DmoEditor.h"
#include "plugins/waveblend/views/WaveBlendPropPage.h"

namespace {

HRESULT CreateDocument(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CWaveBlendDoc>(outer, riid, ppv);
}

const zep::com::ClassEntry kClasses[] = {{&CLSID_WaveBlendDoc, CreateDocument},
                                         {&CLSID_WaveBlendPage, zep::mixview::CreateWaveBlendPage}};

const WindowPluginRegistration kRegistration = {&CLSID_WaveBlendDoc, "Audio Mixer", &CLSID_WaveBlendPage,
                                                "Audio Mixer Property Page", 0x142, 0x80000002};

}  // namespace

ZEP_PLUGIN_APPLICATION(CPlugApp, theApp)
ZEP_PLUGIN_EXPORTS(kClasses, kRegistration)

ZEP_EXPORT BOOL ZepWaveBlendViews(HWND host, HWND* channels, HWND* master) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  auto* page = zep::mixview::CWaveBlendPropPage::InWindow(host);
  if (!page || !channels || !master) return FALSE;
  *channels = page->m_channels.GetSafeHwnd();
  *master = page->m_master.GetSafeHwnd();
  return TRUE;
}

// The key the shown mixer's table gives a command ("" when none).
ZEP_EXPORT BOOL ZepWaveBlendKeyText(HWND host, UINT command, char* out, int size) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  auto* page = zep::mixview::CWaveBlendPropPage::InWindow(host);
  if (!page || !out || size <= 0) return FALSE;
  std::snprintf(out, static_cast<size_t>(size), "%s", static_cast<LPCTSTR>(page->KeyText(command)));
  return TRUE;
}

namespace {

// The document behind the mixer object the song holds (null: none).
CWaveBlendDoc* DocumentOf(IUnknown* mixer) {
  IMixerPageLink* link = nullptr;
  if (!mixer || mixer->QueryInterface(IID_IMixerPageLink, reinterpret_cast<void**>(&link)) != S_OK) return nullptr;
  CWaveBlendDoc* doc = nullptr;
  const HRESULT hr = link->GetDocument(&doc);
  link->Release();
  return hr == S_OK ? doc : nullptr;
}

}  // namespace

// What the engine notices left behind: the engine's metering options and whether the meters are
// read, for the mixer object the song holds.
ZEP_EXPORT BOOL ZepWaveBlendMetering(IUnknown* mixer, int* options, BOOL* metersRead) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CWaveBlendDoc* doc = DocumentOf(mixer);
  if (!options || !metersRead || !doc || !doc->Mixer()) return FALSE;
  *options = doc->Mixer()->EngineOptions();
  *metersRead = doc->MetersRead() ? TRUE : FALSE;
  return TRUE;
}

// Whether the mixer's document has changes the song has not saved.
ZEP_EXPORT BOOL ZepWaveBlendModified(IUnknown* mixer, BOOL* modified) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CWaveBlendDoc* doc = DocumentOf(mixer);
  if (!modified || !doc) return FALSE;
  *modified = doc->IsModified() ? TRUE : FALSE;
  return TRUE;
}

// The selection of a shown mixer: the page's current (0) and previous (1) unit, or (2) the unit
// its document keeps, as kind, unit and index.
ZEP_EXPORT BOOL ZepWaveBlendSelection(HWND host, int which, int* address) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  auto* page = zep::mixview::CWaveBlendPropPage::InWindow(host);
  if (!page || !address || which < 0 || which > 2) return FALSE;
  const zep::mixer::MixerUnitAddress a = which < 2 ? page->GetSelection(which) : page->StoredSelection();
  address[0] = a.kind;
  address[1] = a.unit;
  address[2] = a.index;
  return TRUE;
}

// The unit the mixer's document keeps as the selection, set as another of its windows would.
ZEP_EXPORT BOOL ZepWaveBlendKeepSelection(IUnknown* mixer, int kind, int unit, int index) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CWaveBlendDoc* doc = DocumentOf(mixer);
  if (!doc) return FALSE;
  doc->SetSelectedUnit({kind, unit, index});
  return TRUE;
}

// The editor of a strip's insert asked for by the strip's address (either side of a pair), as
// the page's views ask for one.
ZEP_EXPORT BOOL ZepWaveBlendOpenEditor(IUnknown* mixer, int kind, int unit, int index, int slot) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CWaveBlendDoc* doc = DocumentOf(mixer);
  if (!doc || !doc->CanEditInsert({kind, unit, index}, slot)) return FALSE;
  doc->OpenInsertEditor({kind, unit, index}, slot);
  return TRUE;
}

// The value a control of a shown mixer view holds, found by its key (kind, unit, index, code).
ZEP_EXPORT BOOL ZepWaveBlendItemValue(HWND view, const int* key, int* value) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  zep::mixview::CMixItem* item = nullptr;
  if (!key || !value || !::IsWindow(view)) return FALSE;
  ::SendMessage(view, zep::mixview::WM_MIX_FINDITEM, reinterpret_cast<WPARAM>(key), reinterpret_cast<LPARAM>(&item));
  if (!item) return FALSE;
  *value = item->GetValue();
  return TRUE;
}

// The program name a DMO effect's editor window shows on its bar.
ZEP_EXPORT BOOL ZepWaveBlendEditorProgram(HWND editor, char* out, int size) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  auto* frame = dynamic_cast<zep::mixfx::CDmoFrame*>(CWnd::FromHandlePermanent(editor));
  if (!frame || !out || size <= 0) return FALSE;
  std::snprintf(out, static_cast<size_t>(size), "%s", static_cast<LPCTSTR>(frame->Bar().Selector().CurrentText()));
  return TRUE;
}
