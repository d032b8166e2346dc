/*
 * Wraps a copy of one event in a row item that turns its fields into column texts and takes typed
 * text, steps and dialog choices back into that copy. MakeRowItemFor chooses the class by the
 * event's kind, and the classes override the columns that differ from CRowItem. Typed text is
 * parsed in SetValueText and often handed on to StepValue, which holds numbers to their range,
 * while messages of variable length are rebuilt as bytes and swapped in by ReplaceData. Meta
 * events go through shared value objects picked by their type byte.
 */
#include "plugins/list/RowItems.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "framework/audio/WaveFile.h"
#include "framework/doc/EntryDatabase.h"
#include "framework/doc/HexText.h"
#include "framework/plugins/PluginTabDlg.h"
#include "platform/afx/ui/App.h"
#include "framework/doc/RepeatMark.h"
#include "framework/ui/TimeEdit.h"
#include "framework/ui/VoiceListDlg.h"
#include "plugins/list/ListDoc.h"
#include "plugins/list/ListWnd.h"
#include "plugins/list/RepeatMarkDlg.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {

constexpr DWORD kDataKinds = 0x3F0000;
const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

bool IsAudio(DWORD kind) { return kind == MPEVENT_AUDIO; }
// Kinds whose record owns a data buffer. Audio is kept apart because its record owns a path
// instead; Load and FreeData pick the pointer to copy or free by these two tests.
bool IsData(DWORD kind) { return (kind & kDataKinds) && !IsAudio(kind); }

// The copy is bounded by the string's length and not by a terminator, so zero bytes inside the
// typed hex survive.
std::vector<BYTE> HexBytesOf(const char* text) {
  const CString bytes = HexTextToBytes(text);
  const auto* p = reinterpret_cast<const BYTE*>(static_cast<LPCTSTR>(bytes));
  return std::vector<BYTE>(p, p + bytes.GetLength());
}

// Takes 64-bit values so that a byte plus a step is held to its range before it is narrowed: with
// limits 0 and 127, 120 + 20 gives 127.
int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return std::min(std::max(v, lo), hi); }

CString Format(const char* format, int64_t value) {
  CString s;
  s.Format(format, static_cast<long long>(value));
  return s;
}

// The bytes as "%02X" joined by single blanks, from `from`.
CString HexBytes(const tagMPEVENT& r, DWORD from) {
  CString out;
  // The blank is left out after the last byte, so F0 41 F7 reads "F0 41 F7". Null data or a start
  // at or past the end gives an empty text.
  for (DWORD i = from; r.data && i < r.length; ++i) {
    CString b;
    b.Format(i + 1 < r.length ? "%02X " : "%02X", r.data[i]);
    out += b;
  }
  return out;
}

// The result is above zero in every case, because WriteGate divides by it; 480 stands in when the
// document gives nothing usable.
int Resolution(CListDoc* doc) {
  int resolution = 0;
  if (!doc || !doc->GetTimeValue(2, &resolution) || resolution <= 0) resolution = 480;
  return resolution;
}

}  // namespace

// The tick position of measure 1, beat 1, clock 1 serves as the length of one clock. It is at
// least 1, since WriteGate divides by it.
int64_t ClockUnit(CListDoc* doc) {
  int64_t unit = 0;
  if (!doc || !doc->PositionToTicks(1, 1, 1, &unit, MPTIME_TICKS, 0) || unit <= 0) unit = 1;
  return unit;
}

namespace {

// Notes: the gate in the event's duration word or, with trailing data, in its data.
class CNoteRowItem : public CRowItem {
 public:
  // The limits are indexed by column minus 5. The gate (1) must last at least one tick and may
  // grow to the largest signed 32-bit number; the first velocity (2) starts at 1, because in MIDI
  // a note-on with velocity 0 means note off.
  CNoteRowItem(CListDoc* doc, const tagMPEVENT& record, POSITION event) : CRowItem(doc, record, event) {
    m_min[1] = 1;
    m_min[2] = 1;
    m_max[1] = 2147483647;
  }
  CString GetValueText(int column) override {
    switch (column) {
      case 5: return Format("%lld", Value(0));
      case 6: return GateText(m_doc, Value(1), Resolution(m_doc));
      case 7: return Format("%lld", Value(2));
      case 8: return Format("%lld", Value(3));
      default: return CRowItem::GetValueText(column);
    }
  }
  BOOL SetValueText(int column, const char* text) override {
    const ParsedAmount p = ParseRelative(text);
    if (column == 5) {
      if (p.relative) return StepValue(5, p.amount, true);
      return StepValue(5, ParseNoteName(text, m_doc ? m_doc->m_middleC3 : TRUE), false);
    }
    if (column == 6) {
      const char* rest = text + ((text[0] == '-' || text[0] == '+') ? 1 : 0);
      // Quarters, one separator, then ticks: "1:240"; after a sign the number counts in ticks.
      const char* q = text;
      while (*q >= '0' && *q <= '9') ++q;
      const int quarters = atoi(std::string(text, q).c_str());
      const int ticks = *q ? atoi(q + 1) : 0;
      // An unsigned gate is asked of the host as the position that many quarters after measure 1,
      // beat 1. Only when the host cannot tell is it computed here: "1:240" at 480 ticks a quarter
      // gives 480 + 240 = 720.
      int64_t amount = 0;
      if (p.relative) {
        amount = atoll(rest);
      } else if (!m_doc || !m_doc->PositionToTicks(1, quarters + 1, static_cast<UINT>(ticks), &amount, MPTIME_TICKS, 0)) {
        amount = static_cast<int64_t>(quarters) * Resolution(m_doc) + ticks;
      }
      // The digits were read from behind the sign, so a minus has to be put back here.
      if (p.relative && text[0] == '-') amount = -amount;
      return StepValue(6, amount, p.relative);
    }
    return CRowItem::SetValueText(column, text);
  }
  BOOL StepValue(int column, int64_t amount, bool relative) override {
    if (column < 5 || column > 8) return FALSE;
    const int i = column - 5;
    if (i == 1 && relative) {
      // The gate grows by whole ticks of its end's position, carried through the host.
      const int64_t end = m_record.time + Value(1);
      int measure = 0, beat = 0;
      UINT tick = 0;
      // This value, the end moved by plain ticks, stands when the host cannot convert the position
      // in either direction.
      int64_t moved = end + (amount < 0 ? -amount : amount);
      if (m_doc && m_doc->TicksToPosition(end, &measure, &beat, &tick, MPTIME_TICKS, 0)) {
        int64_t back = 0;
        const int64_t step = amount < 0 ? -amount : amount;
        if (m_doc->PositionToTicks(measure, beat, static_cast<UINT>(tick + step), &back, MPTIME_TICKS, 0)) moved = back;
      }
      // The distance is measured forward from the end even for a step down and then subtracted, so
      // the tick handed to the host does not go below zero. A gate of 100 with a distance of 120
      // stepped down would be -20 and is held at 1.
      const int64_t diff = moved - end;
      SetValue(1, Clamp(Value(1) + (amount < 0 ? -diff : diff), 1, 2147483647));
      return TRUE;
    }
    SetValue(i, Clamp(relative ? Value(i) + amount : amount, m_min[i], m_max[i]));
    return TRUE;
  }

 protected:
  // Index 0 to 3 stands for columns 5 to 8. The gate (1) has its own field, so the indexes after
  // it move down by one: 0, 2 and 3 read bytes 0, 1 and 2. A subclass that stores the note
  // elsewhere needs to override only this pair.
  virtual int64_t Value(int i) {
    if (i == 1) return m_record.duration;
    return m_record.bytes[i == 0 ? 0 : i - 1];
  }
  virtual void SetValue(int i, int64_t v) {
    if (i == 1) m_record.duration = static_cast<DWORD>(v);
    else m_record.bytes[i == 0 ? 0 : i - 1] = static_cast<BYTE>(v);
  }
};

// A note with trailing exclusive data: note byte 1, velocities bytes 2 and 3, gate bytes 4-7.
class CNoteDataRowItem : public CNoteRowItem {
 public:
  using CNoteRowItem::CNoteRowItem;
  int GetEditMode(int) override { return HoldsTrailingNote(m_record) ? 1 : 0; }

 protected:
  int64_t Value(int i) override {
    // Checked on each access because Load empties the kind when the data could not be copied. Once
    // it passes there are at least nine bytes, so offsets 1 to 7 lie inside the data.
    if (!HoldsTrailingNote(m_record)) return 0;
    if (i == 1) {
      DWORD gate = 0;
      // Copied as raw bytes, in the machine's own order, because the buffer is only a byte array;
      // SetValue writes it back the same way and the length does not change.
      memcpy(&gate, m_record.data + 4, 4);
      return gate;
    }
    return m_record.data[i == 0 ? 1 : i];
  }
  void SetValue(int i, int64_t v) override {
    if (!HoldsTrailingNote(m_record)) return;
    if (i == 1) {
      const DWORD gate = static_cast<DWORD>(v);
      memcpy(m_record.data + 4, &gate, 4);
    } else {
      m_record.data[i == 0 ? 1 : i] = static_cast<BYTE>(v);
    }
  }
};

// Polyphonic aftertouch and control change: two data bytes.
class CDataPairRowItem : public CRowItem {
 public:
  using CRowItem::CRowItem;
  // 0 keeps a cell closed and 1 lets it be typed into. Columns 0 to 3 are the location and
  // channel, 5 and 6 the two bytes.
  int GetEditMode(int column) override { return column == 4 || column > 6 ? 0 : 1; }
};

// One data byte, so column 5 is the last one that opens; typing and stepping are the base's.
class CChannelPressureRowItem : public CRowItem {
 public:
  using CRowItem::CRowItem;
  int GetEditMode(int column) override { return column == 4 || column > 5 ? 0 : 1; }
};

// Programs are shown and typed from 1.
class CProgramRowItem : public CRowItem {
 public:
  using CRowItem::CRowItem;
  int GetEditMode(int column) override { return column == 4 || column > 5 ? 0 : 1; }
  CString GetValueText(int column) override {
    return column == 5 ? Format("%lld", m_record.bytes[0] + 1) : CRowItem::GetValueText(column);
  }
  BOOL StepValue(int column, int64_t amount, bool relative) override {
    if (column != 5) return FALSE;
    // A typed number is one higher than the stored one, a step works on the stored one: typing 1
    // stores 0, typing 0 is held at 0, and a step of 1 from 127 stays at 127.
    m_record.bytes[0] = static_cast<BYTE>(Clamp(relative ? m_record.bytes[0] + amount : amount - 1, 0, 127));
    return TRUE;
  }
};

class CPitchBendRowItem : public CRowItem {
 public:
  using CRowItem::CRowItem;
  int GetEditMode(int column) override { return column == 4 || column > 5 ? 0 : 1; }
  CString GetValueText(int column) override {
    if (column != 5) return CRowItem::GetValueText(column);
    // The second byte holds the upper seven bits and 64 there is the centre: bytes 0 and 64 show
    // 0, bytes 127 and 127 show 63 * 128 + 127 = 8191, and two zeros show -8192.
    return Format("%5lld", (m_record.bytes[1] - 64) * 128 + (m_record.bytes[0] & 0x7F));
  }
  BOOL SetValueText(int column, const char* text) override {
    // ParseRelative is passed by on purpose of the sign: "-100" here is a bend of -100, not a step
    // down by 100.
    if (column == 5) return StepValue(5, atoi(text), false);
    return CRowItem::SetValueText(column, text);
  }
  BOOL StepValue(int column, int64_t amount, bool relative) override {
    if (column != 5) return FALSE;
    // A step adds to the raw 14-bit value, a typed number counts from the centre at 8192. Typing
    // 100 gives 8292, stored as low byte 100 and high byte 64; typing 9000 is held at 16383.
    const int64_t raw = Clamp(relative ? m_record.bytes[0] + 128 * m_record.bytes[1] + amount : 8192 + amount, 0, 16383);
    m_record.bytes[0] = static_cast<BYTE>(raw % 128);
    m_record.bytes[1] = static_cast<BYTE>(raw / 128);
    return TRUE;
  }
};

// The Voice List of the list: its choices sound on the event's port and channel.
class CListVoiceListDlg : public CVoiceListDlg {
 public:
  CListVoiceListDlg(CListDoc* doc, int channel, DWORD port, CWnd* parent)
      : CVoiceListDlg(parent), m_doc(doc), m_channel(channel), m_port(port) {
    m_showMonitor = 1;
  }
  BOOL SendMonitorEvent(tagMPEVENT* record) override {
    record->port = m_port;
    record->channel = static_cast<DWORD>(m_channel);
    record->track = 0;  // no track: the host transposes nothing
    return m_doc && SUCCEEDED(m_doc->CallHostObject(record, 1));
  }

 private:
  CListDoc* m_doc;
  int m_channel;
  DWORD m_port;
};

// Packed voice: bank MSB, bank LSB and program (shown from 1).
class CVoiceRowItem : public CRowItem {
 public:
  using CRowItem::CRowItem;
  BOOL RunDialog(CWnd* parent, int column, BOOL* changed) override {
    if (column < 5 || column > 7) return FALSE;
    // From here on TRUE means only that the column was handled, even when the dialog could not
    // open or was cancelled; whether the record was edited is told by this flag alone.
    if (changed) *changed = FALSE;
    if (!m_doc) return TRUE;
    BYTE toneGenerator[16] = {};
    if (!m_doc->GetTrackPortChannelInfo(m_doc->m_posCurTrack, m_record.channel, toneGenerator)) return TRUE;
    _MPTRACKINFO track{};
    int channel = 0;
    {
      // The access object lives only in this inner scope, so it is gone before the modal dialog
      // starts its own message loop.
      CDocAccess read(m_doc);
      if (!read.IsOpen() || !m_doc->GetTrack(m_doc->m_posCurTrack, &track, 0)) return TRUE;
      // GetTrack filled in a name and an attachment that are given back at once; only the port and
      // channel are used below.
      CoTaskMemFree(track.name);
      if (track.attach) track.attach->Release();
      auto* grid = dynamic_cast<CListWnd*>(parent);
      // The grid decides the channel when it is the parent. Otherwise the track's own channel
      // counts if it is 0 to 15, and channel 0 stands in for the rest.
      channel = grid ? grid->Channel() : (track.channel <= 15 ? static_cast<int>(track.channel) : 0);
    }
    IDatabaseManager* db = m_doc->GetEntryDatabase();
    CListVoiceListDlg dlg(m_doc, channel, track.port, parent);
    dlg.m_pDatabase = db;
    memcpy(dlg.m_toneGenerator, toneGenerator, sizeof toneGenerator);
    dlg.m_voice = m_record;
    // The dialog receives a plain copy of the record, so the data pointer is cleared to leave the
    // item as its one holder.
    dlg.m_voice.data = nullptr;
    dlg.m_clickMonitor = m_doc->m_clickMonitor;
    const INT_PTR answer = dlg.DoModal();
    if (db) db->Release();
    if (answer != IDOK) return TRUE;
    // The monitor setting goes back to the document after OK only; a cancelled dialog leaves it as
    // it was. OK also reports a change when the same voice was picked again.
    m_doc->m_clickMonitor = dlg.m_clickMonitor;
    for (int i = 0; i < 3; ++i) m_record.bytes[i] = dlg.m_voice.bytes[i];
    if (changed) *changed = TRUE;
    return TRUE;
  }
  int GetEditMode(int column) override { return column == 4 || column > 7 ? 0 : 1; }
  CString GetValueText(int column) override {
    return column == 7 ? Format("%lld", m_record.bytes[2] + 1) : CRowItem::GetValueText(column);
  }
  BOOL StepValue(int column, int64_t amount, bool relative) override {
    // The program is stored one lower than shown, so a typed 1 becomes 0. The two bank columns are
    // stored as shown and keep the base's limits.
    if (column == 7) {
      m_record.bytes[2] = static_cast<BYTE>(Clamp(relative ? m_record.bytes[2] + amount : amount - 1, 0, 127));
      return TRUE;
    }
    return column == 5 || column == 6 ? CRowItem::StepValue(column, amount, relative) : FALSE;
  }
};

// System exclusive: the message's value as the data-entry database names it (column 5), typed,
// stepped or chosen on the database's page, and its bytes (column 6).
class CSysexRowItem : public CRowItem {
 public:
  using CRowItem::CRowItem;
  // Load leaves the kind empty when the data could not be copied, and such an item opens no
  // column.
  int GetEditMode(int column) override {
    if (m_record.kind != MPEVENT_SYSEX) return 0;
    return column == 4 || column > 6 ? 0 : 1;
  }
  CString GetValueText(int column) override {
    if (column == 6) return HexBytes(m_record, 0);
    if (column == 5) {
      // The text after the name's last ":" (the value).
      CString name;
      // Showing a name must not alter the event, so the question is put on a copy of the bytes. A
      // name "A:B:C" is cut to "C"; one without a colon is shown whole.
      if (!AskName(0, nullptr, false, &name)) return CString();
      const int colon = name.ReverseFind(':');
      return colon >= 0 ? name.Mid(colon + 1) : name;
    }
    return CRowItem::GetValueText(column);
  }
  BOOL SetValueText(int column, const char* text) override {
    if (column == 6) return ReplaceData(SysexTextToBytes(text), MPEVENT_SYSEX);
    if (column == 5) return AskName(DBREQ_REVERSE, text, true, nullptr);
    return CRowItem::SetValueText(column, text);
  }
  BOOL StepValue(int column, int64_t amount, bool relative) override {
    if (column == 5) {
      // The direction is carried by the request flag and zero has none, so it is refused before
      // the database is asked. The amount itself travels as text with its sign, such as "-3".
      if (amount == 0) return FALSE;
      const CString step = Format("%lld", static_cast<long long>(amount));
      return AskName(amount > 0 ? DBREQ_STEPUP : DBREQ_STEPDOWN, step, true, nullptr);
    }
    return column < 5 ? CRowItem::StepValue(column, amount, relative) : FALSE;
  }
  // Column 5: the database's editing page for the message, modally; on OK its current choice
  // replaces the data when it differs.
  BOOL RunDialog(CWnd* parent, int column, BOOL* changed) override {
    if (changed) *changed = FALSE;
    if (column != 5 || !m_doc || m_record.kind != MPEVENT_SYSEX) return FALSE;
    IDatabaseManager* db = m_doc->GetEntryDatabase();
    if (!db) return FALSE;
    CWaitCursor wait;
    DatabaseRequest r{};
    if (Request(DBREQ_SYSEXDATA, &r)) {
      tagMPEVENT copy = m_record;
      // The database works on a copy, so a cancelled page leaves the item's bytes alone. An empty
      // message still asks for one byte, so that null can be read as a failed allocation.
      copy.data = static_cast<BYTE*>(CoTaskMemAlloc(m_record.length ? m_record.length : 1));
      if (copy.data) {
        if (m_record.data) memcpy(copy.data, m_record.data, m_record.length);
        r.event = copy;
        CLSID page{};
        IUnknown* object = nullptr;
        if (SUCCEEDED(db->GetPageClass(&r, &page, &object))) {
          // The database is given the message before the page opens; after OK, TakeChoice asks the
          // same database for its current event.
          db->NotifyChange(&r);
          CPlugPageHostDlg dialog(parent);
          dialog.m_pageClsid = page;
          dialog.m_object = object;
          dialog.m_showApply = 0;
          if (dialog.DoModal() == IDOK) TakeChoice(db, changed);
          if (object) object->Release();
        }
        CoTaskMemFree(copy.data);
      }
    }
    db->Release();
    return TRUE;
  }

 private:
  // A request on the current track's tone generator for this message; false without one.
  bool Request(DWORD flags, DatabaseRequest* r) {
    BYTE toneGenerator[16] = {};
    if (!m_doc->GetTrackPortChannelInfo(m_doc->m_posCurTrack, m_record.channel, toneGenerator)) return false;
    *r = EntryRequest(toneGenerator, flags);
    r->id = {m_doc->m_posCurTrack, m_doc->m_posCurBlock, m_event};
    // This is a shallow copy: the request's data pointer is the item's own buffer, and a caller
    // that must keep the item unchanged has to put another pointer in its place.
    r->event = m_record;
    return true;
  }
  // GetName of the message with the flags: by `text` when given; `write` lets the answer's bytes
  // (written into the item's own data) stand, else a copy is asked. The answer's name into *name.
  bool AskName(DWORD flags, const char* text, bool write, CString* name) {
    if (!m_doc || m_record.kind != MPEVENT_SYSEX || !m_record.data) return false;
    IDatabaseManager* db = m_doc->GetEntryDatabase();
    if (!db) return false;
    DatabaseRequest r{};
    std::vector<BYTE> copy(m_record.data, m_record.data + m_record.length);
    bool ok = false;
    if (Request(flags, &r)) {
      if (!write) r.event.data = copy.data();
      WCHAR* input = nullptr;
      if (text) {
        // The input goes over as UTF-16 in task memory, with its terminator counted in. If it
        // cannot be allocated the call is skipped and the answer is false.
        const std::u16string wide = zep::ToUtf16(text);
        input = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
        if (input) memcpy(input, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
      }
      r.name = input;
      // The answer's name is a new string; the input stays the caller's.
      ok = (!text || input) && SUCCEEDED(db->GetName(&r));
      if (r.name && r.name != input && name) *name = zep::FromUtf16(r.name).c_str();
      // When the database sets no new name, r.name still points at the input; the comparison keeps
      // that string from being freed twice.
      if (r.name != input) CoTaskMemFree(r.name);
      CoTaskMemFree(input);
    }
    db->Release();
    return ok;
  }
  void TakeChoice(IDatabaseManager* db, BOOL* changed) {
    BYTE toneGenerator[16] = {};
    if (!m_doc->GetTrackPortChannelInfo(m_doc->m_posCurTrack, m_record.channel, toneGenerator)) return;
    DatabaseRequest r = EntryRequest(toneGenerator, DBREQ_SYSEXDATA);
    if (SUCCEEDED(db->GetCurrentEvent(&r))) {
      // Two empty messages count as the same, and testing the length first keeps memcmp away from
      // null pointers. An equal answer is not reported as a change, so confirming the page without
      // editing leaves the event as it is.
      const bool same = r.event.length == m_record.length &&
                        (!r.event.length || (r.event.data && m_record.data &&
                                             memcmp(r.event.data, m_record.data, r.event.length) == 0));
      if (!same && r.event.data &&
          ReplaceData(std::vector<BYTE>(r.event.data, r.event.data + r.event.length), MPEVENT_SYSEX) && changed)
        *changed = TRUE;
    }
    // The answer's buffers belong to this function once the call returns. ReplaceData has made its
    // own copy by then, and CoTaskMemFree accepts null, so this holds for a failed call too.
    CoTaskMemFree(r.event.data);
    CoTaskMemFree(r.name);
  }
};

// Sequencer data that hold no trailing note are shown as hex in column 6, and that is the one
// value column that takes typed text; 5, 7 and 8 stay blank.
class CSeqSpecificRowItem : public CRowItem {
 public:
  using CRowItem::CRowItem;
  int GetEditMode(int column) override { return m_record.kind != MPEVENT_SEQDATA || column == 4 ? 0 : 1; }
  CString GetValueText(int column) override {
    if (column < 5) return CRowItem::GetValueText(column);
    if (column != 6) return CString();
    CString out;
    for (DWORD i = 0; m_record.data && i < m_record.length; ++i) {
      CString b;
      b.Format("%02X ", m_record.data[i]);
      out += b;
    }
    return out;
  }
  BOOL SetValueText(int column, const char* text) override {
    if (column < 4) return CRowItem::SetValueText(column, text);
    return column == 6 ? ReplaceData(HexBytesOf(text), MPEVENT_SEQDATA) : FALSE;
  }
  BOOL StepValue(int column, int64_t amount, bool relative) override {
    return column < 5 ? CRowItem::StepValue(column, amount, relative) : FALSE;
  }
};

class CMCIRowItem : public CRowItem {
 public:
  using CRowItem::CRowItem;
  int GetEditMode(int column) override { return column == 4 || column > 5 ? 0 : 1; }
  CString GetValueText(int column) override {
    if (column != 5) return CRowItem::GetValueText(column);
    // The stored command has no terminator, so its length bounds the text; typing "play" stores
    // exactly four bytes.
    return m_record.data ? CString(std::string(reinterpret_cast<const char*>(m_record.data), m_record.length).c_str())
                         : CString();
  }
  BOOL SetValueText(int column, const char* text) override {
    if (column != 5) return CRowItem::SetValueText(column, text);
    return ReplaceData(std::vector<BYTE>(text, text + strlen(text)), MPEVENT_MCI);
  }
  BOOL StepValue(int column, int64_t amount, bool relative) override {
    return column < 5 ? CRowItem::StepValue(column, amount, relative) : FALSE;
  }
};

// The value of a meta event in its first value column, by the meta type: each object reads the
// data (type byte first) and makes the new data a typed text or a step asks for.
class CMetaValue {
 public:
  virtual ~CMetaValue() = default;
  // 0 not editable, 1 in the value box.
  virtual int EditMode() const { return 1; }
  virtual CString Text(const BYTE* data, DWORD length) const = 0;
  // Typing and stepping are refused by default, so a type overrides only what it supports: plain
  // text has no step, and a repeat mark has neither. The output counts only when the answer is
  // true.
  virtual bool Parse(const BYTE* data, DWORD length, const char* text, std::vector<BYTE>* out) const { return false; }
  virtual bool Step(const BYTE* data, DWORD length, int64_t amount, bool relative, std::vector<BYTE>* out) const {
    return false;
  }
};

class CMetaTextValue final : public CMetaValue {
 public:
  CString Text(const BYTE* data, DWORD length) const override {
    return length > 1 ? CString(reinterpret_cast<const char*>(data + 1), static_cast<int>(length - 1)) : CString();
  }
  bool Parse(const BYTE* data, DWORD, const char* text, std::vector<BYTE>* out) const override {
    // The type byte is carried over before the text: "abc" typed into a lyric (type 5) gives 05 61
    // 62 63. An empty text leaves the type byte alone, which is still a valid value.
    out->assign(1, data[0]);
    if (text) out->insert(out->end(), text, text + strlen(text));
    return true;
  }
};

class CMetaTempoValue final : public CMetaValue {
 public:
  static DWORD Micros(const BYTE* data) {
    // Three bytes, highest first, give the microseconds of a quarter: 07 A1 20 is 500000, or 120
    // beats a minute. Zero is replaced by that same value because the callers divide by it.
    const DWORD us = (DWORD{data[1]} << 16) | (DWORD{data[2]} << 8) | data[3];
    return us ? us : 500000;
  }
  CString Text(const BYTE* data, DWORD length) const override {
    CString text;
    if (length == 4) text.Format("%.2f", 60000000.0 / Micros(data));
    return text;
  }
  bool Parse(const BYTE*, DWORD, const char* text, std::vector<BYTE>* out) const override {
    return Make(text ? strtod(text, nullptr) : 0.0, out);
  }
  bool Step(const BYTE* data, DWORD length, int64_t amount, bool relative, std::vector<BYTE>* out) const override {
    // A typed amount is the tempo itself, a step is added to the tempo now stored: 120 and a step
    // of 1 make 121, written as 495867 microseconds (07 90 FB) and shown again as 121.00.
    if (!relative) return Make(static_cast<double>(amount), out);
    return length == 4 && Make(60000000.0 / Micros(data) + static_cast<double>(amount), out);
  }
  // Beats per minute held to 4..300 and to hundredths.
  static bool Make(double bpm, std::vector<BYTE>* out) {
    // Written as a negation so that a NaN, which strtod can return for a typed "nan", also ends at
    // 4. At 4 a quarter lasts 15000000 microseconds, which still fits three bytes; at 3 it would
    // not.
    if (!(bpm >= 4.0)) bpm = 4.0;
    if (bpm > 300.0) bpm = 300.0;
    // The cast drops everything past the hundredths, so 120.567 counts as 120.56.
    const int hundredths = static_cast<int>(bpm * 100.0);
    const auto us = static_cast<DWORD>(60000000.0 / (hundredths * 0.01));
    *out = {0x51, static_cast<BYTE>(us >> 16), static_cast<BYTE>(us >> 8), static_cast<BYTE>(us)};
    return true;
  }
};

class CMetaTimeSigValue final : public CMetaValue {
 public:
  CString Text(const BYTE* data, DWORD length) const override {
    CString text;
    // The denominator is stored as a power of two: bytes 6 and 3 show "6/8". The mask keeps the
    // shift below 32 for any stored byte.
    if (length == 5) text.Format("%d/%lld", data[1], 1LL << (data[2] & 31));
    return text;
  }
  bool Parse(const BYTE*, DWORD, const char* text, std::vector<BYTE>* out) const override {
    const char* slash = text ? strchr(text, '/') : nullptr;
    if (!slash) return false;
    // Whole numbers: a numerator or denominator past a byte is refused, never cut to its low byte.
    const int numerator = atoi(text), denominator = atoi(slash + 1);
    // A power of two shares no bit with the number below it: 8 & 7 is 0 and passes, 6 & 5 is 4 and
    // is refused.
    if (denominator < 1 || denominator > 255 || (denominator & (denominator - 1)) != 0) return false;
    int power = 0;
    while ((1 << power) < denominator) ++power;
    return Make(numerator, power, out);
  }
  bool Step(const BYTE* data, DWORD length, int64_t amount, bool relative, std::vector<BYTE>* out) const override {
    // A step changes the numerator only, so 4/4 becomes 5/4. Below 1 or above 255 it is refused
    // and not held at the limit.
    return relative && length == 5 && Make(static_cast<int>(data[1] + amount), data[2], out);
  }
  // The largest denominator is 64.
  static bool Make(int numerator, int power, std::vector<BYTE>* out) {
    // The two closing bytes are written as 24 MIDI clocks a click and 8 thirty-second notes a
    // quarter, whatever the former event held there.
    if ((power & 0xFF) >= 7 || numerator < 1 || numerator > 255) return false;
    *out = {0x58, static_cast<BYTE>(numerator), static_cast<BYTE>(power), 24, 8};
    return true;
  }
};

// Keys from seven flats to seven sharps, major then minor: one row from "Cb Maj" to "A# Min".
const char* const kKeyNames[2][15] = {
    {"Cb Maj", "Gb Maj", "Db Maj", "Ab Maj", "Eb Maj", "Bb Maj", "F Maj", "C Maj", "G Maj", "D Maj", "A Maj",
     "E Maj", "B Maj", "F# Maj", "C# Maj"},
    {"Ab Min", "Eb Min", "Bb Min", "F Min", "C Min", "G Min", "D Min", "A Min", "E Min", "B Min", "F# Min",
     "C# Min", "G# Min", "D# Min", "A# Min"}};

class CMetaKeySigValue final : public CMetaValue {
 public:
  CString Text(const BYTE* data, DWORD length) const override {
    if (length != 3) return CString();
    // The byte is signed, flats being negative: FD is -3, and -3 + 7 is index 4, "Eb Maj" in the
    // major row. The range check below keeps damaged data from indexing outside the table.
    const int value = static_cast<signed char>(data[1]);
    if (value < -7 || value > 7 || data[2] > 1) return CString();
    return kKeyNames[data[2]][value + 7];
  }
  bool Parse(const BYTE*, DWORD, const char* text, std::vector<BYTE>* out) const override {
    if (!text) return false;
    // A text needs only to begin with a key name, in upper or lower case: "eb min" is found in the
    // minor row at index 1 and gives -6. Text after the name is ignored.
    for (int mode = 0; mode < 2; ++mode)
      for (int i = 0; i < 15; ++i)
        if (strncasecmp(text, kKeyNames[mode][i], strlen(kKeyNames[mode][i])) == 0) return Make(i - 7, mode, out);
    return false;
  }
  bool Step(const BYTE* data, DWORD length, int64_t amount, bool relative, std::vector<BYTE>* out) const override {
    if (!relative || length != 3) return false;
    const int64_t value = static_cast<signed char>(data[1]) + amount;
    const int mode = data[2];
    if (value >= -7 && value <= 7) return Make(static_cast<int>(value), mode, out);
    // The two rows are joined end to end. Going up from "C# Maj" lands on "Ab Min" and going down
    // from "Ab Min" on "C# Maj", whatever the size of the step; past the two outer ends the step
    // is refused.
    if (value > 7 && mode == 0) return Make(-7, 1, out);
    if (value < -7 && mode == 1) return Make(7, 0, out);
    return false;
  }
  static bool Make(int value, int mode, std::vector<BYTE>* out) {
    const BYTE b = static_cast<BYTE>(value);
    // As a byte, -7 to -1 become 249 to 255, so 8 to 248 are exactly the values outside seven
    // flats to seven sharps.
    if ((b >= 8 && b <= 248) || mode >= 2 || mode < 0) return false;
    *out = {0x59, b, static_cast<BYTE>(mode)};
    return true;
  }
};

class CMetaSmpteValue final : public CMetaValue {
 public:
  CString Text(const BYTE* data, DWORD length) const override {
    if (length != 6) return CString();
    CString text;
    // For display a field that is too large wraps around, so 61 seconds show as 01; Make, which
    // writes, holds such a value at 59 instead.
    text.Format("%02d:%02d:%02d:%02d:%02d", data[1] % 24, data[2] % 60, data[3] % 60, data[4] % 30, data[5] % 100);
    return text;
  }
  bool Parse(const BYTE*, DWORD, const char* text, std::vector<BYTE>* out) const override {
    // Parts that are not typed stay 0: "1:2" is one hour and two minutes. Anything after the fifth
    // part is ignored.
    int v[5] = {0, 0, 0, 0, 0};
    const char* at = text ? text : "";
    for (int i = 0; i < 5 && at; ++i) {
      v[i] = atoi(at);
      at = strchr(at, ':');
      if (at) ++at;
    }
    return Make(v, out);
  }
  bool Step(const BYTE* data, DWORD length, int64_t amount, bool relative, std::vector<BYTE>* out) const override {
    if (!relative || length != 6) return false;
    int v[5] = {data[1], data[2], data[3], data[4], data[5]};
    // These two mark the frames at either end of the day. A step that would cross an end is held
    // at 0 or 99 hundredths, and one that starts right on it is refused, so the caller sees that
    // nothing moved.
    const bool atStart = v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0;
    const bool atEnd = v[0] == 23 && v[1] == 59 && v[2] == 59 && v[3] == 29;
    int64_t hundredths = v[4] + amount;
    if (amount < 0) {
      if (atStart && v[4] == 0) return false;
      if (hundredths < 0) {
        if (atStart) {
          hundredths = 0;
        } else {
          // For example 00:00:01:00:00 less 5 gives -5 + 100 = 95 hundredths; frames are at 0 and
          // become 29, and the second goes from 1 to 0, which makes 00:00:00:29:95.
          hundredths += 100;
          // One frame borrowed, through the seconds and minutes as far as it takes.
          if (v[3] > 0) --v[3];
          else if (v[3] = 29, v[2] > 0) --v[2];
          else if (v[2] = 59, v[1] > 0) --v[1];
          else v[1] = 59, --v[0];
        }
      }
    } else {
      if (atEnd && v[4] > 98) return false;
      if (hundredths >= 100) {
        if (atEnd) {
          hundredths = 99;
        } else {
          hundredths -= 100;
          // The carry mirrors the borrow above: 00:00:59:29:98 plus 5 gives 3 hundredths, frames
          // and seconds roll over to 0 and the minute rises, which makes 00:01:00:00:03.
          if (v[3] < 29) ++v[3];
          else if (v[3] = 0, v[2] < 59) ++v[2];
          else if (v[2] = 0, v[1] < 59) ++v[1];
          else v[1] = 0, ++v[0];
        }
      }
    }
    v[4] = static_cast<int>(hundredths);
    return Make(v, out);
  }
  // Each value's low byte held to its largest: 23 hours, 59 minutes and seconds, 29 frames,
  // 99 hundredths.
  static bool Make(const int v[5], std::vector<BYTE>* out) {
    static const BYTE top[5] = {23, 59, 59, 29, 99};
    out->assign(1, 0x54);
    for (int i = 0; i < 5; ++i) out->push_back(std::min(static_cast<BYTE>(v[i]), top[i]));
    return true;
  }
};

// Edited in its dialog only (the row item runs it).
class CMetaRepeatMarkValue final : public CMetaValue {
 public:
  int EditMode() const override { return 2; }
  CString Text(const BYTE* data, DWORD length) const override {
    CString text;
    RepeatMarkText(data, length, &text);
    return text;
  }
};

// The value object of a meta event's data; null for a type without one.
const CMetaValue* MetaValueOf(const BYTE* data, DWORD length) {
  // The value objects hold no state, so one of each serves all events. They live as long as the
  // program and the callers use the bare pointers without owning them.
  static const CMetaTextValue text;
  static const CMetaTempoValue tempo;
  static const CMetaTimeSigValue timeSig;
  static const CMetaKeySigValue keySig;
  static const CMetaSmpteValue smpte;
  static const CMetaRepeatMarkValue repeatMark;
  if (!data || !length) return nullptr;
  const BYTE type = data[0];
  if (type >= 1 && type <= 7) return &text;
  switch (type) {
    case 0x51: return &tempo;
    case 0x54: return &smpte;
    case 0x58: return &timeSig;
    case 0x59: return &keySig;
    // Other data of this type have no value object, so their value column stays empty and closed,
    // and only the hex column can change them.
    case 0x7F: return IsRepeatMark(data, length) ? &repeatMark : nullptr;
    default: return nullptr;
  }
}

}  // namespace

bool MetaDataFromText(BYTE type, const char* text, std::vector<BYTE>* out) {
  // The type byte alone serves as the event's data. That is enough, because the text type reads
  // just this byte and the other types do not look at the data when they parse. Type 0x51 with
  // "120" gives 51 07 A1 20.
  const CMetaValue* value = MetaValueOf(&type, 1);
  return value && value->EditMode() == 1 && value->Parse(&type, 1, text, out) && !out->empty();
}

bool StepMetaData(const std::vector<BYTE>& data, int64_t amount, std::vector<BYTE>* out) {
  const DWORD length = static_cast<DWORD>(data.size());
  // Empty data find no value object and give false. The amount is passed on as a step, not as a
  // value to set.
  const CMetaValue* value = MetaValueOf(data.data(), length);
  return value && value->EditMode() == 1 && value->Step(data.data(), length, amount, true, out) && !out->empty();
}

namespace {

// Meta events: the type's name and the data after the type byte. An event the ZW database
// component recognises shows its value by the component and is edited on the component's page.
class CMetaRowItem : public CRowItem {
 public:
  using CRowItem::CRowItem;
  int GetEditMode(int column) override {
    if (column < 4) return 1;
    if (column == 4 || m_record.kind != MPEVENT_META || !m_record.data) return 0;
    // The component is asked before the built-in values, so an event it knows opens its page even
    // when the type could be typed here. SetValueText and StepValue refuse column 5 for such
    // events.
    if (column == 5 && ZWKind() >= 0) return 2;
    if (column == 5) {
      const CMetaValue* value = MetaValueOf(m_record.data, m_record.length);
      return value ? value->EditMode() : 0;
    }
    return column == 6 ? 1 : 0;
  }
  BOOL IsSameKind(const tagMPEVENT& r) override {
    // The kind alone is not enough for meta events: a tempo and a lyric share it, so the type
    // bytes must match as well, and both events need at least that one byte.
    return r.kind == MPEVENT_META && m_record.kind == MPEVENT_META && m_record.data && r.data && r.length &&
           m_record.length && r.data[0] == m_record.data[0];
  }
  CString GetValueText(int column) override {
    if (column == 4) return m_record.data && m_record.length ? MetaTypeName(m_record.data[0]) : "Meta Event";
    if (column == 5 && ZWKind() >= 0) {
      CString value;
      ZWMetaTexts(m_doc, m_record, &value, nullptr);
      return value;
    }
    if (column == 5) return MetaValueText(m_record.data, m_record.length);
    if (column == 6) return HexBytes(m_record, 1);
    if (column > 4) return CString();
    return CRowItem::GetValueText(column);
  }
  BOOL SetValueText(int column, const char* text) override {
    if (column < 4) return CRowItem::SetValueText(column, text);
    if (column == 5) {
      if (ZWKind() >= 0) return FALSE;
      const CMetaValue* value = m_record.kind == MPEVENT_META ? MetaValueOf(m_record.data, m_record.length) : nullptr;
      // Parsing fills a separate vector because it may still read the old data, and a refused text
      // leaves the record as it was.
      std::vector<BYTE> bytes;
      return value && value->EditMode() == 1 && value->Parse(m_record.data, m_record.length, text, &bytes) &&
             ReplaceData(bytes, MPEVENT_META);
    }
    if (column != 6 || !m_record.data || !m_record.length) return FALSE;
    std::vector<BYTE> bytes = HexBytesOf(text);
    // The type byte is not part of the text shown in this column, so it is put back in front: "07
    // A1 20" typed into a tempo becomes four bytes again.
    bytes.insert(bytes.begin(), m_record.data[0]);
    const int type = m_record.data[0];
    // These types have fixed lengths.
    if ((type == 0x51 || type == 0x54 || type == 0x58 || type == 0x59) && bytes.size() != m_record.length) return FALSE;
    return ReplaceData(bytes, MPEVENT_META);
  }
  BOOL RunDialog(CWnd* parent, int column, BOOL* changed) override {
    if (changed) *changed = FALSE;
    if (column != 5 || m_record.kind != MPEVENT_META) return FALSE;
    if (ZWKind() >= 0) return RunZWPage(parent, changed);
    if (!IsRepeatMark(m_record.data, m_record.length)) return FALSE;
    tagMPEVENT edited = m_record;
    // On OK the dialog frees the buffer it was given and puts a new one in its place. It therefore
    // gets a task-memory copy and not the item's own data, and the free below takes whichever
    // buffer the record then holds.
    edited.data = static_cast<BYTE*>(CoTaskMemAlloc(m_record.length));
    if (!edited.data) return TRUE;
    memcpy(edited.data, m_record.data, m_record.length);
    CRepeatMarkDlg dialog(&edited, parent);
    if (dialog.DoModal() == IDOK && ReplaceData(std::vector<BYTE>(edited.data, edited.data + edited.length), MPEVENT_META) &&
        changed)
      *changed = TRUE;
    CoTaskMemFree(edited.data);
    return TRUE;
  }
  BOOL StepValue(int column, int64_t amount, bool relative) override {
    if (column < 5) return CRowItem::StepValue(column, amount, relative);
    // Left null for other columns and for events the component knows, which makes the return below
    // answer FALSE without touching the data.
    const CMetaValue* value = column == 5 && m_record.kind == MPEVENT_META && ZWKind() < 0
                                  ? MetaValueOf(m_record.data, m_record.length)
                                  : nullptr;
    std::vector<BYTE> bytes;
    return value && value->EditMode() == 1 && value->Step(m_record.data, m_record.length, amount, relative, &bytes) &&
           ReplaceData(bytes, MPEVENT_META);
  }

 private:
  // The kind the ZW database component gives the event; -1 when it does not know it or is missing.
  int ZWKind() {
    IZWDatabase* db = nullptr;
    if (!m_doc || m_record.kind != MPEVENT_META || !m_record.data || !m_doc->GetZWDatabase(&db)) return -1;
    int kind = kZWKindAny;
    // Compared with S_OK itself, since SUCCEEDED would also accept S_FALSE as a recognised event.
    const bool known = db->IsKind(&m_record, &kind) == S_OK && kind >= 0;
    db->Release();
    return known ? kind : -1;
  }
  // The component's page for the event's kind, modally without Apply; on OK the event it then
  // makes replaces the data when they differ. Handled even when the page cannot be had.
  BOOL RunZWPage(CWnd* parent, BOOL* changed) {
    const int kind = ZWKind();
    IZWDatabase* db = nullptr;
    if (kind < 0 || !m_doc->GetZWDatabase(&db)) return FALSE;
    CLSID page{};
    IUnknown* object = nullptr;
    if (SUCCEEDED(db->GetEditPage(kind, &page, &object))) {
      // The component gets the event before its page opens and is asked for the result only after
      // OK, so a cancelled page changes nothing in the item.
      db->SetEventData(kind, &m_record);
      CPlugPageHostDlg dialog(parent);
      dialog.m_pageClsid = page;
      dialog.m_object = object;
      dialog.m_showApply = 0;
      if (dialog.DoModal() == IDOK) {
        tagMPEVENT made{};
        if (SUCCEEDED(db->GetEventData(kind, &made)) && made.data) {
          // ZWKind gives a kind only when the record has data, so the item's pointer is not null
          // in this comparison; the component's pointer was tested just before.
          const bool same = made.length == m_record.length && memcmp(made.data, m_record.data, made.length) == 0;
          if (!same && ReplaceData(std::vector<BYTE>(made.data, made.data + made.length), MPEVENT_META) && changed)
            *changed = TRUE;
          CoTaskMemFree(made.data);
        }
      }
    }
    if (object) object->Release();
    db->Release();
    return TRUE;
  }
};

class CAudioRowItem : public CRowItem {
 public:
  using CRowItem::CRowItem;
  int GetEditMode(int column) override {
    if (m_record.kind != MPEVENT_AUDIO) return 0;
    return column == 4 || column > 7 ? 0 : 1;
  }
  CString GetValueText(int column) override {
    if (column == 5) return m_record.path ? CString(zep::FromUtf16(std::u16string(m_record.path)).c_str()) : CString();
    if (column == 6 || column == 7) {
      int64_t v = 0;
      // The start is the 64 bits beginning at region[0] and the end those beginning at region[2];
      // they are moved with memcpy because the field is an array of smaller elements.
      memcpy(&v, &m_record.region[column == 6 ? 0 : 2], sizeof v);
      return Format("%lld", v);
    }
    return CRowItem::GetValueText(column);
  }
  // The path, or an offset typed as a whole number (a sign is the number's own).
  BOOL SetValueText(int column, const char* text) override {
    if (column == 5) {
      const std::u16string wide = zep::ToUtf16(text ? text : "");
      // The new path is complete before the old one is freed, so a failed allocation keeps the old
      // path. The start and end offsets are not adjusted to the new file.
      auto* path = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
      if (!path) return FALSE;
      std::copy(wide.begin(), wide.end(), path);
      path[wide.size()] = 0;
      if (m_record.path) CoTaskMemFree(m_record.path);
      m_record.path = path;
      return TRUE;
    }
    if (column == 6 || column == 7) return StepValue(column, text ? atoll(text) : 0, false);
    return CRowItem::SetValueText(column, text);
  }
  // The start stays between 0 and the end, the end between the start and the sound's length.
  BOOL StepValue(int column, int64_t amount, bool relative) override {
    if (column < 5) return CRowItem::StepValue(column, amount, relative);
    if (column != 6 && column != 7) return FALSE;
    int64_t start = 0, end = 0;
    memcpy(&start, &m_record.region[0], sizeof start);
    memcpy(&end, &m_record.region[2], sizeof end);
    if (column == 6) {
      // With an end of 500, a start of 100 stepped by 600 stops at 500, and one stepped by -200
      // stops at 0.
      start = std::max<int64_t>(0, std::min(relative ? start + amount : amount, end));
      memcpy(&m_record.region[0], &start, sizeof start);
      return TRUE;
    }
    int64_t length = 0;
    // The upper bound comes from the file itself, so the end cannot be changed while the file is
    // not readable; the start needs no such lookup.
    if (!m_record.path || !WaveFileLength(zep::FromUtf16(std::u16string(m_record.path)).c_str(), &length)) return FALSE;
    end = std::min(std::max(relative ? end + amount : amount, start), length);
    memcpy(&m_record.region[2], &end, sizeof end);
    return TRUE;
  }
};

}  // namespace

bool WaveFileLength(const char* path, int64_t* length) {
  WaveFormat format{};
  DWORD bytes = 0;
  HANDLE file = OpenWaveFile(path, &format, &bytes);
  // Both null and INVALID_HANDLE_VALUE count as failure, and the output is then left unwritten.
  if (!file || file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  // The length comes out in units of 100 nanoseconds. 176400 bytes in 2 channels of 16 bits are
  // 88200, then 44100 frames, which at 44100 a second is 10000000, one second. Samples of up to 8
  // bits take one byte, and a header with no channels or no rate gives 0.
  int64_t frames = format.channels ? bytes / format.channels : 0;
  if (format.bitsPerSample > 8) frames /= format.bitsPerSample / 8;
  *length = format.sampleRate ? frames * 10000000 / format.sampleRate : 0;
  return true;
}

ParsedAmount ParseRelative(const char* text) {
  if (!text) return {0, false};
  // A leading sign makes the number a step: "-5" is five down, "5" is the value five. A negative
  // value cannot be typed this way, so pitch bends and audio offsets read their text themselves.
  if (text[0] == '-') return {-atoll(text + 1), true};
  if (text[0] == '+') return {atoll(text + 1), true};
  return {atoll(text), false};
}

int ParseNoteName(const char* text, BOOL middleC3) {
  const std::string s = text ? text : "";
  int found = -1;
  size_t used = 0;
  if (s.size() >= 2) {
    // The sharps are tried first, because "C#3" also begins with the plain name "C". Only the
    // letter may be typed in either case.
    for (int i = 0; i < 12 && found < 0; ++i)
      if (strlen(kNoteNames[i]) == 2 && toupper(s[0]) == kNoteNames[i][0] && s[1] == kNoteNames[i][1]) {
        found = i;
        used = 2;
      }
    for (int i = 0; i < 12 && found < 0; ++i)
      if (strlen(kNoteNames[i]) == 1 && toupper(s[0]) == kNoteNames[i][0]) {
        found = i;
        used = 1;
      }
  }
  int value = 0;
  if (found >= 0) {
    std::string rest = s.substr(used);
    const size_t blank = rest.find(' ');
    // WriteNoteName adds the number in brackets after a blank; cutting there lets its own text "C3
    // [60]" be read back.
    if (blank != std::string::npos) rest.resize(blank);
    // Middle C comes out as 60 in both namings: C3 is 36 + 24 and C4 is 48 + 12. "C#3" with middle
    // C as C3 gives 61.
    value = found + 12 * atoi(rest.c_str()) + (middleC3 ? 24 : 12);
  } else {
    // Text that begins with no note name is taken as a number, so "64" is note 64; a single letter
    // is too short to be a name and gives 0.
    value = atoi(s.c_str());
  }
  return std::min(127, std::max(0, value));
}

char* WriteNumber(char* at, int64_t value, int width, char pad) {
  // Negated as an unsigned number, because the most negative 64-bit value has no positive
  // counterpart and negating it directly would overflow.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  int digits = 1;
  for (uint64_t rest = magnitude; rest >= 10; rest /= 10) ++digits;
  // The sign counts toward the width: -5 in width 4 leaves a fill of 2, giving "-005" with zeros
  // and two blanks before "-5" otherwise. A number wider than asked is written whole.
  const int fill = std::clamp(width - digits - (value < 0 ? 1 : 0), 0, 16);
  // A sign goes before zeros and after blanks. The padding is written whole, 16 characters
  // in one store, and passed over as far as it is wanted.
  if (value < 0 && pad == '0') *at++ = '-';
  // All 16 characters are stored even when none is wanted, so the buffer needs that much room past
  // the current place. What lies beyond the returned end is left over, and the caller ends the
  // text or writes on from there.
  std::memset(at, pad == '0' ? '0' : ' ', 16);
  at += fill;
  if (value < 0 && pad != '0') *at++ = '-';
  char* const end = at + digits;
  // The digits come out lowest first and are therefore written backwards from the end, which is
  // why they were counted beforehand.
  for (char* p = end; p != at; magnitude /= 10) *--p = static_cast<char>('0' + magnitude % 10);
  return end;
}

// Note 60 becomes "C3 [60]" or "C4 [60]" by the naming of middle C, and note 5 becomes "F-2 [ 5]"
// or "F-1 [ 5]". The note must not be negative, as it indexes the name table, and no terminator is
// written.
char* WriteNoteName(char* at, int note, BOOL middleC3) {
  for (const char* name = kNoteNames[note % 12]; *name;) *at++ = *name++;
  at = WriteNumber(at, note / 12 - (middleC3 ? 2 : 1), 0, ' ');
  *at++ = ' ';
  *at++ = '[';
  at = WriteNumber(at, note, 2, ' ');
  *at++ = ']';
  return at;
}

CString NoteName(int note, BOOL middleC3) {
  // Larger than the finished text needs, because WriteNumber stores 16 padding characters each
  // time it is called.
  char text[64];
  *WriteNoteName(text, note, middleC3) = 0;
  return CString(text);
}

CString PaddedNumber(int64_t value, int width, char pad) {
  CString s;
  SetPaddedNumber(s, value, width, pad);
  return s;
}

void SetPaddedNumber(CString& out, int64_t value, int width, char pad) {
  // The longest result takes 37 characters: a sign, 16 of padding, 19 digits and the terminator.
  char text[48];
  *WriteNumber(text, value, width, pad) = 0;
  out = text;
}

std::vector<BYTE> SysexTextToBytes(const char* text) {
  std::vector<BYTE> bytes = SysExTextToBytes(text ? text : "");
  // A text without data is a message of its end byte alone.
  if (bytes.empty()) bytes.push_back(0xF7);
  return bytes;
}

const char* MetaTypeName(int type) {
  switch (type) {
    case 1: return "Text Event";
    case 2: return "Copyright Notice";
    case 3: return "Sequence Name";
    case 4: return "Instrument Name";
    case 5: return "Lyric";
    case 6: return "Marker";
    case 7: return "Cue Point";
    case 0x51: return "Tempo";
    case 0x58: return "Time Signature";
    case 0x59: return "Key Signature";
    case 0x7F: return "Specific sequencer-Meta Event";
    default: return "Meta Event";
  }
}

CString MetaValueText(const BYTE* data, DWORD length) {
  const CMetaValue* value = MetaValueOf(data, length);
  return value ? value->Text(data, length) : CString();
}

bool ZWMetaTexts(CListDoc* doc, const tagMPEVENT& record, CString* value, CString* type) {
  IZWDatabase* db = nullptr;
  if (!doc || !value || !doc->GetZWDatabase(&db)) return false;
  WCHAR* valueText = nullptr;
  WCHAR* typeText = nullptr;
  // The type's text is requested only when the caller wants it, and success needs a value text. On
  // false neither output is written; both strings start as null, so they can be freed on either
  // path.
  const bool ok = SUCCEEDED(db->GetText(&record, &valueText, type ? &typeText : nullptr)) && valueText;
  if (ok) {
    *value = zep::FromUtf16(valueText).c_str();
    if (type) *type = typeText ? zep::FromUtf16(typeText).c_str() : "";
  }
  CoTaskMemFree(valueText);
  CoTaskMemFree(typeText);
  db->Release();
  return ok;
}

bool HoldsTrailingNote(const tagMPEVENT& r) {
  // Nine bytes are the least that fit: the leading 0, the note, two velocities, four gate bytes
  // and one byte of trailing data. MakeRowItemFor picks the row class by this test.
  return r.kind == MPEVENT_SEQDATA && r.length >= 9 && r.data && r.data[0] == 0;
}

void LocationParts(CListDoc* doc, int64_t time, int parts[3]) {
  parts[0] = parts[1] = parts[2] = 0;
  if (!doc) return;
  if (doc->m_timeDisplay) {
    int64_t real = 0;
    if (!doc->ConvertTime(time, MPTIME_TICKS, 0, &real, MPTIME_REALTIME, 0)) real = 0;
    // Real time counts in units of 100 nanoseconds, so 10000 of them are a millisecond. 754560000
    // gives 75456 ms, shown as 1 minute, 15 seconds and 456.
    const int64_t ms = real / 10000;
    parts[0] = static_cast<int>(ms / 60000);
    parts[1] = static_cast<int>((ms % 60000) / 1000);
    parts[2] = static_cast<int>(ms % 1000);
    return;
  }
  UINT tick = 0;
  // A failed conversion may have written part of its answer, so the parts are cleared again in the
  // other branch.
  if (doc->TicksToPosition(time, &parts[0], &parts[1], &tick, MPTIME_TICKS, 0)) parts[2] = static_cast<int>(tick);
  else parts[0] = parts[1] = 0;
}

char* WriteGate(char* at, int64_t gate, int resolution, int64_t unit) {
  int64_t beats = gate / resolution, clocks = (gate % resolution) / unit;
  // A gate shorter than one clock shows 1, so that it is not taken for no gate at all. At 480
  // ticks a beat and 4 a clock, 722 gives "01:060", 3 gives "00:001" and 0 gives "00:000".
  if (gate != 0 && beats == 0 && clocks == 0) clocks = 1;
  at = WriteNumber(at, beats, 2, '0');
  *at++ = ':';
  return WriteNumber(at, clocks, 3, '0');
}

CString GateText(CListDoc* doc, int64_t gate, int resolution) {
  char text[96];
  *WriteGate(text, gate, resolution, ClockUnit(doc)) = 0;
  return CString(text);
}

CRowItem::CRowItem(CListDoc* doc, const tagMPEVENT& record, POSITION event) : m_event(event), m_doc(doc) {
  // Load begins by freeing what the record holds and decides that by the kind, so the kind must
  // say empty before the first call.
  m_record.kind = MPEVENT_EMPTY;
  Load(record, TRUE);
}

CRowItem::~CRowItem() { FreeData(); }

// The kind decides which pointer is owned, so it must match the record's contents whenever this
// runs. Emptying it at the end makes a second call do nothing.
void CRowItem::FreeData() {
  if (IsAudio(m_record.kind) && m_record.path) CoTaskMemFree(m_record.path);
  if (IsData(m_record.kind) && m_record.data) CoTaskMemFree(m_record.data);
  m_record.data = nullptr;
  m_record.kind = MPEVENT_EMPTY;
}

// Without copy the item takes over the record's buffers and frees them later, so the caller must
// not free them too. The item's own record must not be passed in, because its buffers go first.
BOOL CRowItem::Load(const tagMPEVENT& record, BOOL copy) {
  FreeData();
  m_record = record;
  // The item holds no reference to the event's attachment, so it must not keep the pointer either.
  m_record.attach = nullptr;
  if (!copy) return TRUE;
  if (IsAudio(record.kind) && record.path) {
    const size_t n = std::u16string(record.path).size() + 1;
    m_record.path = static_cast<WCHAR*>(CoTaskMemAlloc(n * sizeof(WCHAR)));
    if (!m_record.path) {
      m_record.kind = MPEVENT_EMPTY;
      return FALSE;
    }
    memcpy(m_record.path, record.path, n * sizeof(WCHAR));
  } else if (IsData(record.kind)) {
    // Cleared before the length is looked at: an empty message would otherwise keep the caller's
    // pointer, and FreeData would free it.
    m_record.data = nullptr;
    if (record.length) {
      m_record.data = static_cast<BYTE*>(CoTaskMemAlloc(record.length));
      if (!m_record.data) {
        m_record.kind = MPEVENT_EMPTY;
        return FALSE;
      }
      // A record that states a length but has no data gets that many zeros, so the length and the
      // buffer still agree.
      if (record.data) memcpy(m_record.data, record.data, record.length);
      else memset(m_record.data, 0, record.length);
    }
  }
  return TRUE;
}

BOOL CRowItem::ReplaceData(const std::vector<BYTE>& bytes, DWORD kind) {
  // Made and filled before the old buffer is freed, so a failed allocation leaves the event
  // intact. One byte is the least asked for, so an empty message still has a buffer of its own.
  BYTE* made = static_cast<BYTE*>(CoTaskMemAlloc(std::max<size_t>(1, bytes.size())));
  if (!made) return FALSE;
  if (!bytes.empty()) memcpy(made, bytes.data(), bytes.size());
  if (IsData(m_record.kind) && m_record.data) CoTaskMemFree(m_record.data);
  m_record.kind = kind;
  m_record.data = made;
  m_record.length = static_cast<DWORD>(bytes.size());
  return TRUE;
}

int CRowItem::GetEditMode(int column) { return column == 4 ? 0 : 1; }

BOOL CRowItem::IsSameKind(const tagMPEVENT& record) { return record.kind == m_record.kind; }

// Columns 5 to 8 map to bytes 0 to 3, each with its own limits. TRUE means the column was
// accepted, even if the limit left the value where it was.
BOOL CRowItem::StepValue(int column, int64_t amount, bool relative) {
  if (column < 5 || column > 8) return FALSE;
  const int i = column - 5;
  m_record.bytes[i] = static_cast<BYTE>(Clamp(relative ? m_record.bytes[i] + amount : amount, m_min[i], m_max[i]));
  return TRUE;
}

BOOL CRowItem::SetValueText(int column, const char* text) {
  if (column == 4) return FALSE;
  const ParsedAmount p = ParseRelative(text);
  // StepValue refuses columns below 5, so a location or channel typed here gives FALSE;
  // SetLocationText, StepLocation and SetChannel change those.
  return StepValue(column, p.amount, p.relative);
}

CString CRowItem::GetValueText(int column) {
  if (column <= 3) return GetLocationText(column);
  if (column >= 5 && column <= 8) return Format("%lld", m_record.bytes[column - 5]);
  return CString();
}

CString CRowItem::GetLocationText(int column) {
  // Channels are stored from 0 and shown from 1; SetChannel takes the one off again.
  if (column == 3) return Format("%lld", m_record.channel + 1);
  int parts[3];
  LocationParts(m_doc, m_record.time, parts);
  return Format("%lld", parts[column]);
}

BOOL CRowItem::SetLocationText(int part, const char* text) {
  if (!m_doc || part < 0 || part > 2) return FALSE;
  CTimeEdit edit(m_doc, static_cast<int>(m_record.time), m_doc->m_timeDisplay ? 0 : 1);
  if (part == 2) {
    edit.SetPartFromText(text, 2);
  } else {
    // Digit groups: "12:3:240" in the first column, "3:240" in the second. A leading sign
    // keeps its meaning for the first group, as in the third column.
    std::string s = text ? text : "";
    std::string sign;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
      sign = s.substr(0, 1);
      s = s.substr(1);
    }
    // "12:3:240" splits into 12, 3 and 240. The first two groups take digits only, while the third
    // takes all the text that is left.
    std::string groups[3];
    size_t at = 0;
    for (int g = 0; g < 3; ++g) {
      if (g == 2) {
        groups[2] = at < s.size() ? s.substr(at) : "";
        break;
      }
      // A text that ends with a group leaves the later groups empty.
      const size_t from = std::min(at, s.size());
      size_t end = from;
      while (end < s.size() && isdigit(static_cast<unsigned char>(s[end]))) ++end;
      groups[g] = s.substr(from, end - from);
      // One character is skipped whatever it is, so "12.3" splits like "12:3". The index can end
      // up one past the text, which the min above brings back for substr.
      at = end + 1;
    }
    if (part == 0) {
      // The later parts are set before the one the cell belongs to, and a group left out keeps its
      // present value. An empty first group counts as 0.
      if (!groups[2].empty()) edit.SetPartFromText(groups[2].c_str(), 2);
      if (!groups[1].empty()) edit.SetPartFromText(groups[1].c_str(), 1);
      edit.SetPartFromText((sign + (groups[0].empty() ? "0" : groups[0])).c_str(), 0);
    } else {
      if (!groups[1].empty()) edit.SetPartFromText(groups[1].c_str(), 2);
      edit.SetPartFromText((sign + (groups[0].empty() ? "0" : groups[0])).c_str(), 1);
    }
  }
  m_record.time = static_cast<int64_t>(static_cast<int32_t>(edit.GetPosition()));
  return TRUE;
}

BOOL CRowItem::StepLocation(int part, int64_t amount) {
  if (!m_doc || part < 0 || part > 2) return FALSE;
  CTimeEdit edit(m_doc, static_cast<int>(m_record.time), m_doc->m_timeDisplay ? 0 : 1);
  const int before = edit.GetPosition();
  edit.OnSpin(static_cast<int>(amount), part);
  // FALSE tells the caller that the spin moved nothing; the record's time is then not rewritten.
  if (edit.GetPosition() == before) return FALSE;
  m_record.time = static_cast<int64_t>(static_cast<int32_t>(edit.GetPosition()));
  return TRUE;
}

BOOL CRowItem::SetChannel(int value, bool relative) {
  const int before = static_cast<int>(m_record.channel);
  // A typed 10 is stored as 9. A step up from the stored 15 stays at 15, and the answer is then
  // FALSE because the channel did not change.
  const int wanted = relative ? before + value : value - 1;
  m_record.channel = static_cast<DWORD>(std::min(15, std::max(0, wanted)));
  return static_cast<int>(m_record.channel) != before;
}

// The caller owns the item and must expect null for a kind that has no row class.
std::unique_ptr<CRowItem> MakeRowItemFor(CListDoc* doc, const tagMPEVENT& record, POSITION event) {
  switch (record.kind) {
    case MPEVENT_NRPN:
    // These kinds need nothing beyond the base: four bytes in columns 5 to 8, typed and stepped as
    // plain numbers.
    case MPEVENT_RPN: return std::make_unique<CRowItem>(doc, record, event);
    case MPEVENT_VOICE: return std::make_unique<CVoiceRowItem>(doc, record, event);
    case MPEVENT_NOTE: return std::make_unique<CNoteRowItem>(doc, record, event);
    case MPEVENT_POLYPRESSURE:
    case MPEVENT_CONTROL: return std::make_unique<CDataPairRowItem>(doc, record, event);
    case MPEVENT_PROGRAM: return std::make_unique<CProgramRowItem>(doc, record, event);
    case MPEVENT_CHANPRESSURE: return std::make_unique<CChannelPressureRowItem>(doc, record, event);
    case MPEVENT_PITCHBEND: return std::make_unique<CPitchBendRowItem>(doc, record, event);
    case MPEVENT_SYSEX: return std::make_unique<CSysexRowItem>(doc, record, event);
    case MPEVENT_MCI: return std::make_unique<CMCIRowItem>(doc, record, event);
    case MPEVENT_SEQDATA:
      // The choice is made once, from the record as it arrives, and the item keeps its class even
      // if its data are replaced later.
      if (HoldsTrailingNote(record)) return std::make_unique<CNoteDataRowItem>(doc, record, event);
      return std::make_unique<CSeqSpecificRowItem>(doc, record, event);
    case MPEVENT_META: return std::make_unique<CMetaRowItem>(doc, record, event);
    case MPEVENT_AUDIO: return std::make_unique<CAudioRowItem>(doc, record, event);
    default: return nullptr;
  }
}
