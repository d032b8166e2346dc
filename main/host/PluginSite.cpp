// The plug-in site's requests (play an event at once, hand it to the recorder), and what the
// song values ask of the manager: the mixer data, plug-in windows, key messages and the
// application's values.
#include <cstring>

#include "main/host/EventConversion.h"
#include "main/host/HostApp.h"
#include "main/host/PluginEnumrater.h"
#include "main/host/PluginFrame.h"
#include "main/host/PluginManager.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/SongEvent.h"
#include "main/song/TaskMemory.h"

namespace {

constexpr DWORD kWindowOpen = 1, kWindowActivate = 2, kWindowClose = 4, kWindowMove = 8;

// A transposed note number brought back into 0..127 by octaves.
int FoldNote(int n) {
  if (n < 0) return 11 - ((11 - n) % 12);
  if (n >= 128) return ((n - 116) % 12) + 116;
  return n;
}

bool IsNoteKind(const SongEventData& d) {
  return d.kind == MPEVENT_NOTE || d.kind == MPEVENT_NOTEOFF || IsPackedNoteEvent(&d);
}

}  // namespace

HRESULT CPluginManager::SiteRequest(const tagMPEVENT* event, DWORD what) {
  if (!m_pDoc) return E_FAIL;
  if (!what) return S_OK;
  if (!event) return E_POINTER;
  if (what & 1) {
    SongEventData d;
    HRESULT hr = RecordToSongEvent(event, &d, 0);
    if (FAILED(hr)) {
      FreeSongEventData(&d);
      return hr;
    }
    TrackData track;
    if (IsNoteKind(d) && m_pDoc->Tracks().ContainsHandle(event->track) &&
        m_pDoc->GetTrackData(event->track, &track) && track.transposeOn) {
      const int shift = m_pDoc->GetSongTranspose() + track.transpose;
      BYTE& note = d.kind == MPEVENT_SEQDATA ? d.data[1] : d.bytes[0];
      if (shift) note = static_cast<BYTE>(FoldNote(note + shift));
    }
    m_pDoc->SendMidiEvent(static_cast<WORD>(event->port), &d, 0);
    FreeSongEventData(&d);
  }
  if (what & 2) m_pDoc->RecordInjectedEvent(event);
  return S_OK;
}

HRESULT CPluginManager::GetMixerData(IUnknown** out) {
  IMPMixerData* data = GetMixerData();
  *out = data;
  return data ? S_OK : E_FAIL;
}

HRESULT CPluginManager::WindowCommand(zep::host::SongValueWindow* record) {
  // Window operations name instances of the song's own manager.
  CPluginManager* song = m_pDoc && m_pDoc->GetMasterPluginManager() ? m_pDoc->GetMasterPluginManager() : this;
  IPluginFrame* frame = GetPluginFrame();
  switch (record->operation) {
    case kWindowOpen: {
      CPluginEnumrater* registry = GetPluginRegistry();
      if (!registry || !record->classText) return E_FAIL;
      const POSITION entry = registry->FindByClsid(WideToAnsi(record->classText).c_str());
      if (!entry) return E_FAIL;
      const POSITION pos = song->OpenPlugin(registry->GetAt(entry)->m_info.listIndex, TRUE);
      if (!pos) return E_FAIL;
      record->instance = pos;
      if (record->rect) {
        *record->rect = {};
        const HWND w = song->m_list.GetAt(pos)->m_info.window;
        if (w && frame) frame->GetPluginWindowRect(w, record->rect);
      }
      return S_OK;
    }
    case kWindowActivate:
    case kWindowMove: {
      if (!song->Listed(record->instance)) return E_FAIL;
      const HWND w = song->m_list.GetAt(record->instance)->m_info.window;
      if (!w || !frame) return E_FAIL;
      if (record->operation == kWindowActivate) {
        frame->ActivatePluginWindow(w);
        return S_OK;
      }
      if (!record->rect) return E_FAIL;
      return frame->MovePluginWindow(w, *record->rect) ? S_OK : E_FAIL;
    }
    case kWindowClose:
      return song->ClosePlugin(record->instance) ? S_OK : E_FAIL;
    default:
      return E_FAIL;
  }
}

BOOL CPluginManager::TranslateKeyMessage(const zep::host::SongValueKeyMessage* msg) {
  IPluginFrame* frame = GetPluginFrame();
  static_assert(sizeof(zep::host::SongValueKeyMessage) == sizeof(MPKEYMESSAGEREC));
  MPKEYMESSAGEREC rec;
  std::memcpy(&rec, msg, sizeof rec);
  return frame && frame->TranslateKeyMessage(&rec);
}

BOOL CPluginManager::StoreThruProfile(const DWORD thru[3]) {
  IHostApp* app = GetHostApp();
  return app && app->StoreThruProfile(thru);
}

std::string CPluginManager::GetApplicationName() {
  IHostApp* app = GetHostApp();
  return app ? app->GetApplicationName() : std::string();
}

std::string CPluginManager::GetSongTitle() { return m_pDoc ? m_pDoc->GetTitle() : std::string(); }

std::string CPluginManager::GetSongPathName() { return m_pDoc ? m_pDoc->GetPathName() : std::string(); }
