// The right-hand view of a song's main frame: it connects the track window's document to the
// song like a window plug-in, holds the block area below the conductor pane (the conductor-track
// section's strips; the bar ruler when no section is registered), owns the horizontal and vertical zoom and their profile values, scrolls the block area and
// the track-parameter view together in 20-pixel units and hands song notifications on.
#pragma once

#include <functional>

#include <string>
#include <vector>

#include "interfaces/MPClient.h"
#include "platform/afx/ui/Doc.h"

class CBlkDoc;
class CBrevanoDoc;
class CCondTrackPane;
class CMenu;
class CPluginTable;
class CTrkBlkRoll;
class CTrkParamView;

// Messages of the view: synchronised scroll, time selection, tick to x, x to tick.
inline constexpr UINT WM_TRK_SYNCSCROLL = 0x465, WM_TRK_TIMESELECT = 0x466, WM_TRK_TICKTOX = 0x467,
                      WM_TRK_XTOTICK = 0x468;
// The main frame's zoom buttons.
inline constexpr UINT ID_ZOOM_X_LARGER = 102, ID_ZOOM_X_SMALLER = 103, ID_ZOOM_Y_LARGER = 104, ID_ZOOM_Y_SMALLER = 105;
// The bar ruler above the block area; the track-parameter view's header is as high.
inline constexpr int kRulerHeight = 22;
// The conductor-track section's commands: a section shown or hidden, a section's settings.
inline constexpr UINT ID_SECTION_FIRST = 9000, ID_SECTION_LAST = 9020, ID_SECTION_SETTINGS_FIRST = 2050,
                      ID_SECTION_SETTINGS_LAST = 2070;
inline constexpr UINT ID_RENAME_BLOCK = 33118, ID_REFRESH_WAVES = 33460, ID_TOOL_FIRST = 32809, ID_TOOL_LAST = 32814;

class CTrkBlkView : public CView {
  DECLARE_DYNCREATE(CTrkBlkView)
 public:
  CTrkBlkView();
  ~CTrkBlkView() override;

  CBrevanoDoc* GetSong() const;
  CBlkDoc* GetBlockDocument() const { return m_blkDoc; }
  CTrkBlkRoll* GetRoll() const { return m_roll; }
  CTrkParamView* GetParamView() const;

  // ---- Zoom ----
  void ZoomHorizontally(BOOL larger);
  void ZoomVertically(BOOL larger);
  int GetZoomX() const { return m_zoomX; }
  int GetZoomY() const { return m_zoomY; }
  // Takes a row zoom level read with the song (the track-parameter view's stream).
  void SetRowZoom(int level);
  int ComputeZoomMaximum();
  BOOL IsButtonEnabled(UINT id) const { return id >= 102 && id <= 105 ? m_buttons[id - 102] : FALSE; }

  // ---- Scrolling ----
  void HScroll(UINT code, int position);
  void VScroll(UINT code, int position);
  // The rows (block area and the parameter view's panes) scrolled to content y; the scroll
  // bar's range reaching `total` pixels, its position y in 20-pixel units rounded up.
  void ScrollRowsTo(int y, int total);
  void UpdateHorizontalRange();
  // The horizontal bar given the view's range and position.
  void ShowHorizontalBar();
  void PublishZoomButtons();
  int GetHScrollPos() const { return m_hPos; }
  int GetHScrollMax() const { return m_hMax; }
  int GetVScrollPos() const { return m_vPos; }
  // The wheel's keys: key 1, 2, 3 (the digit keys), Ctrl and Shift, read as the message came.
  BOOL Wheel(UINT keys, short delta, bool key1, bool key2, bool key3);

  // ---- The conductor pane ----
  CCondTrackPane* GetConductorPane() const { return m_cond; }
  bool HasSection() const { return m_hasSection; }
  // The height above the block area: the conductor pane's with a section, else the ruler's.
  int TopHeight() const;
  // Shows or hides available section `index` and lays the panes out again.
  BOOL ToggleSection(int index);
  void ShowSectionSettings(int index);
  // The section items of a frame's menu bar: shown-or-hidden items in the View menu at
  // `viewPosition` (kept for later renewals), settings items in the Insert menu from position 6.
  void FillSectionMenus(CMenu* bar, int viewPosition);
  // The grid, play-scroll and scroll-off settings of the roll, told to the section too.
  void SetGrid(WORD grid);
  void SetPlayScroll(BOOL on);
  void SetScrollOff(BOOL on);
  BOOL IsScrollOff() const { return m_scrollOff; }

  // ---- Notifications and play position ----
  void OnSongNotify(const tagMPNOTIFY& record);
  void SetPlayPosition(int tick);

  // ---- The block clipboard ("Brevano Clip Format") ----
  BOOL Copy();
  BOOL Cut();
  // The move and resize step of the wheel and keys: one grid step, or one tick while the grid
  // value carries bit 0x8000.
  int GridStep() const;
  BOOL Paste();
  BOOL CanPaste() const;

  // ---- Track-window commands ----
  // The selection commands 32778 .. 32782 and 50090 .. 50092, each in an edit with an empty name.
  BOOL RunSelectionCommand(UINT id);
  // Every block of every track but the conductor track.
  BOOL SelectAll();
  // A new block of one bar at the song position on the current track (or track 1).
  BOOL CreateBlock();
  // Imports wave files into audio tracks from `track` (or the current track) on, at `time` (or
  // the song position), in one step; the texts of the failures come back.
  BOOL ImportAudio(const std::vector<std::string>& paths, int time, POSITION track,
                   std::vector<std::string>* errors = nullptr);
  // A double-click on a track's header: its blocks alone, or with Ctrl added or taken out.
  BOOL SelectTrackFromHeader(POSITION track, UINT keys);
  void ScrollSelectedIntoView();

  // ---- Tools ----
  void SelectTool(int index);
  BOOL IsCurrentTool(int index) const;

  void OnDraw(CDC* dc) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  int m_pasteTrack = -1;
  int m_pasteTime = -1;
  // The block-area context menu (its first popup is shown), built by the main frame on request;
  // the roll destroys it after use. Without a builder the block area shows no menu.
  std::function<CMenu*()> m_contextMenuBuilder;
  // The file dialog the pen on an audio track's empty space asks for a wave (empty: cancelled);
  // without one the pen leaves audio tracks alone.
  std::function<std::string()> m_chooseAudioFile;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg BOOL OnMouseWheel(UINT keys, short delta, CPoint point);
  afx_msg LRESULT OnSyncScroll(WPARAM, LPARAM);
  afx_msg LRESULT OnTickToX(WPARAM, LPARAM);
  afx_msg LRESULT OnXToTick(WPARAM, LPARAM);
  afx_msg LRESULT OnPosition(WPARAM, LPARAM);
  afx_msg void OnZoom(UINT id);
  afx_msg void OnUpdateZoom(CCmdUI* ui);
  afx_msg void OnTool(UINT id);
  afx_msg void OnUpdateTool(CCmdUI* ui);
  afx_msg void OnRefreshWaves();
  afx_msg void OnEditCopy() { Copy(); }
  afx_msg void OnEditCut() { Cut(); }
  afx_msg void OnEditPaste() { Paste(); }
  afx_msg void OnEditDelete();
  afx_msg void OnMoveByGrid(UINT id);
  afx_msg void OnSelectionCommand(UINT id) { RunSelectionCommand(id); }
  afx_msg void OnSelectAll() { SelectAll(); }
  afx_msg void OnCreateBlock() { CreateBlock(); }
  afx_msg void OnRenameBlock();
  afx_msg void OnUpdateRenameBlock(CCmdUI* ui);
  // Stored at each change, so a program that never reaches its exit keeps what the user showed.
  afx_msg void OnToggleSection(UINT id) {
    if (ToggleSection(static_cast<int>(id - ID_SECTION_FIRST))) SaveSections();
  }
  afx_msg void OnSectionSettings(UINT id) { ShowSectionSettings(static_cast<int>(id - ID_SECTION_SETTINGS_FIRST)); }
  afx_msg LRESULT OnTimeSelect(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void LoadProfile();
  void SaveProfile();
  void ScrollRoll(int dx, int dy);
  // The conductor strip (or, without one, the ruler) follows the roll's move across by dx.
  void FollowRollAcross(int dx);
  void LayoutPanes(int cx, int cy);
  void LoadSections();
  void SaveSections();

  CTrkBlkRoll* m_roll = nullptr;
  CPluginTable* m_table = nullptr;
  IMPClient* m_client = nullptr;
  CBlkDoc* m_blkDoc = nullptr;
  CBrevanoDoc* m_registered = nullptr;
  int m_zoomX = 64;
  int m_zoomY = 6;
  BOOL m_buttons[4] = {TRUE, TRUE, TRUE, TRUE};
  int m_hPos = 0, m_hMax = 0, m_vPos = 0, m_vMax = 0;
  // What the horizontal bar was last given (-1: nothing yet), so that an edit which changes
  // neither the range nor the position leaves the bar alone.
  int m_shownHPos = -1, m_shownHMax = -1;
  CCondTrackPane* m_cond = nullptr;
  bool m_hasSection = false;
  int m_sectionMenuPosition = -1;
  BOOL m_scrollOff = FALSE;
};
