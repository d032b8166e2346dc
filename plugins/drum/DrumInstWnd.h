// The instrument pane: the column left of the drum grid that owns the drum map. Its rows run
// from the top, each one drum key with its name and image; it turns notes into rows and back
// and notes into colours for the grid, keeps the four stored row orders and the colour table
// in InstSetting, reorders rows by dragging, plays a row's key while it is pressed and names
// the rows after the kit the edited track plays, following its program changes.
#pragma once

#include <map>
#include <vector>

#include "framework/doc/PlugSysDoc.h"
#include "framework/doc/ViewHints.h"
#include "framework/view/RollWnd.h"
#include "platform/afx/ui/ImageList.h"
#include "plugins/drum/DrumKit.h"
#include "plugins/drum/InstSetting.h"

struct IDatabaseManager;
class CNoteRollWnd;
class CDrumRollWnd;

inline constexpr UINT WM_DRUM_DRAIN = WM_USER + 80;

struct DrumRow {
  int note;
  CString name;
  int image = -1;
};

class CDrumInstWnd : public CRollWnd {
 public:
  explicit CDrumInstWnd(CPlugSysDoc* doc);
  ~CDrumInstWnd() override;

  // ---- the map
  int RowOfNote(int note) const;
  // The note of a row; a row past either end is the first or the last row.
  int NoteOfRow(int row) const;
  int RowCount() const { return static_cast<int>(m_rows.size()); }
  COLORREF ColourOfNote(int note) const;
  const std::vector<DrumRow>& Rows() const { return m_rows; }
  // Moves row from to the place of the row standing at to (the last row when to lies beyond,
  // the first above the top); rows dragged down land just above the row dropped on.
  void MoveRow(int from, int to);

  // ---- layouts and colours
  void ShowLayout(int n);
  // The current order becomes layout n, in the file too.
  BOOL AssignLayout(int n);
  BOOL ResetLayout(int n);
  int CurrentLayout() const { return m_currentLayout; }
  const InstSettingStore& Store() const { return m_store; }
  // Sets note colours (a row each) as the colour dialog does on OK, then repaints, sends and
  // stores them.
  BOOL ApplyRowColours(const std::vector<COLORREF>& rowColours);
  // The Instrument Color dialog; TRUE after OK.
  BOOL EditColours();
  // The 128 colours the control section is given: each note's, white where the map has none.
  std::vector<COLORREF> NoteColourTable() const;
  void SendColours();

  // ---- kit names
  void SetKit(const tagMPEVENT& kit);
  const tagMPEVENT& Kit() const { return m_kit; }
  // Finds the kit of the block (else the track's earlier blocks) and names the rows after it,
  // while program changes are followed.
  void RereadKit(POSITION track, POSITION block);
  void RereadCurrentKit();
  void SetFollow(BOOL follow);
  BOOL m_follow = TRUE;
  // Called by the grid while it reads a shown block, and when the shown blocks changed.
  void BeginEntry(POSITION track, POSITION block);
  void OfferEvent(POSITION track, POSITION block, int blockStart, POSITION handle, const tagMPEVENT& e);
  void RescanCache();
  // A song notification: applied to the cache now or queued for the posted pass.
  void TakeNotification(const tagMPNOTIFY& record);
  // The posted pass over the queued notices.
  void DrainNotices();
  // The kit chosen by hand in the Voice List dialog, for the display only.
  void ChooseKit();
  // Plays (velocity 120) or ends (0) the note on the current track.
  BOOL Audition(int note, BOOL on);

  CNoteRollWnd* m_grid = nullptr;
  CDrumRollWnd* m_drumGrid = nullptr;
  // The frame's channel box, for tracks that keep their events' channels.
  int (*m_selectedChannel)(CWnd* view) = nullptr;

  void Draw(CDC* pDC, const CRect& clip) override;

 protected:
  int RowHeight() const;
  void BuildRows(const std::vector<BYTE>& layout);
  void RebuildRowMap();
  // The channel key of the kit search (any channel for a fixed one), the channel a key is
  // played on, and the tone generator of the track's port and channel.
  int ChannelKey(const _MPTRACKINFO& track);
  int PlayChannel(const _MPTRACKINFO& track);
  GUID DeviceOf(const _MPTRACKINFO& track);
  void Post();
  CString NameOf(int note, const GUID& device, HICON* icon);
  BOOL SaveChange(int layout, const std::vector<BYTE>* order, BOOL colours);
  void ScanBlock(POSITION track, POSITION block);
  void DropEntry(POSITION track, POSITION block);
  void Queue(int action, const MPOBJECTID& ids, int flag);
  POSITION CurrentTrack() const;
  POSITION CurrentBlock() const;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  // The pressed row's drag: the focus rectangle follows the pointer, and the view scrolls a
  // row at a time while the pointer is above or below the pane.
  static int OnRowDragMove(CRollWnd* pane, int x, int y);
  static int OnRowDragScroll(CRollWnd* pane, BYTE edges);
  void ShowDragFocus(int top);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  afx_msg LRESULT OnDrain(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  struct Notice {
    int action;  // 1 track, 2 block, 3 event
    int flag;
    MPOBJECTID ids;
  };
  using Key = std::pair<POSITION, POSITION>;  // (block, track)
  // A program event as a notice found it, for the entries of its block.
  struct ChangedItem {
    MPOBJECTID ids;
    ProgramItem item;
  };
  // Puts the items into the cache's entries (each event's old item out) and empties the list.
  void ApplyChangedItems(std::vector<ChangedItem>& changed);

  CPlugSysDoc* m_doc;
  std::vector<DrumRow> m_rows;
  int m_rowOfNote[128];
  std::map<int, COLORREF> m_colourOfNote;
  InstSettingStore m_store;
  CString m_path;
  int m_currentLayout = 0;
  std::map<Key, ProgramEntry> m_cache;
  std::vector<Notice> m_notices;
  bool m_pending = false, m_reread = false;
  IDatabaseManager* m_database = nullptr;
  IDatabaseManager* m_databaseCache = nullptr;
  GUID m_device{};
  int m_trackChannel = -2;
  tagMPEVENT m_kit{};
  CImageList m_images;
  CFont m_font;
  // The row being pressed, its press y and whether the pointer moved since.
  int m_pressRow = -1, m_dragOffset = 0, m_auditionNote = -1;
  bool m_moved = false;
  CRect m_focus{0, 0, 0, 0};
};
