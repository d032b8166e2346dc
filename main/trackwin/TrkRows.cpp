/*
 * Lays track and folder rows out as one vertical strip and finds the row or track at a pixel, a
 * row index or a track number. Rebuild turns the song's tracks into top-level rows and folders
 * that own their child rows, and the queries then work out positions from the row heights on each
 * call, so a height change needs no update step. Row indexes count visible rows from 0, while
 * track numbers count tracks from 1, including those hidden in closed folders. Rebuild deletes the
 * old rows, so row pointers and spans taken before it must not be used afterwards.
 */
#include "main/trackwin/TrkRows.h"

#include <algorithm>
#include <limits>

IMPLEMENT_DYNAMIC(CTrkObj, CObject)
IMPLEMENT_DYNAMIC(CTrkFolder, CTrkObj)

CTrkObj* CTrkRowList::GetNext(POSITION& pos) const {
  // pos must not be null here, since it is an index plus one. In a list of three rows, position 3
  // reads index 2 and then becomes null, which ends the caller's loop.
  const size_t i = reinterpret_cast<size_t>(pos) - 1;
  CTrkObj* row = m_rows[i];
  pos = i + 1 < m_rows.size() ? ToPos(i + 1) : nullptr;
  return row;
}

void CTrkRowList::DeleteAll() {
  for (CTrkObj* r : m_rows) delete r;
  m_rows.clear();
}

// A folder has no track of its own, so this override compares its direct children, whether the
// folder is open or closed.
CTrkObj* CTrkFolder::FindByTrack(POSITION track) {
  for (CTrkObj* child : m_children)
    if (child->GetTrack() == track) return child;
  return nullptr;
}

CTrkObj* CTrkFolder::GetNextChild(POSITION& pos, BOOL force) const {
  if (!(m_open || force) || !pos) return nullptr;
  return m_children.GetNext(pos);
}

namespace {
// Spans adjoin, and each bottom is the next top. A row of height 20, an open folder of 10 and its
// child of 30 give 0-20, 20-30 and 30-60. A closed folder returns no head child, so its children
// take no space.
template <class F>
void WalkVisible(const CTrkRowList& rows, F&& f) {
  int y = 0;
  for (CTrkObj* row : rows) {
    f(row, y, y + row->GetHeight());
    y += row->GetHeight();
    POSITION p = row->GetHeadChild(FALSE);
    while (p) {
      CTrkObj* child = row->GetNextChild(p, FALSE);
      f(child, y, y + child->GetHeight());
      y += child->GetHeight();
    }
  }
}

// Every track row, closed folders included, with the folder row standing for a closed folder's
// children (visible is the row whose span the track takes).
template <class F>
void WalkTracks(const CTrkRowList& rows, F&& f) {
  for (CTrkObj* row : rows) {
    if (!row->IsKindOf(RUNTIME_CLASS(CTrkFolder))) {
      f(row, row);
      continue;
    }
    auto* folder = static_cast<CTrkFolder*>(row);
    for (CTrkObj* child : folder->Children()) f(child, folder->IsOpen() ? child : row);
  }
}
}  // namespace

// A folder row is placed where its first track occurs, and later tracks with that number join it
// there. Folder numbers 0, 3, 0, 3 give track 1, then folder 3 holding tracks 2 and 4, then track
// 3.
void CTrkRowTree::Rebuild(const std::vector<TrkRowSource>& tracks, std::vector<int> saved, int zoom) {
  const int defaultHeight = std::max(kMinRowHeight, zoom * 10);
  // Old heights have to be gathered before the old rows are deleted below. Closed folders are not
  // recorded, so they come back closed at the default height.
  std::map<int, int> openHeights;
  std::map<POSITION, int> oldHeights;
  for (CTrkObj* row : m_rows) {
    if (auto* folder = dynamic_cast<CTrkFolder*>(row)) {
      if (folder->IsOpen()) openHeights[folder->GetFolderNumber()] = folder->GetHeight();
      for (CTrkObj* child : folder->Children()) oldHeights[child->GetTrack()] = child->GetHeight();
    } else {
      oldHeights[row->GetTrack()] = row->GetHeight();
    }
  }
  CTrkRowList built;
  std::map<int, CTrkFolder*> folders;
  size_t nextSaved = 0;
  for (const TrkRowSource& t : tracks) {
    int height = defaultHeight;
    if (nextSaved < saved.size()) height = saved[nextSaved++];
    else if (auto it = oldHeights.find(t.track); it != oldHeights.end()) height = it->second;
    auto* row = new CTrkObj(t.track, t.folder, height);
    if (t.folder == 0) {
      built.AddTail(row);
      continue;
    }
    // The reference points into the map: a new number yields a null entry, and the assignment
    // below fills it for later tracks of that folder.
    CTrkFolder*& folder = folders[t.folder];
    if (!folder) {
      auto open = openHeights.find(t.folder);
      folder = open != openHeights.end() ? new CTrkFolder(t.folder, open->second, TRUE)
                                         : new CTrkFolder(t.folder, defaultHeight, FALSE);
      built.AddTail(folder);
    }
    folder->Children().AddTail(row);
  }
  // The new rows are complete by now. Deleting an old folder also deletes its children, while
  // built does not own its rows and can go out of scope after they are handed over.
  m_rows.DeleteAll();
  for (CTrkObj* r : built) m_rows.AddTail(r);
}

std::vector<TrkRowSpan> CTrkRowTree::VisibleRows() const {
  std::vector<TrkRowSpan> out;
  WalkVisible(m_rows, [&](CTrkObj* r, int top, int bottom) { out.push_back({r, top, bottom}); });
  return out;
}

int CTrkRowTree::TotalVisibleHeight() const {
  int total = 0;
  WalkVisible(m_rows, [&](CTrkObj*, int, int bottom) { total = bottom; });
  return total;
}

// Bottom edges are exclusive, so a y on a boundary belongs to the lower row. With clamp, a y above
// the strip gives row 0 and one below it gives the last row; an empty tree gives -1 either way.
int CTrkRowTree::RowAtY(int y, bool clamp) const {
  const auto rows = VisibleRows();
  for (size_t i = 0; i < rows.size(); ++i)
    if (y >= rows[i].top && y < rows[i].bottom) return static_cast<int>(i);
  if (y < 0 && !rows.empty()) return clamp ? 0 : -1;
  return clamp && !rows.empty() ? static_cast<int>(rows.size()) - 1 : -1;
}

CTrkObj* CTrkRowTree::RowObjectAt(int row) const {
  const auto rows = VisibleRows();
  return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)].row : nullptr;
}

CTrkObj* CTrkRowTree::RowObjectAtY(int y) const { return RowObjectAt(RowAtY(y, false)); }

// A folder row gives null as well, because folders are built with a null track.
POSITION CTrkRowTree::TrackAtRow(int row) const {
  CTrkObj* r = RowObjectAt(row);
  return r ? r->GetTrack() : nullptr;
}

POSITION CTrkRowTree::TrackAtY(int y) const { return TrackAtRow(RowAtY(y, false)); }

// A negative row gives -1, -1 and an empty tree gives 0, 0. An index past the end falls back to
// the last row: with three rows, row 9 gives the span of row 2.
TrkRowSpan CTrkRowTree::RowSpan(int row) const {
  if (row < 0) return {};
  const auto rows = VisibleRows();
  if (rows.empty()) return {nullptr, 0, 0};
  return rows[static_cast<size_t>(std::min<int>(row, static_cast<int>(rows.size()) - 1))];
}

TrkRowSpan CTrkRowTree::RowSpanAtY(int y) const {
  const int row = RowAtY(y, false);
  return row < 0 ? TrkRowSpan{} : RowSpan(row);
}

int CTrkRowTree::TrackNumberAtY(int y, bool folderGivesFirst) const {
  CTrkObj* target = RowObjectAtY(y);
  if (!target) return -1;
  // Counts tracks in tree order, hidden ones included, to turn the target row into a number. With
  // one track followed by a folder of two, the folder row gives 2 if folderGivesFirst is set, else
  // -1.
  int number = 0;
  int found = -1;
  for (CTrkObj* row : m_rows) {
    if (auto* folder = dynamic_cast<CTrkFolder*>(row)) {
      // -2 marks a folder that was hit but has no number to give; the return turns it into -1.
      if (folder == target && found < 0) found = folderGivesFirst && !folder->Children().IsEmpty() ? number + 1 : -2;
      for (CTrkObj* child : folder->Children()) {
        ++number;
        if (child == target) found = number;
      }
    } else {
      ++number;
      if (row == target) found = number;
    }
  }
  return found == -2 ? -1 : found;
}

TrkRowSpan CTrkRowTree::TrackNumberSpan(int number) const {
  if (m_rows.IsEmpty()) return {nullptr, 0, 0};
  if (number <= 0) return {};
  int n = 0;
  TrkRowSpan result{};
  bool done = false;
  const auto visible = VisibleRows();
  auto spanOf = [&](CTrkObj* r) {
    for (const auto& s : visible)
      if (s.row == r) return s;
    return TrkRowSpan{};
  };
  WalkTracks(m_rows, [&](CTrkObj* track, CTrkObj* shown) {
    // Once done is set, n stops counting and the rest of the walk does nothing.
    if (done || ++n != number) return;
    done = true;
    // A track inside a closed folder gets -1, -1 here, whereas TrackRowSpan gives the folder's
    // row.
    result = shown == track ? spanOf(track) : TrkRowSpan{};
  });
  if (done) return result;
  // Past the last track: the last top-level row.
  return spanOf(m_rows.GetAt(m_rows.GetCount() - 1));
}

TrkRowSpan CTrkRowTree::TrackRowSpan(POSITION track) const {
  if (!track) return {};
  CTrkObj* shownRow = nullptr;
  WalkTracks(m_rows, [&](CTrkObj* row, CTrkObj* shown) {
    if (!shownRow && row->GetTrack() == track) shownRow = shown;
  });
  if (!shownRow) return {};
  for (const auto& s : VisibleRows())
    if (s.row == shownRow) return s;
  return {};
}

int CTrkRowTree::RowOfTrack(POSITION track) const {
  // Folder rows carry a null track, so a null argument would otherwise match the first visible
  // folder.
  if (!track) return -1;
  const auto rows = VisibleRows();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].row->GetTrack() == track) return static_cast<int>(i);
  return -1;
}

CTrkObj* CTrkRowTree::FindRowOfTrack(POSITION track) const {
  CTrkObj* found = nullptr;
  if (track)
    WalkTracks(m_rows, [&](CTrkObj* row, CTrkObj*) {
      if (!found && row->GetTrack() == track) found = row;
    });
  return found;
}

// Finds the smallest positive number not in use. Sorted numbers 0, 0, 1, 2, 4 give 3: the zeros of
// tracks outside folders never match, and duplicates are passed over.
int CTrkRowTree::NewFolderNumber() const {
  std::vector<int> used;
  for (CTrkObj* r : m_rows) used.push_back(r->GetFolderNumber());
  std::sort(used.begin(), used.end());
  // Wider than int so that stepping past the largest int cannot overflow; in that case the result
  // is 0.
  long long candidate = 1;
  for (int u : used)
    if (u == candidate) ++candidate;
  return candidate > std::numeric_limits<int>::max() ? 0 : static_cast<int>(candidate);
}

std::vector<int> CTrkRowTree::TrackRowHeights() const {
  std::vector<int> out;
  WalkTracks(m_rows, [&](CTrkObj* row, CTrkObj*) { out.push_back(row->GetHeight()); });
  return out;
}

// The lower limit in SetHeight makes this irreversible for small rows: a height of 15 zoomed one
// level out becomes 10, and zoomed back in becomes 20.
void CTrkRowTree::ZoomRows(int oldLevel, int level) {
  const int delta = (level - oldLevel) * 10;
  for (CTrkObj* row : m_rows) {
    row->SetHeight(row->GetHeight() + delta);
    if (auto* folder = dynamic_cast<CTrkFolder*>(row))
      for (CTrkObj* child : folder->Children()) child->SetHeight(child->GetHeight() + delta);
  }
}

std::vector<POSITION> CTrkRowTree::TracksOfRow(const CTrkObj* row) const {
  std::vector<POSITION> out;
  if (!row) return out;
  if (auto* folder = dynamic_cast<const CTrkFolder*>(row)) {
    for (CTrkObj* child : folder->Children()) out.push_back(child->GetTrack());
  } else {
    out.push_back(row->GetTrack());
  }
  return out;
}
