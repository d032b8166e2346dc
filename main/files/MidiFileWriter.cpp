// Standard MIDI file writer: format 0, format 1, the ZW variant and the QV seq player layout.
// The song is flattened: absolute times, repeat marks played out, compound events expanded and
// note-offs added, at the song's own division of 960.
#include "main/files/FileManager.h"

#include <cstring>
#include <new>

#include "main/song/BrevanoDoc.h"
#include "main/song/PortMap.h"
#include "main/song/RepeatCursor.h"

namespace {

using EventList = SongList<CSongEvent>;

// Numbers are stored high byte first: format 0, one track, and 0x03C0 for the division of 960.
// WriteTrackLayout patches byte 9 and the track count in bytes 10 and 11 of what it writes.
const BYTE kHeader[14] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xC0};

CSongEvent* CopyEvent(const SongEventData& d) {
  CSongEvent* ev;
  if (!CBlock::CreateEvent(&ev)) return nullptr;
  if (!ev->SetData(&d, TRUE)) {
    delete ev;
    return nullptr;
  }
  return ev;
}

// Channel and the other fields come over from the source event, but value, size and data are
// cleared, so the new event carries no duration and no pointer to the source's data. The result
// can be null, as with CopyEvent.
CSongEvent* MakeFixed(const SongEventData& from, DWORD kind, long long time, BYTE b0, BYTE b1) {
  SongEventData d = from;
  d.kind = kind;
  d.time = static_cast<int>(time);
  d.bytes[0] = b0;
  d.bytes[1] = b1;
  d.bytes[2] = d.bytes[3] = 0;
  d.value = 0;
  d.size = 0;
  d.data = nullptr;
  return CopyEvent(d);
}

void Put2(std::vector<BYTE>& out, int status, BYTE a) {
  out.push_back(static_cast<BYTE>(status));
  out.push_back(a);
}
void Put3(std::vector<BYTE>& out, int status, BYTE a, BYTE b) {
  Put2(out, status, a);
  out.push_back(b);
}

BYTE ClampKey(int key) { return static_cast<BYTE>(key < 0 ? 0 : key > 127 ? 127 : key); }

// The first data byte of a meta event is its type and size counts it, so a size of 1 is an event
// with no text.
bool IsMetaText(const SongEventData& d, BYTE type) {
  return d.kind == EVK_META && d.size >= 1 && d.data && d.data[0] == type;
}

// Moves every event that `pick` accepts to the end of `target`, keeping the order.
template <class Pick>
void MoveMatching(CEventSortList& list, CEventSortList& target, Pick pick) {
  for (POSITION p = list.List().GetHeadPosition(); p;) {
    POSITION here = p;
    CSongEvent* ev = EventList::GetNext(p);
    if (pick(RecordOf(ev))) target.AddTail(list.RemoveAt(here));
  }
}

// Replaces each event of `kind` by the events `make` returns (in order, each searched for from
// the source event's position).
template <class Make>
BOOL Expand(CEventSortList& list, DWORD kind, Make make) {
  for (POSITION p = list.List().GetHeadPosition(); p;) {
    POSITION here = p;
    CSongEvent* ev = EventList::GetNext(p);
    // An event made with a later time can land ahead of p and be met again by this walk. It is
    // passed over because its kind differs, so make must not return events of the kind being
    // expanded.
    if (ev->m_data.kind != kind) continue;
    CSongEvent* made[4] = {};
    const int n = make(RecordOf(ev), made);
    for (int i = 0; i < n; ++i) {
      if (!made[i]) {
        // The events before i are already in the list and stay with it; those from i on have no
        // owner yet. Deleting a null slot does nothing.
        for (int j = i; j < n; ++j) delete made[j];
        return FALSE;
      }
      // The search gets a copy of the position, because here is still needed for the next event
      // and for the removal.
      POSITION hint = here;
      list.InsertBeforeEqual(hint, made[i]);
    }
    delete list.RemoveAt(here);
  }
  return TRUE;
}

}  // namespace

BOOL CFileManager::IsWritableEvent(const SongEventData& d) {
  switch (d.kind) {
    case EVK_NOTEOFF: case EVK_NOTE: case EVK_POLYAT: case EVK_CONTROL: case EVK_PROGRAM:
    case EVK_CHANAT: case EVK_PITCHBEND: case EVK_SYSEX: case EVK_SYSEXCONT:
      return TRUE;
    case EVK_META:
      if (d.size < 1 || !d.data) return FALSE;
      // Type 0x7F events that begin with 0x43 0x00 are held back: WriteTrackChunk writes its own
      // event of that shape with the port in it, and one from the song could contradict it.
      return !(d.size >= 3 && d.data[0] == 0x7F && d.data[1] == 0x43 && d.data[2] == 0x00);
    default:
      return FALSE;
  }
}

// Appends one message with its full status byte and no delta time. The caller must have passed d
// through IsWritableEvent, since the meta case reads data[0] and takes 1 from size without a
// check.
void CFileManager::EncodeEvent(const SongEventData& d, std::vector<BYTE>& out) {
  // Channels outside 0 to 15 would change the status byte: only the low four bits are used.
  const BYTE ch = static_cast<BYTE>(d.channel & 0x0F);
  switch (d.kind) {
    case EVK_NOTEOFF: Put3(out, 0x80 | ch, d.bytes[0], d.bytes[1]); break;
    case EVK_NOTE: Put3(out, 0x90 | ch, d.bytes[0], d.bytes[1]); break;
    case EVK_POLYAT: Put3(out, 0xA0 | ch, d.bytes[0], d.bytes[1]); break;
    case EVK_CONTROL: Put3(out, 0xB0 | ch, d.bytes[0], d.bytes[1]); break;
    case EVK_PROGRAM: Put2(out, 0xC0 | ch, d.bytes[0]); break;
    case EVK_CHANAT: Put2(out, 0xD0 | ch, d.bytes[0]); break;
    case EVK_PITCHBEND: Put3(out, 0xE0 | ch, d.bytes[0], d.bytes[1]); break;
    case EVK_SYSEX:
    case EVK_SYSEXCONT:
      out.push_back(d.kind == EVK_SYSEX ? 0xF0 : 0xF7);
      AppendVarLen(d.size, out);
      if (d.size) out.insert(out.end(), d.data, d.data + d.size);
      break;
    case EVK_META:
      out.push_back(0xFF);
      out.push_back(d.data[0]);
      // The type byte is already out and does not count in the length: an SMPTE offset of size 6
      // becomes FF 54 05 and five bytes.
      AppendVarLen(d.size - 1, out);
      out.insert(out.end(), d.data + 1, d.data + d.size);
      break;
    default:
      break;
  }
}

// ---- preparation ----

void CFileManager::CollectTrackEvents(const CTrack& track, CEventSortList& list) {
  const TrackData& td = track.m_data;
  if (td.type != TRACK_MIDI) return;
  // A track channel of 0 to 15 replaces that of the events; above 15, the events keep their own.
  const bool setChannel = td.channel <= 15;
  const bool transpose = td.transposeOn && td.transpose;
  for (POSITION bp = track.Blocks().GetHeadPosition(); bp;) {
    const CBlock* b = SongList<CBlock>::GetNext(bp);
    const EventList* events = b->PlayedEvents();
    if (!events) continue;
    // The hint serves one block and starts afresh with the next, whose events may belong earlier
    // in the list.
    POSITION hint = nullptr;
    for (POSITION ep = events->GetHeadPosition(); ep;) {
      CSongEvent* ev = CopyEvent(RecordOf(EventList::GetNext(ep)));
      if (!ev) continue;
      EventFields& d = ev->m_data;
      // Event times count from the start of their block: 120 in a block at 3840 becomes 3960.
      d.time += b->m_data.start;
      if (setChannel) d.channel = td.channel;
      if (transpose) {
        // A packed note keeps its key in data[1]. It is transposed here because the track's
        // setting is no longer at hand when ExpandPackedNotes runs. Key 120 moved up by 12 stops
        // at 127.
        if (d.kind == EVK_NOTE) d.bytes[0] = ClampKey(d.bytes[0] + td.transpose);
        else if (IsPackedNoteEvent(&d)) d.data[1] = ClampKey(d.data[1] + td.transpose);
      }
      list.InsertAfterEqual(hint, ev);
    }
  }
  // The song's start time goes out with track number 0 as meta type 0x54, unless both values are
  // zero. The top byte of m_smpteTime comes first: 0x01020304 with a sub-frame of 50 gives 54 01
  // 02 03 04 32.
  if (td.number == 0 && (m_smpteTime || m_smpteSubFrame)) {
    BYTE data[6] = {0x54, BYTE(m_smpteTime >> 24), BYTE(m_smpteTime >> 16), BYTE(m_smpteTime >> 8),
                    BYTE(m_smpteTime), BYTE(m_smpteSubFrame)};
    SongEventData d;
    InitSongEventData(&d);
    d.kind = EVK_META;
    d.size = 6;
    d.data = data;
    if (CSongEvent* ev = CopyEvent(d)) {
      POSITION hint = nullptr;
      list.InsertAfterEqual(hint, ev);
    }
  }
}

void CFileManager::CollectSongEvents(CEventSortList& list) {
  for (POSITION tp = m_doc->Tracks().GetHeadPosition(); tp;)
    CollectTrackEvents(*SongList<CTrack>::GetNext(tp), list);
}

// Gathers the tracks that play to port n of the output map. The first track goes with n 0 whatever
// its port, even when no port is found, and the walk below starts after it.
void CFileManager::CollectPortEvents(int n, CEventSortList& list, WORD* port) {
  const auto& tracks = m_doc->Tracks();
  POSITION tp = tracks.GetHeadPosition();
  if (!tp) return;
  const CTrack* conductor = SongList<CTrack>::GetNext(tp);
  if (n == 0) CollectTrackEvents(*conductor, list);
  const CMidiPortMap* map = m_doc->GetOutputPortMap();
  *port = map ? map->GetUsablePortKey(n, 1) : 0;
  if (!*port) return;
  while (tp) {
    const CTrack* t = SongList<CTrack>::GetNext(tp);
    if (t->m_data.type == TRACK_MIDI && t->m_data.port == *port) CollectTrackEvents(*t, list);
  }
}

// f is where the current segment starts in the source, o where it starts in the output. With a
// repeat from 3840 back to 0, the first pass copies 0 to 3840, then o becomes 3840 and f returns
// to 0, so an event at 960 comes out at 960 and again at 4800. The source is left empty.
void CFileManager::UnrollPlayOrder(CEventSortList& source, CEventSortList& target) {
  RepeatCursor cursor;
  cursor.Build(0, m_doc);
  long long f = 0, o = 0;
  // The last segment takes the source's events themselves instead of copies.
  auto copy = [&](long long a, long long b, bool last) {
    for (POSITION p = source.List().GetHeadPosition(); p;) {
      POSITION here = p;
      const SongEventData d = EventList::GetNext(p)->Record();
      // The range is half open: an event right on a jump point belongs to the segment that starts
      // there, not to the one that ends there.
      if (d.time < a || d.time >= b) continue;
      const long long at = d.time - a + o;
      if (at > 0x7FFFFFFF) continue;
      CSongEvent* ev = last ? source.RemoveAt(here) : CopyEvent(d);
      if (!ev) continue;
      const long long t = ev->m_data.time;  // the source time
      // A note still sounding at the end of the segment is cut there: at 3800 with a length of 200
      // and a jump at 3840, it keeps 40. The sum is made in long long so that it cannot overflow.
      if (t + GetEventLength(&ev->m_data) > b) {
        const int cut = static_cast<int>(b - t < 1 ? 1 : b - t);
        if (ev->m_data.kind == EVK_NOTE) ev->m_data.value = cut;
        else std::memcpy(ev->m_data.data + 4, &cut, 4);  // packed note duration
      }
      ev->m_data.time = static_cast<int>(at);
      // The source is in time order and a segment starts in the output where the one before it
      // ended, so appending keeps the target sorted without a search.
      target.AddTail(ev);
    }
  };
  for (;;) {
    int from = 0, to = 0;
    const int r = cursor.Take(&from, &to);
    if (r == 1) {
      copy(f, from, false);
      // A jump at or before the segment's start plays nothing, so the output time stands still.
      if (from > f) o += from - f;
      f = to;
    } else if (r == 2) {
      copy(f, from, true);
      break;
    } else {
      copy(f, 0x7FFFFFFF, true);
      break;
    }
  }
  source.DeleteAll();
}

void CFileManager::MoveZwTexts(CEventSortList& list, CEventSortList& target) {
  MoveMatching(list, target, [](const SongEventData& d) {
    return IsMetaText(d, 0x01) && d.size >= 5 &&
           (std::memcmp(d.data + 1, "ZWhd", 4) == 0 || std::memcmp(d.data + 1, "ZWln", 4) == 0);
  });
}

void CFileManager::MoveLyricsAndCues(CEventSortList& list, CEventSortList& target) {
  MoveMatching(list, target, [](const SongEventData& d) { return IsMetaText(d, 0x05) || IsMetaText(d, 0x07); });
}

BOOL CFileManager::ExpandPackedNotes(CEventSortList& list) {
  for (POSITION p = list.List().GetHeadPosition(); p;) {
    POSITION here = p;
    CSongEvent* ev = EventList::GetNext(p);
    if (!IsPackedNoteEvent(&ev->m_data)) continue;
    SongEventData note, exclusive;
    UnpackNoteEvent(&ev->m_data, &note, &exclusive);
    note.channel = exclusive.channel = ev->m_data.channel;
    // The note is set back five ticks and the exclusive message is not, so that a device gets the
    // message first. The new note still needs its note-off, which is why this runs before
    // AddNoteOffs.
    note.time += 5;
    CSongEvent* made[2] = {CopyEvent(note), CopyEvent(exclusive)};
    if (!made[0] || !made[1]) {
      delete made[0];
      delete made[1];
      return FALSE;
    }
    for (CSongEvent* m : made) {
      POSITION hint = here;
      list.InsertBeforeEqual(hint, m);
    }
    delete list.RemoveAt(here);
  }
  return TRUE;
}

BOOL CFileManager::AddNoteOffs(CEventSortList& list) {
  for (POSITION p = list.List().GetHeadPosition(); p;) {
    POSITION here = p;
    CSongEvent* ev = EventList::GetNext(p);
    if (ev->m_data.kind != EVK_NOTE) continue;
    const SongEventData d = ev->Record();
    // A note at 960 with a value of 480 gets its note-off at 1440, with bytes[2] as the release
    // velocity. A negative value counts as zero.
    CSongEvent* off = MakeFixed(d, EVK_NOTEOFF, static_cast<long long>(d.time) + (d.value > 0 ? d.value : 0),
                                d.bytes[0], d.bytes[2]);
    if (!off) return FALSE;
    if (d.value > 0) {
      POSITION hint = here;
      // The note-off goes ahead of events already on its tick, so a key struck again there is
      // released first and the new note is not cut off at once.
      list.InsertBeforeEqual(hint, off);
    } else if (POSITION after = EventList::Next(here)) {
      // A note of no length ends after its own note-on, never before it.
      list.InsertBeforeEqual(after, off);
    } else {
      list.AddTail(off);
    }
  }
  return TRUE;
}

BOOL CFileManager::ExpandBankProgram(CEventSortList& list) {
  return Expand(list, EVK_VOICE, [](const SongEventData& d, CSongEvent** made) {
    // The bank controls 0 and 32 must reach the device before the program change they apply to. A
    // voice event at 1920 gives events at 1920, 1925 and 1930.
    made[0] = MakeFixed(d, EVK_CONTROL, d.time, 0, d.bytes[0]);
    made[1] = MakeFixed(d, EVK_CONTROL, d.time + 5LL, 32, d.bytes[1]);
    made[2] = MakeFixed(d, EVK_PROGRAM, d.time + 10LL, d.bytes[2], 0);
    return 3;
  });
}

BOOL CFileManager::ExpandRpn(CEventSortList& list) {
  return Expand(list, EVK_RPN, [](const SongEventData& d, CSongEvent** made) {
    // Controls 101 and 100 select the parameter, then 6 and 38 set its value. All four share one
    // tick, so their order in the list is what keeps the value from going to the parameter
    // selected before.
    const BYTE numbers[4] = {101, 100, 6, 38};
    for (int i = 0; i < 4; ++i) made[i] = MakeFixed(d, EVK_CONTROL, d.time, numbers[i], d.bytes[i]);
    return 4;
  });
}

BOOL CFileManager::ExpandNrpn(CEventSortList& list) {
  return Expand(list, EVK_NRPN, [](const SongEventData& d, CSongEvent** made) {
    const BYTE numbers[4] = {99, 98, 6, 38};
    for (int i = 0; i < 4; ++i) made[i] = MakeFixed(d, EVK_CONTROL, d.time, numbers[i], d.bytes[i]);
    return 4;
  });
}

// Empties collected into out. After FALSE, out is only partly expanded and must not be written.
BOOL CFileManager::PrepareEvents(CEventSortList& collected, CEventSortList& out) {
  UnrollPlayOrder(collected, out);
  // One look at the kinds present spares a walk of the whole list for each kind that is not
  // there; no expansion makes events of a kind that a later one expands.
  bool packed = false, voice = false, rpn = false, nrpn = false;
  for (POSITION p = out.List().GetHeadPosition(); p;) {
    const EventFields& d = EventList::GetNext(p)->m_data;
    packed = packed || IsPackedNoteEvent(&d);
    voice = voice || d.kind == EVK_VOICE;
    rpn = rpn || d.kind == EVK_RPN;
    nrpn = nrpn || d.kind == EVK_NRPN;
  }
  return (!packed || ExpandPackedNotes(out)) && AddNoteOffs(out) && (!voice || ExpandBankProgram(out)) &&
         (!rpn || ExpandRpn(out)) && (!nrpn || ExpandNrpn(out));
}

// ---- output ----

BOOL CFileManager::WriteChunkBytes(CFile& file, const char* id, const std::vector<BYTE>& head,
                                   const CEventSortList& list) {
  // The first eight bytes are room for the id and the length, which is filled in once it is known.
  // The events in head must have a delta time of 0, because the deltas of the list count from 0.
  std::vector<BYTE> out(8 + head.size());
  // Most events take a delta of one or two bytes and three bytes of message.
  out.reserve(out.size() + 5 * static_cast<size_t>(list.GetCount()) + 4);
  std::memcpy(out.data(), id, 4);
  if (!head.empty()) std::memcpy(out.data() + 8, head.data(), head.size());
  int last = 0;
  for (POSITION p = list.List().GetHeadPosition(); p;) {
    const SongEventData d = EventList::GetNext(p)->Record();
    if (!IsWritableEvent(d)) continue;
    // The delta counts from the last event written, so one that was left out is spanned: 960, an
    // unwritable 1000 and 1440 give deltas of 960 and 480. The list must be in time order, or the
    // difference would wrap to a huge value.
    AppendVarLen(static_cast<DWORD>(d.time - last), out);
    last = d.time;
    EncodeEvent(d, out);
  }
  out.insert(out.end(), {0x00, 0xFF, 0x2F, 0x00});
  const DWORD length = static_cast<DWORD>(out.size() - 8);
  // The length leaves out the id and itself, high byte first. A chunk with no head and no events
  // holds just the end of track, so its length is 4.
  for (int i = 0; i < 4; ++i) out[4 + i] = BYTE(length >> (24 - 8 * i));
  return WriteBytes(file, out.data(), static_cast<UINT>(out.size()));
}

BOOL CFileManager::WriteChunk(CFile& file, const CEventSortList& list, const char* id) {
  return WriteChunkBytes(file, id, {}, list);
}

BOOL CFileManager::WriteTrackChunk(const TrackData& data, CFile& file, const CEventSortList& list) {
  std::vector<BYTE> head;
  if (data.number != 0) {
    int index = 0;
    const CMidiPortMap* map = m_doc ? m_doc->GetOutputPortMap() : nullptr;
    // A port the map cannot resolve is written as 0xFF. Track number 0 gets neither this event nor
    // a name.
    const BYTE pp = map && map->GetUsablePortIndex(static_cast<WORD>(data.port), 1, &index) ? BYTE(index) : 0xFF;
    head = {0x00, 0xFF, 0x7F, 0x04, 0x43, 0x00, 0x01, pp};
    if (!data.name.empty()) {
      head.insert(head.end(), {0x00, 0xFF, 0x03});
      AppendVarLen(static_cast<DWORD>(data.name.size()), head);
      head.insert(head.end(), data.name.begin(), data.name.end());
    }
  }
  return WriteChunkBytes(file, "MTrk", head, list);
}

namespace {

// Closes the file at the end of a write; a failed write closes it through the guarded close.
struct WriterFile {
  CFileManager& fm;
  CFile file;
  bool open = false;
  explicit WriterFile(CFileManager& m) : fm(m) {}
  BOOL Open(LPCTSTR path) {
    open = fm.OpenFile(file, path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive);
    return open;
  }
  BOOL Finish() {
    open = false;
    try {
      file.Close();
    } catch (CException* e) {
      e->Delete();
      ReportFileMessage("The file could not be closed.");
      return FALSE;
    }
    return TRUE;
  }
  // Returns FALSE so that a caller can pass it straight on. The partly written file is closed but
  // not removed here.
  BOOL Fail() {
    if (open) {
      open = false;
      fm.CloseFile(file);
    }
    return FALSE;
  }
};

}  // namespace

BOOL CFileManager::WriteFormat0(LPCTSTR path) {
  WriterFile w(*this);
  if (!m_doc || !w.Open(path)) return FALSE;
  CEventSortList collected, out;
  CollectSongEvents(collected);
  if (!PrepareEvents(collected, out)) return w.Fail();
  BYTE header[14];
  std::memcpy(header, kHeader, 14);
  if (!WriteBytes(w.file, header, 14) || !WriteChunk(w.file, out, "MTrk")) return w.Fail();
  return w.Finish();
}

BOOL CFileManager::WriteZwFile(LPCTSTR path) {
  WriterFile w(*this);
  if (!m_doc || !w.Open(path)) return FALSE;
  CEventSortList collected, out, info, lyrics;
  CollectSongEvents(collected);
  UnrollPlayOrder(collected, out);
  // Texts and lyrics are taken out after the repeats are played out, so their times follow the
  // output and those inside a repeat appear once for each pass.
  MoveZwTexts(out, info);
  MoveLyricsAndCues(out, lyrics);
  if (!ExpandPackedNotes(out) || !AddNoteOffs(out) || !ExpandBankProgram(out) || !ExpandRpn(out) ||
      !ExpandNrpn(out))
    return w.Fail();
  // The header still announces one track, because the two extra chunks are not MTrk chunks.
  // Readers that follow the standard skip chunk ids they do not know.
  if (!WriteBytes(w.file, kHeader, 14) || !WriteChunk(w.file, out, "MTrk") || !WriteChunk(w.file, info, "ZWIH") ||
      !WriteChunk(w.file, lyrics, "ZWKM"))
    return w.Fail();
  return w.Finish();
}

BOOL CFileManager::WriteTrackLayout(LPCTSTR path, bool qv) {
  WriterFile w(*this);
  if (!m_doc || !w.Open(path)) return FALSE;
  BYTE header[14];
  std::memcpy(header, kHeader, 14);
  header[9] = 1;  // format 1
  if (!WriteBytes(w.file, header, 14)) return w.Fail();
  // In the format 1 layout a track without events gets no chunk, so the count is known at the end
  // and patched into the header then.
  WORD chunks = 0;
  if (qv) {
    // This layout has four chunks even when fewer ports exist. Their numbers start at 1, so that
    // WriteTrackChunk gives each its port event.
    for (int n = 0; n < 4; ++n) {
      CEventSortList collected, out;
      WORD port = 0;
      CollectPortEvents(n, collected, &port);
      if (!PrepareEvents(collected, out)) return w.Fail();
      TrackData data;
      data.number = static_cast<DWORD>(n + 1);
      data.port = port;
      if (!WriteTrackChunk(data, w.file, out)) return w.Fail();
      ++chunks;
    }
  } else {
    for (POSITION tp = m_doc->Tracks().GetHeadPosition(); tp;) {
      const CTrack* t = SongList<CTrack>::GetNext(tp);
      CEventSortList collected, out;
      CollectTrackEvents(*t, collected);
      if (collected.IsEmpty()) continue;
      // Tracks are unrolled one at a time, but through the same repeat marks of the document, so
      // they stay aligned with each other.
      if (!PrepareEvents(collected, out)) return w.Fail();
      if (!WriteTrackChunk(t->m_data, w.file, out)) return w.Fail();
      ++chunks;
    }
  }
  const BYTE count[2] = {BYTE(chunks >> 8), BYTE(chunks)};
  if (!SeekFile(w.file, 10, CFile::begin) || !WriteBytes(w.file, count, 2)) return w.Fail();
  return w.Finish();
}

BOOL CFileManager::WriteFormat1(LPCTSTR path) { return WriteTrackLayout(path, false); }
BOOL CFileManager::WriteQvFile(LPCTSTR path) { return WriteTrackLayout(path, true); }
