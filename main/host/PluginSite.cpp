// The plug-in site's requests (play an event at once, hand it to the recorder) and the host
// interfaces served by the time and song-value services.
#include "main/host/PluginManager.h"
#include "main/host/SongValueHost.h"
#include "main/song/BrevanoDoc.h"

void* CPluginManager::ExtraInterface(REFIID riid) {
  if (!m_valueParts) m_valueParts.reset(new zep::host::CSongValueParts(this));
  return m_valueParts->Find(riid);
}

HRESULT CPluginManager::SiteRequest(const tagMPEVENT* event, DWORD what) {
  if (!m_pDoc) return E_FAIL;
  if (!event && what) return E_POINTER;
  return S_OK;
}
