// The song settings the plug-in host, the recorders and the transport read and write: loop,
// thru, transposition, record settings, value map, playback word, track numbers, the
// database manager and the stopped-song transport calls.
#include <cstdio>
#include <thread>

#include "interfaces/Database.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/SongRecorder.h"
#include "platform/com/Com.h"
#include "platform/win32/Registry.h"

void CBrevanoDoc::SetLocatorRange(const LocatorRange& range) {
  {
    std::lock_guard<DocLock> g(m_lock);
    m_locatorOn = range.on;
    m_loopStart = range.start;
    m_loopEnd = range.end;
  }
  // Posted after the inner scope has ended, so m_lock is not held here and on and both ends have
  // already been set together.
  PostToMainWindow(WM_DOC_NOTIFY, 3, 0);
  PostToMainWindow(WM_DOC_NOTIFY, 7, static_cast<LPARAM>(ComposeTransportState(m_transportFlags)));
}

CBrevanoDoc::LocatorRange CBrevanoDoc::GetLocatorRange() const {
  LocatorRange r;
  r.on = m_locatorOn;
  r.start = m_loopStart;
  r.end = m_loopEnd;
  return r;
}

BOOL CBrevanoDoc::SetMidiThruSettings(const MidiThruSettings& thru) {
  // RefuseWhileTransport returns false when it refuses; the old settings then stay. The thru
  // settings have a mutex of their own, apart from m_lock.
  if (!RefuseWhileTransport(MPTRANSPORT_PLAY, IDS_DURING_TRANSPORT)) return FALSE;
  std::lock_guard<std::mutex> g(m_thruLock);
  m_thru = thru;
  return TRUE;
}

BOOL CBrevanoDoc::SetRecordSettings(const RecordSettings& rs) {
  if (!RefuseWhileTransport(MPTRANSPORT_PLAY | MPTRANSPORT_RECORD, IDS_DURING_TRANSPORT)) return FALSE;
  m_recordSettings = rs;
  PostToMainWindow(WM_DOC_NOTIFY, 2, 0);
  return TRUE;
}

void CBrevanoDoc::SetMapValue(DWORD key, DWORD value) {
  std::lock_guard<DocLock> g(m_lock);
  m_valueMap[key] = value;
}

// Pass null for value to ask only whether the key exists. A missing key leaves *value as it was.
BOOL CBrevanoDoc::LookupMapValue(DWORD key, DWORD* value) const {
  auto it = m_valueMap.find(key);
  if (it == m_valueMap.end()) return FALSE;
  if (value) *value = it->second;
  return TRUE;
}

// Numbers the tracks in list order from 0, so three tracks get 0, 1 and 2. The map does not follow
// the list by itself, so it must be rebuilt when tracks are added, removed or moved. It is filled
// before the exchange publishes it, so a reader never meets a half-built one.
void CBrevanoDoc::RebuildTrackNumberMap() {
  auto map = std::make_unique<std::map<POSITION, WORD>>();
  WORD n = 0;
  for (POSITION p = m_tracks.GetHeadPosition(); p; ++n) {
    POSITION here = p;
    SongList<CTrack>::GetNext(p);
    (*map)[here] = n;
  }
  const std::map<POSITION, WORD>* old = m_trackNumbers.exchange(map.release());
  // A reader counted after the exchange reads the new map; one counted before may hold the old.
  while (m_trackNumberReaders.load() != 0) std::this_thread::yield();
  delete old;
}

BOOL CBrevanoDoc::LookupPointerWord(POSITION track, WORD* out) const {
  // The count must rise before the pointer is loaded; otherwise a rebuild could see no readers and
  // delete the map while it is being searched.
  m_trackNumberReaders.fetch_add(1);
  BOOL found = FALSE;
  if (const std::map<POSITION, WORD>* map = m_trackNumbers.load()) {
    const auto it = map->find(track);
    if (it != map->end()) {
      if (out) *out = it->second;
      found = TRUE;
    }
  }
  m_trackNumberReaders.fetch_sub(1, std::memory_order_release);
  return found;
}

// Subkey names are taken as class ids. Names that do not parse and classes that cannot be created
// are passed over, but the first manager created decides: if its Connect fails, the search ends
// with FALSE.
BOOL CBrevanoDoc::ConnectDatabaseManager(IUnknown* host) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDatabaseManagerKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  BOOL connected = FALSE;
  char name[128];
  for (DWORD i = 0;; ++i) {
    DWORD chars = sizeof name;
    if (RegEnumKeyExA(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    WCHAR wide[128];
    size_t n = 0;
    // Going through unsigned char keeps bytes above 127 from sign-extending; the bound leaves room
    // for the terminator.
    for (; name[n] && n + 1 < 128; ++n) wide[n] = static_cast<unsigned char>(name[n]);
    wide[n] = 0;
    CLSID clsid;
    if (FAILED(CLSIDFromString(wide, &clsid))) continue;
    IDatabaseManager* db = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, zep::uuidof<IDatabaseManager>(),
                                reinterpret_cast<void**>(&db))) || !db)
      continue;
    if (FAILED(db->Connect(host))) {
      db->Release();
      break;
    }
    // The former manager goes only once the new one is connected, so a failed attempt keeps it.
    // m_database takes over the reference from CoCreateInstance.
    ReleaseDatabaseManager();
    m_database = db;
    connected = TRUE;
    break;
  }
  RegCloseKey(key);
  return connected;
}

void CBrevanoDoc::ReleaseDatabaseManager() {
  if (!m_database) return;
  m_database->Disconnect();
  m_database->Release();
  m_database = nullptr;
}

