// The application's songs: the list of open songs with their main frames, the active song, and
// the song map from a song to the track window's plug-in-side document. Code of the program
// reads and changes a song only through a CSongEdit on that document: a read bracket (mode 0)
// or a named undoable edit (mode 1).
#pragma once

#include <list>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/win32/Types.h"

class CBrevanoDoc;
class CMainFrame;

// The brackets of the track window's document (its plug-in-side base) that the guards use: each
// operation answers 1 on success and 0 on refusal.
class ISongEditDoc {
 public:
  virtual BOOL IsAccessOpen() const = 0;
  virtual BOOL IsEditOpen() const = 0;
  virtual int BeginAccess() = 0;
  virtual int EndAccess() = 0;
  virtual int BeginEdit(const std::u16string& undoName) = 0;
  virtual int EndEdit() = 0;

 protected:
  ~ISongEditDoc() = default;
};

struct SongEntry {
  CMainFrame* frame;
  CBrevanoDoc* song;
};

class CSongRegistry {
 public:
  CSongRegistry();
  virtual ~CSongRegistry();
  CSongRegistry(const CSongRegistry&) = delete;
  CSongRegistry& operator=(const CSongRegistry&) = delete;

  // The registry of the running program (the application object); null before it exists.
  static CSongRegistry* Get();

  // ---- Song list ----
  void AddSong(CMainFrame* frame, CBrevanoDoc* song);
  // Removes the first entry of `frame` and its song's map entry; the last song's removal runs
  // the unused-audio check first.
  void RemoveSong(CMainFrame* frame);
  using Position = std::list<SongEntry>::const_iterator;
  Position GetFirstSongPosition() const { return m_songs.begin(); }
  bool IsEnd(Position p) const { return p == m_songs.end(); }
  CMainFrame* GetNextSongFrame(Position& p) const;
  CBrevanoDoc* GetNextSongDoc(Position& p) const;
  const std::list<SongEntry>& Songs() const { return m_songs; }
  CMainFrame* GetSongFrame(int n) const;
  int GetSongCount() const { return static_cast<int>(m_songs.size()); }

  CBrevanoDoc* GetActiveSong() const { return m_activeSong; }
  void SetActiveSong(CBrevanoDoc* song);

  // ---- Song map ----
  void RegisterSongDoc(CBrevanoDoc* song, ISongEditDoc* doc);
  void UnregisterSongDoc(CBrevanoDoc* song) { m_songMap.erase(song); }
  ISongEditDoc* FindSongDoc(CBrevanoDoc* song) const;

  // ---- Brackets and edits ----
  // `undoName` is a text, or a string-resource number below 65536 in place of the pointer.
  int BeginSongEdit(CBrevanoDoc* song, int mode, const char* undoName);
  int EndSongEdit(CBrevanoDoc* song, int mode);
  int IsSongEditOpen(CBrevanoDoc* song, int mode) const;

 protected:
  // Hooks of the application: the Window menus after every change of the list, the unused-audio
  // check before the last song goes, and the engine core's attachment to the active song.
  virtual void OnSongListChanged() {}
  virtual void OnLastSongClosing() {}
  virtual void AttachEngineToSong(CBrevanoDoc* /*song*/, bool /*attach*/) {}

 private:
  std::list<SongEntry> m_songs;
  CBrevanoDoc* m_activeSong = nullptr;
  std::unordered_map<CBrevanoDoc*, ISongEditDoc*> m_songMap;
};

// A read bracket or undoable edit on a song for the life of the guard.
class CSongEdit {
 public:
  CSongEdit(CBrevanoDoc* song, int mode, const char* undoName = nullptr);
  ~CSongEdit() { Close(); }
  CSongEdit(const CSongEdit&) = delete;
  CSongEdit& operator=(const CSongEdit&) = delete;
  // Whether the caller may work on the song: its own bracket, or an outer one that covers it.
  BOOL IsOpen() const;
  // Closes what this guard opened; 0 when it opened nothing or the close was refused.
  BYTE Close();
  BOOL Opened() const { return m_opened; }
  // An edit this guard opened is taken back whole instead of committed (the step is undone and
  // leaves no history), then closed.
  void Abandon();

 private:
  int m_mode;
  BYTE m_opened = 0;
  CBrevanoDoc* m_song;
};

// A string-resource number passed in place of a text pointer.
inline const char* MakeUndoNameId(UINT id) { return reinterpret_cast<const char*>(static_cast<uintptr_t>(id)); }
