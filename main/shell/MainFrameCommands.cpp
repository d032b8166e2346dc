// The main frame's edit, track, transport, location, view, setup and remote-control commands.
#include <strings.h>

#include <algorithm>

#include "framework/view/CondTrackPane.h"
#include "framework/ui/MenuKeyText.h"
#include "interfaces/MPClient.h"
#include "interfaces/MPGuids.h"
#include "interfaces/MPTypes.h"
#include "main/host/PluginEnumrater.h"
#include "main/host/PluginFrame.h"
#include "main/host/PluginManager.h"
#include "main/shell/PluginMenus.h"
#include "main/shell/PluginJobRun.h"
#include "main/shell/TrackRepeatDlg.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "main/shell/PluginFrameWnd.h"
#include "main/shell/SongDocument.h"
#include "main/appstate/SongEdit.h"
#include "main/shell/WindowListDlg.h"
#include "main/shell/TransportBarHost.h"
#include "main/song/Block.h"
#include "main/song/PortMap.h"
#include "main/song/SongEvent.h"
#include "main/trackwin/BlockCommands.h"
#include "main/trackwin/BlkDoc.h"
#include "main/trackwin/TrkBlkView.h"
#include "main/trackwin/TrkColumns.h"
#include "main/files/FileManager.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/MenuIcons.h"
#include "platform/afx/ui/Ole.h"
#include "platform/afx/ui/Resource.h"

namespace {
constexpr DWORD kTypeWindow = 0x02, kTypeHidden = 0x04, kTypeOpensWindow = 0x10;
constexpr DWORD kTypeMidiJob = 0x01, kTypeJob = 0x400, kTypeAudioJobs = 0x20, kTypeMidiJobs = 0x40;
// Each placeholder is the id of the single item a job popup holds in the menu resource.
// FillJobMenus finds the popup by it, so a change here needs the same change in the resource.
constexpr UINT kMidiJobPlaceholder = 32857, kAudioJobPlaceholder = 32959, IDS_LINK_BLOCK_REFUSED = 3032;
// These two bits are tested against PluginInfo::nativeType, the kType bits above against
// PluginInfo::type. The values overlap: 0x02 is a window in one field and a mixer in the other, so
// a mask must go with its own field.
constexpr DWORD kNativeHidden = 0x04, kNativeMixer = 0x02;
constexpr UINT IDS_PLUGIN_OPEN = 3003, IDS_PLUGIN_UNLOAD = 3004, IDS_AUDIO_MIXER = 3018;
constexpr UINT kEffectPlaceholder = 33120;

// A string that is missing or blank in the resources leaves `s` empty, and the fallback then
// supplies the text, so a popup item built with it still has a label.
CString StringOr(UINT id, const char* fallback) {
  CString s;
  s.LoadString(id);
  return s.IsEmpty() ? CString(fallback) : s;
}

// Gives null when the frame has no song, so callers test the manager and need no song test of
// their own.
CPluginManager* SongPlugins(CMainFrame* frame) {
  CBrevanoDoc* song = frame->GetSong();
  return song ? song->GetMasterPluginManager() : nullptr;
}
}  // namespace

namespace {
constexpr UINT IDS_INSERT_TRACK = 32807, IDS_DELETE_TRACK = 32808, IDS_BLOCK_COLOUR = 1012,
               IDS_DELETE_EVENT = 1301, IDS_INSERT_EVENT = 1300, IDS_CHANGE_TRACK = 1101;
// The range holds 128 ids, one for each registry index from 0 to 127. LoadDefaultWindow and
// OnDefaultWindowItem turn an id into an index by subtracting the first.
constexpr UINT kFirstDefaultWindow = 33331, kLastDefaultWindow = 33458;
constexpr int kTrackInfoWidth = 121;

// The song the application has active, which is asked of the application and not of a frame.
// Handlers that must act on their own frame's song use GetSong() instead.
CBrevanoDoc* ActiveSong() {
  CBrevanoApp* app = GetBrevanoApp();
  return app ? app->GetActiveSong() : nullptr;
}

// Points at the application's own settings, so a handler that writes through it changes the live
// profile. It is null without an application, and the handlers test for that.
ProfileSettings* AppProfile() {
  CBrevanoApp* app = GetBrevanoApp();
  return app ? &app->Profile() : nullptr;
}

bool IsPlaying(CBrevanoDoc* song) { return song && (song->GetTransportFlags() & MPTRANSPORT_PLAY); }

// The track position of an order index (0 the conductor track), or null.
POSITION TrackAtIndex(CBrevanoDoc* song, int index) {
  int i = 0;
  for (POSITION p = song->Tracks().GetHeadPosition(); p; ++i) {
    // GetNext moves `p` on to the following track, so the position that belongs to index `i` is
    // kept before the call.
    POSITION here = p;
    SongList<CTrack>::GetNext(p);
    if (i == index) return here;
  }
  return nullptr;
}
// Whether the song has a step to undo (or redo), asked inside a read bracket.
BOOL HasHistoryName(CBrevanoDoc* song, bool redo) {
  if (!song) return FALSE;
  CSongEdit read(song, 0);
  // The name is fetched just to learn whether there is one; the text itself is dropped.
  // OnInitMenuPopup asks again when it needs the words.
  std::string name;
  return read.IsOpen() && (redo ? song->GetRedoName(&name) : song->GetUndoName(&name));
}
}  // namespace

// Picks the block area in a fixed order: the override, then the splitter's pane at row 0, column 1
// when it implements IBlockArea, then a CTrkBlkView behind the m_trackArea adapter, and last the
// frame's own stand-by object. It yields an object in each case, so callers make no null test. The
// choice is made anew on each call; a reference kept across a change of pane could address the
// former one.
IBlockArea& CMainFrame::BlockArea() {
  if (m_blockAreaOverride) return *m_blockAreaOverride;
  CWnd* pane = m_wndSplitter.m_hWnd ? m_wndSplitter.GetPane(0, 1) : nullptr;
  if (auto* area = dynamic_cast<IBlockArea*>(pane)) return *area;
  if (auto* view = dynamic_cast<CTrkBlkView*>(pane)) {
    // The adapter is attached on each call, so it follows whichever view is in the pane now.
    m_trackArea.Attach(view);
    return m_trackArea;
  }
  return m_ownBlockArea;
}

int CMainFrame::StepGrid(int tick, bool forward) { return StepGridTick(BlockArea(), GetSong(), tick, forward); }

void CMainFrame::LocateSong(int tick) {
  if (CBrevanoDoc* song = GetSong()) m_transport->Locate(song, tick);
}

// ---------------------------------------------------------------- transport

void CMainFrame::OnTransportRange(UINT id) { OnTransportCommand(id); }

// The flags are read once on entry and the cases work from that copy. Without a song the command
// does nothing.
void CMainFrame::OnTransportCommand(UINT id) {
  CBrevanoDoc* song = GetSong();
  if (!song) return;
  IFrameTransport& t = *m_transport;
  const DWORD f = t.GetFlags(song);
  // Clears play and record together: a stop also ends recording. Case 50017 below clears the play
  // bit alone, for its short pause.
  const DWORD stopped = f & ~DWORD(MPTRANSPORT_PLAY | MPTRANSPORT_RECORD);
  switch (id) {
    case 50010:
      t.SetMode(song, f | MPTRANSPORT_PLAY);
      break;
    case 50011:
      // The same command has two uses. While playing it stops; when already stopped it goes to
      // m_backLocation, so sending it twice during playback stops and then returns.
      if (f & MPTRANSPORT_PLAY) t.SetMode(song, stopped);
      else t.Locate(song, m_backLocation);
      break;
    case 50012:
      t.SetMode(song, (f & MPTRANSPORT_PLAY) ? stopped : f | MPTRANSPORT_PLAY);
      break;
    case 50013:
      // The exclusive-or flips the record bit and leaves the play bit as it was, so recording can
      // be switched during playback.
      t.SetMode(song, f ^ MPTRANSPORT_RECORD);
      break;
    case 50014:
      t.Locate(song, 0);
      break;
    case 50015: {
      // -1 stands for an end that could not be read, and then the position stays. The inner block
      // ends the read bracket before Locate is called.
      int end = -1;
      {
        CSongEdit read(song, 0);
        if (read.IsOpen()) end = song->GetSongEndTick();
      }
      if (end >= 0) t.Locate(song, end);
      break;
    }
    case 50016:
      t.Locate(song, NextMeasureTick(song, t.GetPosition(song)));
      break;
    // Steps back to a bar line. From measure 5, beat 3 it goes to the start of 5; from exactly the
    // start of 5 it goes to 4; from the start of measure 1 it stays there, as there is no measure
    // 0 to go to. Playback is halted for the move and taken up again after it.
    case 50017: {
      const bool playing = f & MPTRANSPORT_PLAY;
      if (playing) t.SetMode(song, f & ~DWORD(MPTRANSPORT_PLAY));
      const int position = t.GetPosition(song);
      const MusicalPosition at = TickToMeasure(song, position);
      const bool onBar = at.beat == 1 && at.tick == 0;
      t.Locate(song, MeasureToTick(song, onBar && at.measure > 1 ? at.measure - 1 : at.measure));
      // The flags are read afresh before the play bit is put back, because SetMode above has
      // changed them since `f` was taken.
      if (playing) t.SetMode(song, t.GetFlags(song) | MPTRANSPORT_PLAY);
      break;
    }
    case 50018: {
      CBrevanoDoc::LocatorRange range = t.GetLocator(song);
      range.on = !range.on;
      t.SetLocator(song, range);
      break;
    }
    case 50019:
      t.SetClick(song, !t.GetClick(song));
      break;
    case 50020: {
      // Runs through three modes: 0, 1, 2 and back to 0.
      const int mode = (t.GetSyncMode(song) + 1) % 3;
      // A refused mode is not kept anywhere.
      if (t.SetSyncMode(song, mode))
        if (ProfileSettings* profile = AppProfile()) profile->syncMode = mode;
      break;
    }
    case 50021:
      t.Locate(song, m_backLocation);
      break;
    default:
      break;
  }
}

// Makes a hidden bar visible and returns it, whether or not it had to be shown. The result may be
// null or a bar whose window does not exist yet, so callers test both before using a field of it.
CTPToolBar* CMainFrame::ShowTransportBarFor(int kind) {
  CTPToolBar* bar = GetTransportBar(kind);
  if (bar && bar->m_hWnd && !bar->IsWindowVisible()) {
    ShowBar(bar, TRUE);
    // A floating bar gets its OnFloated call after it has been shown, since ShowBar comes first.
    if (bar->IsFloating()) bar->OnFloated();
  }
  return bar;
}

// Ids 50030 to 50034 open fields 0 to 4 of the location bar. Of the higher ids, 50035 moves the
// song position one grid step forward and any other moves it one step back. Both uses end early
// when the bar object does not exist.
void CMainFrame::OnLocationCommand(UINT id) {
  CTPToolBar* bar = GetTransportBar(LOCATION_BAR);
  if (!bar) return;
  if (id <= 50034) {
    if ((bar = ShowTransportBarFor(LOCATION_BAR)) && bar->m_hWnd) bar->ShowPageField(static_cast<int>(id - 50030));
    return;
  }
  if (CBrevanoDoc* song = GetSong()) LocateSong(StepGrid(m_transport->GetPosition(song), id == 50035));
}

// Id 50042 opens field 5 and higher ids field 6. Of the lower ids, 50040 switches the recording
// mode between 0 and 1, and any other moves on the recording type.
void CMainFrame::OnRecordingBarCommand(UINT id) {
  CTPToolBar* bar = GetTransportBar(RECORDING_BAR);
  CBrevanoDoc* song = ActiveSong();
  if (!bar || !song) return;
  if (id >= 50042) {
    if ((bar = ShowTransportBarFor(RECORDING_BAR)) && bar->m_hWnd) bar->ShowPageField(id == 50042 ? 5 : 6);
    return;
  }
  // The settings are read whole, one member is changed and the whole is written back, so the
  // others keep their values. The type goes from -1 to 0, 1 and 2, and from 2 to 0; a value
  // outside that span also becomes 0, so -1 is not reached again from here.
  CBrevanoDoc::RecordSettings rs = song->GetRecordSettings();
  if (id == 50040) rs.mode = rs.mode == 0 ? 1 : 0;
  else rs.type = rs.type >= -1 && rs.type <= 1 ? rs.type + 1 : 0;
  song->SetRecordSettings(rs);
  // The song's settings are copied to the profile too, together with the keyboard velocity flag,
  // which this command did not change.
  if (ProfileSettings* profile = AppProfile()) {
    profile->recMode = rs.mode;
    profile->recType = rs.type;
    profile->keyboardVelocity = rs.keyboardVelocity ? 1 : 0;
  }
}

// Works on a copy of the locator range. The cases that leave by `break` reach SetLocator at the
// end; the two that move the song position and the default return first, so they do not write the
// range.
void CMainFrame::OnLoopCommand(UINT id) {
  CBrevanoDoc* song = GetSong();
  if (!song) return;
  CBrevanoDoc::LocatorRange r = m_transport->GetLocator(song);
  const int position = m_transport->GetPosition(song);
  switch (id) {
    case 50060: r.start = StepGrid(r.start, true); break;
    case 50061: r.start = StepGrid(r.start, false); break;
    case 50062: r.end = StepGrid(r.end, true); break;
    case 50063: r.end = StepGrid(r.end, false); break;
    case 50064: m_transport->Locate(song, r.start); return;
    case 50065: m_transport->Locate(song, r.end); return;
    case 50066:
      // With the position inside measure 3, this sets the start to the beginning of measure 3,
      // while 50067 sets the end to the beginning of measure 4. Both switch the range on.
      r.start = MeasureStartTick(song, position);
      r.on = TRUE;
      break;
    case 50067:
      r.end = NextMeasureTick(song, position);
      r.on = TRUE;
      break;
    default: return;
  }
  m_transport->SetLocator(song, r);
}

// ---------------------------------------------------------------- tracks and view

void CMainFrame::OnTrackSelect(UINT id) {
  CBrevanoDoc* song = ActiveSong();
  if (!song) return;
  int index = 0, count = 0;
  {
    CSongEdit read(song, 0);
    if (!read.IsOpen()) return;
    // Without a current track Down starts at the first track.
    if (POSITION current = song->GetCurrentTrack(); current && !song->GetTrackIndex(current, &index)) return;
    count = song->Tracks().GetCount();
  }
  const int target = id == 50000 ? index - 1 : index + 1;
  // Index 0 is the conductor track, which these commands do not select. From track 1 Up gives 0
  // and is refused; with five entries, Down from index 4 gives 5 and is refused too.
  if (target <= 0 || target >= count) return;
  // The read bracket has ended by now, so the target travels as an index and becomes a position
  // again inside this edit bracket.
  CSongEdit edit(song, 1, "");
  if (!edit.IsOpen()) return;
  if (POSITION track = TrackAtIndex(song, target)) song->SetCurrentTrack(track);
}

void CMainFrame::OnZoomCommand(UINT id) {
  // The four ids 50050 to 50053 index this table directly and no range test follows, so the
  // handler must be mapped to those ids alone.
  static const int kButtons[] = {103, 102, 104, 105};
  BlockArea().Zoom(kButtons[id - 50050]);
}

// The tool number is the distance from 32809. OnUpdateTool subtracts the same base, so the two
// must change together for the check mark to follow the tool.
void CMainFrame::OnToolCommand(UINT id) { BlockArea().SetTool(static_cast<int>(id - 32809)); }

void CMainFrame::OnUpdateTool(CCmdUI* ui) {
  ui->Enable(TRUE);
  ui->SetCheck(BlockArea().GetTool() == static_cast<int>(ui->m_nID - 32809));
}

// Three menu modes are kept in two places: the scroll lock in the block area and followPlayback in
// the profile. 33324 sets the lock; the other two release it and write the follow flag.
void CMainFrame::OnScrollMode(UINT id) {
  IBlockArea& area = BlockArea();
  ProfileSettings* profile = AppProfile();
  const bool follow = profile && profile->followPlayback;
  if (id == 33324) {
    if (!area.GetScrollLock()) {
      area.SetScrollLock(TRUE);
      return;
    }
    // Choosing the lock while it is on releases it and goes back to the follow mode the profile
    // still holds. The write at the end then stores the value that was already there.
    id = follow ? 33325 : 33326;
  }
  area.SetScrollLock(FALSE);
  if (profile) profile->followPlayback = id == 33325 ? 1 : 0;
}

void CMainFrame::OnUpdateScrollMode(CCmdUI* ui) {
  const ProfileSettings* profile = AppProfile();
  const bool follow = profile && profile->followPlayback;
  UINT mode = 33326;
  // The lock comes before the follow flag, because setting the lock leaves that flag as it was and
  // both can be on at once.
  if (BlockArea().GetScrollLock()) mode = 33324;
  else if (follow) mode = 33325;
  ui->Enable(TRUE);
  ui->SetCheck(ui->m_nID == mode);
}

void CMainFrame::OnScrollModeSwitch() {
  // Play-Scroll On, then Off, then Scroll Off, then On again.
  const ProfileSettings* profile = AppProfile();
  const bool follow = profile && profile->followPlayback;
  if (BlockArea().GetScrollLock()) OnScrollMode(33325);
  else OnScrollMode(follow ? 33326 : 33324);
}

void CMainFrame::OnRefreshWaves() {
  CWaitCursor wait;
  BlockArea().RefreshWaves();
}

void CMainFrame::OnTrackInformation() {
  ProfileSettings* profile = AppProfile();
  if (!profile) return;
  // The setting flips even when the splitter has no window; only the change of width is left out
  // then.
  profile->showTrackInfo = profile->showTrackInfo ? 0 : 1;
  if (!m_wndSplitter.m_hWnd) return;
  int width = 0, minimum = 0;
  m_wndSplitter.GetColumnInfo(0, width, minimum);
  // Showing adds 121 to column 0 and hiding takes it off: 200 becomes 321 and then 200 again. A
  // column narrower than 121 is held at 0 when hidden, so the next showing gives it exactly 121.
  width = profile->showTrackInfo ? width + kTrackInfoWidth : std::max(width - kTrackInfoWidth, 0);
  m_wndSplitter.SetColumnInfo(0, width, minimum);
  m_wndSplitter.RecalcLayout();
}

void CMainFrame::OnUpdateTrackInformation(CCmdUI* ui) {
  const ProfileSettings* profile = AppProfile();
  ui->Enable(TRUE);
  ui->SetCheck(profile && profile->showTrackInfo);
}

void CMainFrame::OnGridStep(UINT id) {
  switch (id) {
    case 50080: m_wndGridBar.GridUp(); break;
    case 50081: m_wndGridBar.GridDown(); break;
    case 50082: m_wndGridBar.TupletGridUp(); break;
    default: m_wndGridBar.TupletGridDown(); break;
  }
}

void CMainFrame::OnGridChange() { BlockArea().SetGridValue(m_wndGridBar.GetGrid()); }

// ---------------------------------------------------------------- setup

void CMainFrame::OnAudioMode(UINT id) {
  ProfileSettings* profile = AppProfile();
  if (!profile) return;
  // The three ids give the bits backwards: 32856 gives 1, 32855 gives 2 and 32854 gives 4.
  // OnUpdateAudioMode tests the same bits.
  const int bit = 1 << (32856 - id);
  // The open song takes the new flags at once, so "Disable Audio" stops its audio now; without a
  // song the flags wait for the next one.
  CBrevanoApp* app = GetBrevanoApp();
  if (app && app->GetActiveSong())
    app->ToggleAudioMode(bit);
  else
    profile->audioMode ^= bit;
  // Only the command for bit 1 empties status panes 1 to 3 and takes the colour off the first of
  // them.
  if (id == 32856) {
    for (int pane = 1; pane <= 3; ++pane) SetStatusText(pane, "");
    m_wndStatusBar.ClearPaneColor(1, "");
  }
}

void CMainFrame::OnUpdateAudioMode(CCmdUI* ui) {
  const ProfileSettings* profile = AppProfile();
  const int mode = profile ? profile->audioMode : 0;
  // Playback greys 32855 and 32856, while 32854 stays available. Bits 4 and 1 are shown reversed,
  // checked while the bit is clear; bit 2 is checked while it is set.
  const bool playing = IsPlaying(ActiveSong());
  switch (ui->m_nID) {
    case 32854:
      ui->Enable(TRUE);
      ui->SetCheck(!(mode & 4));
      break;
    case 32855:
      ui->Enable(!playing);
      ui->SetCheck((mode & 2) != 0);
      break;
    default:
      ui->Enable(!playing);
      ui->SetCheck(!(mode & 1));
      break;
  }
}

void CMainFrame::LoadDefaultWindow() {
  // 0 means no default window. It remains when there is no plug-in list, when nothing matches, or
  // when the match lies beyond index 127, and OpenDefaultWindow then does nothing.
  m_defaultWindow = 0;
  CWinApp* app = AfxGetApp();
  CBrevanoApp* brevano = GetBrevanoApp();
  CPluginEnumrater* plugins = brevano ? brevano->GetPluginList() : nullptr;
  if (!app || !plugins) return;
  const CString wanted = app->GetProfileString("Settings", "Default Window", "{3A38DFE0-9499-11D4-9160-00E0294F878E}");
  if (wanted.IsEmpty()) return;
  // The choice is written as the plug-in's class; a name (as earlier settings hold) also finds it.
  int index = 0;
  for (POSITION p = plugins->GetHeadPosition(); p; ++index) {
    CPluginTable* entry = plugins->GetNext(p);
    if (entry->GetClsid().CompareNoCase(wanted) == 0 || entry->GetName().CompareNoCase(wanted) == 0) {
      if (kFirstDefaultWindow + index <= kLastDefaultWindow) m_defaultWindow = kFirstDefaultWindow + index;
      return;
    }
  }
}

void CMainFrame::OnDefaultWindowItem(UINT id) {
  CBrevanoApp* app = GetBrevanoApp();
  CPluginEnumrater* plugins = app ? app->GetPluginList() : nullptr;
  if (!plugins) return;
  const INT_PTR index = id - kFirstDefaultWindow;
  // The id range can be longer than the list of plug-ins, so an index past the end is turned away
  // before FindIndex is asked.
  if (index >= plugins->GetCount()) return;
  CPluginTable* entry = plugins->GetAt(plugins->FindIndex(index));
  m_defaultWindow = id;
  // The class is written and not the id, because the id depends on the plug-in's place in the
  // list, which may differ at the next start.
  app->WriteProfileString("Settings", "Default Window", entry->GetClsid());
}

void CMainFrame::OnUpdateDefaultWindowItem(CCmdUI* ui) {
  ui->Enable(TRUE);
  ui->SetCheck(ui->m_nID == m_defaultWindow);
}

void CMainFrame::OpenDefaultWindow() {
  // Turns the default-window id into the opening command with the same index: 33333 is index 2 and
  // is sent as 502, from which OnPluginOpen takes 500 off again.
  if (m_defaultWindow) SendMessage(WM_COMMAND, 500 + (m_defaultWindow - kFirstDefaultWindow), 0);
}

void CMainFrame::OnBackgroundColour() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  std::vector<COLORREF> custom = ReadCustomColours(*app);
  CColorDialog dialog(BlockArea().GetBackgroundColour(), CC_RGBINIT | CC_FULLOPEN, this);
  // The dialog reads and writes sixteen colours through this pointer, so the vector must hold that
  // many and live until DoModal has returned.
  dialog.m_cc.lpCustColors = custom.data();
  // Cancel leaves both the background and the stored custom colours alone, even when the user
  // changed custom colours in the dialog.
  if (dialog.DoModal() != IDOK) return;
  BlockArea().SetBackgroundColour(dialog.GetColor());
  WriteCustomColours(*app, custom);
}

// Goes through the song's output ports and sends controller 123, MIDI's All Notes Off, with value
// 0 on each of the 16 channels. Ports that are not devices, are not present or are not open are
// passed over.
void CMainFrame::OnSendAllNotesOff() {
  CBrevanoDoc* song = GetSong();
  CMidiPortMap* ports = song ? song->GetOutputPortMap() : nullptr;
  if (!ports) return;
  for (const auto& [key, port] : ports->Ports()) {
    const MidiPortData& d = port->m_data;
    if (d.type != PORT_DEVICE || !d.present || !d.open) continue;
    for (DWORD channel = 0; channel < 16; ++channel) {
      SongEventData event{};
      event.kind = EVK_CONTROL;
      event.channel = channel;
      event.bytes[0] = 123;
      event.bytes[1] = 0;
      m_transport->SendEvent(song, key, event);
    }
  }
}

// ---------------------------------------------------------------- edit

void CMainFrame::OnUndo() {
  CBrevanoDoc* song = GetSong();
  if (!song) return;
  CWaitCursor wait;
  // Undo runs inside a write bracket like other changes to the song, and when the bracket does not
  // open the song is left as it is. OnRedo follows the same pattern.
  CSongEdit edit(song, 1, "");
  if (edit.IsOpen()) song->Undo();
}

void CMainFrame::OnRedo() {
  CBrevanoDoc* song = GetSong();
  if (!song) return;
  CWaitCursor wait;
  CSongEdit edit(song, 1, "");
  if (edit.IsOpen()) song->Redo();
}

void CMainFrame::OnUpdateUndo(CCmdUI* ui) { ui->Enable(HasHistoryName(GetSong(), false)); }

void CMainFrame::OnUpdateRedo(CCmdUI* ui) { ui->Enable(HasHistoryName(GetSong(), true)); }

void CMainFrame::OnInsertTrack() {
  CBrevanoDoc* song = GetSong();
  if (!song) return;
  const std::string name = FirstLineOfString(IDS_INSERT_TRACK);
  CSongEdit edit(song, 1, name.c_str());
  if (!edit.IsOpen()) return;
  // The current track serves as the pattern for the new one. `hasCurrent` is true only when there
  // is a current track and its data was read; otherwise TrackToInsert gets null, and `current`
  // stays unused.
  TrackData current;
  const bool hasCurrent = song->GetCurrentTrack() && song->GetTrackData(song->GetCurrentTrack(), &current);
  CAudioPortMap* audio = song->GetAudioPortMap(0);
  const TrackData data = TrackToInsert(hasCurrent ? &current : nullptr, audio ? audio->GetCount() : 0);
  song->InsertTrack(&data, TRUE, 4);
}

void CMainFrame::OnDeleteTrack() {
  CBrevanoDoc* song = GetSong();
  if (!song || !song->GetCurrentTrack()) return;
  const std::string name = FirstLineOfString(IDS_DELETE_TRACK);
  CSongEdit edit(song, 1, name.c_str());
  if (edit.IsOpen()) song->DeleteTrack(song->GetCurrentTrack());
}

void CMainFrame::OnUpdateCurrentTrack(CCmdUI* ui) {
  CBrevanoDoc* song = GetSong();
  BOOL has = FALSE;
  if (song) {
    CSongEdit read(song, 0);
    has = read.IsOpen() && song->GetCurrentTrack() != nullptr;
  }
  ui->Enable(has);
}

// `kinds` is a mask, and one selected block on a track with one of its bits is enough. The walk
// stops there. An empty selection or a bracket that does not open gives FALSE, which greys the
// menu item.
BOOL CMainFrame::SelectionHasTrackKind(DWORD kinds) {
  CBrevanoDoc* song = GetSong();
  if (!song) return FALSE;
  CSongEdit read(song, 0);
  if (!read.IsOpen()) return FALSE;
  for (POSITION p = song->GetFirstSelectedBlockPosition(); p;) {
    POSITION track = nullptr, block = nullptr;
    song->GetNextSelectedBlock(&p, &track, &block);
    TrackData data;
    if (track && song->GetTrackData(track, &data) && (data.type & kinds)) return TRUE;
  }
  return FALSE;
}

void CMainFrame::OnUpdateSelectionMidiOrAudio(CCmdUI* ui) { ui->Enable(SelectionHasTrackKind(TRACK_MIDI | TRACK_AUDIO)); }

void CMainFrame::OnUpdateSelectionMidi(CCmdUI* ui) { ui->Enable(SelectionHasTrackKind(TRACK_MIDI)); }

void CMainFrame::OnUpdateSelectionLink(CCmdUI* ui) {
  CBrevanoDoc* song = GetSong();
  BOOL link = FALSE;
  if (song) {
    CSongEdit read(song, 0);
    // When the bracket does not open the loop starts with a null position and does not run. The
    // `!link` test ends it at the first link block, so one link among other blocks enables the
    // item.
    for (POSITION p = read.IsOpen() ? song->GetFirstSelectedBlockPosition() : nullptr; p && !link;) {
      POSITION track = nullptr, block = nullptr;
      song->GetNextSelectedBlock(&p, &track, &block);
      BlockData data;
      link = song->GetBlockData(track, block, &data) && data.type == BLOCK_LINK;
    }
  }
  ui->Enable(link);
}

// Colours the selected blocks inside one edit bracket. A block whose data cannot be read is
// skipped and the rest still get the colour. TRUE means that the bracket opened, so it also comes
// back when nothing was selected.
BOOL CMainFrame::ApplyBlockColour(COLORREF colour) {
  CBrevanoDoc* song = ActiveSong();
  if (!song) return FALSE;
  const std::string name = FirstLineOfString(IDS_BLOCK_COLOUR);
  CSongEdit edit(song, 1, name.c_str());
  if (!edit.IsOpen()) return FALSE;
  for (POSITION p = song->GetFirstSelectedBlockPosition(); p;) {
    POSITION track = nullptr, block = nullptr;
    song->GetNextSelectedBlock(&p, &track, &block);
    BlockData data;
    if (!song->GetBlockData(track, block, &data)) continue;
    // The whole record was read and just the colour differs when it is written back, which keeps
    // the block's other values.
    data.colour = colour;
    song->SetBlockData(track, block, &data, TRUE);
  }
  return TRUE;
}

void CMainFrame::OnBlockColour() {
  // The dialog starts on the colour of the first selected block, or on black when there is none.
  // ApplyBlockColour opens its edit bracket only after OK, so the song is not held open while the
  // user chooses.
  CColorDialog dialog(0, CC_RGBINIT | CC_FULLOPEN, this);
  if (CBrevanoDoc* song = ActiveSong())
    if (POSITION p = song->GetFirstSelectedBlockPosition()) {
      POSITION track = nullptr, block = nullptr;
      song->GetNextSelectedBlock(&p, &track, &block);
      BlockData data;
      if (song->GetBlockData(track, block, &data)) dialog.SetCurrentColor(data.colour);
    }
  if (dialog.DoModal() == IDOK) ApplyBlockColour(dialog.GetColor());
}

// The block commands: each is one undoable step of the block-command object on the song.
void CMainFrame::OnUnmixBlocks() {
  if (CBrevanoDoc* song = GetSong()) CBlockCommand(song).UnmixBlocks();
}

void CMainFrame::OnMixBlocks() {
  if (CBrevanoDoc* song = GetSong()) CBlockCommand(song).MixBlocks();
}

void CMainFrame::OnCreateLinkBlocks() {
  if (CBrevanoDoc* song = GetSong()) CBlockCommand(song).CreateLinkBlocks();
}

void CMainFrame::OnConvertToNormal() {
  if (CBrevanoDoc* song = GetSong()) CBlockCommand(song).ConvertToNormal();
}

void CMainFrame::OnDeleteDisplayedEvents() {
  CBrevanoDoc* song = GetSong();
  if (!song) return;
  CWaitCursor wait;
  const std::string name = FirstLineOfString(IDS_DELETE_EVENT);
  CSongEdit edit(song, 1, name.c_str());
  if (!edit.IsOpen()) return;
  // The selection is copied first, so that its walk is finished before events are deleted.
  std::vector<std::pair<POSITION, POSITION>> blocks;
  for (POSITION p = song->GetFirstSelectedBlockPosition(); p;) {
    POSITION track = nullptr, block = nullptr;
    song->GetNextSelectedBlock(&p, &track, &block);
    blocks.emplace_back(track, block);
  }
  for (const auto& [track, block] : blocks) {
    TrackData td;
    if (!song->GetTrackData(track, &td)) continue;
    DWORD kind = 0;
    int controller = -1;
    // Chooses which event kind the track is showing. Bit 0x800 wins over 0x100 when both are set,
    // and only 0x100 brings a controller number with it. With neither bit the kind stays 0, and
    // events of kind 0 are the ones matched.
    if (td.paramKinds & 0x800) {
      kind = 2048;
    } else if (td.paramKinds & 0x100) {
      kind = EVK_CONTROL;
      controller = td.paramController;
    }
    // A link block's events are its source's.
    POSITION srcTrack = track, srcBlock = block;
    BlockData bd;
    // Both link positions must be set before they are followed; otherwise the block's own events
    // are used. When two selected links share a source, the first pass deletes the events and the
    // second finds none left.
    if (song->GetBlockData(track, block, &bd) && bd.type == BLOCK_LINK && bd.linkTrack && bd.linkBlock) {
      srcTrack = bd.linkTrack;
      srcBlock = bd.linkBlock;
    }
    // Matches are collected before anything is deleted, because deleting the event under the walk
    // would leave `e` with nothing to go on from.
    std::vector<POSITION> matching;
    for (POSITION e = song->GetFirstEventPosition(srcTrack, srcBlock); e;) {
      POSITION here = e;
      SongEventData ev;
      if (!song->GetNextEvent(srcTrack, srcBlock, &e, &ev, FALSE)) break;
      // A negative controller accepts each event of the kind. With controller 7, a control event
      // is taken only when its first byte is 7, so the block's other controllers survive.
      if (ev.kind == kind && (controller < 0 || ev.bytes[0] == controller)) matching.push_back(here);
    }
    for (POSITION e : matching) song->DeleteEvent(srcTrack, srcBlock, e, FALSE);
  }
}

// ---------------------------------------------------------------- remote control

LRESULT CMainFrame::OnRemoteMessage(WPARAM code, LPARAM type) {
  OnRemoteCommand(static_cast<int>(code), static_cast<int>(type));
  return 0;
}

void CMainFrame::OnRemoteCommand(int code, int type) {
  // The codes that may repeat while a key is held. They pass through m_remoteKeys first; a code
  // not listed here runs each time it arrives.
  static const int kRepeating[] = {6, 7, 11, 12, 14, 15, 17, 18, 31, 32, 33, 34};
  if (std::find(std::begin(kRepeating), std::end(kRepeating), code) != std::end(kRepeating)) {
    bool start = false, stop = false;
    // Skip also tells whether the repeat timer should start or stop. Both answers are carried out
    // before the early return, because a message that is skipped can still change the timer.
    const bool skip = m_remoteKeys.Skip(code, type, GetTickCount(), &start, &stop);
    if (start) SetTimer(kRepeatTimer, 100, nullptr);
    if (stop) KillTimer(kRepeatTimer);
    if (skip) return;
  }
  DoRemoteCommand(code, type);
}

// Carries out one remote code. Codes 19, 37 and 1 come before the song test and so work without a
// song. Many others are sent on as menu commands, so they run the same handlers as the menus and
// bars.
void CMainFrame::DoRemoteCommand(int code, int type) {
  CBrevanoDoc* song = GetSong();
  // SendMessage returns after the command's handler has finished, so the command is complete when
  // the code's case ends.
  auto command = [this](UINT id) { SendMessage(WM_COMMAND, id, 0); };
  if (code == 19) {
    ActivateFrame();
    return;
  }
  // The key state, the timer and the record that the timer runs are reset together. If one were
  // left out, m_remoteKeys and the actual timer would disagree at the next key.
  if (code == 37) {
    m_remoteKeys.Clear();
    KillTimer(kRepeatTimer);
    m_remoteKeys.SetTimerRunning(false);
    return;
  }
  if (code == 1) {
    // The generic remote switched on or off from the surface itself.
    RemoteSetup setup;
    CBrevanoApp* app = GetBrevanoApp();
    if (app && app->GetRemoteSetup(&setup, REMOTE_NONE) && setup.kind == REMOTE_MIDI && setup.data &&
        setup.length >= 4)
      setup.data[0] ^= 1;
    return;
  }
  if (!song) return;
  const bool playing = m_transport->GetFlags(song) & MPTRANSPORT_PLAY;
  switch (code) {
    case 2: command(50019); break;
    case 3: command(50018); break;
    case 4: command(50010); break;
    case 5:
      // Stops playback, or goes to tick 0 when the song is already stopped. Command 50011 differs
      // there: it goes to m_backLocation.
      if (playing) m_transport->SetMode(song, m_transport->GetFlags(song) & ~DWORD(3));
      else m_transport->Locate(song, 0);
      break;
    case 6: command(50016); break;
    case 7: command(50017); break;
    case 8: LocateSong(StepGrid(m_transport->GetPosition(song), true)); break;
    case 9: LocateSong(StepGrid(m_transport->GetPosition(song), false)); break;
    case 13:
    case 40: command(50013); break;
    case 14: command(50000); break;
    case 15: command(50001); break;
    case 17: command(50091); break;
    case 18: command(50092); break;
    case 28: command(57643); break;
    case 29: command(57644); break;
    case 10:
    case 11:
    case 12: MarkerAction(code); break;
    case 16:
    case 38: TrackFlagAction(code); break;
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 27:
    case 41:
      // These codes are ignored while a modal dialog is up, so no plug-in window opens or closes
      // behind it.
      if (CBrevanoApp* app = GetBrevanoApp(); app && !app->IsModalDialogActive()) OpenPluginByCode(code);
      break;
    case 26: {
      // Every transport bar takes the opposite of the transport bar's visibility.
      CTPToolBar* transport = GetTransportBar(1);
      // Decided once before the loop, because the first ShowBar changes the very visibility it is
      // taken from. A missing or unopened transport bar counts as hidden, which shows the bars.
      const BOOL show = !(transport && transport->m_hWnd && transport->IsVisible());
      for (int kind = 1; kind <= 3; ++kind) ShowBar(GetTransportBar(kind), show);
      break;
    }
    case 30:
      if (CSongDocument* doc = GetSongDocument()) doc->DoFileSave();
      break;
    case 31:
    case 32:
    case 33:
    case 34: {
      // The active plug-in window zooms when it takes the zoom, else the track area does.
      static const DWORD kZoomValues[] = {2, 3, 0, 1};
      // This table and the one above are both indexed by code - 31 and must keep the same order:
      // code 31 offers value 2 to the plug-in window, and if that is not taken, button 104 goes to
      // the block area.
      static const int kButtons[] = {104, 105, 103, 102};
      if (!NotifyActivePluginFrame(kZoomValues[code - 31])) BlockArea().Zoom(kButtons[code - 31]);
      break;
    }
    case 35: command(50014); break;
    case 36: command(50015); break;
    case 39: command(playing ? 50011 : 50010); break;
    default: break;
  }
  (void)type;
}

// Code 11 goes to the next marker and 12 to the previous one. Code 10 switches a marker at the
// song position: it deletes those found there, or inserts one when there are none. The events are
// those of the conductor track's first block.
void CMainFrame::MarkerAction(int code) {
  CBrevanoDoc* song = GetSong();
  if (!song) return;
  constexpr BYTE kMarkerMeta = 6;
  std::vector<POSITION> here;
  int next = -1, previous = -1;
  POSITION conductor = nullptr, block = nullptr;
  {
    // The bracket covers just the search. It has ended before the position is moved or an edit
    // bracket is opened below.
    CSongEdit read(song, 0);
    if (!read.IsOpen()) return;
    conductor = song->GetConductorTrack();
    block = conductor ? song->GetFirstBlockPosition(conductor) : nullptr;
    if (!block) return;
    const int position = m_transport->GetPosition(song);
    for (POSITION e = song->GetFirstEventPosition(conductor, block); e;) {
      const POSITION at = e;
      SongEventData ev;
      if (!song->GetNextEvent(conductor, block, &e, &ev, FALSE)) break;
      // The first data byte of a meta event is its type, and 6 is the marker type of Standard MIDI
      // Files. An event with no data is left out before that byte is read.
      const bool marker = ev.kind == EVK_META && ev.size >= 1 && ev.data && ev.data[0] == kMarkerMeta;
      // The walk relies on events in time order. With markers at 0, 480 and 960 and the position
      // at 480, the walk finds 480 in `here`, 960 as `next` and, for code 12, 0 as `previous`.
      if (ev.time > position) {
        if (marker) {
          next = ev.time;
          break;
        }
        // Only code 11 needs to look past the position. The other two codes end at the first later
        // event, whether it is a marker or not.
        if (code != 11) break;
        continue;
      }
      // Markers before the position overwrite `previous` one after the other, so the last one met,
      // the nearest, remains.
      if (!marker) continue;
      if (ev.time == position) here.push_back(at);
      else if (code == 12) previous = ev.time;
    }
  }
  if (code == 11 && next >= 0) m_transport->Locate(song, next);
  if (code == 12 && previous >= 0) m_transport->Locate(song, previous);
  if (code != 10) return;
  const int position = m_transport->GetPosition(song);
  if (!here.empty()) {
    const std::string name = FirstLineOfString(IDS_DELETE_EVENT);
    CSongEdit edit(song, 1, name.c_str());
    if (edit.IsOpen())
      for (POSITION e : here) song->DeleteEvent(conductor, block, e, FALSE);
    return;
  }
  const std::string name = FirstLineOfString(IDS_INSERT_EVENT);
  CSongEdit edit(song, 1, name.c_str());
  if (!edit.IsOpen()) return;
  // A new marker's data is its type byte followed by the text "M", so the size of 2 counts both.
  BYTE text[2] = {kMarkerMeta, 'M'};
  SongEventData marker{};
  marker.kind = EVK_META;
  marker.time = position;
  marker.size = sizeof text;
  marker.data = text;
  song->InsertEvent(conductor, block, &marker, FALSE, 0);
}

void CMainFrame::TrackFlagAction(int code) {
  CBrevanoDoc* song = GetSong();
  if (!song) return;
  const std::string name = FirstLineOfString(IDS_CHANGE_TRACK);
  CSongEdit edit(song, 1, name.c_str());
  TrackData data;
  if (!edit.IsOpen() || !song->GetCurrentTrack() || !song->GetTrackData(song->GetCurrentTrack(), &data)) return;
  // Code 16 switches record. Code 38 steps through solo and mute: neither set becomes solo, solo
  // becomes mute, and mute becomes neither.
  if (code == 16) {
    data.record = data.record ? 0 : 1;
  } else if (data.solo && !data.mute) {
    data.solo = 0;
    data.mute = 1;
  } else if (data.mute) {
    data.mute = 0;  // with solo too: solo stays on
  } else {
    data.solo = 1;
  }
  song->SetTrackData(song->GetCurrentTrack(), &data, TRUE);
}

// Starts from the active window and goes to its parent frame when it is not a frame itself, for
// instance a dialog or a control. Without an active window the result is null.
CFrameWnd* CMainFrame::ActiveFrame() {
  CWnd* active = CWnd::GetActiveWindow();
  auto* frame = active ? dynamic_cast<CFrameWnd*>(active) : nullptr;
  if (active && !frame) frame = active->GetParentFrame();
  return frame;
}

// Returns 1 only when the active plug-in window has a client, offers IMPNotifySink and accepts the
// notice. Each other outcome returns 0, which makes the remote zoom fall back to the block area.
int CMainFrame::NotifyActivePluginFrame(DWORD value) {
  auto* frame = dynamic_cast<CPluginFrame*>(ActiveFrame());
  CPluginTable* entry = frame ? frame->GetEntry() : nullptr;
  IMPClient* client = entry ? entry->m_info.client : nullptr;
  IMPNotifySink* sink = nullptr;
  if (!client || FAILED(client->QueryInterface(IID_IMPNotifySink, reinterpret_cast<void**>(&sink))) || !sink) return 0;
  tagMPNOTIFY record{};
  record.kind = MPNOTIFY_ZOOM;
  // The request is the record's change code; the value word carries it too, where the earlier
  // windows read it.
  record.code = value;
  record.value = value;
  const HRESULT hr = sink->OnNotify(&record);
  // QueryInterface has added a reference, so it is released here whatever OnNotify returned.
  sink->Release();
  return SUCCEEDED(hr) ? 1 : 0;
}

// Code 27 closes the active frame. Code 23 brings an open mixer forward and does not open one. The
// remaining codes settle on a class, bring its open instance forward, or open the plug-in if it
// has none.
void CMainFrame::OpenPluginByCode(int code) {
  CPluginManager* manager = SongPlugins(this);
  CBrevanoApp* app = GetBrevanoApp();
  CPluginEnumrater* plugins = app ? app->GetPluginList() : nullptr;
  if (code == 27) {
    CFrameWnd* frame = ActiveFrame();
    // The main window is exempt, so the remote closes plug-in frames and not the program. The
    // close is posted, so it is handled after this command has returned.
    if (frame && (!app || frame != app->m_pMainWnd)) frame->PostMessage(WM_CLOSE);
    return;
  }
  if (!manager || !plugins) return;
  CPluginList& open = manager->Instances();
  auto bringForward = [&](POSITION instance) {
    // An instance without a window is left alone, and it still counts as open: the callers return
    // after this and do not open a second one.
    if (open.GetAt(instance)->m_info.window) manager->ShowPlugin(instance);
  };
  if (code == 23) {
    for (POSITION p = plugins->GetHeadPosition(); p;) {
      const CPluginTable* entry = plugins->GetNext(p);
      if (!(entry->m_info.nativeType & kNativeMixer)) continue;
      if (POSITION instance = open.FindByClsid(entry->GetClsid())) {
        bringForward(instance);
        return;
      }
    }
    return;
  }
  CString clsid;
  switch (code) {
    case 20: clsid = "{3A38DFE0-9499-11D4-9160-00E0294F878E}"; break;
    case 21: clsid = "{2A16111D-50FA-4B2D-B43B-EEA260BD9549}"; break;
    case 22: clsid = "{59C7B041-1DDB-11D5-9C06-00B0D0AC6E44}"; break;
    case 41: clsid = "{B550363A-E669-47B7-B830-189EB5614D2C}"; break;
    default: {
      // The audio mixer: the registered plug-in whose native type is 2.
      for (POSITION p = plugins->GetHeadPosition(); p && clsid.IsEmpty();) {
        const CPluginTable* entry = plugins->GetNext(p);
        if (entry->m_info.nativeType == kNativeMixer) clsid = entry->GetClsid();
      }
      if (clsid.IsEmpty()) return;
    }
  }
  for (POSITION p = open.GetHeadPosition(); p;) {
    const POSITION instance = p;
    if (open.GetNext(p)->GetClsid() == clsid) {
      bringForward(instance);
      return;
    }
  }
  // OpenPlugin takes the plug-in's place in the registry list, so the index is counted along with
  // the walk and advances for entries that do not match.
  DWORD index = 0;
  for (POSITION p = plugins->GetHeadPosition(); p; ++index)
    if (plugins->GetNext(p)->GetClsid().CompareNoCase(clsid) == 0) manager->OpenPlugin(index, TRUE);
  RebuildWindowMenu();
}

// ---------------------------------------------------------------- shortcut keys

static bool IsEditWindow(HWND window) {
  // Sixteen characters are enough here: a longer class name is cut short and cannot equal "Edit".
  // The name test finds edits without a CEdit object, and the cast finds CEdit objects of another
  // window class.
  char name[16] = {};
  ::GetClassName(window, name, sizeof name);
  return dynamic_cast<CEdit*>(CWnd::FromHandlePermanent(window)) || strcasecmp(name, "Edit") == 0;
}

// The keys a focused edit types and moves with: never the frame's shortcuts.
static bool EditKeepsKey(const MSG& message) {
  if (message.message == WM_CHAR) return true;
  if (message.message != WM_KEYDOWN && message.message != WM_KEYUP) return false;  // Alt keys open menus
  // Virtual-key codes of digits and letters equal their capital ASCII codes, hence the character
  // comparisons below. The function keys lie between VK_DIVIDE and VK_OEM_1, outside both ranges,
  // so they stay available as shortcuts.
  const UINT key = static_cast<UINT>(message.wParam);
  switch (key) {
    case VK_DELETE: case VK_BACK: case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_HOME: case VK_END:
    case VK_RETURN: case VK_SPACE:
      return true;
    default:
      break;
  }
  // A negative state means the key is down. With Ctrl held just five letters belong to the edit,
  // so Ctrl+S, for example, goes on to the shortcuts.
  if (::GetKeyState(VK_CONTROL) < 0)
    return key == 'A' || key == 'C' || key == 'V' || key == 'X' || key == 'Z';  // the edit's own clipboard and undo
  // What types a character: letters, digits, the numeric pad and punctuation.
  return (key >= '0' && key <= 'Z') || (key >= VK_NUMPAD0 && key <= VK_DIVIDE) || key >= VK_OEM_1;
}

// Enter, the arrows and F4 open and move a focused combo of the Grid bar; its other keys are
// shortcuts as anywhere in the frame.
bool CMainFrame::GridBarKeepsKey(const MSG& message, HWND focus) const {
  if (message.message != WM_KEYDOWN || !focus || !m_wndGridBar.GetSafeHwnd()) return false;
  // The focus may be in a child of the bar, such as the edit inside a combo, so descendants count
  // as well as the bar itself.
  if (focus != m_wndGridBar.m_hWnd && !::IsChild(m_wndGridBar.m_hWnd, focus)) return false;
  switch (message.wParam) {
    case VK_RETURN: case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: case VK_F4:
      return true;
    default:
      return false;
  }
}

// A toolbar's drop-down notice opens the window bar's customizing and is answered here, so it does
// not reach the base class. Other notices go on to it unchanged.
BOOL CMainFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
  if (nm && nm->code == TBN_DROPDOWN) {
    m_wndWindowBar.Customize();
    if (result) *result = TBDDRET_DEFAULT;
    return TRUE;
  }
  return CTbBarFrm::OnNotify(wParam, lParam, result);
}

// A key passes through stages: windows above the focus, then the focused edit's own keys, then the
// assigned shortcuts, and last the base class. The first stage that takes the key ends the search.
// The order lets text entry win over shortcuts.
BOOL CMainFrame::PreTranslateMessage(MSG* message) {
  if (message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST && !m_inPreTranslate) {
    const HWND focus = ::GetFocus();
    if (focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus))) {
      // A child's PreTranslateMessage may hand the key back up to this frame. The flag makes such
      // an inner call skip the stages here, which would otherwise run again from within
      // themselves.
      m_inPreTranslate = true;
      // The windows from the focus up pre-translate first; those on the message's own way up
      // already had it.
      BOOL done = FALSE;
      for (HWND h = focus; h && h != m_hWnd && !done; h = ::GetParent(h)) {
        bool asked = false;
        // Climbs from the message's own window to see whether `h` lies on that path. When message
        // and focus are the same window, the whole climb is marked as asked and no window gets the
        // key twice.
        for (HWND up = message->hwnd; up && !asked; up = ::GetParent(up)) asked = up == h;
        CWnd* wnd = asked ? nullptr : CWnd::FromHandlePermanent(h);
        done = wnd && wnd->PreTranslateMessage(message);
      }
      m_inPreTranslate = false;
      if (done) return TRUE;
      if (IsEditWindow(focus)) {
        // Enter ends a one-line edit as the program's own edit fields do: the focus goes back
        // to the window the edit is in, which takes the text.
        if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN &&
            !(::GetWindowLong(focus, GWL_STYLE) & ES_MULTILINE)) {
          if (HWND parent = ::GetParent(focus)) ::SetFocus(parent);
          return TRUE;
        }
        // FALSE lets the key be translated and delivered to the edit. The shortcut stage and the
        // base class are both passed over.
        if (EditKeepsKey(*message)) return FALSE;
      }
    }
    // A track's field being typed into takes every key: no shortcut runs under it.
    CEdit* field = CTrkColumn::InPlaceEditor();
    const bool typing = focus && field && field->GetSafeHwnd() == focus;
    // A captured mouse, as during a drag, also holds shortcuts back, so a command cannot change
    // the song in the middle of one.
    if (!m_inPreTranslate && !::GetCapture() && !typing && !GridBarKeepsKey(*message, focus)) {
      m_inPreTranslate = true;
      const BOOL done = TranslateAssignedKey(message);
      m_inPreTranslate = false;
      if (done) return TRUE;
    }
  }
  return CFrameWnd::PreTranslateMessage(message);
}

// ---------------------------------------------------------------- plug-in windows and menus


POSITION CMainFrame::FindOpenPlugin(DWORD registryIndex) {
  CPluginManager* manager = SongPlugins(this);
  if (!manager) return nullptr;
  CPluginList& list = manager->Instances();
  for (POSITION p = list.GetHeadPosition(); p;) {
    // GetNext moves `p` past the instance it returns, so the position to hand back is kept first.
    POSITION here = p;
    if (list.GetNext(p)->m_info.listIndex == registryIndex) return here;
  }
  return nullptr;
}

// Fills `menu` with the native or the other plug-in windows and returns how many entries it added.
// The command id is a base plus the registry index: 500 opens, 650 shows and 800 unloads. Plug-in
// 3, if it has a popup, gets 653 for Open and 803 for Unload. The index advances for skipped
// entries too, so handlers can subtract the base and find the same plug-in.
int CMainFrame::BuildPluginMenu(CMenu* menu, bool native, int mixerPosition, int insertPosition) {
  CBrevanoApp* app = GetBrevanoApp();
  CPluginEnumrater* plugins = app ? app->GetPluginList() : nullptr;
  if (!menu) return 0;
  CMenu mixers;
  mixers.CreatePopupMenu();
  int inserted = 0;
  DWORD index = 0;
  for (POSITION p = plugins ? plugins->GetHeadPosition() : nullptr; p; ++index) {
    const PluginInfo& info = plugins->GetNext(p)->m_info;
    if (!(info.type & kTypeWindow) || (info.type & kTypeHidden) || (info.nativeType & kNativeHidden)) continue;
    if (native != (info.nativeType != 0)) continue;
    if (info.type & kTypeOpensWindow) {
      // Each id base has its own range, and a plug-in whose id would run past the end is left out
      // of the menu, so it cannot collide with another command.
      if (500 + index > 627) continue;
      menu->InsertMenu(insertPosition++, MF_BYPOSITION | MF_STRING, 500 + index, info.name);
      ++inserted;
      continue;
    }
    if (650 + index > 778) continue;
    const UINT checked = FindOpenPlugin(index) ? MF_CHECKED : 0;
    // Mixers are gathered in a popup of their own, which goes in after the loop, and are not
    // counted in `inserted` one by one.
    if (info.nativeType & kNativeMixer) {
      mixers.AppendMenu(MF_STRING | checked, 650 + index, info.name);
      continue;
    }
    CMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, 650 + index, StringOr(IDS_PLUGIN_OPEN, "&Open"));
    popup.AppendMenu(MF_STRING, 800 + index, StringOr(IDS_PLUGIN_UNLOAD, "&Unload"));
    // Once inserted, the popup belongs to the menu. Detach makes the local CMenu give up the
    // handle, which its destructor would otherwise destroy along with the new entry.
    menu->InsertMenu(insertPosition++, MF_BYPOSITION | MF_POPUP | checked, reinterpret_cast<UINT_PTR>(popup.Detach()),
                     info.name);
    ++inserted;
  }
  // The mixer popup is wanted in the native menu only; otherwise it is destroyed, having no menu
  // to own it.
  if (!native) {
    mixers.DestroyMenu();
    return inserted;
  }
  menu->InsertMenu(mixerPosition, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(mixers.Detach()),
                   StringOr(IDS_AUDIO_MIXER, "Audio &Mixer"));
  return inserted + 1;
}

void CMainFrame::AppendJobItems(CMenu* menu, DWORD typeBit, UINT firstId, UINT lastId) {
  CBrevanoApp* app = GetBrevanoApp();
  CPluginEnumrater* plugins = app ? app->GetPluginList() : nullptr;
  if (!menu || !plugins) return;
  // The three bits must all be present. The MIDI popup asks for 0x441 and the audio popup for
  // 0x421, so a plug-in of type 0x461 is listed in both.
  const DWORD wanted = kTypeMidiJob | kTypeJob | typeBit;
  DWORD index = 0;
  for (POSITION p = plugins->GetHeadPosition(); p; ++index) {
    const PluginInfo& info = plugins->GetNext(p)->m_info;
    if ((info.type & wanted) == wanted && firstId + index <= lastId) menu->AppendMenu(MF_STRING, firstId + index, info.name);
  }
}

void CMainFrame::FillJobMenus(CMenu* bar) {
  CMenu* edit = bar ? bar->GetSubMenu(1) : nullptr;
  for (int i = 0; edit && i < edit->GetMenuItemCount(); ++i) {
    CMenu* sub = edit->GetSubMenu(i);
    // An unfilled popup has exactly one item, the placeholder. After a fill the placeholder is
    // gone, so a second call does not add the jobs again.
    if (!sub || sub->GetMenuItemCount() != 1) continue;
    const UINT placeholder = sub->GetMenuItemID(0);
    if (placeholder != kMidiJobPlaceholder && placeholder != kAudioJobPlaceholder) continue;
    const bool midi = placeholder == kMidiJobPlaceholder;
    AppendJobItems(sub, midi ? kTypeMidiJobs : kTypeAudioJobs, midi ? ID_MIDI_JOB_FIRST : ID_AUDIO_JOB_FIRST,
                   midi ? ID_MIDI_JOB_LAST : ID_AUDIO_JOB_LAST);
    // With no job of the kind the greyed "(none)" stays.
    if (sub->GetMenuItemCount() > 1) sub->DeleteMenu(0, MF_BYPOSITION);
  }
}

void CMainFrame::OnPluginJob(UINT id) {
  CBrevanoApp* app = GetBrevanoApp();
  CBrevanoDoc* song = GetSong();
  CPluginEnumrater* plugins = app ? app->GetPluginList() : nullptr;
  auto* view = dynamic_cast<CTrkBlkView*>(m_wndSplitter.m_hWnd ? m_wndSplitter.GetPane(0, 1) : nullptr);
  if (!song || !plugins || !view || !view->GetBlockDocument()) return;
  // The MIDI job ids must all lie below the audio ones, since this one comparison chooses both the
  // kind and the base to subtract.
  const bool audio = id >= ID_AUDIO_JOB_FIRST;
  const CPluginTable* entry = plugins->FindByIndex(id - (audio ? ID_AUDIO_JOB_FIRST : ID_MIDI_JOB_FIRST));
  if (!entry) return;
  if (audio) {
    // An audio job leaves link blocks alone: one among the selected refuses the whole job.
    CSongEdit read(song, 0);
    if (!read.IsOpen()) return;
    bool any = false;
    for (POSITION p = song->GetFirstSelectedBlockPosition(); p;) {
      POSITION track = nullptr, block = nullptr;
      song->GetNextSelectedBlock(&p, &track, &block);
      BlockData data;
      if (!song->GetBlockData(track, block, &data)) return;
      if (data.type == BLOCK_LINK) {
        // The bracket is closed before the message box, so the song is not held open while the
        // user reads it.
        read.Close();
        AfxMessageBox(IDS_LINK_BLOCK_REFUSED, MB_OK | MB_ICONEXCLAMATION);
        return;
      }
      any = true;
    }
    // An audio job needs at least one selected block. A MIDI job comes past this part without such
    // a test.
    if (!any) return;
  }
  const CString clsid = entry->GetClsid();
  CCondTrackPane* conductor = view->GetConductorPane();
  CPluginJobRun run(view->GetBlockDocument(), clsid, &app->GetWaveFileMap(), song,
                    conductor ? conductor->GetSectionObject() : nullptr);
  run.OpenPage();
}

void CMainFrame::OnUpdateAudioJob(CCmdUI* ui) { ui->Enable(TRUE); }

void CMainFrame::OnRepeat() {
  constexpr UINT IDS_REPEAT = 57640;
  CBrevanoDoc* song = GetSong();
  auto* view = dynamic_cast<CTrkBlkView*>(m_wndSplitter.m_hWnd ? m_wndSplitter.GetPane(0, 1) : nullptr);
  if (!song || !view || !view->GetBlockDocument()) return;
  const std::string caption = FirstLineOfString(IDS_REPEAT);
  CTrackRepeatDlg dialog(song, view->GetBlockDocument(), caption.empty() ? "Repeat" : caption.c_str(), view->GetRoll(),
                         this);
  dialog.DoModal();
}

// Reads the class's DefaultIcon value, in the form "mixer.dll,3", and takes icon 3 from mixer.dll.
// A missing key, a value that is not plain text, one too long for the buffer or one without a
// comma gives null. The caller owns the icon returned and must destroy it.
HICON CMainFrame::LoadPluginIcon(const CString& clsid, bool small) {
  const std::string path = std::string("CLSID\\") + clsid.str() + "\\DefaultIcon";
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return nullptr;
  char value[1024];
  DWORD size = sizeof value, type = 0;
  const bool read = RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
                    type == REG_SZ;
  RegCloseKey(key);
  if (!read) return nullptr;
  // A registry string need not end in a zero, so the length is bounded by the size that was read.
  const std::string text(value, strnlen(value, size));
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return nullptr;
  const std::string file = text.substr(0, comma);
  const int index = std::atoi(text.c_str() + comma + 1);
  HICON icon = nullptr;
  // When no small icon comes out, the large one is tried, so a request for a small icon can return
  // a large one.
  if (small && ExtractIconEx(file.c_str(), index, nullptr, &icon, 1) == 1 && icon) return icon;
  icon = nullptr;
  return ExtractIconEx(file.c_str(), index, &icon, nullptr, 1) == 1 ? icon : nullptr;
}

void CMainFrame::SetMenuIcons(CMenu* menu) {
  CBrevanoApp* app = GetBrevanoApp();
  CPluginEnumrater* plugins = app ? app->GetPluginList() : nullptr;
  if (!menu || !menu->GetSafeHmenu() || !plugins) return;
  DWORD index = 0;
  for (POSITION p = plugins->GetHeadPosition(); p; ++index) {
    const PluginInfo& info = plugins->GetNext(p)->m_info;
    if (info.nativeType & kNativeHidden) continue;
    std::vector<UINT> ids;
    if (info.type & kTypeWindow) {
      // The ids are those the menu builders use for the same plug-in, so the icon finds its item
      // by command. A job that handles both audio and MIDI has two items and gets the icon on
      // both.
      ids.push_back((info.type & kTypeOpensWindow) ? 500 + index : 650 + index);
    } else if ((info.type & 0x01) && (info.type & 0x400)) {
      if (info.type & 0x20) ids.push_back(32960 + index);
      if (info.type & 0x40) ids.push_back(32858 + index);
    }
    if (ids.empty()) continue;
    HICON icon = LoadPluginIcon(info.clsid, true);
    if (!icon) continue;
    for (UINT id : ids) SetMenuItemIcon(menu->GetSafeHmenu(), id, MF_BYCOMMAND, icon);
    DestroyIcon(icon);
  }
}

void CMainFrame::FillEffectMenu() { FillEffectPopupOf(GetMenu()); }

void CMainFrame::FillEffectPopupOf(CMenu* bar) {
  CMenu* edit = bar ? bar->GetSubMenu(1) : nullptr;
  CMenu* effects = nullptr;
  for (int i = 0; edit && i < edit->GetMenuItemCount() && !effects; ++i) {
    CMenu* sub = edit->GetSubMenu(i);
    // The effect popup is recognised by its first item, so that placeholder must still be in front
    // when this runs.
    if (sub && sub->GetMenuItemCount() > 0 && sub->GetMenuItemID(0) == kEffectPlaceholder) effects = sub;
  }
  if (effects) FillEffectMenu(effects);
}

void CMainFrame::FillEffectMenu(CMenu* effects) {
  CBrevanoApp* app = GetBrevanoApp();
  std::vector<EffectEntry> list;
  UINT count = 0;
  if (app && SUCCEEDED(app->GetEffectCount(&count)))
    for (UINT n = 0; n < count && ID_EFFECT_FIRST + n <= ID_EFFECT_LAST; ++n) {
      MPEFFECTINFO info{};
      // The first effect that cannot be read ends the list, and those read before it are still
      // shown.
      if (FAILED(app->GetEffectInfo(static_cast<int>(n), &info, 1))) break;
      list.push_back({info.name ? zep::FromUtf16(info.name) : std::string(), info.fifth});
      // The name is COM memory handed to this caller. It is freed after its text has been
      // converted, and freeing null is allowed.
      CoTaskMemFree(info.name);
    }
  ::FillEffectMenu(effects, list, app ? app->GetPlugScan() : nullptr);
}

// Collects the open instances that have a window, leaving out `excluded` and the frame itself. The
// Window menu and the choice of an item by number both use this list, so its order is what ties an
// item to its window.
std::vector<CPluginTable*> CMainFrame::PluginWindows(HWND excluded) {
  std::vector<CPluginTable*> windows;
  CPluginManager* manager = SongPlugins(this);
  if (!manager) return windows;
  CPluginList& list = manager->Instances();
  for (POSITION p = list.GetHeadPosition(); p;) {
    CPluginTable* instance = list.GetNext(p);
    if (instance->m_info.window && instance->m_info.window != excluded && instance->m_info.window != m_hWnd)
      windows.push_back(instance);
  }
  // In the order their windows opened: a window closed and shown again comes last, though its
  // instance stayed in its place.
  const auto opened = [](const CPluginTable* instance) {
    const CPluginFrame* frame = CPluginFrame::FromWindow(instance->m_info.window);
    // Windows that are not a CPluginFrame count as 0 and come first; the stable sort keeps them in
    // instance order.
    return frame ? frame->OpenedOrder() : 0;
  };
  std::stable_sort(windows.begin(), windows.end(),
                   [&](const CPluginTable* a, const CPluginTable* b) { return opened(a) < opened(b); });
  return windows;
}

void CMainFrame::RebuildWindowMenu(HWND excluded) {
  CMenu* bar = GetMenu();
  if (!bar) return;
  const std::vector<CPluginTable*> windows = PluginWindows(excluded);
  std::vector<std::string> titles;
  for (CPluginTable* instance : windows) titles.push_back(instance->GetName().str());
  CMenu* window = bar->GetSubMenu(6);
  RebuildPluginWindowItems(window, titles);
  if (!window) return;
  // Each entry's record carries its plug-in's icon, kept in place from one rebuild to the next,
  // and the item shows it.
  CMenuEx& records = m_windowMenuRecords;
  // The image list is made once, at the first rebuild that needs it. If it cannot be made, the
  // menu keeps its titles and goes without icons.
  if (!records.m_images.GetSafeHandle() && !records.m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 4)) return;
  for (UINT id = ID_PLUGIN_WINDOW_FIRST; id <= ID_PLUGIN_WINDOW_OTHERS; ++id) {
    const size_t n = id - ID_PLUGIN_WINDOW_FIRST;
    CString text;
    // Ids beyond the open windows, and the last id for the others, lose their record, so an icon
    // of a closed window does not stay behind on a reused id.
    if (id == ID_PLUGIN_WINDOW_OTHERS || n >= windows.size() || window->GetMenuString(id, text, MF_BYCOMMAND) <= 0) {
      records.RemoveItem(id);
      continue;
    }
    HICON icon = LoadPluginIcon(windows[n]->GetClsid(), true);
    MenuItemData* record = nullptr;
    if (records.m_commandRecords.Lookup(id, record) && record) {
      record->text = text;
      if (icon) records.SetItemIcon(id, icon);
      else record->image = -1;
    } else {
      record = records.AddItem(id, text, icon);
    }
    // ExtractIcon makes a separate icon from the list. So two icons may be held in this pass, the
    // plug-in's and the shown one, and each is destroyed below.
    HICON shown = record && record->image >= 0 ? records.m_images.ExtractIcon(record->image) : nullptr;
    SetMenuItemIcon(window->GetSafeHmenu(), id, MF_BYCOMMAND, shown);
    if (shown) DestroyIcon(shown);
    if (icon) DestroyIcon(icon);
  }
}

void CMainFrame::ShowPluginFrames(BOOL songActive) {
  for (CPluginTable* instance : PluginWindows())
    if (CPluginFrame* frame = CPluginFrame::FromWindow(instance->m_info.window)) frame->FollowSong(songActive);
}

// Names the closing frame, so the menu is rebuilt without it even if its instance still carries
// the window handle.
void CMainFrame::OnPluginFrameClosing(HWND frame) { RebuildWindowMenu(frame); }

void CMainFrame::OnPluginFrameActivated(HWND) {
  CBrevanoApp* app = GetBrevanoApp();
  // While a modal dialog is up, activating a plug-in window does not change the main window or the
  // active song under it.
  if (!app || app->IsModalDialogActive()) return;
  app->SetMainWindow(this);
  MakeSongActive();
}

void CMainFrame::OnPluginOpen(UINT id) {
  CPluginManager* manager = SongPlugins(this);
  if (!manager) return;
  // Paints what is due in the frame first, so it does not stand half drawn while the plug-in
  // opens.
  UpdateWindow();
  manager->OpenPlugin(id - 500, TRUE);
  RebuildWindowMenu();
}

void CMainFrame::OnPluginShow(UINT id) {
  CPluginManager* manager = SongPlugins(this);
  CBrevanoApp* app = GetBrevanoApp();
  CPluginEnumrater* plugins = app ? app->GetPluginList() : nullptr;
  if (!manager || !plugins) return;
  if (POSITION open = FindOpenPlugin(id - 650)) {
    manager->ShowPlugin(open);  // a new frame when its last one closed
    RebuildWindowMenu();
    return;
  }
  const CPluginTable* entry = plugins->FindByIndex(id - 650);
  // Switching the song's audio mixer needs the audio client, which this program does not build.
  if (!entry || (entry->m_info.nativeType & kNativeMixer)) return;
  manager->OpenPlugin(id - 650, TRUE);
  RebuildWindowMenu();
}

void CMainFrame::OnPluginUnload(UINT id) {
  CPluginManager* manager = SongPlugins(this);
  if (POSITION open = manager ? FindOpenPlugin(id - 800) : nullptr) manager->ClosePlugin(open);
  RebuildWindowMenu();
}

void CMainFrame::OnPluginWindowItem(UINT id) {
  // The list is built afresh in the menu's order, and the item number indexes it. A number past
  // the end, as after a window has closed, does nothing.
  const std::vector<CPluginTable*> windows = PluginWindows();
  const size_t n = id - ID_PLUGIN_WINDOW_FIRST;
  if (n >= windows.size()) return;
  if (IPluginFrame* frames = GetPluginFrame()) frames->ActivatePluginWindow(windows[n]->m_info.window);
}

void CMainFrame::FillDefaultWindowMenu(CMenu* menu) {
  CBrevanoApp* app = GetBrevanoApp();
  CPluginEnumrater* plugins = app ? app->GetPluginList() : nullptr;
  if (!menu || !GetSong()) return;
  DWORD index = 0;
  for (POSITION p = plugins ? plugins->GetHeadPosition() : nullptr; p; ++index) {
    const PluginInfo& info = plugins->GetNext(p)->m_info;
    // Lists native plug-ins that have both window bits and are neither hidden nor mixers, as long
    // as their id fits the range. The skipped ones still advance the index, which keeps each id
    // equal to what LoadDefaultWindow computes.
    if ((info.type & (kTypeWindow | kTypeOpensWindow)) != (kTypeWindow | kTypeOpensWindow) || !info.nativeType ||
        (info.nativeType & (kNativeHidden | kNativeMixer)) || 33331 + index > 33458)
      continue;
    menu->AppendMenu(MF_STRING, 33331 + index, info.name);
  }
}

void CMainFrame::OnWindowOthers() {
  std::vector<std::string> names;
  for (CPluginTable* instance : PluginWindows()) names.push_back(instance->GetName().str());
  CWindowListDlg dialog(names, -1, this);
  // The choice goes as the numbered items go, so a window closed meanwhile chooses nothing.
  if (dialog.DoModal() == IDOK && dialog.Selection() >= 0)
    OnPluginWindowItem(ID_PLUGIN_WINDOW_FIRST + static_cast<UINT>(dialog.Selection()));
}

void CMainFrame::OnSongOthers() {
  CBrevanoApp* app = GetBrevanoApp();
  if (!app) return;
  std::vector<std::string> titles;
  int current = -1;
  for (int i = 0; i < app->GetSongCount(); ++i) {
    CMainFrame* frame = app->GetSongFrame(i);
    CSongDocument* doc = frame ? frame->GetSongDocument() : nullptr;
    // A song without a document still gets a blank line, so the line chosen in the dialog equals
    // the song's index.
    titles.push_back(doc ? doc->GetTitle().str() : std::string());
    if (frame == this) current = i;
  }
  CWindowListDlg dialog(titles, current, this);
  if (dialog.DoModal() == IDOK && dialog.Selection() >= 0)
    if (CMainFrame* chosen = app->GetSongFrame(dialog.Selection())) chosen->ActivateFrame();
}

namespace {
// Whether `popup` is `menu` or one of the popups under it.
bool MenuHolds(CMenu* menu, HMENU popup) {
  if (!menu || !menu->GetSafeHmenu()) return false;
  if (menu->GetSafeHmenu() == popup) return true;
  // GetSubMenu gives null for a plain item, and the first test above ends that branch of the
  // recursion.
  for (int i = 0; i < menu->GetMenuItemCount(); ++i)
    if (MenuHolds(menu->GetSubMenu(i), popup)) return true;
  return false;
}
}  // namespace

void CMainFrame::OnInitMenuPopup(CMenu* popup, UINT index, BOOL system) {
  // The base class comes first because it updates the items' enabled state, which the text changes
  // below must find already set.
  CFrameWnd::OnInitMenuPopup(popup, index, system);
  CMenu* bar = GetMenu();
  if (system || !popup) return;
  if (CMenu* window = bar ? bar->GetSubMenu(6) : nullptr; window && popup->m_hMenu == window->GetSafeHmenu())
    RebuildWindowMenu();
  // A plug-in popup is checked while a plug-in of its items has an open instance.
  for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
    CMenu* sub = popup->GetSubMenu(i);
    if (!sub) continue;
    bool holds = false, open = false;
    for (int j = 0; j < sub->GetMenuItemCount() && !open; ++j) {
      // An item that is itself a popup reports an id of -1, which lies outside the range and is
      // passed over.
      const UINT id = sub->GetMenuItemID(j);
      if (id < 650 || id > 778) continue;
      holds = true;
      open = FindOpenPlugin(id - 650) != nullptr;
    }
    // Popups that hold none of these ids keep the check state they had.
    if (holds) popup->CheckMenuItem(i, MF_BYPOSITION | (open ? MF_CHECKED : MF_UNCHECKED));
  }
  // The block area's context menu keeps its texts; the frame's own menus show each command's
  // key, and Undo and Redo name the step they would take back or do again.
  const CKeyAssign* keys = MenuHolds(&m_contextMenu, popup->GetSafeHmenu()) ? nullptr : AssignedKeys();
  if (!keys) return;
  for (UINT id : {57643u, 57644u}) {
    // The item is found by hand, because SetText changes the item at m_nIndex. When the search
    // runs to the end, this popup has no such command.
    CCmdUI item;
    item.m_pMenu = popup;
    item.m_nID = id;
    item.m_nIndexMax = static_cast<UINT>(popup->GetMenuItemCount());
    while (item.m_nIndex < item.m_nIndexMax && popup->GetMenuItemID(static_cast<int>(item.m_nIndex)) != id) ++item.m_nIndex;
    if (item.m_nIndex == item.m_nIndexMax) continue;
    std::string name;
    if (CBrevanoDoc* song = GetSong()) {
      CSongEdit read(song, 0);
      if (read.IsOpen()) id == 57643 ? song->GetUndoName(&name) : song->GetRedoName(&name);
    }
    CString text = id == 57643 ? "&Undo " : "&Redo ";
    text += name.c_str();
    // The new text keeps the state the update gave the item: a step to take back enables it.
    item.SetText(text);
  }
  // The key texts go on last, since SetText has just replaced the whole text of Undo and Redo.
  ShowMenuKeyTexts(popup, *keys);
}

// ---------------------------------------------------------------- dropped files

std::string CMainFrame::ImportedWaveFolder() {
  CBrevanoApp* app = GetBrevanoApp();
  return app && !app->Profile().recordFolder.empty() ? app->Profile().recordFolder : GetWaveFolder();
}

// Audio files are collected and imported together at the drop point, with MP3 files decoded to
// wave files first; one that fails to decode is left out. The first file of another kind is opened
// as a document instead and ends the drop: with a.wav followed by a song, the song is opened and
// a.wav is not imported.
void CMainFrame::DropFiles(const std::vector<std::string>& paths, POINT point) {
  CBrevanoApp* app = GetBrevanoApp();
  std::vector<std::string> audio;
  for (const std::string& path : paths) {
    const int kind = DroppedFileKind(path);
    if (kind == 1) {
      audio.push_back(path);
    } else if (kind == 2) {
      std::string wave;
      if (DecodeMp3ToWave(path, ImportedWaveFolder(), &wave)) audio.push_back(wave);
    } else {
      audio.clear();
      if (app) app->OpenFromUser(path.c_str());
      break;
    }
  }
  if (!audio.empty()) BlockArea().ImportAudioAt(audio, point);
  if (app && app->m_pMainWnd) app->m_pMainWnd->SetForegroundWindow();
}

void CMainFrame::OnDropFiles(HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The queried length leaves out the closing zero, so one more character is reserved for it,
    // and the resize below trims it off again.
    std::string path(DragQueryFile(drop, i, nullptr, 0) + 1, '\0');
    path.resize(DragQueryFile(drop, i, path.data(), static_cast<UINT>(path.size())));
    paths.push_back(path);
  }
  POINT point{0, 0};
  DragQueryPoint(drop, &point);
  // Releases the drop handle, so it must follow the last query on it. DropFiles works from the
  // copied paths and point.
  DragFinish(drop);
  DropFiles(paths, point);
}
