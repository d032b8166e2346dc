#include "framework/plugins/SectionSite.h"

#include <new>
#include <string>

#include "framework/plugins/PluginJob.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/win32/CodePage.h"

CSectionSite::CSectionSite(CPlugSysDoc* document)
    : CMidiPluginList(document),
      m_midiPlugins(new CMidiPluginList(document)),
      m_pPlugDoc(dynamic_cast<CPlugDoc*>(document)) {
  m_midiPlugins->AddFromRegistry(zep::com::kMidiPluginsKey);
  m_midiPlugins->AddFromRegistry(zep::com::kPluginsKey);
}

CSectionSite::~CSectionSite() {
  delete m_midiPlugins;
  m_midiPlugins = nullptr;
  m_paneMap.RemoveAll();
}

CMidiPluginInfo* CSectionSite::FindByName(LPCSTR displayName) {
  if (!displayName) return nullptr;
  for (POSITION p = m_catalogue.GetHeadPosition(); p;) {
    CMidiPluginInfo* entry = m_catalogue.GetNext(p);
    if (entry->m_displayName.CompareNoCase(displayName) == 0) return CreateInstance(entry, 5, 1);
  }
  return nullptr;
}

void* CSectionSite::FindInterface(REFIID iid) {
  if (iid == IID_ISectionSite) return static_cast<ISectionSite*>(&m_site);
  return nullptr;
}

STDMETHODIMP CSectionSite::SitePart::SyncScroll(BYTE flags) {
  if (m_owner->m_pPlugDoc) m_owner->m_pPlugDoc->SyncViewsScroll(flags);
  return S_OK;
}

STDMETHODIMP CSectionSite::SitePart::InvalidateRange(int a, int b, BYTE c) {
  if (m_owner->m_pPlugDoc) m_owner->m_pPlugDoc->InvalidateViewsRange(a, b, c);
  return S_OK;
}

STDMETHODIMP CSectionSite::SitePart::TimeToX(WPARAM time, int* x) {
  if (!x) return E_INVALIDARG;
  if (!m_owner->m_pPlugDoc) return E_FAIL;
  *x = m_owner->m_pPlugDoc->QueryViews1(static_cast<int>(time));
  return *x >= 0 ? S_OK : E_FAIL;
}

STDMETHODIMP CSectionSite::SitePart::XToTime(WPARAM x, int* time) {
  if (!time) return E_INVALIDARG;
  if (!m_owner->m_pPlugDoc) return E_FAIL;
  *time = m_owner->m_pPlugDoc->QueryViews2(static_cast<int>(x));
  return *time >= 0 ? S_OK : E_FAIL;
}

STDMETHODIMP CSectionSite::SitePart::QueryValue(int value, int* out) {
  if (!out) return E_INVALIDARG;
  *out = m_owner->m_pPlugDoc ? m_owner->m_pPlugDoc->QueryValue(value) : 0;
  return S_OK;
}

STDMETHODIMP CSectionSite::SitePart::NotifyViews(int code) {
  if (!m_owner->m_pPlugDoc) return E_FAIL;
  return m_owner->m_pPlugDoc->NotifyViews(code) ? S_OK : E_FAIL;
}

STDMETHODIMP CSectionSite::SitePart::SetStatusText(DWORD id, WCHAR* text) {
  if (!text) return E_INVALIDARG;
  const std::string ansi = zep::FromUtf16(text);
  CoTaskMemFree(text);
  DWORD pane = 0;
  if (!m_owner->m_paneMap.Lookup(id, pane)) return E_INVALIDARG;
  if (!m_owner->m_pPlugDoc) return E_FAIL;
  return m_owner->m_pPlugDoc->SetStatusText(static_cast<int>(pane), ansi.c_str()) ? S_OK : E_FAIL;
}

STDMETHODIMP CSectionSite::SitePart::RunMidiPlugin(int index) {
  if (!m_owner->m_document || !m_owner->m_midiPlugins) return E_FAIL;
  CMidiPluginInfo* entry = nullptr;
  for (POSITION p = m_owner->m_midiPlugins->m_catalogue.GetHeadPosition(); p && !entry;) {
    CMidiPluginInfo* e = m_owner->m_midiPlugins->m_catalogue.GetNext(p);
    if (e->m_index == index) entry = e;
  }
  if (!entry) return E_INVALIDARG;
  auto* job = new (std::nothrow) CSelectionPageEntry(m_owner->m_document, entry->m_clsidText);
  if (!job) return E_OUTOFMEMORY;
  job->OpenPage();
  delete job;
  return S_OK;
}
