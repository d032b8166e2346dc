/*
 * Implements the cells of a track list: a column turns a TrackData record into text or a drawn
 * switch, offers a popup menu or an in-place editor, and puts the user's choice into effect. A
 * menu click runs from OnClick through ClickMenu, which builds the items, to ApplyChoice, which
 * decodes the chosen id; typed text runs from BeginEdit through EndEdit to ApplyText. Where a
 * value lives outside the track record, as in the mixer, the plug-in slots or the tone generator
 * records, ApplyChoice makes the change there and returns FALSE so that the record is left alone.
 * The columns share one editor and one pair of spin arrows, so a new click or edit first ends the
 * open one. The last functions build the default column set and keep its order and widths in the
 * application profile.
 */
#include "main/trackwin/TrkColumns.h"
#include "main/trackwin/ResBitmap.h"
#include "main/trackwin/TrkParamView.h"

#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "framework/ui/TimeEdit.h"
#include "framework/ui/VoiceListDlg.h"
#include "interfaces/Database.h"
#include "interfaces/TrackWindowHost.h"
#include "main/host/EventConversion.h"
#include "main/host/PluginEnumrater.h"
#include "main/host/PluginManager.h"
#include "main/appstate/SongEdit.h"
#include "main/appstate/SystemStore.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/PortMap.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Edit.h"
#include "platform/afx/ui/FrameWnd.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/Wnd.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {
// Null means that no cell is being edited. BeginEdit stores the editor here only once its window
// exists, and EndInPlaceEdit destroys the window and deletes the object.
CFontEdit* g_editor = nullptr;
// Can be null while g_editor is set. The arrows call back into the column that opened the edit, so
// the edit has to end before that column is deleted.
CTrkSpinButton* g_spin = nullptr;

void Frame3d(CDC* dc, const CRect& r, COLORREF topLeft, COLORREF bottomRight) {
  dc->Draw3dRect(&r, topLeft, bottomRight);
}

// Reads a decimal integer the way the edits do: leading blanks and a sign, digits up to the
// first other character; nothing readable is 0.
long ReadNumber(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

// Runs `change` on every track after the conductor track inside one named edit; each record is
// written back with all fields or the head only.
BOOL ForEveryTrack(CBrevanoDoc* song, bool headOnly, const std::function<void(TrackData&)>& change) {
  if (!song) return FALSE;
  CSongEdit edit(song, 1, "Change Track Parameter");
  if (!edit.IsOpen()) return FALSE;
  POSITION p = song->Tracks().GetHeadPosition();
  // The first list entry is the conductor track, so it is stepped over. With no track behind it
  // the loop does nothing and the result is still TRUE.
  if (p) song->Tracks().GetNext(p);
  while (p) {
    // GetNextTrackData moves p on to the next track, so the position is kept here for writing this
    // record back.
    POSITION track = p;
    TrackData data;
    song->GetNextTrackData(&p, &data);
    change(data);
    song->SetTrackData(track, &data, headOnly ? FALSE : TRUE);
  }
  return TRUE;
}
}  // namespace

// When the resource string cannot be loaded, standIn is returned, so a message still has text to
// show.
std::string ColumnString(UINT id, const char* standIn) {
  CString text;
  return text.LoadString(id) ? text.str() : std::string(standIn);
}

// Changes its cell argument: the bottom pixel row goes to a separator line, and the rectangle
// handed back is one row shorter. For a cell from y 0 to 20 the line lies at y 19, and the fill
// and the 3D frame stay within 0 to 19.
void CTrkColumn::DrawFrame(CDC* dc, CRect& cell, int flags) const {
  dc->MoveTo(cell.left, cell.bottom - 1);
  dc->LineTo(cell.right, cell.bottom - 1);
  cell.bottom -= 1;
  if (flags & kCellSelected) {
    dc->FillSolidRect(&cell, RGB(45, 185, 160));
    Frame3d(dc, cell, RGB(69, 218, 191), RGB(22, 137, 116));
  } else {
    Frame3d(dc, cell, RGB(219, 219, 219), RGB(140, 142, 158));
  }
}

void CTrkColumn::Draw(CDC* dc, int x, int y, int h, const TrackData& data, int flags) const {
  CRect cell(x, y, x + m_width, y + h);
  // DrawFrame shortens the rectangle it gets, so it works on a copy; the text below is still
  // placed within the full cell.
  CRect framed = cell;
  if (flags & kCellFrame) DrawFrame(dc, framed, flags);
  if (flags & kCellSelected) dc->SetTextColor(RGB(255, 255, 255));
  const std::string text = GetText(data);
  CRect measure = framed;
  // DT_CALCRECT draws nothing but overwrites the rectangle with the size of the text, which is why
  // it gets a copy of its own.
  dc->DrawText(text.c_str(), -1, &measure, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  CRect target = cell;
  UINT align = DT_CENTER;
  // Text at least as wide as the column starts 2 pixels from the left edge, so its beginning stays
  // readable and DT_END_ELLIPSIS shortens the end. Narrower text is centred: in a column 50 wide,
  // text of 49 is centred and text of 50 goes left.
  if (measure.Width() >= m_width) {
    align = DT_LEFT;
    target.left += 2;
  }
  dc->DrawText(text.c_str(), -1, &target, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  // The colour is set to black and not to what it was before, so a caller's own text colour does
  // not survive a selected cell.
  if (flags & kCellSelected) dc->SetTextColor(RGB(0, 0, 0));
}

// A group row gets the bare frame without text. The selected bit is masked out, so the frame has
// its plain colours even when the row is selected.
void CTrkColumn::DrawGroup(CDC* dc, int x, int y, int h, const std::vector<TrackData>&, int flags) const {
  if (!(flags & kCellFrame)) return;
  CRect cell(x, y, x + m_width, y + h);
  DrawFrame(dc, cell, flags & ~kCellSelected);
}

// Takes client coordinates and dereferences data without a test, so data must not be null. An
// empty item list means that the cell has no menu. Because 0 is what a dismissed menu yields, no
// item that can be chosen may have the id 0.
BOOL CTrkColumn::OnClick(CWnd* wnd, int x, int y, TrackData* data) {
  EndInPlaceEdit();
  const auto items = ClickMenu(*data);
  if (items.empty() || !wnd) return FALSE;
  CMenu menu;
  // The lambda is held in a std::function so that it can call itself for nested item lists.
  std::function<bool(CMenu&, const std::vector<ColumnMenuItem>&)> fill = [&](CMenu& into, const auto& list) {
    for (const auto& item : list) {
      const UINT state = (item.checked ? MF_CHECKED : 0) | (item.enabled ? 0 : MF_GRAYED);
      // Submenu headings have the id 0 as well, so only an entry that also lacks text and
      // sub-items counts as a separator.
      if (item.items.empty() && item.id == 0 && item.text.empty()) {
        into.AppendMenu(MF_SEPARATOR, 0, nullptr);
        continue;
      }
      if (item.items.empty()) {
        into.AppendMenu(MF_STRING | state | (item.columnBreak ? MF_MENUBARBREAK : 0), item.id, item.text.c_str());
        continue;
      }
      // The menu a submenu joins owns it from then on.
      CMenu sub;
      if (!sub.CreatePopupMenu() || !fill(sub, item.items)) return false;
      into.AppendMenu(MF_POPUP | state, reinterpret_cast<UINT_PTR>(sub.Detach()), item.text.c_str());
    }
    return true;
  };
  // A CMenu leaves its menu alive; this one lives only for the click.
  if (!menu.CreatePopupMenu()) return FALSE;
  if (!fill(menu, items)) {
    menu.DestroyMenu();
    return FALSE;
  }
  CPoint p(x, y);
  wnd->ClientToScreen(&p);
  // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed, instead of
  // posting a command message. The position has to be in screen coordinates, hence the conversion
  // before it.
  const UINT chosen = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, p.x, p.y, wnd));
  menu.DestroyMenu();
  return chosen ? ApplyChoice(chosen, data) : FALSE;
}

CEdit* CTrkColumn::InPlaceEditor() { return g_editor; }

// Has to be asked before EndEdit or EndInPlaceEdit runs: both drop the editor and its last key
// with it, and the answer is then false.
bool CTrkColumn::InPlaceEditCancelled() { return g_editor && g_editor->m_lastKey == VK_ESCAPE; }

CSpinButtonCtrl* CTrkColumn::InPlaceSpin() { return g_spin; }

// Each pointer is cleared before its window is destroyed, because DestroyWindow sends messages,
// such as the loss of focus, while it runs. If one of them leads back here, the nested call finds
// null and nothing is deleted twice. For the same reason g_editor is read only after the arrows
// are gone.
void CTrkColumn::EndInPlaceEdit() {
  CTrkSpinButton* spin = g_spin;
  g_spin = nullptr;
  if (spin) {
    if (spin->GetSafeHwnd()) spin->DestroyWindow();
    delete spin;
  }
  CEdit* editor = g_editor;
  g_editor = nullptr;
  if (editor) {
    if (editor->GetSafeHwnd()) editor->DestroyWindow();
    delete editor;
  }
}

// Handles the notification the arrows send before a step takes effect; other messages go to the
// base class.
BOOL CTrkSpinButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
  if (message != WM_NOTIFY || !nm || nm->hdr.code != UDN_DELTAPOS)
    return CSpinButtonCtrl::OnChildNotify(message, wParam, lParam, result);
  // iPos is the position before the step and iDelta the proposed change, so the column has to add
  // the two to get the new value.
  if (m_column) m_column->OnSpinDelta(nm->iPos, nm->iDelta);
  // The arrows never keep the focus: typing and Return go on in the cell's editor.
  if (g_editor && g_editor->GetSafeHwnd()) g_editor->SetFocus();
  if (result) *result = 0;  // the step is taken
  return TRUE;
}

// FALSE means that no editor was opened, because the column does not edit text, there is no
// parent, or the window could not be made. The editor takes id and the arrows id + 1, so the
// caller has to keep both numbers free in the parent.
BOOL CTrkColumn::BeginEdit(CWnd* parent, const CRect& cell, const TrackData& data, UINT id, CFont* font) {
  EndInPlaceEdit();
  if (!EditsText() || !parent) return FALSE;
  // Enter, Escape and the up and down arrows end the edit: the focus goes back to the pane.
  auto* editor = new CFontEdit;
  if (!CreateEditWithFont(editor, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, cell, parent, id, font)) {
    delete editor;
    return FALSE;
  }
  editor->SetWindowText(GetText(data).c_str());
  // The whole text is selected, so that the first key typed replaces the old value.
  editor->SetSel(0, -1);
  g_editor = editor;
  // The arrows sit at the cell's right; an edit goes on without them when they cannot be made.
  SpinRange range;
  if (Spins(data, &range)) {
    auto* spin = new CTrkSpinButton(this);
    if (spin->Create(WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | range.styles, cell, parent, id + 1)) {
      spin->SetBuddy(editor);
      // The range goes in before the position, because the control clamps a position to the range
      // it has at that moment. With the default range a start value such as -37 would be lost.
      spin->SetRange32(range.lower, range.upper);
      spin->SetPos(range.pos);
      g_spin = spin;
    } else {
      delete spin;
    }
  }
  return TRUE;
}

// FALSE means only that no edit was open. A cancelled edit returns TRUE with data untouched, and
// the result of ApplyText is not passed on, so the return value does not tell whether the record
// changed.
BOOL CTrkColumn::EndEdit(TrackData* data, bool cancelled) {
  if (!g_editor) return FALSE;
  CString text;
  // The text has to be fetched before EndInPlaceEdit, which destroys the window that holds it.
  g_editor->GetWindowText(text);
  const std::string value = text.str();
  EndInPlaceEdit();
  if (cancelled) return TRUE;
  ApplyText(value, data);
  return TRUE;
}

// ---- Tone generator ----

namespace {
using ToneId = std::array<DWORD, 4>;

// The records lie one after another, four words per channel: channel 9 takes words 36 to 39. The
// channel is not tested here, so callers must keep it within 0 to 15.
ToneId RecordAt(const DWORD* records, unsigned channel) {
  ToneId id{};
  std::copy(records + 4 * channel, records + 4 * channel + 4, id.begin());
  return id;
}

// One channel's identifier; for all channels channel 0's when all sixteen agree, else none.
bool ChannelTone(const DWORD* records, DWORD channel, ToneId* out) {
  // 0xFFFFFFFF stands for all channels; other numbers above 15 are refused. On failure *out keeps
  // its old content, so callers clear it beforehand when they go on to use it.
  if (channel != 0xFFFFFFFF) {
    if (channel > 15) return false;
    *out = RecordAt(records, channel);
    return true;
  }
  const ToneId first = RecordAt(records, 0);
  for (unsigned c = 1; c < 16; ++c)
    if (RecordAt(records, c) != first) return false;
  *out = first;
  return true;
}
}  // namespace

// A port map set on the column takes precedence over the application's. The result is null when
// the application object does not offer the interface, so callers have to test it; Store follows
// the same pattern.
CMidiPortMap* CTrkToneGenColumn::AppPorts() const {
  if (m_appPorts) return m_appPorts;
  auto* app = dynamic_cast<ITrackWindowApp*>(AfxGetApp());
  return app ? app->GetOutputPorts() : nullptr;
}

CSystemStore* CTrkToneGenColumn::Store() const {
  if (m_store) return m_store;
  auto* app = dynamic_cast<ITrackWindowApp*>(AfxGetApp());
  return app ? app->GetSystemStore() : nullptr;
}

// Refills the model lists from the application, or leaves them as they were set when m_followApp
// is off. The set-up files are asked for only when a menu is built, not each time a cell is read.
// Menu ids are positions in m_models, so ApplyChoice relies on the list still being the one that
// ClickMenu used.
void CTrkToneGenColumn::FollowApp(bool withFiles) const {
  if (!m_followApp) return;
  auto* app = dynamic_cast<IToneGenSource*>(AfxGetApp());
  m_models.clear();
  m_detailModels.clear();
  if (withFiles) m_setupFiles.reset();
  if (app) app->GetToneGenModels(&m_models, &m_detailModels, withFiles ? &m_setupFiles : nullptr);
}

std::string CTrkToneGenColumn::GetText(const TrackData& data) const {
  FollowApp(false);
  CMidiPortMap* map = m_song ? m_song->GetOutputPortMap() : nullptr;
  const CMidiPort* port = map && data.type == TRACK_MIDI ? map->Lookup(static_cast<WORD>(data.port)) : nullptr;
  ToneId id{};
  // The cell stays empty for a track that is not MIDI, for an unknown port, and for an all-channel
  // track whose channels disagree.
  if (!port || !ChannelTone(port->m_data.channels[0], data.channel, &id)) return "";
  for (const ToneGenModel& m : m_models)
    if (m.id == id) return m.name;
  return "";
}

bool CTrkToneGenColumn::Target(const TrackData& data, DWORD** records, std::string* deviceName,
                               DWORD* synthId) const {
  // The song's port only tells which records are meant; the ones to change belong to the
  // application's port map or to the system store. A device port is matched by name without regard
  // to case and fills deviceName, a VST instrument is matched by its unique id and fills synthId.
  // The outputs are written only on success, and callers tell the two cases apart by whether
  // deviceName is empty.
  CMidiPortMap* map = m_song ? m_song->GetOutputPortMap() : nullptr;
  const CMidiPort* port = map && data.type == TRACK_MIDI ? map->Lookup(static_cast<WORD>(data.port)) : nullptr;
  if (!port) return false;
  if (port->m_data.type == PORT_DEVICE) {
    CMidiPortMap* app = AppPorts();
    if (!app) return false;
    for (const auto& kv : app->Ports()) {
      CMidiPort* p = kv.second;
      if (p->m_data.type != PORT_DEVICE || strcasecmp(p->m_data.name.c_str(), port->m_data.name.c_str()) != 0)
        continue;
      *records = p->m_data.channels[0];
      *deviceName = p->m_data.name;
      return true;
    }
    return false;
  }
  if (port->m_data.pluginKind != kSoftSynthVst) return false;
  CSystemStore* store = Store();
  if (!store) return false;
  for (SoftSynthTGEntry& e : store->m_softSynths) {
    if (e.UniqueId() != port->m_data.pluginId.Data1) continue;
    *records = e.channels[0].data();
    *synthId = e.UniqueId();
    return true;
  }
  return false;
}

std::vector<ColumnMenuItem> CTrkToneGenColumn::ClickMenu(const TrackData& data) const {
  DWORD* records = nullptr;
  std::string device;
  DWORD synth = 0;
  if (!Target(data, &records, &device, &synth)) return {};
  FollowApp(true);
  ToneId current{};
  // The result is ignored on purpose: when the channels disagree, current stays cleared and the
  // test below leaves all models unchecked.
  ChannelTone(records, data.channel, &current);
  std::vector<ColumnMenuItem> groups;
  m_fileItems.clear();
  for (size_t n = 0; n < m_models.size(); ++n) {
    const ToneGenModel& m = m_models[n];
    const std::string group = m.group.empty() ? "Others" : m.group;
    auto g = std::find_if(groups.begin(), groups.end(), [&](const ColumnMenuItem& i) { return i.text == group; });
    // Inserting can move the vector's storage, so g is taken from the return value of insert.
    if (g == groups.end()) g = groups.insert(groups.end(), ColumnMenuItem{0, group});
    const bool chosen = current != ToneId{} && m.id == current;
    ColumnMenuItem item{static_cast<UINT>(n + 1), m.name, chosen};
    if (m_setupFiles && std::find(m_detailModels.begin(), m_detailModels.end(), m.id) != m_detailModels.end()) {
      std::string currentFile;
      for (const std::string& file : m_setupFiles->List(m.id, &currentFile)) {
        // File ids continue after the model ids. With 5 models the models have 1 to 5 and the
        // first file has 6; ApplyChoice computes 6 - 5 - 1 = 0 and finds entry 0 of m_fileItems.
        const size_t id = m_models.size() + 1 + m_fileItems.size();
        // An id that reached kNoModel would be taken for the "---" item, so the remaining files
        // are left out.
        if (id >= kNoModel) break;
        item.items.push_back({static_cast<UINT>(id), file, chosen && strcasecmp(file.c_str(), currentFile.c_str()) == 0});
        m_fileItems.emplace_back(n, file);
      }
    }
    g->items.push_back(std::move(item));
    if (chosen) g->checked = true;
  }
  groups.push_back({kNoModel, "---"});
  return groups;
}

// Decodes the id and finds the target before it changes anything, so a refused choice leaves no
// trace. kNoModel leaves chosen cleared, and that cleared identifier is then written like any
// other. It uses m_fileItems as the last ClickMenu call filled it.
BOOL CTrkToneGenColumn::ApplyChoice(UINT id, TrackData* data) {
  ToneId chosen{};
  const std::string* setupFile = nullptr;
  if (id > m_models.size() && id != kNoModel) {
    const size_t file = id - m_models.size() - 1;
    if (file >= m_fileItems.size() || !m_setupFiles) return FALSE;
    chosen = m_models[m_fileItems[file].first].id;
    setupFile = &m_fileItems[file].second;
  } else if (id != kNoModel) {
    if (id < 1) return FALSE;
    chosen = m_models[id - 1].id;
  }
  DWORD* records = nullptr;
  std::string device;
  DWORD synth = 0;
  if (!Target(*data, &records, &device, &synth)) return FALSE;
  const bool all = data->channel == 0xFFFFFFFF;
  if (!all && data->channel > 15) return FALSE;
  // Comes after the checks, so that no set-up file is chosen for a model that is then not
  // assigned.
  if (setupFile) m_setupFiles->Choose(chosen, *setupFile);
  for (unsigned c = 0; c < 16; ++c)
    if (all || c == data->channel) std::copy(chosen.begin(), chosen.end(), records + 4 * c);
  CSystemStore* store = Store();
  if (store && !device.empty()) {
    auto entry = std::find_if(store->m_toneMap.begin(), store->m_toneMap.end(),
                              [&](const ToneMapEntry& e) { return e.port == device; });
    // A new entry takes over all sixteen channels, which already contain the change made above; an
    // existing entry is altered only in the channels the track uses.
    if (entry == store->m_toneMap.end()) {
      ToneMapEntry made;
      made.port = device;
      for (unsigned c = 0; c < 16; ++c) made.channels.push_back(RecordAt(records, c));
      store->m_toneMap.push_back(std::move(made));
    } else {
      for (unsigned c = 0; c < 16; ++c)
        if (all || c == data->channel) entry->SetChannel(static_cast<int>(c), chosen);
    }
  }
  if (auto* app = dynamic_cast<ITrackWindowApp*>(AfxGetApp())) {
    CSongRegistry* songs = app->GetSongs();
    // The records changed above are shared, so the songs in the registry take them over, not just
    // this column's. An empty device name means that a software instrument was changed, which
    // calls for binding the instrument ports; otherwise the port maps are updated.
    for (auto p = songs->GetFirstSongPosition(); !songs->IsEnd(p);) {
      CBrevanoDoc* song = songs->GetNextSongDoc(p);
      if (!song) continue;
      if (device.empty()) song->BindInstrumentPorts();
      else song->UpdatePortMaps();
    }
  }
  if (store) store->SaveToneMaps();
  // Another set-up file names the model's voices otherwise: the track's voice is asked again.
  if (setupFile && m_song) {
    CSongEdit read(m_song, 0);
    if (read.IsOpen())
      if (CTrkParamView* view = MainParamView()) view->ShowTrackInInformation(m_song->GetCurrentTrack());
  }
  // The track record stays as it is.
  return FALSE;
}

CTrkParamView* CTrkToneGenColumn::MainParamView() {
  // The main window's views lie in its splitter, the track-parameter view its first pane.
  CWnd* wnd = AfxGetMainWnd();
  // Looks at the main window and then at no more than two windows below it, each the first pane
  // found inside the one before.
  for (int depth = 0; wnd && depth < 3; ++depth) {
    if (auto* view = dynamic_cast<CTrkParamView*>(wnd)) return view;
    wnd = wnd->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
  }
  return nullptr;
}

// ---- Port ----

namespace {
// The item that leaves a track without a port.
constexpr UINT kNoPortItem = 0xFFFF;

// The user's position of an output device; -1 (listed first) without the application's order.
int OutputPosition(DWORD device) {
  const auto* app = dynamic_cast<ITrackWindowApp*>(AfxGetApp());
  return app ? app->GetPortOrder(1, static_cast<int>(device)) : -1;
}
}  // namespace

// An empty string covers no song, no port map and no such port alike; GetText turns it into dashes
// and ClickMenu into an empty menu.
std::string CTrkPortColumn::AudioPortName(DWORD port) const {
  CAudioPortMap* map = m_song ? m_song->GetAudioPortMap(0) : nullptr;
  AudioPortData data;
  return map && map->GetPortByIndex(port, &data) ? data.name : std::string();
}

std::string CTrkPortColumn::GetText(const TrackData& data) const {
  if (data.type == TRACK_AUDIO) {
    const std::string name = AudioPortName(data.port);
    return name.empty() ? "----" : name;
  }
  if (data.type != TRACK_MIDI) return "----";
  // A port that is closed or gone plays nothing: its name would say otherwise.
  CMidiPortMap* map = m_song ? m_song->GetOutputPortMap() : nullptr;
  MidiPortData port;
  if (map && map->GetPortData(static_cast<WORD>(data.port), &port) && port.present && port.open)
    return FormatPortDisplayName(port);
  return "----";
}

// For MIDI tracks the item ids are the port map's own keys, while audio ids are the port number
// plus 1. ApplyChoice undoes this by the track's type, so the type must not change between the two
// calls.
std::vector<ColumnMenuItem> CTrkPortColumn::ClickMenu(const TrackData& data) const {
  std::vector<ColumnMenuItem> items;
  if (data.type == TRACK_AUDIO) {
    // The items count from 1 so that no port (-1) has one.
    const std::string name = AudioPortName(kAudioPort);
    if (name.empty()) return items;
    items.push_back({kAudioPort + 1, name, data.port == kAudioPort});
    items.push_back({kNoPortItem, "---"});
    return items;
  }
  CMidiPortMap* map = m_song ? m_song->GetOutputPortMap() : nullptr;
  if (data.type != TRACK_MIDI || !map) return items;
  // The devices in the user's order, then the instruments by number; the ports the song knows
  // no instrument behind (the audio mixer's automation ports, say) wait in a submenu at the end.
  std::vector<std::pair<int, ColumnMenuItem>> devices;
  std::vector<ColumnMenuItem> instruments;
  ColumnMenuItem automation{0, "Automation"};
  for (const auto& [key, port] : map->Ports()) {
    if (!port->IsUsable(0xFFFFFFFF)) continue;
    const MidiPortData& d = port->m_data;
    const bool current = key == data.port;
    if (d.type == PORT_DEVICE) {
      devices.emplace_back(OutputPosition(d.device), ColumnMenuItem{key, d.name, current});
    } else if (d.pluginKind) {
      instruments.push_back({key, FormatPortDisplayName(d), current});
    } else {
      automation.items.push_back({key, FormatPortDisplayName(d), current});
      automation.checked = automation.checked || current;
    }
  }
  // A stable sort keeps the port map's order among devices with the same position, as when all of
  // them get -1.
  std::stable_sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& device : devices) items.push_back(std::move(device.second));
  items.insert(items.end(), instruments.begin(), instruments.end());
  items.push_back({kNoPortItem, "---"});
  if (!automation.items.empty()) items.push_back(std::move(automation));
  return items;
}

BOOL CTrkPortColumn::ApplyChoice(UINT id, TrackData* data) {
  // "No port" is stored differently by type: the item 0xFFFF becomes 0xFFFFFFFF for an audio track
  // and 0 for a MIDI track. An audio id of 1 becomes port 0.
  DWORD port = id;
  if (data->type == TRACK_AUDIO) port = id == kNoPortItem ? 0xFFFFFFFF : id - 1;
  else if (id == kNoPortItem) port = 0;
  // Choosing the port the track already has reports no change, so the caller has nothing to write.
  if (data->port == port) return FALSE;
  data->port = port;
  return TRUE;
}

// ---- The audio port's channels ----

const MixerChannelRecord* AudioChannelTable::Of(const TrackData& data) const {
  // The unsigned comparison also refuses the channel value 0xFFFFFFFF. The pointer returned points
  // into this table, so the table has to stay alive while the record is used.
  if (data.port != kAudioPort || data.channel >= channels.size()) return nullptr;
  return &channels[data.channel];
}

// Reads channel after channel until the song has no more, so the size of the list is also the
// number of channels. Without a song the list is empty and lookups in it give null.
AudioChannelTable ReadAudioChannels(CBrevanoDoc* song) {
  AudioChannelTable table;
  if (!song) return table;
  MixerChannelRecord r{};
  for (unsigned c = 0; song->GetMixerChannel(static_cast<int>(kAudioPort), c, &r); ++c) table.channels.push_back(r);
  return table;
}

// The channel counts from 0. The song is refreshed only after the mixer has accepted the setting;
// without a mixer, or when it refuses, the result is FALSE and nothing is refreshed.
BOOL SendMixerSetting(CBrevanoDoc* song, int channel, int key, DWORD value, DWORD format) {
  IMPMixerClient* mixer = song ? song->GetMixerClient() : nullptr;
  if (!mixer) return FALSE;
  const DWORD record[2] = {value, format};
  if (FAILED(mixer->SetChannel(channel, key, record))) return FALSE;
  song->RefreshMixerChannel(-1);
  return TRUE;
}

namespace {
std::string PairText(unsigned first) {
  char text[24];
  std::snprintf(text, sizeof text, "%u+%u", first, first + 1);
  return text;
}
}  // namespace

// ---- Channel ----

std::string CTrkChannelColumn::GetText(const TrackData& data) const {
  // Channels are stored from 0 and shown from 1. For a paired channel the lowest bit is dropped
  // first: both 2 and 3 give 2, plus 1 makes 3, and PairText shows "3+4".
  if (data.type == TRACK_AUDIO) {
    const AudioChannelTable table = ReadAudioChannels(m_song);
    const MixerChannelRecord* r = table.Of(data);
    if (!r) return "";
    // Both halves of a pair show the pair, odd channel first.
    if (AudioChannelTable::IsPaired(*r)) return PairText((data.channel & ~1u) + 1);
    return std::to_string(data.channel + 1);
  }
  if (data.channel == 0xFFFFFFFF) return "All";
  return std::to_string(data.channel + 1);
}

std::vector<ColumnMenuItem> CTrkChannelColumn::AudioChannelItems(const AudioChannelTable& table, DWORD current) {
  std::vector<ColumnMenuItem> items;
  const unsigned n = static_cast<unsigned>(table.channels.size());
  const bool pairedNow = current < n && AudioChannelTable::IsPaired(table.channels[current]);
  // Single channels have their number as id, pairs the odd number plus 0x8000. For stored channels
  // 2 and 3 alike, current | 1 gives 3, so the item "3+4" is checked whichever half the track
  // uses.
  const UINT checked = pairedNow ? (current | 1u) + 0x8000 : current + 1;
  // Mode 1 lists single channels, mode 2 pairs and mode 3 both; any other mode gives an empty
  // list. In mode 3 a channel that takes stereo is left out of the single ones.
  if (table.mode == 1 || table.mode == 3) {
    for (unsigned c = 0; c < n; ++c) {
      if (table.mode == 3 && AudioChannelTable::TakesStereo(table.channels[c])) continue;
      ColumnMenuItem item{c + 1, std::to_string(c + 1), c + 1 == checked};
      // A new menu column begins before the 33rd item, the 65th and so on; the test for an empty
      // list keeps the break away from the first one.
      item.columnBreak = !items.empty() && items.size() % 32 == 0;
      items.push_back(item);
    }
  }
  if (table.mode == 2 || table.mode == 3) {
    // Pairs start at the odd channel numbers and both halves lie inside the port.
    for (unsigned j = 1; j + 1 <= n; j += 2) {
      ColumnMenuItem item{j + 0x8000, PairText(j), j + 0x8000 == checked};
      item.columnBreak = items.size() % 32 == 0;
      items.push_back(item);
    }
  }
  return items;
}

std::vector<ColumnMenuItem> CTrkChannelColumn::ClickMenu(const TrackData& data) const {
  if (data.type == TRACK_AUDIO) {
    if (data.port != kAudioPort) return {};
    return AudioChannelItems(ReadAudioChannels(m_song), data.channel);
  }
  std::vector<ColumnMenuItem> items;
  // Ids 1 to 16 are the channel numbers and 17 is "All", which the record stores as 0xFFFFFFFF.
  // Starting at 1 keeps 0 free for a dismissed menu.
  for (UINT c = 0; c < 16; ++c) items.push_back({1 + c, std::to_string(c + 1), data.channel == c});
  items.push_back({17, "All", data.channel == 0xFFFFFFFF});
  return items;
}

BOOL CTrkChannelColumn::ApplyChoice(UINT id, TrackData* data) {
  DWORD channel = 0;
  if (data->type == TRACK_AUDIO) {
    const AudioChannelTable table = ReadAudioChannels(m_song);
    // Bit 0x8000 marks a pair: id 0x8003 gives number 3, stored channel 2, with the join setting
    // 1. Id 3 leads to the same channel with the join setting 0.
    const bool pair = (id & 0x8000) != 0;
    const UINT number = pair ? id - 0x8000 : id;
    if (data->port != kAudioPort || number < 1 || number > table.channels.size()) return FALSE;
    channel = number - 1;
    // Sent before the channels are compared, because going from "3" to "3+4" alters only the mixer
    // setting. The channel is then the same and the result is FALSE although the mixer was
    // changed.
    SendMixerSetting(m_song, static_cast<int>(channel), MIXER_SET_JOIN, pair ? 1 : 0, 4);
  } else {
    if (id < 1 || id > 17) return FALSE;
    channel = id == 17 ? 0xFFFFFFFF : id - 1;
  }
  if (channel == data->channel) return FALSE;
  data->channel = channel;
  return TRUE;
}

// ---- Input ----

std::string CTrkInputColumn::GetText(const TrackData& data) const {
  if (data.type != TRACK_AUDIO) return "";
  const AudioChannelTable table = ReadAudioChannels(m_song);
  const MixerChannelRecord* r = table.Of(data);
  CAudioPortMap* inputs = m_song ? m_song->GetAudioPortMap(1) : nullptr;
  AudioPortData input;
  if (!r || !inputs || !inputs->GetPortByIndex(r->words[0], &input)) return "---";
  // words[0] holds the input's number counted from 0. A stereo channel shows the pair around it: 2
  // and 3 both give 3 and 4, hence "3/4" and the name. A mono channel with 2 shows "3". A name too
  // long for the buffer is cut off.
  const DWORD n = r->words[0];
  char text[160];
  if (AudioChannelTable::TakesStereo(*r))
    std::snprintf(text, sizeof text, "%u/%u %s", static_cast<unsigned>(n | 1), static_cast<unsigned>((n & ~1u) + 2),
                  input.name.c_str());
  else
    std::snprintf(text, sizeof text, "%u %s", static_cast<unsigned>(n + 1), input.name.c_str());
  return text;
}

std::vector<ColumnMenuItem> CTrkInputColumn::InputItems(const CAudioPortMap* inputs, const MixerChannelRecord& channel,
                                                        const MixerChannelRecord& evenChannel) {
  // A stereo input is kept with the even channel of a pair, so the caller passes that channel's
  // record too. It is used only to find the checked pair; whether pairs are offered depends on the
  // track's own channel.
  std::vector<ColumnMenuItem> items;
  if (!inputs) return items;
  // Present inputs grouped by name (the first of a group names it), each group by number.
  std::vector<std::vector<AudioPortData>> groups;
  for (const auto& kv : inputs->Ports()) {
    const AudioPortData& d = kv.second->m_data;
    if (!d.present || !d.open) continue;
    auto g = std::find_if(groups.begin(), groups.end(),
                          [&](const auto& group) { return strcasecmp(group.front().name.c_str(), d.name.c_str()) == 0; });
    if (g == groups.end()) groups.push_back({d});
    else g->push_back(d);
  }
  const bool stereoNow = AudioChannelTable::TakesStereo(channel);
  // Must follow the same numbering as the ids below. An even channel set to input 2 gives 3 +
  // 0x8000, the id of the pair that starts at index 2.
  const UINT checked = stereoNow ? evenChannel.words[0] + 1 + 0x8000 : channel.words[0] + 1;
  char text[160];
  for (auto& group : groups) {
    std::stable_sort(group.begin(), group.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    for (const AudioPortData& d : group) {
      std::snprintf(text, sizeof text, "%u %s", static_cast<unsigned>(d.index + 1), d.name.c_str());
      items.push_back({d.index + 1, text, d.index + 1 == checked});
    }
    // Input pairs are offered only when the mixer channel itself is paired; otherwise the group
    // ends with its single inputs.
    if (!AudioChannelTable::IsPaired(channel)) continue;
    // Neighbours in the sorted group form the pairs, whatever their numbers. Indexes 0, 1, 4 and 5
    // give "1/2" and "5/6", and a last input without a partner is left out.
    for (size_t i = 0; i + 1 < group.size(); i += 2) {
      std::snprintf(text, sizeof text, "%u/%u %s", static_cast<unsigned>(group[i].index + 1),
                    static_cast<unsigned>(group[i + 1].index + 1), group[i].name.c_str());
      const UINT id = group[i].index + 1 + 0x8000;
      items.push_back({id, text, id == checked});
    }
  }
  return items;
}

std::vector<ColumnMenuItem> CTrkInputColumn::ClickMenu(const TrackData& data) const {
  if (data.type != TRACK_AUDIO || !m_song || !m_song->GetMixerClient()) return {};
  const AudioChannelTable table = ReadAudioChannels(m_song);
  const MixerChannelRecord* r = table.Of(data);
  if (!r) return {};
  // The even channel's index is never above the track's own, which Of has already found to be
  // inside the table.
  return InputItems(m_song->GetAudioPortMap(1), *r, table.channels[data.channel & ~1u]);
}

BOOL CTrkInputColumn::ApplyChoice(UINT id, TrackData* data) {
  if (data->type != TRACK_AUDIO || data->port != kAudioPort || !id) return FALSE;
  const int c = static_cast<int>(data->channel);
  // Undoes the numbering of InputItems: 0x8003 sends input 2 with format 2 to the even channel of
  // the pair, while 3 sends input 2 with format 1 to the track's own channel.
  if (id & 0x8000) SendMixerSetting(m_song, c & ~1, MIXER_SET_INPUT, id - 0x8000 - 1, 2);
  else SendMixerSetting(m_song, c, MIXER_SET_INPUT, id - 1, 1);
  return FALSE;  // the track record stays as it is
}

// ---- Mono or stereo ----

int CTrkStereoColumn::StereoIndex(const TrackData& data) const {
  // The result -1 means that the track has no record among the audio port's channels; GetText then
  // shows nothing and ClickMenu checks neither item.
  if (!m_song) return -1;
  const AudioChannelTable table = ReadAudioChannels(m_song);
  const MixerChannelRecord* r = table.Of(data);
  if (!r) return -1;
  return AudioChannelTable::IsPaired(*r) ? 1 : 0;
}

std::string CTrkStereoColumn::GetText(const TrackData& data) const {
  if (data.type != TRACK_AUDIO) return "";
  switch (StereoIndex(data)) {
    case 0: return "Mono";
    case 1: return "Stereo";
    default: return "";
  }
}

std::vector<ColumnMenuItem> CTrkStereoColumn::ClickMenu(const TrackData& data) const {
  // Without a mixer there is nothing to choose, as for the input.
  if (data.type != TRACK_AUDIO || !m_song || !m_song->GetMixerClient()) return {};
  const int index = StereoIndex(data);
  return {{1, "Mono", index == 0}, {2, "Stereo", index == 1}};
}

BOOL CTrkStereoColumn::ApplyChoice(UINT id, TrackData* data) {
  // The setting belongs to this column's song, whichever song is active.
  if (data->type == TRACK_AUDIO && (id == 1 || id == 2))
    SendMixerSetting(m_song, static_cast<int>(data->channel), MIXER_SET_JOIN, id == 2 ? 1 : 0, 4);
  return FALSE;
}

// ---- Type ----

std::string CTrkTypeColumn::GetText(const TrackData& data) const {
  return data.type == TRACK_MIDI ? "MIDI" : data.type == TRACK_AUDIO ? "Audio" : "";
}

std::vector<ColumnMenuItem> CTrkTypeColumn::ClickMenu(const TrackData& data) const {
  // The ids of these two items are the type values themselves, which lets ApplyChoice store the id
  // directly as the type.
  std::vector<ColumnMenuItem> items = {{2, "MIDI", data.type == 2}, {4, "Audio", data.type == 4}};
  // "Folder" appears only when a folder number has been provided and the track is not in a folder
  // yet; ApplyChoice tests the same two conditions again.
  if (m_newFolder > 0 && data.folder == 0) items.push_back({0xFFFF, "Folder"});
  return items;
}

BOOL CTrkTypeColumn::ApplyChoice(UINT id, TrackData* data) {
  // Remembers which field the latest choice concerned. It is reset before any check, so even a
  // refused choice makes CopyValue go back to the type.
  m_folderChosen = false;
  if (id == 0xFFFF) {
    if (m_newFolder <= 0 || data->folder) return FALSE;
    data->folder = static_cast<DWORD>(m_newFolder);
    m_folderChosen = true;
    return TRUE;
  }
  if (id != TRACK_MIDI && id != TRACK_AUDIO) return FALSE;
  if (data->type == id) return FALSE;
  data->type = id;
  return TRUE;
}

void CTrkTypeColumn::CopyValue(const TrackData& from, TrackData* to) const {
  // Carries over only the field that was chosen, so that the other track keeps its own folder or
  // its own type. It has to run after the ApplyChoice call it belongs to.
  if (m_folderChosen) to->folder = from.folder;
  else to->type = from.type;
}

// ---- Name, transposition, offset ----

BOOL CTrkNameColumn::ApplyText(const std::string& text, TrackData* data) {
  data->name = text;
  return TRUE;
}

std::string CTrkTransColumn::GetText(const TrackData& data) const {
  return data.transposeOn ? std::to_string(data.transpose) : "Off";
}

BOOL CTrkTransColumn::ApplyText(const std::string& text, TrackData* data) {
  // "Off" is accepted in any case and leaves the stored number alone. Any other text switches
  // transposition on: "50" is limited to 36, and text without a number counts as 0.
  if (strcasecmp(text.c_str(), "Off") == 0) {
    data->transposeOn = 0;
    return TRUE;
  }
  data->transpose = static_cast<int>(std::clamp<long>(ReadNumber(text), -36, 36));
  data->transposeOn = 1;
  return TRUE;
}

bool CTrkTransColumn::Spins(const TrackData& data, SpinRange* range) const {
  // One below the lowest transposition stands for "Off".
  *range = SpinRange{-37, 36, data.transposeOn ? data.transpose : -37, 0};
  return true;
}

// Writes the text itself, because the control can show numbers but not "Off". From -36 a step down
// gives -37 and shows "Off", from "Off" a step up gives "-36", and 36 is not exceeded. Only the
// editor changes; the record follows when the edit ends.
void CTrkTransColumn::OnSpinDelta(int pos, int delta) {
  if (!g_editor) return;
  const int next = pos + delta;
  g_editor->SetWindowText(next < -36 ? "Off" : std::to_string(std::min(36, next)).c_str());
}

BOOL CTrkTransColumn::ApplyHeaderChoice(CBrevanoDoc* song, UINT id) {
  if (id != 2) return FALSE;
  // The reset also switches transposition on for all tracks but those on MIDI channel 10, stored
  // as 9. That is the drum channel in General MIDI, where a note selects an instrument and not a
  // pitch.
  return ForEveryTrack(song, false, [](TrackData& d) {
    d.transpose = 0;
    d.transposeOn = d.type == TRACK_MIDI && d.channel == 9 ? 0 : 1;
  });
}

// One shown unit is 10000 stored ones, and the division cuts towards zero: 15000 shows "1" and
// -15000 shows "-1". Ending an edit with the shown text unchanged therefore drops the remainder.
std::string CTrkOffsetColumn::GetText(const TrackData& data) const { return std::to_string(data.playOffset / 10000); }

BOOL CTrkOffsetColumn::ApplyText(const std::string& text, TrackData* data) {
  // The limit is applied before the multiplication, so the product stays within 10000000 either
  // way and fits an int however large the typed number is.
  data->playOffset = static_cast<int>(std::clamp<long>(ReadNumber(text), -1000, 1000)) * 10000;
  return TRUE;
}

// UDS_SETBUDDYINT lets the control write the number into the editor by itself. UDS_NOTHOUSANDS is
// needed with it: a separator as in "1,000" would make ReadNumber stop after the 1.
bool CTrkOffsetColumn::Spins(const TrackData& data, SpinRange* range) const {
  *range = SpinRange{-1000, 1000, data.playOffset / 10000, UDS_NOTHOUSANDS | UDS_SETBUDDYINT};
  return true;
}

BOOL CTrkOffsetColumn::ApplyHeaderChoice(CBrevanoDoc* song, UINT id) {
  if (id != 2) return FALSE;
  return ForEveryTrack(song, false, [](TrackData& d) { d.playOffset = 0; });
}

// ---- Switches ----

namespace {
void DrawLit(CDC* dc, const CRect& r, COLORREF fill, COLORREF topLeft, COLORREF bottomRight, const char* letter,
             COLORREF text) {
  dc->FillSolidRect(&r, fill);
  Frame3d(dc, r, topLeft, bottomRight);
  const COLORREF old = dc->SetTextColor(text);
  CRect t = r;
  dc->DrawText(letter, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc->SetTextColor(old);
}
}  // namespace

// Solid red with a white letter; the dark edge at the top left and the light one at the bottom
// right make the lit switch look pressed in.
void CTrkRecColumn::DrawOn(CDC* dc, const CRect& r) const {
  DrawLit(dc, r, RGB(255, 0, 0), RGB(115, 0, 4), RGB(253, 192, 202), "R", RGB(255, 255, 255));
}

void CTrkSoloColumn::DrawOn(CDC* dc, const CRect& r) const {
  DrawLit(dc, r, RGB(236, 97, 24), RGB(116, 46, 24), RGB(255, 215, 192), "S", RGB(255, 255, 255));
}

void CTrkMuteColumn::DrawOn(CDC* dc, const CRect& r) const {
  DrawLit(dc, r, RGB(229, 229, 229), RGB(104, 104, 104), RGB(255, 255, 255), "M", RGB(81, 86, 102));
}

void DrawSwitchFace(CDC* dc, const CRect& r, UINT bitmap) {
  CResBitmap face(dc, bitmap);
  face.Draw(dc, r.left, r.top);
}

void CTrkRecColumn::Draw(CDC* dc, int x, int y, int h, const TrackData& data, int flags) const {
  dc->MoveTo(x, y + h - 1);
  dc->LineTo(x + m_width, y + h - 1);
  CRect cell(x, y, x + m_width, y + h - 1);
  // A lit switch is drawn completely by DrawOn, whatever the flags say, so a selected row does not
  // hide it. The last pixel row is left to the separator line drawn above.
  if (IsOn(data)) {
    DrawOn(dc, cell);
    return;
  }
  // Without the frame flag a switch that is off shows only the separator line and no letter.
  if (!(flags & kCellFrame)) return;
  if (flags & kCellSelected) {
    dc->FillSolidRect(&cell, RGB(45, 185, 160));
    Frame3d(dc, cell, RGB(69, 218, 191), RGB(22, 137, 116));
  } else {
    Frame3d(dc, cell, RGB(219, 219, 219), RGB(140, 142, 158));
  }
  const COLORREF old = dc->SetTextColor(RGB(81, 86, 102));
  const std::string letter(1, m_letter);
  dc->DrawText(letter.c_str(), -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc->SetTextColor(old);
}

// The group's switch is lit as soon as one of its tracks is on, and it is then painted over the
// frame just drawn.
void CTrkRecColumn::DrawGroup(CDC* dc, int x, int y, int h, const std::vector<TrackData>& tracks, int flags) const {
  CTrkColumn::DrawGroup(dc, x, y, h, tracks, flags);
  if (std::any_of(tracks.begin(), tracks.end(), [&](const TrackData& d) { return IsOn(d); }))
    DrawOn(dc, CRect(x, y, x + m_width, y + h - 1));
}

BOOL CTrkRecColumn::OnClick(CWnd*, int, int, TrackData* data) {
  EndInPlaceEdit();
  DWORD& state = State(*data);
  // Any value other than 0 counts as on and becomes 0, so the field holds only 0 or 1 after a
  // click.
  state = state ? 0 : 1;
  return TRUE;
}

BOOL CTrkRecColumn::OnGroupClick(const std::vector<TrackData>& tracks, TrackData* result) {
  EndInPlaceEdit();
  // A mixed group is switched off first: with one track on out of three the result is 0, and only
  // a click with all of them off gives 1. Only result is written; passing the value on to the
  // tracks is up to the caller.
  const bool any = std::any_of(tracks.begin(), tracks.end(), [&](const TrackData& d) { return IsOn(d); });
  State(*result) = any ? 0 : 1;
  return TRUE;
}

// Id 1 switches all tracks on and id 2 switches them off. HeadOnly decides whether the whole
// record is written back or just its head.
BOOL CTrkRecColumn::ApplyHeaderChoice(CBrevanoDoc* song, UINT id) {
  if (id != 1 && id != 2) return FALSE;
  const DWORD value = id == 1 ? 1 : 0;
  return ForEveryTrack(song, HeadOnly(), [&](TrackData& d) { State(d) = value; });
}

// ---- Display parameter ----

namespace {
// What an audio track can show: the waveform alone or with its volume or pan envelope.
struct AudioShowEntry {
  const char* text;
  // A bit mask compared with paramKinds and also stored there when the entry is chosen. The two
  // envelope entries contain the bit of the plain waveform plus 0x100.
  DWORD kinds;
  BYTE controller;
};
// The order is part of the menu's numbering: an entry's position plus 1 is its id, and ApplyChoice
// finds it again at low - 1.
constexpr AudioShowEntry kAudioShow[] = {
    {"---", 0, 0}, {"Wave", 0x200000, 0}, {"Wave+Volume", 0x200100, 7}, {"Wave+Pan", 0x200100, 10}};
// The low byte of an id is one of these kinds, and the bits above it carry a number where one is
// needed. Controller 7 gets 7 * 256 + 5 = 1797, and channel 3 gets 3 * 256 + 10 = 778.
constexpr UINT kParamNone = 1, kParamNote = 2, kParamBend = 3, kParamController = 5, kParamChannel = 10;

bool AudioEntryShown(const AudioShowEntry& e, const TrackData& data) {
  // One common bit is enough, so the controller has to tell the entries apart: with kinds 0x200100
  // and controller 7, "Wave" fails on the controller and "Wave+Volume" matches. The "---" entry
  // has no bits and never matches here.
  return (e.kinds & data.paramKinds) && e.controller == data.paramController;
}

std::string ControllerText(BYTE controller) { return "Ctrl " + std::to_string(controller); }
}  // namespace

std::string CTrkParameterColumn::GetText(const TrackData& data) const {
  if (data.type == TRACK_AUDIO) {
    for (const AudioShowEntry& e : kAudioShow)
      if (AudioEntryShown(e, data)) return e.text;
    return "---";
  }
  std::string text;
  // Puts a "+" between the parts but not before the first, so notes shown together with controller
  // 7 read "Note+Ctrl 7".
  auto add = [&](const std::string& part) { text += (text.empty() ? "" : "+") + part; };
  if (data.type == TRACK_MIDI && (data.paramKinds & kShowNotes)) add("Note");
  if (data.paramKinds & kShowController) add(ControllerText(data.paramController));
  if (data.paramKinds & kShowPitchBend) add("Pitch Bend");
  return text.empty() ? "---" : text;
}

std::vector<ColumnMenuItem> CTrkParameterColumn::ClickMenu(const TrackData& data) const {
  std::vector<ColumnMenuItem> items;
  if (data.type == TRACK_AUDIO) {
    for (UINT i = 0; i < 4; ++i) items.push_back({i + 1, kAudioShow[i].text, AudioEntryShown(kAudioShow[i], data)});
    return items;
  }
  if (data.type != TRACK_MIDI) return items;
  items.push_back({kParamNone, "---"});
  items.push_back({kParamNote, "Note", (data.paramKinds & kShowNotes) != 0});
  items.push_back({kParamBend, "Pitch Bend", (data.paramKinds & kShowPitchBend) != 0});
  const bool controller = (data.paramKinds & kShowController) != 0;
  // The 128 controllers are split over two submenus of 64, each broken into columns of 16. A
  // checked item also checks its submenu, so the choice can be found from the top level.
  for (int half = 0; half < 2; ++half) {
    const int first = half * 64;
    ColumnMenuItem sub(0, "Control Change(" + std::to_string(first) + "-" + std::to_string(first + 63) + ")");
    for (int n = first; n < first + 64; ++n) {
      const bool shown = controller && data.paramController == n;
      sub.items.push_back({static_cast<UINT>(n) * 256 + kParamController, "No. " + std::to_string(n), shown, true,
                           n > first && (n - first) % 16 == 0});
      sub.checked = sub.checked || shown;
    }
    items.push_back(std::move(sub));
  }
  // The channel submenu is offered for an all-channel track, unless the notes are all that is
  // shown. paramChannel counts from 0, the item texts from 1.
  if (data.paramKinds != kShowNotes && data.channel == 0xFFFFFFFF) {
    items.push_back({});  // a separator
    ColumnMenuItem channels(0, "Ch");
    for (UINT n = 1; n <= 16; ++n)
      channels.items.push_back({n * 256 + kParamChannel, std::to_string(n), data.paramChannel + 1 == n});
    items.push_back(std::move(channels));
  }
  return items;
}

BOOL CTrkParameterColumn::ApplyChoice(UINT id, TrackData* data) {
  const UINT low = id & 0xFF, high = id >> 8;
  // Tested before the type because the id 1 means "show nothing" for MIDI and audio tracks alike.
  if (low == kParamNone) {
    data->paramKinds = 0;
  } else if (data->type == TRACK_MIDI) {
    if (low == kParamController) {
      // A new kind replaces whatever was shown before and is not combined with it. Choosing a
      // channel, in contrast, leaves the kind as it is.
      data->paramKinds = kShowController;
      data->paramController = static_cast<BYTE>(high);
    } else if (low == kParamChannel) {
      data->paramChannel = high - 1;
    } else if (low == kParamNote || low == kParamBend) {
      data->paramKinds = low == kParamNote ? kShowNotes : kShowPitchBend;
    } else {
      return FALSE;
    }
  } else if (data->type == TRACK_AUDIO && low >= 2 && low <= 4) {
    data->paramKinds = kAudioShow[low - 1].kinds;
    data->paramController = kAudioShow[low - 1].controller;
  } else {
    return FALSE;
  }
  return TRUE;
}

// ---- Voice ----

bool CTrkVoiceColumn::ReadTrackVoice(const CBrevanoDoc* song, POSITION track, TrackVoice* voice) {
  *voice = TrackVoice{};
  // Only the track's first block is searched. The callers hold the song open through CSongEdit
  // while they read, because the track position has to stay valid.
  POSITION b = song ? song->GetFirstBlockPosition(track) : nullptr;
  if (!b) return false;
  SongEventData ev{};
  // Runs until a program is found; 255 stands for none yet. A single voice event supplies all
  // three bytes, otherwise they are gathered from bank select controllers 0 and 32 and a program
  // change. Controller 0 = 0, controller 32 = 112 and program 5 give the voice 0, 112, 5.
  for (POSITION e = song->GetFirstEventPosition(track, b); e && voice->program == 255;) {
    if (!song->GetNextEvent(track, b, &e, &ev, TRUE)) break;
    if (ev.kind == EVK_VOICE) {
      voice->bankMsb = ev.bytes[0];
      voice->bankLsb = ev.bytes[1];
      voice->program = ev.bytes[2];
    } else if (ev.kind == EVK_CONTROL && ev.bytes[0] == 0) {
      voice->bankMsb = ev.bytes[1];
    } else if (ev.kind == EVK_CONTROL && ev.bytes[0] == 32) {
      voice->bankLsb = ev.bytes[1];
    } else if (ev.kind == EVK_PROGRAM) {
      voice->program = ev.bytes[0];
    }
  }
  return voice->program != 255;
}

// Shared by all voice columns, so the dialog opens with the monitor setting it was last closed
// with by OK.
int CTrkVoiceColumn::s_clickMonitor = 0;

// Asks the database for the name of a voice on the given tone generator. False leaves *name
// untouched, so callers fall back on ProgramText. A database set on the column is used before the
// song's own.
bool CTrkVoiceColumn::LookUp(const ToneId& toneGenerator, const TrackVoice& voice, std::string* name) const {
  IDatabaseManager* db = m_database ? m_database : m_song ? m_song->GetDatabaseManager() : nullptr;
  if (!db) return false;
  DatabaseRequest request{};
  std::memcpy(&request.device, toneGenerator.data(), sizeof request.device);
  request.event.kind = MPEVENT_VOICE;
  request.event.bytes[0] = voice.bankMsb;
  request.event.bytes[1] = voice.bankLsb;
  request.event.bytes[2] = voice.program;
  const HRESULT hr = db->GetName(&request);
  // Only S_OK counts: another success code, or a missing name, is treated as not found.
  const bool named = hr == S_OK && request.name;
  if (named) *name = zep::FromUtf16(request.name);
  // The name's memory belongs to the caller of GetName. It is released whether or not it was used,
  // and CoTaskMemFree accepts null.
  CoTaskMemFree(request.name);
  return named;
}

const CachedVoice* CTrkVoiceColumn::Cached(POSITION key) const {
  auto it = m_cache.find(key);
  return it != m_cache.end() ? &it->second : nullptr;
}

// Reads in two stages: with the song open it finds the track and its voice, and after closing the
// song it asks the database. An empty text means that there is nothing to look up, or that the
// track's first block sets no voice.
std::string CTrkVoiceColumn::GetText(const TrackData& data) const {
  if (!m_song || data.type != TRACK_MIDI) return "";
  // A name comes only from the database, for the tone generator of a port of the song.
  CMidiPortMap* map = m_song->GetOutputPortMap();
  const CMidiPort* port = map ? map->Lookup(static_cast<WORD>(data.port)) : nullptr;
  if (!port || !(m_database ? m_database : m_song->GetDatabaseManager())) return "";
  // The tone generator of the track's channel (channel 0's for all channels); none for a port
  // that is not there.
  const ToneId id =
      port->m_data.present ? RecordAt(port->m_data.channels[0], data.channel <= 15 ? data.channel : 0) : ToneId{};
  POSITION track = nullptr;
  TrackVoice voice;
  {
    CSongEdit read(m_song, 0);
    if (!read.IsOpen()) return "";
    track = m_song->Tracks().FindIndex(static_cast<int>(data.number));
    // A cached name counts only for the same tone generator. When the track moves to another port
    // or the port gets another model, the identifiers differ and the voice is read and looked up
    // again.
    if (const CachedVoice* cached = Cached(track); cached && cached->toneGenerator == id) return cached->name;
    if (!track || !ReadTrackVoice(m_song, track, &voice)) return "";
  }
  // The database is asked with the song free again.
  std::string name;
  // The fallback text is not cached, so the database is asked again the next time the cell is read
  // and can then supply the real name.
  if (!LookUp(id, voice, &name)) return ProgramText(voice);
  m_cache[track] = CachedVoice{name, voice, id};
  return name;
}

CTrkVoiceSelectDlg::CTrkVoiceSelectDlg(CWnd* parent, CBrevanoDoc* song, WORD port, DWORD channel)
    : CVoiceListDlg(IDD_TRK_VOICE_LIST, IDC_TRK_VOICE_MONITOR, IDC_TRK_VOICE_MSB_LABEL, parent),
      m_port(port),
      m_channel(channel),
      m_song(song) {
  m_showMonitor = 1;
}

// Converts the record to a song event, puts it on the track's channel and plays it on the track's
// port. The result is TRUE even when nothing could be sent, so it is no sign of success.
BOOL CTrkVoiceSelectDlg::SendMonitorEvent(tagMPEVENT* record) {
  SongEventData e{};
  if (!m_song || !record || FAILED(RecordToSongEvent(record, &e, 0))) return TRUE;
  e.channel = m_channel;
  m_song->SendMidiEvent(m_port, &e, 0);
  // The conversion may have attached data to the event, so it is released once the event has been
  // sent.
  FreeSongEventData(&e);
  return TRUE;
}

// The song is open only while the current voice is read and is closed again before the dialog
// runs, so it is not held while the user decides. After OK the choice is played once and kept in
// the cache; the track record is not changed.
BOOL CTrkVoiceColumn::OnClick(CWnd* wnd, int, int, TrackData* data) {
  EndInPlaceEdit();
  if (!m_song || !data || data->type != TRACK_MIDI) return FALSE;
  CMidiPortMap* map = m_song->GetOutputPortMap();
  const CMidiPort* port = map ? map->Lookup(static_cast<WORD>(data->port)) : nullptr;
  if (!port) return FALSE;
  const DWORD channel = data->channel <= 15 ? data->channel : 0;
  ToneId id{};
  if (!ChannelTone(port->m_data.channels[0], data->channel, &id)) {
    // An all-channel track whose channels play different tone generators has no one voice list.
    AfxMessageBox(ColumnString(3036, "Tone Generator Settings differ for certain channels").c_str(), MB_OK);
    return FALSE;
  }
  CTrkVoiceSelectDlg dlg(wnd, m_song, static_cast<WORD>(data->port), channel);
  {
    CSongEdit read(m_song, 0);
    if (!read.IsOpen()) return FALSE;
    POSITION track = m_song->Tracks().FindIndex(static_cast<int>(data->number));
    TrackVoice voice;
    // The cache comes first because it also holds a voice chosen here earlier that the track's
    // events may not show. Without any voice the dialog starts at 0, 0, 0, since the 255 that
    // means none is no MIDI program number.
    if (const CachedVoice* cached = Cached(track)) voice = cached->voice;
    else if (!ReadTrackVoice(m_song, track, &voice)) voice = TrackVoice{0, 0, 0};
    dlg.m_voice.kind = MPEVENT_VOICE;
    dlg.m_voice.bytes[0] = voice.bankMsb;
    dlg.m_voice.bytes[1] = voice.bankLsb;
    dlg.m_voice.bytes[2] = voice.program;
    // Kept as a member because the track position found here is needed again for the cache after
    // the dialog has closed.
    m_clickTrack = track;
  }
  dlg.m_pDatabase = m_database ? m_database : m_song->GetDatabaseManager();
  std::memcpy(dlg.m_toneGenerator, id.data(), sizeof dlg.m_toneGenerator);
  dlg.m_clickMonitor = s_clickMonitor;
  // A function set in m_runDialog takes the place of the modal dialog; it has to return IDOK for
  // the choice to count.
  const INT_PTR answer = m_runDialog ? m_runDialog(dlg) : dlg.DoModal();
  if (answer != IDOK) return FALSE;
  s_clickMonitor = dlg.m_clickMonitor;
  const TrackVoice chosen{dlg.m_voice.bytes[0], dlg.m_voice.bytes[1], dlg.m_voice.bytes[2]};
  tagMPEVENT patch{};
  patch.kind = MPEVENT_VOICE;
  patch.bytes[0] = chosen.bankMsb;
  patch.bytes[1] = chosen.bankLsb;
  patch.bytes[2] = chosen.program;
  dlg.SendMonitorEvent(&patch);
  const std::string name = dlg.m_voiceName.IsEmpty() ? ProgramText(chosen) : std::string(dlg.m_voiceName.str());
  m_cache[m_clickTrack] = CachedVoice{name, chosen, id};
  return FALSE;
}

// The cache is keyed by list position, so a track that gets a new position needs its entry moved.
// A null newKey just drops the entry.
void CTrkVoiceColumn::MoveCachedVoice(POSITION oldKey, POSITION newKey) {
  auto it = m_cache.find(oldKey);
  if (it == m_cache.end()) return;
  // Taken out before the erase, which makes the iterator and the entry behind it invalid.
  CachedVoice entry = std::move(it->second);
  m_cache.erase(it);
  if (newKey) m_cache[newKey] = std::move(entry);
}

void CTrkVoiceColumn::RefreshVoice(POSITION key) {
  auto it = m_cache.find(key);
  if (it == m_cache.end()) return;
  // The fallback goes in first, so that an outdated name does not remain when the lookup fails.
  it->second.name = ProgramText(it->second.voice);
  std::string name;
  if (LookUp(it->second.toneGenerator, it->second.voice, &name)) it->second.name = name;
}

// ---- MIDI plug-in slots ----

CPluginManager* CTrkInsertColumn::Manager() const {
  // Without a track of its own the column follows the song's current track, so the same column can
  // refer to different plug-ins as the selection moves.
  if (!m_song) return nullptr;
  POSITION track = m_track ? m_track : m_song->GetCurrentTrack();
  return track ? m_song->GetTrackPluginManager(track) : nullptr;
}

POSITION CTrkInsertColumn::SlotInstance() const {
  CPluginManager* manager = Manager();
  if (!manager) return nullptr;
  // The slot number travels in the instance's stored word.
  for (POSITION p = manager->Instances().GetHeadPosition(); p;) {
    POSITION here = p;
    CPluginTable* t = manager->Instances().GetNext(p);
    // The first instance with this slot's number is returned. Its position is saved in here
    // beforehand, because GetNext has already moved p on.
    if (t && t->m_info.savedWord == static_cast<DWORD>(m_slot)) return here;
  }
  return nullptr;
}

std::string CTrkInsertColumn::GetText(const TrackData& data) const {
  if (data.type != TRACK_MIDI) return "";
  CPluginManager* manager = Manager();
  POSITION instance = SlotInstance();
  return manager && instance ? manager->Instances().GetAt(instance)->GetName().str() : "";
}

std::vector<ColumnMenuItem> CTrkInsertColumn::PluginItems(const CPluginList& registry, const std::string& current,
                                                          std::vector<DWORD>* registryIndexes) {
  std::vector<ColumnMenuItem> items;
  if (registryIndexes) registryIndexes->clear();
  for (POSITION p = registry.GetHeadPosition(); p;) {
    const CPluginTable* t = registry.GetNext(p);
    const DWORD type = t ? t->m_info.type : 0;
    // A plug-in is listed only when all the bits of 0x141 are set and 0x10 is not: a type of 0x141
    // passes, while 0x101 and 0x151 are skipped.
    if ((type & 0x141) != 0x141 || (type & 0x10)) continue;
    const std::string name = t->GetName().str();
    items.push_back({kFirstPlugin + static_cast<UINT>(items.size()), name, name == current});
    // Filled in step with items, so that the id kFirstPlugin + k belongs to entry k of this list.
    if (registryIndexes) registryIndexes->push_back(t->m_info.listIndex);
  }
  return items;
}

std::vector<ColumnMenuItem> CTrkInsertColumn::ClickMenu(const TrackData& data) const {
  std::vector<ColumnMenuItem> items;
  CPluginEnumrater* registry = GetPluginRegistry();
  if (data.type != TRACK_MIDI || !registry) return items;
  CPluginManager* manager = Manager();
  POSITION instance = SlotInstance();
  const CPluginTable* t = manager && instance ? manager->Instances().GetAt(instance) : nullptr;
  // The commands are greyed out while the slot is empty, and "Close" also while the plug-in has no
  // window.
  items.push_back({kRemove, "Remove", false, t != nullptr});
  if (m_menuFlag) {
    items.push_back({kEdit, "Edit", false, t != nullptr});
    items.push_back({kClose, "Close", false, t && t->m_info.window});
  }
  items.emplace_back();  // a separator before the plug-ins
  // Fills m_itemIndexes, which ApplyChoice uses to translate the id back, so the choice has to
  // come from the latest menu of this column.
  auto plugins = PluginItems(*registry, t ? t->GetName().str() : std::string(), &m_itemIndexes);
  items.insert(items.end(), plugins.begin(), plugins.end());
  return items;
}

BOOL CTrkInsertColumn::ApplyChoice(UINT id, TrackData*) {
  CPluginManager* manager = Manager();
  if (!manager) return FALSE;
  POSITION instance = SlotInstance();
  if (id == kRemove) {
    if (instance) manager->ClosePlugin(instance);
  } else if (id == kEdit) {
    if (instance) manager->ShowPlugin(instance);
  } else if (id == kClose) {
    if (instance) manager->CloseWindowOnly(instance);
  } else if (id >= kFirstPlugin && id - kFirstPlugin < m_itemIndexes.size()) {
    // The old plug-in is closed before the new one is opened, so the slot ends up empty when the
    // new one cannot be opened. The slot number is written afterwards; without it SlotInstance
    // would not find the new instance.
    if (instance) manager->ClosePlugin(instance);
    if (POSITION made = manager->OpenPlugin(m_itemIndexes[id - kFirstPlugin], FALSE))
      manager->Instances().GetAt(made)->m_info.savedWord = static_cast<DWORD>(m_slot);
  }
  return FALSE;
}

// There is no text to edit in a slot, so the plug-in's window is shown instead. FALSE tells the
// caller that no editor was opened.
BOOL CTrkInsertColumn::BeginEdit(CWnd*, const CRect&, const TrackData&, UINT, CFont*) {
  EndInPlaceEdit();
  CPluginManager* manager = Manager();
  if (POSITION instance = manager ? SlotInstance() : nullptr) manager->ShowPlugin(instance);
  return FALSE;
}

// ---- Column sets ----

std::vector<std::unique_ptr<CTrkColumn>> MakeDefaultColumns(CBrevanoDoc* song) {
  // The order here is the one used without saved settings, and it also decides how columns missing
  // from the saved set are appended. LoadColumnSet can bring back only kinds of column listed
  // here.
  std::vector<std::unique_ptr<CTrkColumn>> c;
  c.push_back(std::make_unique<CTrkPortColumn>(120));
  c.push_back(std::make_unique<CTrkChannelColumn>(30));
  c.push_back(std::make_unique<CTrkRecColumn>(20));
  c.push_back(std::make_unique<CTrkNameColumn>(60));
  c.push_back(std::make_unique<CTrkSoloColumn>(20));
  c.push_back(std::make_unique<CTrkMuteColumn>(20));
  c.push_back(std::make_unique<CTrkTransColumn>(50));
  c.push_back(std::make_unique<CTrkTypeColumn>(50));
  c.push_back(std::make_unique<CTrkOffsetColumn>(50));
  c.push_back(std::make_unique<CTrkParameterColumn>(60));
  for (auto& column : c) column->m_song = song;
  return c;
}

// Rebuilds the saved order by moving matching columns out of the default set, then appends those
// not mentioned. A set saved with two known titles gives these two first and the other eight
// behind them in default order.
std::vector<std::unique_ptr<CTrkColumn>> LoadColumnSet(CBrevanoDoc* song) {
  auto defaults = MakeDefaultColumns(song);
  std::vector<std::unique_ptr<CTrkColumn>> out;
  CWinApp* app = AfxGetApp();
  for (int n = 0; app; ++n) {
    char key[32];
    std::snprintf(key, sizeof key, "Parameter Name%d", n);
    const std::string name = app->GetProfileString("Track View Setup", key, "").str();
    // The first missing number ends the list, so the saved names have to be numbered without gaps.
    if (name.empty()) break;
    auto it = std::find_if(defaults.begin(), defaults.end(),
                           [&](const auto& c) { return c && strcasecmp(c->Title().c_str(), name.c_str()) == 0; });
    // A title that matches no remaining column is skipped, and reading goes on with the next
    // number.
    if (it == defaults.end()) continue;
    std::snprintf(key, sizeof key, "Parameter Width%d", n);
    (*it)->SetWidth(static_cast<int>(app->GetProfileInt("Track View Setup", key, 40)));
    out.push_back(std::move(*it));
    // Removing the emptied entry keeps a title saved twice from matching the same column again.
    defaults.erase(it);
  }
  for (auto& rest : defaults) out.push_back(std::move(rest));
  return out;
}

void SaveColumnSet(const std::vector<std::unique_ptr<CTrkColumn>>& columns) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // Writes the same numbered keys that LoadColumnSet reads, from 0 upwards and without gaps. The
  // title serves as the key to the column, so a changed title would no longer be recognised on
  // loading.
  for (size_t n = 0; n < columns.size(); ++n) {
    char key[48];
    std::snprintf(key, sizeof key, "Parameter Name%zu", n);
    app->WriteProfileString("Track View Setup", key, columns[n]->Title().c_str());
    std::snprintf(key, sizeof key, "Parameter Width%zu", n);
    app->WriteProfileInt("Track View Setup", key, columns[n]->Width());
  }
}
