// The rows of the track window: a track row (CTrkObj) or a folder row (CTrkFolder) holding the
// rows of the tracks that share its folder number, and the row tree that the track-parameter
// view, its panes and the block area measure (CTrkRowTree).
#pragma once

#include <map>
#include <vector>

#include "platform/afx/List.h"
#include "platform/afx/Object.h"

inline constexpr int kMinRowHeight = 10;

class CTrkObj;

// An ordered list of rows that does not own them.
class CTrkRowList {
 public:
  using Rows = std::vector<CTrkObj*>;
  void AddTail(CTrkObj* row) { m_rows.push_back(row); }
  bool IsEmpty() const { return m_rows.empty(); }
  int GetCount() const { return static_cast<int>(m_rows.size()); }
  CTrkObj* GetAt(int i) const { return m_rows[static_cast<size_t>(i)]; }
  // Positions are 1-based indexes so that null means none.
  POSITION GetHeadPosition() const { return m_rows.empty() ? nullptr : ToPos(0); }
  POSITION GetTailPosition() const { return m_rows.empty() ? nullptr : ToPos(m_rows.size() - 1); }
  CTrkObj* GetNext(POSITION& pos) const;
  void RemoveAll() { m_rows.clear(); }
  // Deletes every row, then empties the list.
  void DeleteAll();
  Rows::const_iterator begin() const { return m_rows.begin(); }
  Rows::const_iterator end() const { return m_rows.end(); }

 private:
  static POSITION ToPos(size_t i) { return reinterpret_cast<POSITION>(i + 1); }
  Rows m_rows;
};

class CTrkObj : public CObject {
  DECLARE_DYNAMIC(CTrkObj)
 public:
  CTrkObj(POSITION track, int folder, int height) : m_track(track), m_folder(folder) { SetHeight(height); }
  ~CTrkObj() override = default;

  virtual CTrkObj* FindByTrack(POSITION track) { return track && track == m_track ? this : nullptr; }
  virtual POSITION GetHeadChild(BOOL /*force*/) const { return nullptr; }
  virtual POSITION GetTailChild(BOOL /*force*/) const { return nullptr; }
  virtual CTrkObj* GetNextChild(POSITION& /*pos*/, BOOL /*force*/) const { return nullptr; }
  virtual BOOL ToggleOpen() { return FALSE; }
  virtual int GetFolderNumber() const { return m_folder; }

  void SetHeight(int h) { m_height = h < kMinRowHeight ? kMinRowHeight : h; }
  int GetHeight() const { return m_height; }
  POSITION GetTrack() const { return m_track; }
  void SetTrack(POSITION track) { m_track = track; }

 protected:
  int m_height = kMinRowHeight;
  POSITION m_track;
  int m_folder;
};

class CTrkFolder : public CTrkObj {
  DECLARE_DYNAMIC(CTrkFolder)
 public:
  CTrkFolder(int folder, int height, BOOL open) : CTrkObj(nullptr, folder, height), m_open(open) {}
  ~CTrkFolder() override { m_children.DeleteAll(); }

  CTrkObj* FindByTrack(POSITION track) override;
  POSITION GetHeadChild(BOOL force) const override { return m_open || force ? m_children.GetHeadPosition() : nullptr; }
  POSITION GetTailChild(BOOL force) const override { return m_open || force ? m_children.GetTailPosition() : nullptr; }
  CTrkObj* GetNextChild(POSITION& pos, BOOL force) const override;
  BOOL ToggleOpen() override {
    m_open = !m_open;
    return m_open;
  }
  BOOL IsOpen() const { return m_open; }
  CTrkRowList& Children() { return m_children; }
  const CTrkRowList& Children() const { return m_children; }

 private:
  BOOL m_open;
  CTrkRowList m_children;
};

// One track as the rebuild of the tree sees it.
struct TrkRowSource {
  POSITION track;
  int folder;
};

// A visible row: its object, its top and bottom from the top of the first row.
struct TrkRowSpan {
  CTrkObj* row = nullptr;
  int top = -1;
  int bottom = -1;
};

// The owned top-level rows and the questions every pane asks of them. y counts pixels from the
// top of the first row; visible rows are the top-level rows and the children of open folders.
class CTrkRowTree {
 public:
  CTrkRowTree() = default;
  ~CTrkRowTree() { m_rows.DeleteAll(); }
  CTrkRowTree(const CTrkRowTree&) = delete;
  CTrkRowTree& operator=(const CTrkRowTree&) = delete;

  const CTrkRowList& Rows() const { return m_rows; }
  // Rebuilds the tree for the tracks in song order (the conductor track not among them): each
  // row takes the next unused saved height, else its old row's height, else zoom x 10; folders
  // that were open keep their height and stay open.
  void Rebuild(const std::vector<TrkRowSource>& tracks, std::vector<int> savedHeights, int zoom);
  // The visible rows in order with their spans.
  std::vector<TrkRowSpan> VisibleRows() const;
  int TotalVisibleHeight() const;

  CTrkObj* RowObjectAtY(int y) const;
  POSITION TrackAtY(int y) const;
  int RowAtY(int y, bool clamp) const;
  POSITION TrackAtRow(int row) const;
  CTrkObj* RowObjectAt(int row) const;
  TrkRowSpan RowSpanAtY(int y) const;
  TrkRowSpan RowSpan(int row) const;
  int TrackNumberAtY(int y, bool folderGivesFirst) const;
  TrkRowSpan TrackNumberSpan(int number) const;
  // Top and bottom of a track's row (the closed folder's row for a track inside one); -1, -1
  // when the track has no row.
  TrkRowSpan TrackRowSpan(POSITION track) const;
  int RowOfTrack(POSITION track) const;
  // The row of a track among all rows, closed folders included.
  CTrkObj* FindRowOfTrack(POSITION track) const;
  int NewFolderNumber() const;
  // Every track row's height in tree order, folder children included, folder rows excluded.
  std::vector<int> TrackRowHeights() const;
  // Adds (level - oldLevel) x 10 to every row, never below 10.
  void ZoomRows(int oldLevel, int level);
  // The tracks of a row in tree order: the row's own, or a folder's children (closed or not).
  std::vector<POSITION> TracksOfRow(const CTrkObj* row) const;

 private:
  CTrkRowList m_rows;
};
