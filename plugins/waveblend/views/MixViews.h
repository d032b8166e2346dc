// The mixer's strip views: the scrolling base that routes input to the strip controls and keeps
// the keyboard cursor, the channel view (CH strips, then EFF returns) and the master column.
// Both read the model through its parameter blocks and change it with the mixer window's change
// source; the page refreshes them from the document's refresh messages.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/afx/ui/SplitterWnd.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/waveblend/model/Mixer.h"
#include "plugins/waveblend/views/MixDrawnItems.h"
#include "plugins/waveblend/views/MixPopupMenu.h"
#include "plugins/waveblend/views/StripArt.h"
#include "plugins/waveblend/views/StripCursor.h"

namespace zep::mixview {

inline constexpr UINT WM_MIX_SELCHANGE = WM_USER + 71;  // 0x447
// Bring a strip into view: word parameter the kind, long parameter the unit in the high word and
// the index in the low word (the remote surface's first strip after a bank change).
inline constexpr UINT WM_MIX_SHOWUNIT = WM_USER + 10;  // 0x40A
inline constexpr UINT kChGroupId = 10260, kMasterGroupId = 10262;
// The mixer's keys and the commands the views take themselves; kCmdLast ends the commands a view
// passes on to the page.
inline constexpr UINT kMixerKeys = 27046;
inline constexpr UINT kCmdRight = 27210, kCmdLeft = 27211, kCmdUp = 27212, kCmdDown = 27213, kCmdTab = 27219,
                      kCmdAuxBus = 27224, kCmdLast = 27242;
// Parameter ids of the strip controls (the fourth value of every control's key).
enum StripParam : int {
  kPrmPair = 0, kPrmInput = 1, kPrmInsert = 2, kPrmSendOn = 6, kPrmSendPre = 10, kPrmMute = 14, kPrmSolo = 15,
  kPrmInputLevel = 16, kPrmRouting = 17, kPrmDirectOut = 22, kPrmMixdown = 24, kPrmSendModeEff = 25, kPrmInstrument = 28, kPrmAutomation = 29,
  kPrmEffInput = 30, kPrmSendLevel = 31, kPrmPan = 35, kPrmPanL = 36, kPrmPanR = 37, kPrmVolume = 38,
  kPrmName = 39, kPrmOutput = 40,
};
// What the send section shows.
enum SendMode : int { kSendEff = 0, kSendAux = 1, kSendRouting = 2 };

// One control of a strip's layout table: its parameter, place (from the strip's left edge), kind,
// button style, bitmaps (off, pressed and on; a text's background; a fader's track and
// alternate track) and status name string.
enum class Ctl { Button, Knob, PanKnob, Fader, Text, EditText };
struct Row {
  int param;
  int x, y, w, h;
  Ctl type;
  int style;
  UINT off, pressed, on;
  UINT status;
};
std::unique_ptr<CMixItem> MakeControl(const Row& r, int left, CWnd* owner, CStripArt& art, CFont* caption,
                                      int changeParam, BOOL linear);

// A control's value or text set only when it differs (nothing is reported back to the model).
void Put(CMixItem* item, int value);
void PutText(CMixItem* item, const CString& text);
// The status text of a control: its parameter's name and its value as the kind of parameter
// shows it (levels in dB, pan as L/C/R, switches ON/OFF, PRE/POST, modes by name, texts);
// sends are prefixed "EFF " or "AUX " in those send modes.
CString BuildItemStatusText(UINT nameId, int value, const CString& text, int sendMode);
// A strip's four insert buttons from its parameter block: the effects' names and on flags.
void PutInserts(const std::function<CMixItem*(int)>& find, const mixer::MixerUnitParams& p, const mixer::MixerHost* host,
                int* effects);

class CRollView;

// The keys the user gave the mixer, as the shown page holds them (null when no page shows them):
// the mixer's windows without a page of their own take these, else the mixer's default keys.
// The owner registers its table's source and takes it back (null) when it goes.
void SetUserMixerKeys(const void* owner, std::function<HACCEL()> keys);
HACCEL UserMixerKeys();

// The page's choices the views follow.
struct MixViewState {
  int sendMode = kSendEff;
  BOOL sendShown = TRUE;
  BOOL linearKnobs = FALSE;
  BOOL peakHold = FALSE;
  // The scanner's lists the effect menus offer (none: empty menus).
  const mixer::CPlugLookup* plugs = nullptr;
  // Whether a slot's effect has an editor, and opens it (none: Edit is grayed); slot -1 of a
  // SYNTH address is its rack entry's instrument. generic: Ctrl was held, which asks for the
  // mixer's own parameter rows in place of a VST plug-in's editor.
  std::function<bool(const mixer::MixerUnitAddress&, int slot)> canEdit;
  std::function<void(const mixer::MixerUnitAddress&, int slot, bool generic)> openEditor;
  // Puts an effect into a slot (null: empties it) as the document does, which marks the song
  // modified (none: the view's mixer is told alone).
  std::function<void(const mixer::MixerUnitAddress&, int slot, const mixer::InsertEffectSpec* spec)> setInsert;
  // The page's commands a view passes on, and the view Tab moves the cursor to from a view
  // (none: Tab does nothing there).
  std::function<void(UINT id)> pageCommand;
  std::function<CRollView*(const CRollView* from)> tabTarget;
  // The user's key table the views translate keys with (none: the mixer's default keys).
  std::function<HACCEL()> keys;
  // Hands a key message the view's keys leave to the host's main window; true when taken
  // (none: the keys stay with the view).
  std::function<bool(const MSG*)> forwardKey;
  // The status text of a touched control, shown by the page.
  std::function<void(const CString& text)> status;
  // The document's output (input: false) or input ports appended to a list.
  std::function<void(bool input, CPortList* list)> ports;
  // A unit the cursor moved to becomes the page's selection, which the page tells its views
  // (WM_MIX_SELCHANGE); they read it back, current (0) or previous (1).
  std::function<void(const mixer::MixerUnitAddress&)> select;
  std::function<mixer::MixerUnitAddress(int which)> selection;
  // Asks the host for a mix-down (1 starts one), and whether the host reports one running
  // (none: the MASTER's Mixdown button stays off).
  std::function<void(int on)> requestMixdown;
  std::function<bool()> mixdownRunning;
  // Whether the control surface shows its BUS/AUX layer while the page has no AUX/BUS window,
  // which the channel view then opens as it is first shown (none: no surface).
  std::function<bool()> surfaceWantsAuxBus;
  // The send section's mode chosen in the master column, which the document keeps (none: the
  // views' state alone).
  std::function<void(int mode)> sendModeChosen;
};

// A strip of the channel view with its controls.
struct StripRecord : MixStrip {
  BOOL selected = FALSE;
  // A SYNTH strip: its pair as the model last told it, and the rack entry its caption names.
  BOOL paired = FALSE, rightOfPair = FALSE;
  int rackIndex = -1;
  int inputPort = -1, outputPort = -1;
  int effects[4] = {-1, -1, -1, -1};
  std::vector<std::unique_ptr<CMixItem>> owned;
  std::vector<CMixMtrItem*> meters;
  CMixItem* Find(int param) const;
};

inline bool SameUnit(const mixer::MixerUnitAddress& a, const mixer::MixerUnitAddress& b) {
  return a.kind == b.kind && a.unit == b.unit && a.index == b.index;
}
// The strip of a unit marked (its knobs and faders in their selected look), the others not;
// what changed is drawn again in the view.
void MarkStrip(const std::vector<std::unique_ptr<StripRecord>>& strips, const mixer::MixerUnitAddress& a, CWnd* view);

// The knobs of the strips turn with a rotary drag, or with a straight one (`linear`).
void SetKnobOperation(const std::vector<std::unique_ptr<StripRecord>>& strips, BOOL linear);

// A pair's Pair button lies across the border of its two strips (CH, AUX and BUS pairs): the
// strips' own drawing leaves it out and DrawPairButtons draws it once every strip is drawn, so
// that the odd strip's background does not cover its right half.
bool IsPairButton(const StripRecord& strip, const CMixItem* item);
void DrawPairButtons(CDC* dc, const CRect& clip, const std::vector<std::unique_ptr<StripRecord>>& strips);

class CRollView : public CWnd {
 public:
  CRollView() = default;
  ~CRollView() override;
  // In a splitter the view is one of the main page's panes: the splitter's bar scrolls the panes
  // up and down together and only a view that scrolls sideways (`horizontal`) has a bar of its own.
  BOOL CreateView(CWnd* parent, UINT id, mixer::CMixer* mixer, MixViewState* state, CStripArt* art,
                  BOOL horizontal = TRUE);
  // The content's size, which the scroll bars cover.
  virtual CSize ContentSize() const = 0;
  // The page's panes: the channel area's width across (the channel view only) and the column's
  // height, 517 with the send section shown and 366 without, against the master column's height;
  // the positions stop one pixel below the range's end. Other views: their content's size.
  void UpdateScrollBars();
  static constexpr int kPaneHeightShown = 517, kPaneHeightHidden = 366;
  // The splitter of the page's panes the view is in, null elsewhere.
  CSplitterWnd* Splitter() const;
  CScrollBar* GetScrollBarCtrl(int bar) const override;
  // A scroll by a bar's code (0/1 a step back/on, 2/3 a page, 4/5 to pos), step the pixels of a
  // step; within 0 and one below the bar's range end.
  void ScrollVert(UINT code, int pos, int step);
  void ScrollHorz(UINT code, int pos, int step);
  // Up or down to y: in the page, both panes through the splitter's bar.
  void ScrollPanesTo(int y);
  // The view's mark of its cursor and selected strip, shown when it gains the selection and
  // hidden (the cursor's place kept) when another view takes it.
  virtual void SetHighlight(BOOL on) {}
  // The rectangle of a unit's strip (in the window when `client`), empty when the view has none.
  virtual CRect GetStripRect(const mixer::MixerUnitAddress& a, BOOL client) const { return CRect(0, 0, 0, 0); }
  CMixItem* Cursor() const { return m_cursor.GetPosition().item; }
  // The control under the cursor (its address kept when it has none).
  void SetCursor(CMixItem* item);
  void SetCursorItem(const MixItemKey& key, CMixItem* item = nullptr);
  CStripCursor& KeyCursor() { return m_cursor; }
  // The arrow, step and Tab commands (27210-27219) and the page's commands passed on.
  void OnMixCommand(UINT id);
  // The cursor one control on in an arrow key's direction, scrolled into view.
  bool MoveCursor(UINT key);
  // Tab: the cursor to the other view of the page (channels and master column).
  void SwitchCursorView();
  CMixItemGroup& Group() { return m_group; }
  BOOL IsReady() const { return m_ready; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  virtual void OnInitialUpdate() = 0;
  virtual void OnDraw(CDC* dc, const CRect& clip) = 0;
  // A control's new value, a press that ended, Enter in a name.
  virtual void OnItemClick(CMixItem* item) {}
  virtual void OnItemReleased(CMixItem* item) {}
  virtual void OnNameEntered(CMixTxtItem* item, const CString& text) {}
  // The strip of an address shown again from the model.
  virtual void RefreshUnit(const mixer::MixerUnitAddress& a) {}
  // Every strip's port names again, after a port was taken (which others may have held).
  virtual void RefreshPortNames() {}
  // Whether a control's strip plays one channel (its effects are chosen among mono ones).
  virtual bool IsMono(const CMixItem* item) const { return false; }
  // A touched control's name and value on the status bar of the window the view is in.
  virtual void ShowStatus(const CString& text) {
    if (m_state && m_state->status) m_state->status(text);
  }
  // The model's change source of the mixer window.
  static constexpr int kFromWindow = 1, kTouchEnd = 2;

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg LRESULT OnGetCursorItem(WPARAM, LPARAM);
  afx_msg LRESULT OnFindItem(WPARAM, LPARAM);
  afx_msg LRESULT OnItemReleasedMessage(WPARAM, LPARAM);
  afx_msg LRESULT OnNotifyMessage(WPARAM, LPARAM);
  afx_msg LRESULT OnItemMenuMessage(WPARAM, LPARAM);
  afx_msg LRESULT OnItemStatus(WPARAM, LPARAM);
  // The page's selection changed (0), or is to be taken as it is (1: a view's first update).
  afx_msg LRESULT OnSelChangeMessage(WPARAM w, LPARAM);
  virtual void OnSelectionChanged(int w) {}
  // The page's selection, current (0) or previous (1); the first channel without a page.
  mixer::MixerUnitAddress Selection(int which) const;
  // The cursor's mark dropped (its place kept), or back where it was; whether it had a control.
  bool HideCursor();
  bool ShowCursor();
  DECLARE_MESSAGE_MAP()

 public:
  // The context menu of an insert slot or the automation button, built into menu (false: the
  // control has none); the choice comes back as WM_COMMAND.
  bool BuildItemMenu(CMixItem* item, CMenu* menu);
  void OnMenuCommand(UINT id);
  // The editor of an insert control's effect, when it has one; generic as in MixViewState.
  bool CanEdit(const CMixItem* item) const;
  void OpenEditor(const CMixItem* item, bool generic);

 protected:
  void Scroll(int bar, int to);
  void ScrollBy(int bar, UINT code, int pos, int step);
  static bool NameBeingTyped();
  // The document's ports of a direction into a list, emptied first.
  void ReadPorts(bool input, CPortList* list) const;
  void ForgetEdit(CMixTxtItem* item);
  void LoadFonts();
  // The control scrolled into the view's window: up and down through the page's splitter, so
  // that both panes follow, and sideways to its strip.
  virtual void EnsureItemVisible(const CMixItem* item);
  // The bar's last position a scroll can reach (one below the range's end, 0 at least).
  int ScrollEnd(int bar) const;
  // What the view was last drawn from, the scroll positions; the steps of the bars' arrows and
  // pages.
  CPoint m_origin{0, 0};
  int m_lineX = 1, m_lineY = 1, m_pageX = 10, m_pageY = 10;

  mixer::CMixer* m_mixer = nullptr;
  MixViewState* m_state = nullptr;
  CStripArt* m_art = nullptr;
  CMixItemGroup m_group;
  CMixPopupMenu m_menu;
  // The ports as last read, which the strips' port names come from.
  CPortList m_inputs, m_outputs;
  CMixItem* m_menuItem = nullptr;
  // Ctrl held at the last mouse message the controls were handed.
  bool m_ctrlAtMouse = false;
  CStripCursor m_cursor;
  HACCEL m_accel = nullptr;
  // Whether the view takes the mixer's keys (the accelerator table kMixerKeys).
  bool m_mixerKeys = true;
  BOOL m_ready = FALSE;
  CFont m_numberFont, m_captionFont;
};

class CWaveBlendChView : public CRollView {
 public:
  // Strip geometry: CH strips 54 apart, the SYNTH strips of the rack 54 apart after them, EFF
  // returns 70 apart after those.
  static constexpr int kChWidth = 54, kEffWidth = 70, kStripHeight = 501, kSectionTop = 99, kSectionHeight = 150;
  CSize ContentSize() const override;
  void RefreshAll();
  void RefreshStrip(const mixer::MixerUnitAddress& a);
  void RefreshVolume(const mixer::MixerUnitAddress& a);
  void UpdateMeters();
  void ClearPeaks();
  void ApplyKnobMode();
  void ApplySendSection(BOOL shown, BOOL onlyWhenChanged);
  // After the send section was shown or hidden: a cursor on a send or routing control of the
  // selected CH, EFF or SYNTH unit goes to its strip's fader, and that strip is selected.
  void LeaveSendSection();
  void RefreshSendMode();
  // Strips again after the channel count changed.
  void Rebuild(BOOL resetScroll);
  // Strips again after the rack changed, its last entry scrolled into view.
  void OnRackChanged();
  void SelectStrip(const mixer::MixerUnitAddress& a);
  // No strip marked (the selected unit kept).
  void ClearStripMarks();
  void SetHighlight(BOOL on) override;
  mixer::MixerUnitAddress Selected() const { return m_selected; }
  StripRecord* FindStrip(const mixer::MixerUnitAddress& a) const;
  const std::vector<MixStrip*>& Strips() const { return m_strips; }
  CRect GetStripRect(const mixer::MixerUnitAddress& a, BOOL client) const override;
  // A CH, SYNTH or EFF strip scrolled to the left edge, or as far as the EFF returns' end lets
  // it; other kinds and unknown strips change nothing.
  void ScrollStripToLeft(int kind, int unit, int index);

 protected:
  void OnInitialUpdate() override;
  void OnDraw(CDC* dc, const CRect& clip) override;
  void OnItemClick(CMixItem* item) override;
  void OnItemReleased(CMixItem* item) override;
  void OnNameEntered(CMixTxtItem* item, const CString& text) override;
  void RefreshUnit(const mixer::MixerUnitAddress& a) override { RefreshStrip(a); }
  void RefreshPortNames() override { RefreshAll(); }
  bool IsMono(const CMixItem* item) const override;
  void OnSelectionChanged(int w) override;
  afx_msg LRESULT OnShowUnit(WPARAM kind, LPARAM unitAndIndex);
  DECLARE_MESSAGE_MAP()

 private:
  void BuildStrips();
  void DeleteStrips();
  void BuildNavLists(bool moveToFirst);
  StripRecord* BuildStrip(int kind, int unit, int index, int left);
  void ApplyPairLayout(int channel);
  // The right side of a pair gives its inserts to the left one and mirrors its meter and fader.
  void LayOutPairSide(StripRecord& s, bool paired);
  void RefreshFromBlock(StripRecord& s, const mixer::MixerUnitParams& p);
  // The CH or SYNTH strip's partner when its pair is on, else null.
  StripRecord* PartnerOf(const StripRecord& s) const;
  bool IsPaired(int channel) const;
  int m_channels = 0, m_effs = 0, m_synths = 0;
  mixer::MixerUnitAddress m_selected{mixer::kCh, 0, 0};
  std::vector<std::unique_ptr<StripRecord>> m_records;
  std::vector<MixStrip*> m_strips;
};

class CWaveBlendMstrView : public CRollView {
 public:
  static constexpr int kWidth = 98;
  CSize ContentSize() const override { return CSize(kWidth - 10, m_state && !m_state->sendShown ? 351 : 501); }
  // The MASTER's controls from its parameter block; nothing changes when the block cannot be read.
  void Refresh();
  // Back at the column's top after the channels were made anew, drawn from the block as read
  // (all zero without a MASTER).
  void ResetScroll();
  void RefreshVolume();
  // The Mixdown button takes the document's mix-down state.
  void RefreshMixdown();
  void UpdateMeters();
  void ClearPeaks();
  void ApplyKnobMode();
  void SetSendSectionShown(BOOL shown, BOOL onlyOnChange);
  void RefreshSendMode();
  CMixItem* Find(int param) const;
  void SetHighlight(BOOL on) override;
  // Called after the send mode buttons changed the page's state.
  CWnd* m_channelView = nullptr;

 protected:
  void OnInitialUpdate() override;
  void OnDraw(CDC* dc, const CRect& clip) override;
  void OnItemClick(CMixItem* item) override;
  void OnItemReleased(CMixItem* item) override;
  void OnNameEntered(CMixTxtItem* item, const CString& text) override;
  void RefreshUnit(const mixer::MixerUnitAddress&) override { Refresh(); }
  void RefreshPortNames() override { Refresh(); }
  void OnSelectionChanged(int w) override;

 private:
  void BuildNavLists();
  void RefreshFrom(const mixer::MixerUnitParams& p);
  std::vector<std::unique_ptr<CMixItem>> m_items;
  CMixMtrItem* m_meters[2] = {};
  int m_effects[4] = {-1, -1, -1, -1};
  BOOL m_shownApplied = TRUE;
};

}  // namespace zep::mixview
