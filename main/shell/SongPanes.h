// The two panes of the main frame's splitter until the track window is built: the track list on
// the left (one row per track: number and name) and the blocks of every track on a time line on
// the right. Both only read the song.
#pragma once

#include <string>

#include "main/appstate/SongEdit.h"
#include "platform/afx/ui/Doc.h"

class CBrevanoDoc;

// The song map's document until the track window's own exists: read brackets take the song's
// lock, edits are the song's undo steps.
class CDirectSongEditDoc final : public ISongEditDoc {
 public:
  explicit CDirectSongEditDoc(CBrevanoDoc* song) : m_song(song) {}
  BOOL IsAccessOpen() const override { return m_access; }
  BOOL IsEditOpen() const override { return m_edit; }
  int BeginAccess() override;
  int EndAccess() override;
  int BeginEdit(const std::u16string& undoName) override;
  int EndEdit() override;

 private:
  CBrevanoDoc* m_song;
  bool m_access = false, m_edit = false;
};

inline constexpr int kTrackRowHeight = 20;
inline constexpr int kPaneHeaderHeight = 20;

class CTrackParamPane : public CView {
  DECLARE_DYNCREATE(CTrackParamPane)
 public:
  void OnDraw(CDC* dc) override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
  CBrevanoDoc* GetSong() const;
};

class CTrackBlockPane : public CView {
  DECLARE_DYNCREATE(CTrackBlockPane)
 public:
  ~CTrackBlockPane() override;
  void OnDraw(CDC* dc) override;
  // Enters the song in the application's song map.
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
  CBrevanoDoc* GetSong() const;
  // Pixels per tick of the time line for the song's length and the pane's width.
  static double Scale(int songEnd, int width);

 private:
  CDirectSongEditDoc* m_editDoc = nullptr;
};
