// The track parameters as columns: each column draws a track record's cell, turns a click, a
// menu choice or an edited text into a change of the record, and copies its value from one
// record to another. The panes read the record before and write it back when a call reports a
// change; a column keeps no track.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/MPClient.h"
#include "interfaces/TrackWindowHost.h"
#include "main/song/Track.h"
#include "framework/ui/VoiceListDlg.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/SpinButtonCtrl.h"

class CAudioPortMap;
class CBrevanoDoc;
class CEdit;
class CWnd;

// Draw flags: frame and background, selected cell.
inline constexpr int kCellFrame = 1, kCellSelected = 2;
inline constexpr UINT kInPlaceEditId = 101;
inline constexpr int kMinColumnWidth = 10;

// The names of the menu items a column offers: command identifier and text.
// A text of the program's string table; `standIn` when it has none.
std::string ColumnString(UINT id, const char* standIn);

struct ColumnMenuItem {
  // Items are mostly written as {id, text} or {id, text, checked}: a constructor lets the rest
  // keep their defaults without naming them.
  ColumnMenuItem() = default;
  ColumnMenuItem(UINT id, std::string text, bool checked = false, bool enabled = true, bool columnBreak = false)
      : id(id), text(std::move(text)), checked(checked), enabled(enabled), columnBreak(columnBreak) {}

  UINT id = 0;
  std::string text;
  bool checked = false;
  bool enabled = true;
  bool columnBreak = false;  // starts a new menu column
  std::vector<ColumnMenuItem> items;  // a submenu's items (its own id is unused)
  // An item with neither id, text nor items is a separator.
};

class CTrkColumn {
 public:
  CTrkColumn(const char* title, int width) : m_title(title), m_width(width) {}
  virtual ~CTrkColumn() = default;

  virtual std::string GetText(const TrackData& data) const { (void)data; return {}; }
  virtual void Draw(CDC* dc, int x, int y, int h, const TrackData& data, int flags) const;
  virtual void DrawGroup(CDC* dc, int x, int y, int h, const std::vector<TrackData>& tracks, int flags) const;
  // The click's menu (empty: the column has none), and what a choice does to the record.
  virtual std::vector<ColumnMenuItem> ClickMenu(const TrackData& data) const { (void)data; return {}; }
  virtual BOOL ApplyChoice(UINT id, TrackData* data) { (void)id; (void)data; return FALSE; }
  // A click: a switch toggles; a column with a menu shows it at the point (client of `wnd`).
  virtual BOOL OnClick(CWnd* wnd, int x, int y, TrackData* data);
  virtual BOOL OnGroupClick(const std::vector<TrackData>& tracks, TrackData* result) {
    (void)tracks; (void)result;
    return FALSE;
  }
  // Text editing: whether the column edits text, the text an edit starts with, and the stored
  // value of an ended edit (false when the record did not change).
  virtual bool EditsText() const { return false; }
  virtual BOOL ApplyText(const std::string& text, TrackData* data) { (void)text; (void)data; return FALSE; }
  virtual void CopyValue(const TrackData& from, TrackData* to) const { (void)from; (void)to; }
  // The header menu and what a choice does to every track of the song (one undoable edit).
  virtual std::vector<ColumnMenuItem> HeaderMenu() const { return {}; }
  virtual BOOL ApplyHeaderChoice(CBrevanoDoc* song, UINT id) { (void)song; (void)id; return FALSE; }
  virtual bool ActsOnFolders() const { return false; }
  virtual bool IsOn(const TrackData& data) const { (void)data; return false; }

  // The one in-place editor of the program: opened over a cell, ended by the next open, by
  // EndEdit or by EndInPlaceEdit. A column without text may act otherwise (and answer FALSE).
  virtual BOOL BeginEdit(CWnd* parent, const CRect& cell, const TrackData& data, UINT id, CFont* font);
  BOOL EndEdit(TrackData* data, bool cancelled);
  static void EndInPlaceEdit();
  static CEdit* InPlaceEditor();
  // Whether the open editor was left with Escape: its text is then not taken.
  static bool InPlaceEditCancelled();
  // The spin arrows beside the in-place editor of a column that steps its value; null otherwise.
  static CSpinButtonCtrl* InPlaceSpin();
  // Whether an edit of the record gets spin arrows: their range, position and added styles.
  struct SpinRange {
    int lower = 0, upper = 0, pos = 0;
    DWORD styles = 0;
  };
  virtual bool Spins(const TrackData& data, SpinRange* range) const { (void)data; (void)range; return false; }
  // A step of the arrows from `pos` by `delta`, before the arrows take it.
  virtual void OnSpinDelta(int pos, int delta) { (void)pos; (void)delta; }

  const std::string& Title() const { return m_title; }
  int Width() const { return m_width; }
  void SetWidth(int w) { m_width = w < kMinColumnWidth ? kMinColumnWidth : w; }
  CBrevanoDoc* m_song = nullptr;

 protected:
  void DrawFrame(CDC* dc, CRect& cell, int flags) const;
  std::string m_title;
  int m_width;
};

// A MIDI track's output port, or an audio track's audio port; "---" leaves the track without one
// (MIDI port 0, audio port -1).
class CTrkPortColumn : public CTrkColumn {
 public:
  explicit CTrkPortColumn(int width) : CTrkColumn("Port", width) {}
  std::string GetText(const TrackData& data) const override;
  // MIDI: the device ports in the user's output order, the instruments' ports, "---", and the
  // other ports under "Automation". Audio: the audio port and "---".
  std::vector<ColumnMenuItem> ClickMenu(const TrackData& data) const override;
  BOOL ApplyChoice(UINT id, TrackData* data) override;
  void CopyValue(const TrackData& from, TrackData* to) const override {
    if (from.type == to->type) to->port = from.port;
  }

 private:
  // The name of the song's audio output port `port`, empty when it has none.
  std::string AudioPortName(DWORD port) const;
};

// The song's audio port and its mixer channels as the routing columns read them: the port
// number audio tracks play on, how its channels are offered (1 mono, 2 stereo pairs, 3 both)
// and the mixer's channel records (word 0 the input, word 1 bit 1 half of a stereo input,
// word 3 1 a joined pair).
inline constexpr DWORD kAudioPort = 1;
struct AudioChannelTable {
  int mode = 3;
  std::vector<MixerChannelRecord> channels;
  // The record of an audio track's channel, or null when the track is not on the audio port or
  // its channel is past the table.
  const MixerChannelRecord* Of(const TrackData& data) const;
  static bool IsPaired(const MixerChannelRecord& r) { return r.words[3] == 1; }
  static bool TakesStereo(const MixerChannelRecord& r) { return (r.words[1] & 2) != 0; }
};
// The song's table (empty without a song or a mixer).
AudioChannelTable ReadAudioChannels(CBrevanoDoc* song);
// Sends one channel setting to the song's mixer and has the song read the channels again.
BOOL SendMixerSetting(CBrevanoDoc* song, int channel, int key, DWORD value, DWORD format);

// MIDI channels 1 .. 16 and All; an audio track's channel is a mixer channel alone or a pair.
class CTrkChannelColumn : public CTrkColumn {
 public:
  explicit CTrkChannelColumn(int width) : CTrkColumn("Ch", width) {}
  std::string GetText(const TrackData& data) const override;
  std::vector<ColumnMenuItem> ClickMenu(const TrackData& data) const override;
  // An audio choice also joins or parts the channel's pair in the mixer.
  BOOL ApplyChoice(UINT id, TrackData* data) override;
  void CopyValue(const TrackData& from, TrackData* to) const override { to->channel = from.channel; }
  // The items of an audio port's channels by its mode: single channels (a channel that is half
  // of a stereo input is not offered alone), then the pairs that lie inside the port; every
  // 32 items start a new menu column.
  static std::vector<ColumnMenuItem> AudioChannelItems(const AudioChannelTable& table, DWORD current);
};

// The mixer input feeding an audio track's channel; a choice goes to the mixer only.
class CTrkInputColumn : public CTrkColumn {
 public:
  explicit CTrkInputColumn(int width) : CTrkColumn("", width) {}
  std::string GetText(const TrackData& data) const override;
  std::vector<ColumnMenuItem> ClickMenu(const TrackData& data) const override;
  BOOL ApplyChoice(UINT id, TrackData* data) override;
  // The items for channel record `channel` from the present inputs, grouped by name.
  static std::vector<ColumnMenuItem> InputItems(const CAudioPortMap* inputs, const MixerChannelRecord& channel,
                                                const MixerChannelRecord& evenChannel);
};

// Whether an audio track's mixer channel is mono or a stereo pair; a choice goes to the mixer.
class CTrkStereoColumn : public CTrkColumn {
 public:
  explicit CTrkStereoColumn(int width) : CTrkColumn("", width) {}
  // -1 without a channel, 1 for a pair, 0 for a single channel.
  int StereoIndex(const TrackData& data) const;
  std::string GetText(const TrackData& data) const override;
  std::vector<ColumnMenuItem> ClickMenu(const TrackData& data) const override;
  BOOL ApplyChoice(UINT id, TrackData* data) override;
};

class CTrkTypeColumn : public CTrkColumn {
 public:
  explicit CTrkTypeColumn(int width) : CTrkColumn("Type", width) {}
  std::string GetText(const TrackData& data) const override;
  std::vector<ColumnMenuItem> ClickMenu(const TrackData& data) const override;
  BOOL ApplyChoice(UINT id, TrackData* data) override;
  void CopyValue(const TrackData& from, TrackData* to) const override;
  // The number a new folder gets (the track-parameter view's), 0 when folders are not offered.
  int m_newFolder = 0;

 private:
  bool m_folderChosen = false;
};

class CTrkNameColumn : public CTrkColumn {
 public:
  explicit CTrkNameColumn(int width) : CTrkColumn("Name", width) {}
  std::string GetText(const TrackData& data) const override { return data.name; }
  bool EditsText() const override { return true; }
  BOOL ApplyText(const std::string& text, TrackData* data) override;
  void CopyValue(const TrackData& from, TrackData* to) const override { to->name = from.name; }
};

// The arrows of an in-place edit, which tell their column of each step before taking it.
class CTrkSpinButton : public CSpinButtonCtrl {
 public:
  explicit CTrkSpinButton(CTrkColumn* column) : m_column(column) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CTrkColumn* m_column;
};

// The transposition; its arrows step one semitone, below -36 to "Off".
class CTrkTransColumn : public CTrkColumn {
 public:
  explicit CTrkTransColumn(int width) : CTrkColumn("Trans", width) {}
  std::string GetText(const TrackData& data) const override;
  bool EditsText() const override { return true; }
  BOOL ApplyText(const std::string& text, TrackData* data) override;
  bool Spins(const TrackData& data, SpinRange* range) const override;
  void OnSpinDelta(int pos, int delta) override;
  void CopyValue(const TrackData& from, TrackData* to) const override {
    to->transpose = from.transpose;
    to->transposeOn = from.transposeOn;
  }
  std::vector<ColumnMenuItem> HeaderMenu() const override { return {{2, ColumnString(3066, "Initialize")}}; }
  BOOL ApplyHeaderChoice(CBrevanoDoc* song, UINT id) override;
};

// The play offset in milliseconds; its arrows write their position into the edit.
class CTrkOffsetColumn : public CTrkColumn {
 public:
  explicit CTrkOffsetColumn(int width) : CTrkColumn("Offset", width) {}
  std::string GetText(const TrackData& data) const override;
  bool EditsText() const override { return true; }
  BOOL ApplyText(const std::string& text, TrackData* data) override;
  bool Spins(const TrackData& data, SpinRange* range) const override;
  void CopyValue(const TrackData& from, TrackData* to) const override { to->playOffset = from.playOffset; }
  std::vector<ColumnMenuItem> HeaderMenu() const override { return {{2, ColumnString(3066, "Initialize")}}; }
  BOOL ApplyHeaderChoice(CBrevanoDoc* song, UINT id) override;
};

// Record, solo and mute: a letter that lights up, toggled by a click, on folders for all their
// tracks at once.
class CTrkRecColumn : public CTrkColumn {
 public:
  CTrkRecColumn(const char* title, int width, char letter) : CTrkColumn(title, width), m_letter(letter) {}
  explicit CTrkRecColumn(int width) : CTrkRecColumn("Rec", width, 'R') {}
  std::string GetText(const TrackData&) const override { return std::string(1, m_letter); }
  void Draw(CDC* dc, int x, int y, int h, const TrackData& data, int flags) const override;
  void DrawGroup(CDC* dc, int x, int y, int h, const std::vector<TrackData>& tracks, int flags) const override;
  BOOL OnClick(CWnd* wnd, int x, int y, TrackData* data) override;
  BOOL OnGroupClick(const std::vector<TrackData>& tracks, TrackData* result) override;
  bool ActsOnFolders() const override { return true; }
  bool IsOn(const TrackData& data) const override { return State(data) != 0; }
  void CopyValue(const TrackData& from, TrackData* to) const override { State(*to) = State(from); }
  std::vector<ColumnMenuItem> HeaderMenu() const override { return {{2, ColumnString(3065, "All OFF")}}; }
  BOOL ApplyHeaderChoice(CBrevanoDoc* song, UINT id) override;
  virtual DWORD& State(TrackData& data) const { return data.record; }
  DWORD State(const TrackData& data) const { return State(const_cast<TrackData&>(data)); }

 protected:
  virtual void DrawOn(CDC* dc, const CRect& r) const;
  virtual bool HeadOnly() const { return false; }
  char m_letter;
};

inline constexpr int kSwitchButtonWidth = 26, kSwitchButtonHeight = 15;

class CTrkSoloColumn : public CTrkRecColumn {
 public:
  explicit CTrkSoloColumn(int width) : CTrkRecColumn("Solo", width, 'S') {}
  DWORD& State(TrackData& data) const override { return data.solo; }
  using CTrkRecColumn::State;

 protected:
  void DrawOn(CDC* dc, const CRect& r) const override;
  bool HeadOnly() const override { return true; }
};

class CTrkMuteColumn : public CTrkRecColumn {
 public:
  explicit CTrkMuteColumn(int width) : CTrkRecColumn("Mute", width, 'M') {}
  DWORD& State(TrackData& data) const override { return data.mute; }
  using CTrkRecColumn::State;
  std::vector<ColumnMenuItem> HeaderMenu() const override { return {{1, ColumnString(3064, "All ON")}, {2, ColumnString(3065, "All OFF")}}; }

 protected:
  void DrawOn(CDC* dc, const CRect& r) const override;
  bool HeadOnly() const override { return true; }
};

// The switches as the information pane's buttons: lit, the face of a bitmap resource copied
// at the cell's top-left; off, nothing over the pane's picture.
inline constexpr UINT IDB_REC_ON = 13020, IDB_SOLO_ON = 13022, IDB_MUTE_ON = 13023;
void DrawSwitchFace(CDC* dc, const CRect& r, UINT bitmap);

class CTrkRecButton : public CTrkRecColumn {
 public:
  CTrkRecButton() : CTrkRecColumn(kSwitchButtonWidth) {}

 protected:
  void DrawOn(CDC* dc, const CRect& r) const override { DrawSwitchFace(dc, r, IDB_REC_ON); }
};

class CTrkSoloButton : public CTrkSoloColumn {
 public:
  CTrkSoloButton() : CTrkSoloColumn(kSwitchButtonWidth) {}

 protected:
  void DrawOn(CDC* dc, const CRect& r) const override { DrawSwitchFace(dc, r, IDB_SOLO_ON); }
};

class CTrkMuteButton : public CTrkMuteColumn {
 public:
  CTrkMuteButton() : CTrkMuteColumn(kSwitchButtonWidth) {}

 protected:
  void DrawOn(CDC* dc, const CRect& r) const override { DrawSwitchFace(dc, r, IDB_MUTE_ON); }
};

// What a track shows inside its blocks: notes, a controller, pitch bend, the waveform.
class CTrkParameterColumn : public CTrkColumn {
 public:
  explicit CTrkParameterColumn(int width) : CTrkColumn("Parameter", width) {}
  std::string GetText(const TrackData& data) const override;
  std::vector<ColumnMenuItem> ClickMenu(const TrackData& data) const override;
  BOOL ApplyChoice(UINT id, TrackData* data) override;
  void CopyValue(const TrackData& from, TrackData* to) const override {
    to->paramKinds = from.paramKinds;
    to->paramController = from.paramController;
    to->paramChannel = from.paramChannel;
  }
};

// The voice a track starts with: bank select (MSB, LSB) and program; program 255 is none.
struct TrackVoice {
  BYTE bankMsb = 0, bankLsb = 0, program = 255;
};

// The voice a track starts with, named by the song's data-entry database for the tone generator
// of the track's port and channel; without a name, the program number counted from 1 as the
// users' lists count programs.
class CBrevanoDoc;

// The program's voice-list dialog (template 167): what it sounds, and the chosen voice after OK,
// goes to the song's MIDI output on the dialog's port, with the dialog's channel.
inline constexpr UINT IDD_TRK_VOICE_LIST = 167, IDC_TRK_VOICE_MONITOR = 1092, IDC_TRK_VOICE_MSB_LABEL = 1093;
class CTrkVoiceSelectDlg : public CVoiceListDlg {
 public:
  explicit CTrkVoiceSelectDlg(CWnd* parent, CBrevanoDoc* song = nullptr, WORD port = 0, DWORD channel = 0);
  // A record the song cannot take is dropped; the dialog goes on browsing either way.
  BOOL SendMonitorEvent(tagMPEVENT* record) override;

  WORD m_port;
  DWORD m_channel;
  CBrevanoDoc* m_song;
};
struct IDatabaseManager;

// A voice name as the database gave it for one tone generator.
struct CachedVoice {
  std::string name;
  TrackVoice voice;
  std::array<DWORD, 4> toneGenerator{};
};

class CTrkVoiceColumn : public CTrkColumn {
 public:
  explicit CTrkVoiceColumn(int width) : CTrkColumn("Voice", width) {}
  // Names are remembered per track, for the tone generator they were looked up for.
  std::string GetText(const TrackData& data) const override;
  // The voice-list dialog for the track's tone generator; its choice goes to the track's port
  // and channel, and its name is remembered for the track.
  BOOL OnClick(CWnd* wnd, int x, int y, TrackData* data) override;
  // A track whose position changed keeps its name; a null new position forgets it.
  void MoveCachedVoice(POSITION oldKey, POSITION newKey);
  // Looks the remembered voice's name up again (the program number when the database has none).
  void RefreshVoice(POSITION key);
  const CachedVoice* Cached(POSITION key) const;
  // Runs the dialog; DoModal unless a test puts its own.
  std::function<INT_PTR(CVoiceListDlg&)> m_runDialog;
  // The database that names voices; the song's when null.
  IDatabaseManager* m_database = nullptr;
  // The Click Monitor setting the dialog last closed with, for every track.
  static int s_clickMonitor;
  // The first block's voice events in order up to its first program: a voice event sets all
  // three, controllers 0 and 32 the bank. False when no program is found there. The caller
  // holds a read bracket on the song.
  static bool ReadTrackVoice(const CBrevanoDoc* song, POSITION track, TrackVoice* voice);
  static std::string ProgramText(const TrackVoice& voice) { return "PC:" + std::to_string(voice.program + 1); }

 private:
  // The database's name for the voice on that tone generator; false when it has none.
  bool LookUp(const std::array<DWORD, 4>& toneGenerator, const TrackVoice& voice, std::string* name) const;
  mutable std::map<POSITION, CachedVoice> m_cache;
  POSITION m_clickTrack = nullptr;
};

class CMidiPortMap;
class CSystemStore;

// Which tone-generator model plays a MIDI track's port and channel. The model belongs to the
// output port, not to the track: a choice writes the port's channel records in the program's
// port map and tone maps, brings every open song's ports up to date and saves the tone maps;
// the track record never changes.
class CTrkParamView;

class CTrkToneGenColumn : public CTrkColumn {
 public:
  inline static constexpr UINT kNoModel = 0xFFFF;
  explicit CTrkToneGenColumn(int width) : CTrkColumn("", width) {}
  std::string GetText(const TrackData& data) const override;
  // Item k (from 1) chooses model k - 1; one submenu per group, in the order groups first
  // appear; "---" clears. A model with a detail set-up and set-up files is a submenu of its
  // files, numbered on from the last model; picking one makes it the model's set-up file and
  // chooses the model.
  std::vector<ColumnMenuItem> ClickMenu(const TrackData& data) const override;
  BOOL ApplyChoice(UINT id, TrackData* data) override;

  // The models, in the database's order; none without a database.
  mutable std::vector<ToneGenModel> m_models;
  // The models with a detail set-up, and where their set-up files are listed (none: no files).
  mutable std::vector<std::array<DWORD, 4>> m_detailModels;
  mutable std::unique_ptr<IToneGenSetupFiles> m_setupFiles;
  // The three above follow the program's (IToneGenSource), read again for each text and menu,
  // as the active song's database may change while the column is shown.
  bool m_followApp = false;
  // The program's MIDI output ports and system store; null: the application's.
  CMidiPortMap* m_appPorts = nullptr;
  CSystemStore* m_store = nullptr;

 private:
  // The channel records a choice for `data` changes: a device port's of the program's map, a
  // soft synth's of its tone-generator map entry; false when there are none.
  bool Target(const TrackData& data, DWORD** records, std::string* deviceName, DWORD* synthId) const;
  CMidiPortMap* AppPorts() const;
  CSystemStore* Store() const;
  // With m_followApp, the program's models again (and their set-up files, for a menu).
  void FollowApp(bool withFiles) const;
  // The track-parameter view of the main window; null without one.
  static CTrkParamView* MainParamView();
  // The file items of the last menu: the model (index into m_models) and the file's name.
  mutable std::vector<std::pair<size_t, std::string>> m_fileItems;
};

class CPluginList;
class CPluginManager;

// A MIDI plug-in slot (1 .. 4) of a track's plug-in manager: its menu inserts a registered MIDI
// plug-in, removes it, or opens and closes its window.
class CTrkInsertColumn : public CTrkColumn {
 public:
  inline static constexpr UINT kRemove = 1, kEdit = 2, kClose = 3, kFirstPlugin = 4;
  CTrkInsertColumn(int width, int slot, POSITION track, bool menuFlag)
      : CTrkColumn("", width), m_slot(slot), m_track(track), m_menuFlag(menuFlag) {}
  std::string GetText(const TrackData& data) const override;
  std::vector<ColumnMenuItem> ClickMenu(const TrackData& data) const override;
  // Acts on the manager; the track record never changes.
  BOOL ApplyChoice(UINT id, TrackData* data) override;
  // Opens the slot's plug-in window, or brings it to the front; no editor.
  BOOL BeginEdit(CWnd* parent, const CRect& cell, const TrackData& data, UINT id, CFont* font) override;
  // The menu items of the registry's MIDI plug-ins and, item by item, the registry index each
  // opens (the items count only the plug-ins shown, the indexes every entry of the registry).
  static std::vector<ColumnMenuItem> PluginItems(const CPluginList& registry, const std::string& current,
                                                 std::vector<DWORD>* registryIndexes);
  CPluginManager* Manager() const;
  POSITION SlotInstance() const;

 private:
  int m_slot;
  POSITION m_track;
  bool m_menuFlag;
  mutable std::vector<DWORD> m_itemIndexes;
};

// The default column set of the parameter-cell pane, in its default order and widths.
std::vector<std::unique_ptr<CTrkColumn>> MakeDefaultColumns(CBrevanoDoc* song);
// The set in the order and widths the profile keeps ("Parameter Name%d", "Parameter Width%d").
std::vector<std::unique_ptr<CTrkColumn>> LoadColumnSet(CBrevanoDoc* song);
void SaveColumnSet(const std::vector<std::unique_ptr<CTrkColumn>>& columns);
// The shown kinds of a track: notes 0x40, a controller 0x100, pitch bend 0x800, waveform 0x200000.
inline constexpr DWORD kShowNotes = 0x40, kShowController = 0x100, kShowPitchBend = 0x800, kShowWave = 0x200000;
