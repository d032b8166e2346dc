/*
 * Keeps the process-wide registry of open songs and brackets all access to a song's document.
 * CSongRegistry tracks the frames, the active song and the document map, owning none of the
 * objects it points to. CSongEdit is the scoped guard on top: it opens a bracket through the
 * registry and closes only what it opened itself. A song must be registered with RegisterSongDoc
 * before a bracket can open on it.
 */
#include "main/appstate/SongEdit.h"

#include <cstdint>

#include "main/song/BrevanoDoc.h"
#include "platform/afx/String.h"
#include "platform/win32/CodePage.h"

namespace {
CSongRegistry* g_registry = nullptr;
bool g_changingActive = false;  // one change of the active song at a time, process-wide

std::string UndoNameText(const char* undoName) {
  const auto value = reinterpret_cast<uintptr_t>(undoName);
  if (!undoName) return {};
  // Windows maps nothing in the first 64K of addresses, so a smaller value must be a resource
  // number: MakeUndoNameId(120) arrives here as 120.
  if (value < 65536) {
    CString text;
    text.LoadString(static_cast<UINT>(value));
    return text.str();
  }
  return undoName;
}
}  // namespace

CSongRegistry::CSongRegistry() {
  // The first registry created stays the global one, and the destructor clears the pointer only
  // for that one.
  if (!g_registry) g_registry = this;
}

CSongRegistry::~CSongRegistry() {
  if (g_registry == this) g_registry = nullptr;
}

CSongRegistry* CSongRegistry::Get() { return g_registry; }

void CSongRegistry::AddSong(CMainFrame* frame, CBrevanoDoc* song) {
  m_songs.push_back({frame, song});
  OnSongListChanged();
}

void CSongRegistry::RemoveSong(CMainFrame* frame) {
  for (auto it = m_songs.begin(); it != m_songs.end(); ++it) {
    if (it->frame != frame) continue;
    // A song that leaves the list cannot stay the one the engine plays: the core would be handed
    // back to a song about to be deleted when the program stops.
    if (it->song == m_activeSong) SetActiveSong(nullptr);
    m_songMap.erase(it->song);
    // Runs while the entry is still listed, though its document mapping is already gone.
    if (m_songs.size() == 1) OnLastSongClosing();
    m_songs.erase(it);
    break;
  }
  OnSongListChanged();
}

CMainFrame* CSongRegistry::GetNextSongFrame(Position& p) const {
  if (p == m_songs.end()) return nullptr;
  // Moves p on before returning, so the caller may remove the returned song without invalidating
  // p.
  return (p++)->frame;
}

CBrevanoDoc* CSongRegistry::GetNextSongDoc(Position& p) const {
  if (p == m_songs.end()) return nullptr;
  return (p++)->song;
}

CMainFrame* CSongRegistry::GetSongFrame(int n) const {
  if (n < 0) return nullptr;
  for (const SongEntry& e : m_songs)
    if (n-- == 0) return e.frame;
  return nullptr;
}

void CSongRegistry::SetActiveSong(CBrevanoDoc* song) {
  // Calls made from inside the attach hook are dropped, not queued.
  if (g_changingActive || song == m_activeSong) return;
  g_changingActive = true;
  if (m_activeSong) AttachEngineToSong(m_activeSong, false);
  m_activeSong = song;
  if (song) AttachEngineToSong(song, true);
  g_changingActive = false;
}

void CSongRegistry::RegisterSongDoc(CBrevanoDoc* song, ISongEditDoc* doc) { m_songMap[song] = doc; }

ISongEditDoc* CSongRegistry::FindSongDoc(CBrevanoDoc* song) const {
  if (!song) return nullptr;
  auto it = m_songMap.find(song);
  return it == m_songMap.end() ? nullptr : it->second;
}

int CSongRegistry::BeginSongEdit(CBrevanoDoc* song, int mode, const char* undoName) {
  ISongEditDoc* doc = FindSongDoc(song);
  if (!doc) return 0;
  if (mode == 1) {
    if (doc->IsEditOpen()) return 0;
    // An edit replaces an open read bracket, which is not reopened when the edit ends.
    if (doc->IsAccessOpen() && !doc->EndAccess()) return 0;
    return doc->BeginEdit(zep::ToUtf16(UndoNameText(undoName)));
  }
  if (mode == 0) {
    if (doc->IsEditOpen() || doc->IsAccessOpen()) return 0;
    return doc->BeginAccess();
  }
  return 0;
}

int CSongRegistry::EndSongEdit(CBrevanoDoc* song, int mode) {
  ISongEditDoc* doc = FindSongDoc(song);
  if (!doc) return 0;
  if (mode == 1 && doc->IsEditOpen()) return doc->EndEdit();
  if (mode == 0 && doc->IsAccessOpen()) return doc->EndAccess();
  return 0;
}

int CSongRegistry::IsSongEditOpen(CBrevanoDoc* song, int mode) const {
  ISongEditDoc* doc = FindSongDoc(song);
  if (!doc) return 0;
  // An open edit covers reading as well, so a read guard nested in an edit opens nothing, yet its
  // IsOpen is true.
  if (mode == 0) return doc->IsAccessOpen() || doc->IsEditOpen() ? 1 : 0;
  if (mode == 1) return doc->IsEditOpen() ? 1 : 0;
  return 0;
}

CSongEdit::CSongEdit(CBrevanoDoc* song, int mode, const char* undoName) : m_mode(mode), m_song(song) {
  CSongRegistry* r = CSongRegistry::Get();
  m_opened = r && r->BeginSongEdit(song, mode, undoName) != 0;
}

BOOL CSongEdit::IsOpen() const {
  CSongRegistry* r = CSongRegistry::Get();
  return r && r->IsSongEditOpen(m_song, m_mode);
}

BYTE CSongEdit::Close() {
  if (!m_opened) return 0;
  CSongRegistry* r = CSongRegistry::Get();
  const int result = r ? r->EndSongEdit(m_song, m_mode) : 0;
  // Cleared even after a refusal, so the destructor does not try again.
  m_opened = 0;
  return result ? 1 : 0;
}

void CSongEdit::Abandon() {
  // Only the outermost step can be taken back; inside another edit the step is the outer one's.
  if (m_opened && m_mode == 1 && m_song && m_song->GetUndoDepth() == 1) m_song->EndUndo(FALSE);
  Close();
}
