/*
 * Implements three lanes that show events as objects: voices as named boxes, system exclusive
 * messages as squares and lyrics as text. The lane base class collects the events in m_items, and
 * the overrides here turn a record into an item, place it and draw it. A double click selects at
 * the pointer and opens a dialog or edit box, whose result is written to the lane's block
 * (m_track1, m_block1) inside a document edit. Item positions are in song time, while several
 * writes use time from the block's start, so the block's start is often fetched first. The voice
 * lane also keeps a sorted list of bank selects, which decide its names.
 */
#include "plugins/controllane/EventLanes.h"

#include <algorithm>
#include <cstring>

#include "framework/doc/EntryDatabase.h"
#include "framework/doc/HexText.h"
#include "framework/doc/Lists.h"
#include "framework/ui/EditorBars.h"
#include "framework/ui/VoiceListDlg.h"
#include "interfaces/MPGuids.h"
#include "plugins/controllane/CtrlVw.h"
#include "plugins/controllane/LaneSlot.h"
#include "plugins/controllane/LyricsDlg.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Messages.h"
#include "platform/afx/ui/WindowDC.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

using namespace ctrllane;

namespace {

constexpr int kBoxWidth = 120, kBoxHeight = 25, kSquare = 20;
constexpr COLORREF kSelectedColour = RGB(0, 255, 213);
constexpr DWORD kBankFilter = MPEVENT_CONTROL | MPEVENT_VOICE;

bool IsBankSelect(const tagMPEVENT* r) {
  return (r->kind & MPEVENT_CONTROL) && (r->bytes[0] == 0 || r->bytes[0] == 32);
}

// Frees what GetTrack handed over. The pointers are set to null so that a second call on the same
// record does no harm.
void FreeTrackRecord(_MPTRACKINFO* t) {
  CoTaskMemFree(t->name);
  t->name = nullptr;
  if (t->attach) t->attach->Release();
  t->attach = nullptr;
}

// What came of a write the song may refuse: all of it went in, none, or a part (which stays in
// the edit, and Undo takes it back with the rest of that edit).
enum class Written { All, None, Part };

// A refused write said in a message box, called once its edit is closed so that the box's loop
// never runs while the song's edit is held: FALSE for the caller.
BOOL SayWritten(Written written, UINT unchanged) {
  if (written == Written::All) return TRUE;
  CString text;
  text.LoadString(written == Written::Part ? kStrPartlyWritten : unchanged);
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}

// The box of a raised edge filled inside.
void DrawBox(CDC* dc, CRect r, COLORREF fill) {
  dc->DrawEdge(&r, EDGE_RAISED, BF_RECT);
  r.DeflateRect(2, 2);
  CBrush brush(fill);
  dc->FillRect(&r, &brush);
}

// The voice lane's dialog: the click monitor's events go to the track's port and channel.
class CLaneVoiceDlg : public CVoiceListDlg {
 public:
  CLaneVoiceDlg(CWnd* parent, CCtrlDoc* doc, DWORD port, DWORD channel)
      : CVoiceListDlg(kVoiceDialog, kVoiceMonitor, kVoiceMsbLabel, parent), m_doc(doc), m_port(port), m_channel(channel) {}
  BOOL SendMonitorEvent(tagMPEVENT* record) override {
    // Whatever port and channel the dialog put in the record are replaced, so the audition is
    // heard on the track's own sound source.
    record->port = m_port;
    record->channel = m_channel;
    return m_doc && SUCCEEDED(m_doc->CallHostObject(record, 1));
  }

 private:
  CCtrlDoc* m_doc;
  DWORD m_port, m_channel;
};

}  // namespace

// Returns null for a kind that is not handled here and also when memory runs out, so the caller
// has to test the result.
CLaneWnd* CreateEventLane(int kind, CCtrlDoc* doc) {
  switch (kind) {
    case kKindVoice: return new (std::nothrow) CVoiceLane(doc);
    case kKindSysEx: return new (std::nothrow) CSysExLane(doc);
    case kKindLyrics: return new (std::nothrow) CLyricsLane(doc);
    default: return nullptr;
  }
}

// ---------------------------------------------------------------- voices

BEGIN_MESSAGE_MAP(CVoiceLane, CLaneWnd)
  ON_WM_CREATE()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CVoiceLane::CVoiceLane(CCtrlDoc* doc) : CLaneWnd(doc) {
  // Values are program numbers counted from 1, one above the MIDI byte: byte 0 is value 1 and byte
  // 127 is value 128. GetEventValue and FillEvent convert between the two, and FillEvent first
  // clamps, so 200 is written as byte 127.
  m_min = 1;
  m_max = 128;
}

CVoiceLane::~CVoiceLane() {
  if (m_database) m_database->Release();
}

int CVoiceLane::OnCreate(LPCREATESTRUCT cs) {
  if (CLaneWnd::OnCreate(cs) == -1) return -1;
  CreateLocalizedFont(&m_font, 9, this, FW_NORMAL, kJapaneseFace, "Arial");
  if (m_doc && !m_database) m_database = m_doc->EntryDatabase();
  return 0;
}

int CVoiceLane::GetEventValue(const tagMPEVENT* record) {
  if (record->kind == MPEVENT_VOICE) return record->bytes[2] + 1;
  if (record->kind == MPEVENT_PROGRAM) return record->bytes[0] + 1;
  return 1;
}

BOOL CVoiceLane::FillEvent(tagMPEVENT* record, int value) {
  record->attach = nullptr;
  const BYTE v = static_cast<BYTE>(std::clamp(value, 1, 128) - 1);
  if (record->kind == MPEVENT_VOICE) {
    record->bytes[2] = v;
  } else {
    record->kind = MPEVENT_PROGRAM;
    record->bytes[0] = v;
  }
  return TRUE;
}

// Gives both event kinds one layout: bank MSB, bank LSB, program. A plain program change has no
// bank of its own and is marked with 255, which no MIDI data byte can be; DrawItems then asks
// FindBank. The item's length field is used for the channel.
void CVoiceLane::FillItem(CLaneItem& item, const tagMPEVENT* record) {
  item.value = GetEventValue(record);
  if (record->kind == MPEVENT_VOICE) {
    item.bytes[0] = record->bytes[0];
    item.bytes[1] = record->bytes[1];
    item.bytes[2] = record->bytes[2];
  } else {
    item.bytes[0] = 255;  // the bank comes from the bank selects before it
    item.bytes[1] = 0;
    item.bytes[2] = record->bytes[0];
  }
  item.length = static_cast<int>(record->channel);
}

// Places a voice box by program number, higher numbers further up. In a lane 225 pixels high, 200
// remain for movement: value 64 puts the top at 100 and value 128 at 0. A lane no higher than the
// box keeps it at the bottom. The scroll origin is not subtracted here; callers do that.
CRect CVoiceLane::GetPointRect(int time, int value) {
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  const int h = client.Height();
  const int top = h - kBoxHeight > 0 ? (client.bottom - kBoxHeight) - (h - kBoxHeight) * value / 128
                                     : client.bottom - kBoxHeight;
  const int x = TimeToX(time);
  return CRect(x, top, x + kBoxWidth, top + kBoxHeight);
}

// Covers the full height of the lane, not just the visible box, so the horizontal position alone
// tells whether a point lies on an entry.
CRect CVoiceLane::GetEntryRect(const CLaneItem& item) {
  CRect r = GetPointRect(item.time, 0);
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  r.top = client.top;
  r.OffsetRect(-m_originX, 0);
  return r;
}

void CVoiceLane::SetSourceBlock(POSITION track, POSITION block) {
  CLaneWnd::SetSourceBlock(track, block);
  // The remembered bank selects hold event handles of the former block, so they must not outlive
  // the change; AddItem gathers those of the new one.
  m_bankEvents.clear();
}

// Program and voice events become items; bank selects go to m_bankEvents and yield m_items.end(),
// as they are not drawn. FindBank needs that list in time order, so append is only for events that
// arrive in order; otherwise the copy goes behind those of the same time. A bank select can rename
// boxes far from it, hence the whole client area in m_pending.
CLaneRollWnd::Node CVoiceLane::AddItem(const tagMPEVENT* record, POSITION event, int append) {
  if (AcceptsEvent(record)) return CLaneWnd::AddItem(record, event, append);
  if (IsBankSelect(record)) {
    const BankSelect copy{static_cast<int>(record->time), event, record->channel, record->bytes[0], record->bytes[1]};
    auto same = std::find_if(m_bankEvents.begin(), m_bankEvents.end(), [&](const BankSelect& b) { return b.event == event; });
    if (same != m_bankEvents.end()) *same = copy;
    else if (append) m_bankEvents.push_back(copy);
    else
      m_bankEvents.insert(std::upper_bound(m_bankEvents.begin(), m_bankEvents.end(), copy.time,
                                           [](int t, const BankSelect& b) { return t < b.time; }),
                          copy);
    if (GetSafeHwnd()) GetClientRect(&m_pending);
  }
  return m_items.end();
}

BOOL CVoiceLane::RemoveItem(POSITION event) {
  if (CLaneWnd::RemoveItem(event)) return TRUE;
  const auto it = std::find_if(m_bankEvents.begin(), m_bankEvents.end(), [&](const BankSelect& b) { return b.event == event; });
  if (it == m_bankEvents.end()) return FALSE;
  m_bankEvents.erase(it);
  if (GetSafeHwnd()) GetClientRect(&m_pending);
  return TRUE;
}

// An edit can move a bank select or turn the event into something else. The old copy is therefore
// erased first: AddItem would overwrite a known handle in place and leave a moved one out of
// order. Records that are no bank select go on to the base class.
BOOL CVoiceLane::UpdateItem(POSITION event, int unused, const tagMPEVENT* record) {
  const auto it = std::find_if(m_bankEvents.begin(), m_bankEvents.end(), [&](const BankSelect& b) { return b.event == event; });
  if (it != m_bankEvents.end()) m_bankEvents.erase(it);
  if (record && !AcceptsEvent(record) && IsBankSelect(record)) {
    AddItem(record, event, 0);
    return TRUE;
  }
  return CLaneWnd::UpdateItem(event, unused, record);
}

void CVoiceLane::OnHint(const tagMPNOTIFY* record) {
  if (record && record->kind == MPNOTIFY_PORTS) {
    // The tone generator is looked up at each drawing, so a repaint is enough to bring the names
    // in line with changed ports.
    if (GetSafeHwnd()) Invalidate(FALSE);
    return;
  }
  CLaneWnd::OnHint(record);
}

void CVoiceLane::OnBlockNotify(const tagMPNOTIFY& record) {
  if (record.first.track == m_track1 && GetSafeHwnd()) Invalidate(FALSE);
}

// Finds the bank in force for a program change at time t. msb and lsb must come in holding the
// bank known so far, and stay as they are if nothing newer is found. Only selects from start on
// are looked at, start included: one that follows a program change on its own tick counts for the
// next change. A negative channel accepts all channels. Selects at t itself are only noted,
// because the list cannot tell which side of the program change they are on.
void CVoiceLane::FindBank(int t, int channel, POSITION handle, int start, BYTE* msb, BYTE* lsb) {
  bool sameTick = false;
  for (const BankSelect& b : m_bankEvents) {
    if (b.time > t) break;
    if (b.time < start || (channel >= 0 && b.channel != static_cast<DWORD>(channel))) continue;
    if (b.time == t) {
      sameTick = true;
      continue;
    }
    (b.controller == 0 ? *msb : *lsb) = b.value;
  }
  if (!sameTick || !handle || !m_doc) return;
  // At the program change's own tick the song's order decides: walk back from it.
  int64_t blockStart = 0;
  _MPBLOCKINFO blockRecord{};
  if (m_doc->GetBlock(m_track1, m_block1, &blockRecord, 0)) {
    blockStart = blockRecord.start;
    CoTaskMemFree(blockRecord.name);
    if (blockRecord.attach) blockRecord.attach->Release();
  }
  // The host's cursor reads where it stands: the walk starts at the program change itself.
  POSITION event = nullptr, prev = handle;
  tagMPEVENT r{};
  while (prev && m_doc->GetPrevEventEx(m_track1, m_block1, &event, &r, &prev, kBankFilter) && event) {
    if (event == handle) continue;
    // Event times count from the block's start while t is song time, so the start is added before
    // comparing. The first event on another tick ends the walk.
    if (r.time + blockStart != t) break;
    if (channel < 0 || r.channel == static_cast<DWORD>(channel)) {
      // Walking backwards, the earliest at the tick is met last and decides.
      if (r.kind == MPEVENT_VOICE) {
        *msb = r.bytes[0];
        *lsb = r.bytes[1];
      } else if (r.kind == MPEVENT_CONTROL && r.bytes[0] == 0) {
        *msb = r.bytes[1];
      } else if (r.kind == MPEVENT_CONTROL && r.bytes[0] == 32) {
        *lsb = r.bytes[1];
      }
    }
  }
  FreeLaneRecord(&r);
}

CString CVoiceLane::VoiceName(const GUID* device, BYTE msb, BYTE lsb, BYTE program) {
  CString name;
  if (device && m_database) {
    DatabaseRequest request{};
    request.device = *device;
    request.flags = DBREQ_VOICE;
    request.event.kind = MPEVENT_VOICE;
    request.event.bytes[0] = msb;
    request.event.bytes[1] = lsb;
    request.event.bytes[2] = program;
    // DB_S_NOTFOUND is a success code, so SUCCEEDED alone would let it through. Without a name the
    // program number counted from 1 is shown, so program 0 reads "1".
    const HRESULT hr = m_database->GetName(&request);
    if (SUCCEEDED(hr) && hr != DB_S_NOTFOUND && request.name) name = CString(request.name);
    CoTaskMemFree(request.name);
  }
  if (name.IsEmpty()) name.Format("%d", program + 1);
  return name;
}

void CVoiceLane::DrawItems(CDC* dc, const CRect& rect) {
  CFont* oldFont = m_font.m_hObject ? dc->SelectObject(&m_font) : nullptr;
  GUID device{};
  bool lookUp = false;
  int channel = -1;
  _MPTRACKINFO t{};
  if (m_track1 && m_doc->GetTrack(m_track1, &t, 0)) {
    channel = static_cast<int>(t.channel);
    const int own = m_view ? m_view->m_channel : -1;
    const int named = channel == -1 ? std::max(0, own) : channel;
    if (m_database) {
      m_doc->GetChannelToneGenerator(static_cast<int>(t.port), static_cast<UINT>(named), &device);
      lookUp = true;
    }
    FreeTrackRecord(&t);
  }
  // A track with its own channel counts bank selects of all channels. A track set to -1 follows
  // the view's channel: with 3 there, the names come from the device of channel 3 and only that
  // channel's bank selects count.
  const int bankChannel = channel == -1 ? (m_view ? m_view->m_channel : -1) : -1;
  // The range reaches one box width further left, since a box that starts up to 120 pixels before
  // the rectangle still shows in it.
  const int from = XToTime(m_originX + rect.left - kBoxWidth), to = XToTime(m_originX + rect.right);
  BYTE msb = 0, lsb = 0;
  int previous = 0;
  struct Box {
    CRect r;
    CString label;
  };
  std::vector<Box> selected;
  dc->SetBkMode(TRANSPARENT);
  for (const CLaneItem& item : m_items) {
    ++m_itemsWalked;
    if (item.time > to) break;
    if (item.bytes[0] != 255) {
      msb = item.bytes[0];
      lsb = item.bytes[1];
    } else {
      // Items left of the range still pass through here before they are skipped below, because the
      // bank they set may hold for the first visible box. Starting at the first visible item would
      // give wrong names.
      FindBank(item.time, bankChannel, item.event, previous, &msb, &lsb);
    }
    previous = item.time;
    if (item.time < from) continue;
    CRect box = GetPointRect(item.time, item.value);
    box.OffsetRect(-m_originX, -m_originY);
    const CString label = VoiceName(lookUp ? &device : nullptr, msb, lsb, item.bytes[2]);
    if (m_doc->IsEventSelected(m_track1, m_block1, item.event)) {
      selected.push_back({box, label});
      continue;
    }
    DrawBox(dc, box, RGB(255, 255, 255));
    CRect text = box;
    text.DeflateRect(3, 2);
    dc->DrawText(label, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  }
  // Selected boxes are drawn after all others so that a neighbour cannot cover them.
  for (Box& b : selected) {
    DrawBox(dc, b.r, kSelectedColour);
    b.r.DeflateRect(3, 2);
    dc->DrawText(b.label, &b.r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  }
  if (oldFont) dc->SelectObject(oldFont);
}

void CVoiceLane::PenAt(int x, int) { EditVoice(XToTime(m_originX + x), nullptr); }

void CVoiceLane::OnLButtonDblClk(UINT flags, CPoint point) {
  POSITION handle = nullptr;
  const int time = SelectAtDoubleClick(flags, point.x, point.y, &handle);
  if (time >= 0) EditVoice(time, handle);
}

// Asks for a voice and writes it, as a change to event or, if that is null, as a new event at
// time. For an existing event the clicked time gives way to the event's own, and the dialog starts
// with its voice; a plain program change gets its bank from FindBank. A track channel of -1 is
// replaced by the view's, but never below 0.
void CVoiceLane::EditVoice(int time, POSITION event) {
  if (!CanEdit()) return;
  DWORD port = 0;
  int channel = 0;
  GUID device{};
  tagMPEVENT voice{};
  voice.kind = MPEVENT_VOICE;
  {
    // Document access is held for this block only and has ended when the dialog opens, so the song
    // is not held while the user chooses.
    CDocAccess access(m_doc);
    _MPTRACKINFO t{};
    if (!access.IsOpen() || !m_doc->GetTrack(m_track1, &t, 0)) return;
    port = t.port;
    channel = static_cast<int>(t.channel);
    FreeTrackRecord(&t);
    if (channel == -1) channel = m_view ? std::max(0, m_view->m_channel) : 0;
    m_doc->GetChannelToneGenerator(static_cast<int>(port), static_cast<UINT>(channel), &device);
    if (event) {
      tagMPEVENT r{};
      if (m_doc->GetEventEx(m_track1, m_block1, event, &r, 0)) {
        int64_t start = 0;
        _MPBLOCKINFO b{};
        if (m_doc->GetBlock(m_track1, m_block1, &b, 0)) {
          start = b.start;
          CoTaskMemFree(b.name);
          if (b.attach) b.attach->Release();
        }
        time = static_cast<int>(r.time + start);
        if (r.kind == MPEVENT_VOICE) {
          std::memcpy(voice.bytes, r.bytes, 3);
        } else {
          BYTE msb = 0, lsb = 0;
          FindBank(time, channel, event, 0, &msb, &lsb);
          voice.bytes[0] = msb;
          voice.bytes[1] = lsb;
          voice.bytes[2] = r.bytes[0];
        }
        voice.channel = static_cast<DWORD>(channel);
        FreeLaneRecord(&r);
      }
      if (m_database) {
        DatabaseRequest request{};
        request.device = device;
        request.flags = DBREQ_VOICE;
        request.event = voice;
        m_database->NotifyChange(&request);
      }
    }
  }
  BOOL chosen = FALSE;
  if (m_chooseVoice) {
    chosen = m_chooseVoice(&voice);
  } else {
    CLaneVoiceDlg dialog(this, m_doc, port, static_cast<DWORD>(channel));
    dialog.m_pDatabase = m_database;
    std::memcpy(dialog.m_toneGenerator, &device, sizeof dialog.m_toneGenerator);
    dialog.m_voice = voice;
    dialog.m_showMonitor = 1;
    dialog.m_clickMonitor = m_view ? m_view->m_clickMonitor : 0;
    chosen = dialog.DoModal() == IDOK;
    if (chosen) {
      if (m_view) m_view->m_clickMonitor = dialog.m_clickMonitor;
      voice = dialog.m_voice;
    }
  }
  if (!chosen) return;
  WriteVoice(time, event, voice.bytes[0], voice.bytes[1], voice.bytes[2], channel);
}

BOOL CVoiceLane::WriteVoice(int time, POSITION event, BYTE msb, BYTE lsb, BYTE program, int channel) {
  // One edit for all of it, closed before a refusal is said.
  const Written result = [&] {
    CDocEdit edit(m_doc, UndoName(kStrInsertEvent));
    if (!edit.Opened()) return Written::None;
    tagMPEVENT r{};
    r.kind = MPEVENT_VOICE;
    r.channel = static_cast<DWORD>(channel);
    r.time = time;
    r.format = MPTIME_TICKS;
    r.bytes[0] = msb;
    r.bytes[1] = lsb;
    r.bytes[2] = program;
    // The last argument goes with the kind of time in the record: song time with TRUE here, time
    // from the block's start with FALSE for the inserts below.
    if (event)
      return m_doc->SetEvent(m_track1, m_block1, &event, &r, 0xFFFF, TRUE) ? Written::All : Written::None;
    int64_t start = 0;
    _MPBLOCKINFO b{};
    if (!m_doc->GetBlock(m_track1, m_block1, &b, 0)) return Written::None;
    start = b.start;
    CoTaskMemFree(b.name);
    if (b.attach) b.attach->Release();
    // Turns song time into block time: 1000 in a block starting at 960 becomes 40. A time before
    // the block is moved to its start.
    r.time = std::max<int64_t>(0, time - start);
    std::vector<POSITION> atTick;
    POSITION e = nullptr, next = nullptr;
    tagMPEVENT walk{};
    BOOL ok = m_doc->GetFirstEventEx(m_track1, m_block1, &e, &walk, &next, MPFILTER_ALLKINDS);
    while (ok && e) {
      // The handles are collected before anything is inserted, so the walk never meets the new
      // event or the copies. Events come in time order, which allows the stop at the first later
      // one. With these events moved behind it, the voice change takes effect before a note on the
      // same tick.
      if (walk.time == r.time) atTick.push_back(e);
      if (walk.time > r.time) break;
      ok = m_doc->GetNextEventEx(m_track1, m_block1, &e, &walk, &next, MPFILTER_ALLKINDS);
    }
    FreeLaneRecord(&walk);
    if (!m_doc->InsertEvent(m_track1, m_block1, &r, nullptr, FALSE)) return Written::None;
    // The events of that tick go behind the voice event: each one's copy first, and its old
    // place given up only once the copy is in; a copy refused ends the move there, nothing lost.
    for (POSITION old : atTick) {
      tagMPEVENT copy{};
      if (!m_doc->GetEventEx(m_track1, m_block1, old, &copy, 0)) return Written::Part;
      const BOOL inserted = m_doc->InsertEvent(m_track1, m_block1, &copy, nullptr, FALSE);
      FreeLaneRecord(&copy);
      if (!inserted || !m_doc->DeleteEvent(m_track1, m_block1, old)) return Written::Part;
    }
    return Written::All;
  }();
  return SayWritten(result, kStrEventNotWritten);
}

// ---------------------------------------------------------------- system exclusive

BEGIN_MESSAGE_MAP(CSysExLane, CLaneWnd)
  ON_WM_LBUTTONDBLCLK()
  ON_EN_KILLFOCUS(kHeaderEdit, &CSysExLane::OnEditKillFocus)
END_MESSAGE_MAP()

CRect CSysExLane::GetPointRect(int time, int) {
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  const int x = TimeToX(time);
  return CRect(x, client.bottom - kSquare, x + kSquare, client.bottom);
}

CRect CSysExLane::GetEntryRect(const CLaneItem& item) {
  CRect r = GetPointRect(item.time, 0);
  r.OffsetRect(-m_originX, -m_originY);
  return r;
}

void CSysExLane::DrawItems(CDC* dc, const CRect& rect) {
  const int from = XToTime(m_originX + rect.left - kSquare), to = XToTime(m_originX + rect.right);
  // m_drawStart remembers the first item found in the range, so the next drawing need not walk the
  // list from its beginning.
  Node n = m_drawStart != m_items.end() ? m_drawStart : m_items.begin();
  bool first = true;
  std::vector<CRect> selected;
  for (; n != m_items.end(); ++n) {
    ++m_itemsWalked;
    if (n->time > to) break;
    if (n->time < from) continue;
    if (first) {
      m_drawStart = n;
      first = false;
    }
    CRect r = GetEntryRect(*n);
    if (m_doc->IsEventSelected(m_track1, m_block1, n->event)) selected.push_back(r);
    else DrawBox(dc, r, m_view ? m_view->m_blockColour : RGB(255, 255, 255));
  }
  for (const CRect& r : selected) DrawBox(dc, r, kSelectedColour);
}

CString CSysExLane::BytesText(const tagMPEVENT* record) {
  CString text;
  for (DWORD i = 0; record->data && i < record->length; ++i) {
    CString b;
    // The separator is left out after the last byte, so the bytes F0 7E F7 read "F0 7E F7". A
    // record without data gives an empty text.
    b.Format(i + 1 < record->length ? "%02X " : "%02X", record->data[i]);
    text += b;
  }
  return text;
}

void CSysExLane::OpenEditor(int time, POSITION event) {
  if (!CanEdit()) return;
  // Destroying an open editor can take the focus from it and run OnEditKillFocus. m_editTime and
  // m_editHandle are changed only further down, so text still written at that moment goes to the
  // old editor's event.
  if (m_edit.GetSafeHwnd()) m_edit.DestroyWindow();
  CRect client;
  GetClientRect(&client);
  client.DeflateRect(2, 2);
  if (!CreateEditWithFont(&m_edit, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, client, this, kHeaderEdit,
                          nullptr))
    return;
  m_edit.m_lastKey = 0;
  if (event) {
    CDocAccess access(m_doc);
    tagMPEVENT r{};
    if (access.IsOpen() && m_doc->GetEventEx(m_track1, m_block1, event, &r, 0)) m_edit.SetWindowText(BytesText(&r));
    FreeLaneRecord(&r);
  }
  m_editTime = time;
  m_editHandle = event;
  m_edit.SetFocus();
  m_edit.SetSel(0, -1);
}

BOOL CSysExLane::ApplyText(const CString& text) {
  const std::vector<BYTE> bytes = SysExTextToBytes(text);
  // Text that yields no bytes is refused here, before an edit is opened. The bytes are copied to a
  // buffer from the COM allocator, which is freed below whether or not the song accepted the
  // event.
  if (bytes.empty()) return FALSE;
  tagMPEVENT r{};
  r.kind = MPEVENT_SYSEX;
  r.channel = static_cast<DWORD>(GetNewEventChannel());
  r.time = m_editTime;
  r.format = MPTIME_TICKS;
  r.length = static_cast<DWORD>(bytes.size());
  r.data = static_cast<BYTE*>(CoTaskMemAlloc(bytes.size()));
  if (!r.data) return FALSE;
  std::memcpy(r.data, bytes.data(), bytes.size());
  BOOL written = FALSE;
  {
    CDocEdit edit(m_doc, UndoName(kStrInsertEvent));
    if (edit.Opened()) {
      POSITION event = m_editHandle;
      written = event ? m_doc->SetEvent(m_track1, m_block1, &event, &r, 0xFFFF, TRUE)
                      : m_doc->InsertEvent(m_track1, m_block1, &r, nullptr, TRUE);
    }
  }
  CoTaskMemFree(r.data);
  return written;
}

// Leaving the field writes the text only if the last key was Enter, Up or Down; any other way of
// leaving drops it, and so does an empty field. OpenEditor resets the key so that an earlier
// edit's Enter does not count.
void CSysExLane::OnEditKillFocus() {
  const int key = m_edit.m_lastKey;
  if (key == VK_RETURN || key == VK_UP || key == VK_DOWN) {
    CString text;
    m_edit.GetWindowText(text);
    if (!text.IsEmpty()) ApplyText(text);
  }
  // The control is still handling its loss of focus, so it is not destroyed here: the posted
  // WM_CLOSE reaches it once that is done.
  if (m_edit.GetSafeHwnd()) m_edit.PostMessage(WM_CLOSE, 0, 0);
  Invalidate(FALSE);
}

void CSysExLane::OnLButtonDblClk(UINT flags, CPoint point) {
  POSITION handle = nullptr;
  const int time = SelectAtDoubleClick(flags, point.x, point.y, &handle);
  if (time >= 0) OpenEditor(time, handle);
}

// ---------------------------------------------------------------- lyrics

std::vector<CString> FollowNoteOnSyllables(const CString& text, UINT codePage) {
  std::vector<CString> syllables;
  CString current;
  const char* p = text;
  const char* end = p + text.GetLength();
  while (p < end) {
    const BYTE b = static_cast<BYTE>(*p);
    // A lead byte counts as one only if a second byte follows, which keeps the reads below inside
    // the text. Stepping over both bytes prevents a trail byte from being taken for a character of
    // its own.
    const bool lead = IsDBCSLeadByteEx(codePage, b) && p + 1 < end;
    if (!lead && b == 0x20) {
      // Each space ends a syllable, even an empty one: "la  li" with two spaces gives "la", "" and
      // "li", so the middle note gets a lyric without text. A space at the very end adds nothing.
      syllables.push_back(current);
      current.Empty();
      ++p;
      continue;
    }
    // 81 40 is the full-width space in Shift-JIS and splits just like the ASCII one.
    if (lead && b == 0x81 && static_cast<BYTE>(p[1]) == 0x40) {
      syllables.push_back(current);
      current.Empty();
      p += 2;
      continue;
    }
    const int step = lead ? 2 : 1;
    for (int i = 0; i < step; ++i) current += p[i];
    p += step;
  }
  if (!current.IsEmpty()) syllables.push_back(current);
  return syllables;
}

namespace {

// Builds a MIDI lyric event: the meta type 5 followed by the text without a terminator, so "la" is
// stored as 05 6C 61 with length 3. The caller frees the record; if memory runs out, its data is
// null, which callers test.
tagMPEVENT LyricRecord(const CString& text, int channel, int64_t time) {
  tagMPEVENT r{};
  r.kind = MPEVENT_META;
  r.channel = static_cast<DWORD>(channel);
  r.time = time;
  r.format = MPTIME_TICKS;
  r.length = static_cast<DWORD>(text.GetLength() + 1);
  r.data = static_cast<BYTE*>(CoTaskMemAlloc(r.length));
  if (!r.data) return tagMPEVENT{};
  r.data[0] = 5;
  std::memcpy(r.data + 1, static_cast<LPCTSTR>(text), static_cast<size_t>(text.GetLength()));
  return r;
}

}  // namespace

BEGIN_MESSAGE_MAP(CLyricsLane, CLaneWnd)
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

int CLyricsLane::TextWidth(const CString& text) {
  // Before the window exists there is no font to measure with, so each byte counts as 7 pixels and
  // "la" is 14 wide.
  if (!GetSafeHwnd()) return text.GetLength() * 7;
  CClientDC dc(this);
  CFont* old = m_view && m_view->m_font.m_hObject ? dc.SelectObject(&m_view->m_font) : nullptr;
  const int width = dc.GetTextExtent(text).cx;
  if (old) dc.SelectObject(old);
  return width;
}

int CLyricsLane::TextHeight() {
  if (!GetSafeHwnd()) return 12;
  CClientDC dc(this);
  CFont* old = m_view && m_view->m_font.m_hObject ? dc.SelectObject(&m_view->m_font) : nullptr;
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  if (old) dc.SelectObject(old);
  return tm.tmHeight > 0 ? tm.tmHeight : 12;
}

int CLyricsLane::GetEventValue(const tagMPEVENT* record) {
  if (!IsLaneEvent(record)) return 0;
  return TextWidth(CString(reinterpret_cast<const char*>(record->data + 1), static_cast<int>(record->length - 1)));
}

// The record must already be known as a lyric: the type byte is skipped and length - 1 would wrap
// around for an empty record. The width is kept as the item's value, which GetPointRect, HitTest
// and DrawItems use.
void CLyricsLane::FillItem(CLaneItem& item, const tagMPEVENT* record) {
  item.text = CString(reinterpret_cast<const char*>(record->data + 1), static_cast<int>(record->length - 1));
  item.value = TextWidth(item.text);
}

CRect CLyricsLane::GetPointRect(int time, int width) {
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  const int x = TimeToX(time);
  return CRect(x, client.bottom - TextHeight(), x + width, client.bottom);
}

CRect CLyricsLane::GetEntryRect(const CLaneItem& item) {
  CRect r = GetPointRect(item.time, item.value);
  r.OffsetRect(-m_originX, -m_originY);
  return r;
}

// If the base class finds nothing, the whole width of each text is tried. The walk starts at the
// first item because a long text may begin far to the left. A press also selects the event, and
// clears the earlier selection unless Ctrl is held.
CRollHit* CLyricsLane::HitTest(UINT flags, int x, int y) {
  if (CRollHit* hit = CLaneWnd::HitTest(flags, x, y)) return hit;
  const int to = XToTime(m_originX + x + 4);
  const CPoint p(x + m_originX, y + m_originY);
  for (const CLaneItem& item : m_items) {
    if (item.time > to) break;
    if (!GetPointRect(item.time, item.value).PtInRect(p)) continue;
    auto* hit = new CLaneHit;
    hit->id = MPOBJECTID{m_track1, m_block1, item.event};
    hit->flags = kHitPoint;
    hit->value = item.value;
    hit->x = x;
    hit->y = y;
    hit->time = item.time;
    if (flags & kHitPress) {
      CDocEdit edit(m_doc, "");
      if (!(flags & MK_CONTROL)) m_doc->ClearEventSelection();
      POSITION e = item.event;
      m_doc->MarkEvent(m_track1, m_block1, &e);
      hit->flags = kHitSelected;
    }
    return hit;
  }
  return nullptr;
}

void CLyricsLane::OnHint(const tagMPNOTIFY* record) {
  if (record && record->kind == kFontHint) {
    // The stored widths belong to the old font; left as they are, hits and clipping would no
    // longer fit the drawn text.
    for (CLaneItem& item : m_items) item.value = TextWidth(item.text);
    ResetDrawCache();
    if (GetSafeHwnd()) Invalidate(FALSE);
    return;
  }
  CLaneWnd::OnHint(record);
}

void CLyricsLane::DrawItems(CDC* dc, const CRect& rect) {
  CFont* old = m_view && m_view->m_font.m_hObject ? dc->SelectObject(&m_view->m_font) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  const COLORREF colour = m_view ? m_view->m_blockColour : RGB(255, 255, 255);
  const int to = XToTime(m_originX + rect.right);
  CRect client;
  GetClientRect(&client);
  const int top = client.bottom - TextHeight();
  std::vector<const CLaneItem*> selected;
  for (const CLaneItem& item : m_items) {
    ++m_itemsWalked;
    if (item.time > to) break;
    const int x = TimeToX(item.time) - m_originX;
    // Texts differ in width, so the left limit is tested against each one's right edge and not by
    // time.
    if (x + item.value < rect.left) continue;
    if (m_doc->IsEventSelected(m_track1, m_block1, item.event)) {
      selected.push_back(&item);
      continue;
    }
    dc->SetTextColor(colour);
    dc->TextOut(x, top, item.text);
  }
  dc->SetTextColor(kSelectedColour);
  for (const CLaneItem* item : selected) dc->TextOut(TimeToX(item->time) - m_originX, top, item->text);
  if (old) dc->SelectObject(old);
}

void CLyricsLane::OnLButtonDblClk(UINT flags, CPoint point) {
  POSITION handle = nullptr;
  const int time = SelectAtDoubleClick(flags, point.x, point.y, &handle);
  if (time >= 0) OpenDialog(time, handle);
}

void CLyricsLane::OpenDialog(int time, POSITION event) {
  if (!CanEdit() || !m_doc) return;
  // Without the ZW database component there is no page to enter a lyric on: nothing opens.
  IZWDatabase* database = nullptr;
  if (!m_doc->GetDatabase(&database) || !database) return;
  {
    // The inner block destroys the dialog, which was given the database pointer, before that is
    // released.
    CLyricsDlg dialog(m_doc, m_track1, m_block1, time, database, this, event);
    dialog.DoModal();
  }
  database->Release();
}

BOOL CLyricsLane::WriteLyric(const CString& text, int time, POSITION event, BOOL followNoteOn, UINT codePage) {
  if (!m_doc || !m_track1) return FALSE;
  const int channel = GetNewEventChannel();
  int64_t start = 0;
  _MPBLOCKINFO b{};
  {
    CDocAccess access(m_doc);
    if (!access.IsOpen() || !m_doc->GetBlock(m_track1, m_block1, &b, 0)) return FALSE;
    start = b.start;
    CoTaskMemFree(b.name);
    if (b.attach) b.attach->Release();
  }
  const int64_t relative = std::max<int64_t>(0, time - start);
  // Without note following, the whole text becomes one event, spaces included.
  if (!followNoteOn) {
    tagMPEVENT r = LyricRecord(text, channel, relative);
    if (!r.data) return FALSE;
    BOOL written = FALSE;
    {
      CDocEdit edit(m_doc, UndoName(kStrInsertEvent));
      if (edit.Opened())
        written = event ? m_doc->SetEvent(m_track1, m_block1, &event, &r, 0xFFFF, FALSE)
                        : m_doc->InsertEvent(m_track1, m_block1, &r, nullptr, FALSE);
    }
    FreeLaneRecord(&r);
    return SayWritten(written ? Written::All : Written::None, kStrLyricNotWritten);
  }
  const std::vector<CString> syllables = FollowNoteOnSyllables(text, codePage);
  // The starts of the notes from the position on, notes starting together counted once.
  std::vector<int64_t> noteTimes;
  {
    CDocAccess access(m_doc);
    if (!access.IsOpen()) return FALSE;
    int64_t search = relative;
    POSITION e = nullptr, next = nullptr;
    tagMPEVENT r{};
    BOOL ok = m_doc->GetFirstEventEx(m_track1, m_block1, &e, &r, &next, MPFILTER_ALLKINDS);
    while (ok && e && noteTimes.size() < syllables.size()) {
      const bool note = r.kind == MPEVENT_NOTE || (r.kind == MPEVENT_SEQDATA && r.data && r.length >= 9 && r.data[0] == 0);
      if (note && r.time >= search) {
        // The search moves one tick past each start taken: with notes at 480, 480 and 960, the
        // second is passed over and two starts remain. The loop ends as soon as there is a start
        // for each syllable.
        noteTimes.push_back(r.time);
        search = r.time + 1;
      }
      ok = m_doc->GetNextEventEx(m_track1, m_block1, &e, &r, &next, MPFILTER_ALLKINDS);
    }
    FreeLaneRecord(&r);
  }
  // One edit for all of it; the first write refused ends it, what went in before stays.
  const Written result = [&] {
    CDocEdit edit(m_doc, UndoName(kStrInsertEvent));
    if (!edit.Opened()) return Written::None;
    bool written = false;
    const auto refused = [&] { return written ? Written::Part : Written::None; };
    if (event) {
      if (!m_doc->DeleteEvent(m_track1, m_block1, event)) return Written::None;
      // The old lyric is gone by now, so a refusal from here on counts as a partial write even if
      // no syllable has gone in.
      written = true;
    }
    const auto insert = [&](const CString& syllable, int64_t at) {
      tagMPEVENT r = LyricRecord(syllable, channel, at);
      const BOOL inserted = r.data && m_doc->InsertEvent(m_track1, m_block1, &r, nullptr, FALSE);
      FreeLaneRecord(&r);
      return inserted != FALSE;
    };
    // Pairs syllables with note starts in order. "a b c d" over notes at 0 and 480 puts a and b on
    // them; the rest is joined without spaces to "cd" and goes in as one lyric at the next
    // measure.
    size_t k = 0;
    for (; k < syllables.size() && k < noteTimes.size(); ++k) {
      if (!insert(syllables[k], noteTimes[k])) return refused();
      written = true;
    }
    CString rest;
    for (size_t i = k; i < syllables.size(); ++i) rest += syllables[i];
    if (rest.IsEmpty()) return Written::All;
    // Finds the start of the measure after the last note used, or after the given position if
    // there were no notes. Measures are counted in song time, so the block's start is added and
    // taken off again: with measures of 3840 ticks and a block starting at 3840, a last note at
    // 960 is song time 4800, the next measure starts at 7680, and the lyric goes to 3840.
    const int64_t last = noteTimes.empty() ? relative : noteTimes.back();
    int measure = 0, beat = 0;
    UINT tick = 0;
    int64_t next = 0;
    if (!m_doc->TicksToPosition(last + start, &measure, &beat, &tick, MPTIME_TICKS, 0) ||
        !m_doc->PositionToTicks(measure + 1, 1, 0, &next, MPTIME_TICKS, 0) ||
        !insert(rest, std::max<int64_t>(0, next - start)))
      return refused();
    return Written::All;
  }();
  return SayWritten(result, kStrLyricNotWritten);
}
