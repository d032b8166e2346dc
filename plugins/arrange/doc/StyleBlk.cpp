/*
 * Puts one section of a style onto the song's time line, either live or as new tracks. The player
 * hands its events to OutputEvent, which applies the part mutes and then takes one of two paths:
 * out to the sink, or through ExpandEvent into tracks and blocks made by the editor. On both paths
 * Filter decides before an event is written and Remember records it afterwards, so that repeated
 * values are dropped. The values remembered in StyleRun are shared by the blocks of one run, while
 * m_lastController belongs to the block and is cleared by Start. Chords come from a fixed chord, a
 * source that was set, the document or the base player, in that order.
 */
#include "plugins/arrange/doc/StyleBlk.h"

#include <algorithm>

#include <cstring>

#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "plugins/arrange/doc/ArrangeIds.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/Editor.h"
#include "plugins/arrange/style/StyleFile.h"

using namespace arrange;

namespace {

// The position in this list is the cache slot, so the order matters: controller 7 has slot 2, and
// controller 11 has slot 8, which Filter, Remember and BeforeStart treat specially.
constexpr int kControllers[9] = {0, 32, 7, 10, 91, 93, 94, 84, 11};
// MIDI data bytes end at 0x7F, so this value never equals a real one and can mark a cache entry as
// empty.
constexpr BYTE kUnset = 0x80;
// Kinds with one of these bits carry a byte string of variable length in the archive; the others
// carry a duration and four bytes.
constexpr DWORD kDataKinds = 0x3F0000;
// Put in the kind of a m_lastController entry to say that nothing is remembered there.
constexpr DWORD kNoRecord = 1;

// The time is compared too, so this finds only a repeat at the same tick; the same value sent
// later is left to the caches in StyleRun.
bool SameController(const tagMPEVENT& a, const tagMPEVENT& b) {
  return a.kind == b.kind && a.port == b.port && a.channel == b.channel && a.track == b.track && a.time == b.time &&
         a.bytes[0] == b.bytes[0] && a.bytes[1] == b.bytes[1];
}

// Counts read from an archive are checked against the bytes still there.
void NeedBytes(CArchive& ar, ULONGLONG count, ULONGLONG each) {
  // Dividing the bytes left avoids the overflow that count * each could have. With 83 bytes left
  // and 28 each, 83 / 28 = 2, so a count of 3 throws.
  if (each && count > ar.GetBytesLeft() / each) AfxThrowArchiveException(CArchiveException::badIndex);
}

// Stores or loads one channel table. Both branches must keep the same field order; the nine single
// bytes share one list of pointers for that reason.
void ArchiveTable(CArchive& ar, ChannelTable& t) {
  BYTE* bytes[] = {&t.sourceRoot, &t.sourceType, &t.rule, &t.table, &t.highKey,
                   &t.lowLimit, &t.highLimit, &t.retrigger, &t.extensionKind};
  if (ar.IsStoring()) {
    ar << t.source;
    ar.Write(t.name, 8);
    ar << t.destination << t.stored;
    ar.Write(t.noteFlags, 12);
    ar.Write(t.typeFlags, kChordTypes);
    for (BYTE* b : bytes) ar << *b;
    ar << t.extensionWord;
    ar.Write(t.pairFirst, 4);
    ar.Write(t.pairSecond, 4);
    return;
  }
  // Asked for once for the whole table, because the results of the Read calls below are not
  // tested.
  NeedBytes(ar, 1, kChannelTableBytes);
  ar >> t.source;
  ar.Read(t.name, 8);
  ar >> t.destination >> t.stored;
  ar.Read(t.noteFlags, 12);
  ar.Read(t.typeFlags, kChordTypes);
  for (BYTE* b : bytes) ar >> *b;
  ar >> t.extensionWord;
  ar.Read(t.pairFirst, 4);
  ar.Read(t.pairSecond, 4);
}

}  // namespace

namespace arrange {

// Gives the resource string, or the English name when it cannot be loaded: part 10 uses
// IDS_PART_RHYTHM1 + 2 and falls back to "Bass". Parts 1 to 7, and numbers outside 0 to 15, give
// an empty string.
CString PartName(int part) {
  static const char* const kNames[8] = {"Rhythm1", "Rhythm2", "Bass", "Rhythmic Chord1", "Rhythmic Chord2",
                                        "Pad Chord", "Phrase1", "Phrase2"};
  CString name;
  if (part == 0) {
    if (!name.LoadString(IDS_PART_SETUP)) name = "Setup";
  } else if (part >= 8 && part < 16) {
    if (!name.LoadString(IDS_PART_RHYTHM1 + static_cast<UINT>(part - 8))) name = kNames[part - 8];
  }
  return name;
}

WCHAR* TaskWide(const CString& text) {
  const std::u16string wide = text.ToWide();
  auto* out = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
  if (!out) return nullptr;
  std::memcpy(out, wide.data(), wide.size() * sizeof(WCHAR));
  out[wide.size()] = 0;
  return out;
}

}  // namespace arrange

using arrange::PartName;
using arrange::TaskWide;


namespace arrange {

// Null means that no track has been made for the part yet; ExpandEvent makes one when it first
// needs it.
void StyleRun::ResetTracks() {
  for (POSITION& t : newTracks) t = nullptr;
}

// memset can fill these arrays because their elements are single bytes.
void StyleRun::ResetValues() {
  std::memset(controllers, kUnset, sizeof controllers);
  std::memset(program, kUnset, sizeof program);
  std::memset(bend, kUnset, sizeof bend);
}

int StyleRun::ControllerSlot(int controller) {
  for (int i = 0; i < 9; ++i)
    if (kControllers[i] == controller) return i;
  return -1;
}

}  // namespace arrange

CStyleBlk::CStyleBlk(CArrangeDoc* doc) : m_doc(doc) {
  for (tagMPEVENT& e : m_lastController) e.kind = kNoRecord;
}

CStyleBlk::~CStyleBlk() { m_pending.clear(); }

// The caller must pass at least kParts values.
void CStyleBlk::SetMute(const int* values) {
  for (int i = 0; i < kParts; ++i) m_mute[i] = values[i];
}

// Returns the name of the folder that directly holds the style file. For "Styles/Pop/Beat.sty" the
// separators are at 10 and 6, so three characters from 7 give "Pop". A path with fewer than two
// separators gives an empty string.
CString CStyleBlk::GetStyleFolder() const {
  const std::string path = static_cast<LPCTSTR>(m_fileName);
  const size_t last = path.find_last_of("\\/");
  // A separator at position 0 must leave here, since last - 1 below would wrap round and search
  // the whole path.
  if (last == std::string::npos || last == 0) return CString();
  const size_t before = path.find_last_of("\\/", last - 1);
  if (before == std::string::npos) return CString();
  return CString(path.substr(before + 1, last - before - 1).c_str());
}

// A nonzero code overrides every chord source in GetChordAt and OnChordChange; a zero code hands
// the choice back to them.
void CStyleBlk::SetFixedChord(const BYTE record[4]) { m_fixedChord = ChordCodeOf(record[0], record[1], record[2], record[3]); }

void CStyleBlk::Start(int64_t time, IMPEventListLocal* sink, int extra, BOOL withSetup, BOOL setupPart0) {
  // Must come before the base Start, so that events of the new start are not taken for repeats of
  // the previous one. The caches in m_run are left alone, because other blocks share them.
  for (tagMPEVENT& e : m_lastController) e.kind = kNoRecord;
  CStylePlayer::Start(time, sink, extra, withSetup, setupPart0);
}

// Sets the chord in force at the given time, its start, and the next chord with its time. A fixed
// chord leaves both times at 0, and without an answer from a source the base player decides.
void CStyleBlk::GetChordAt(int64_t time, int extra) {
  m_chordStart = m_nextChange = 0;
  if (m_fixedChord) {
    m_chord = m_nextChord = m_fixedChord;
    return;
  }
  // A source that was set replaces the document entirely; the document is not asked when that
  // source has no answer.
  IChordSource* source = m_chordSource ? m_chordSource : m_doc;
  int64_t start = 0, next = 0;
  DWORD code = 0, nextCode = 0;
  if (!source || !source->ChordAt(time, &start, &code, &next, &nextCode)) {
    CStylePlayer::GetChordAt(time, extra);
    return;
  }
  m_chord = code;
  m_chordStart = start;
  m_nextChange = next;
  m_nextChord = nextCode;
}

void CStyleBlk::OnChordChange(int64_t time) {
  if (m_fixedChord) return;
  IChordSource* source = m_chordSource ? m_chordSource : m_doc;
  int64_t start = 0, next = 0;
  DWORD code = 0, nextCode = 0;
  if (source && source->ChordAt(time, &start, &code, &next, &nextCode)) {
    m_chord = code;
    m_chordStart = start;
    m_nextChange = next;
    m_nextChord = nextCode;
    return;
  }
  // Without an answer from a source, the chord noted earlier as the next one moves up, and its
  // change time becomes the start. No further change is known then, hence the 0.
  m_chord = m_nextChord;
  m_chordStart = m_nextChange;
  m_nextChange = 0;
}

// Returns expression and pitch bend to their neutral values where the run's cache says that
// earlier output left them elsewhere. Without a run nothing is known, and nothing is sent.
void CStyleBlk::BeforeStart(int64_t time, IMPEventListLocal* sink) {
  if (!m_run) return;
  for (int i = 0; i < kParts; ++i) {
    const BYTE part = m_channelMap[i];
    if (part >= kParts) continue;
    auto send = [&](DWORD kind, BYTE b0, BYTE b1) {
      tagMPEVENT rec{};
      rec.kind = kind;
      rec.port = static_cast<DWORD>(m_port);
      rec.channel = part;
      rec.track = m_partTracks[part];
      rec.time = time;
      rec.format = MPTIME_TICKS;
      rec.bytes[0] = b0;
      rec.bytes[1] = b1;
      // Goes through OutputEvent and not straight to the sink, so that mutes, the current part
      // track and the filter apply to these events as well.
      OutputEvent(sink, rec);
    };
    // Remember stores expression 127 as kUnset, so a set slot means that the expression was last
    // left below full.
    if (m_run->controllers[i][8] != kUnset) {
      m_run->controllers[i][8] = kUnset;
      send(MPEVENT_CONTROL, 11, 127);
      m_run->controllers[part][8] = kUnset;
    }
    if (m_run->bend[i][0] != kUnset || m_run->bend[i][1] != kUnset) {
      m_run->bend[i][0] = m_run->bend[i][1] = kUnset;
      // The low seven bits come first: 0x00 and 0x40 make 0x40 * 128 + 0 = 8192, the centre of the
      // bend range.
      send(MPEVENT_PITCHBEND, 0x00, 0x40);
      m_run->bend[part][0] = m_run->bend[part][1] = kUnset;
    }
  }
}

// Tells whether an event is worth writing, without changing any state. Kinds not listed here are
// dropped, and part 0 lets neither controllers nor program changes through.
bool CStyleBlk::Filter(const tagMPEVENT& rec, int p) const {
  if (p >= kParts) return false;
  switch (rec.kind) {
    case MPEVENT_CONTROL: {
      if (p == 0 || SameController(rec, m_lastController[p])) return false;
      const int slot = StyleRun::ControllerSlot(rec.bytes[0]);
      // Slot 8 is exempt from the cache test, so an expression value is dropped only as a repeat
      // at the same tick. A controller without a slot is likewise never held back by the cache.
      if (slot >= 0 && slot != 8 && m_run && m_run->controllers[p][slot] == rec.bytes[1]) return false;
      return true;
    }
    case MPEVENT_PROGRAM: return p != 0 && (!m_run || m_run->program[p] != rec.bytes[0]);
    case MPEVENT_PITCHBEND: return !SameController(rec, m_lastController[p]);
    case MPEVENT_NOTEOFF: case MPEVENT_NOTE: case MPEVENT_POLYPRESSURE: case MPEVENT_CHANPRESSURE:
    case MPEVENT_SYSEX: case MPEVENT_SYSEXCONT: case MPEVENT_META:
      return true;
    default: return false;
  }
}

// To be called after Filter has passed the event, since calling it earlier would make the event
// look like its own repeat.
void CStyleBlk::Remember(const tagMPEVENT& rec, int p) {
  if (p >= kParts) return;
  if (rec.kind == MPEVENT_CONTROL) {
    // Controllers and bends share this single entry, so only the latest of either kind is
    // compared: a bend between two equal controllers lets the second one pass this test.
    m_lastController[p] = rec;
    const int slot = StyleRun::ControllerSlot(rec.bytes[0]);
    // Full expression counts as neutral and is stored as unset, so BeforeStart has nothing to
    // restore: 127 becomes kUnset, while 100 stays 100.
    if (slot >= 0 && m_run) m_run->controllers[p][slot] = slot == 8 && rec.bytes[1] == 127 ? kUnset : rec.bytes[1];
  } else if (rec.kind == MPEVENT_PROGRAM && m_run) {
    m_run->program[p] = rec.bytes[0];
  } else if (rec.kind == MPEVENT_PITCHBEND) {
    m_lastController[p] = rec;
    if (m_run) {
      const bool centre = rec.bytes[0] == 0x00 && rec.bytes[1] == 0x40;
      m_run->bend[p][0] = centre ? kUnset : rec.bytes[0];
      m_run->bend[p][1] = centre ? kUnset : rec.bytes[1];
    }
  }
}

// Decides whether an expansion writes a part. It uses m_expansion unchecked, so it may be called
// only while Expand is running.
bool CStyleBlk::PartSelected(int p) const {
  CEditor* ed = m_expansion;
  if (p == 0) return ed->GetSetupChannel() != 0;
  // Any solo overrides the mutes. With parts 9 and 10 soloed the mask is 0x600: part 9 gives 0x600
  // >> 9 = 3, whose low bit is 1, while part 11 gives 0.
  if (m_soloParts) return (m_soloParts >> p) & 1;
  if (!ed->GetPartTrk(p)) return true;
  return !ed->IsPartMute(p);
}

// Writes one event into the part's new track, making track and block on the first event, so a part
// without events gets neither. Tracks are kept in the run and shared by its blocks; the block
// handle belongs to this style block alone.
void CStyleBlk::ExpandEvent(tagMPEVENT& rec, int p) {
  CEditor* ed = m_expansion;
  // The entry has three states: all bits set means that no block has been tried, null that
  // inserting it failed, and anything else is the block's handle.
  if (m_expandBlock[p] == reinterpret_cast<POSITION>(~uintptr_t{0})) {
    if (!PartSelected(p)) return;
    POSITION& track = m_run->newTracks[p];
    const CString name = PartName(p);
    if (!track) {
      _MPTRACKINFO t{};
      t.type = 2;
      t.port = static_cast<DWORD>(*ed->GetPortRef());
      t.channel = static_cast<DWORD>(p);
      t.index = static_cast<DWORD>(ed->GetMaxTrkNo() + 1);
      t.name = TaskWide(name);
      unsigned long handle = 0;
      const BOOL made = ed->InsertTrk(&handle, t);
      CoTaskMemFree(t.name);
      // The entry keeps its untried state here, so the part's next event tries again to make the
      // track.
      if (!made || !handle) return;
      track = reinterpret_cast<POSITION>(handle);
    }
    _MPBLOCKINFO b{};
    b.type = 2;
    b.start = rec.time;
    // To the style block's end at once (which it is given at the expansion's end anyway), so
    // that the events inserted do not stretch it one by one.
    b.end = std::max<int64_t>(rec.time + 1000, m_timeEnd);
    b.format = MPTIME_TICKS;
    b.name = TaskWide(name);
    unsigned long block = 0;
    const BOOL made = ed->InsertBlk(reinterpret_cast<unsigned long>(track), &block, b);
    CoTaskMemFree(b.name);
    // A failed block is stored as null, and the later events of this part are then skipped without
    // another attempt.
    m_expandBlock[p] = made ? reinterpret_cast<POSITION>(block) : nullptr;
    // Event times inside a block count from its start, so this value is subtracted from each event
    // inserted below.
    m_expandStart[p] = rec.time;
  }
  const POSITION block = m_expandBlock[p];
  if (!block) return;
  if (!Filter(rec, p)) return;
  rec.format = MPTIME_TICKS;
  const auto trk = reinterpret_cast<unsigned long>(m_run->newTracks[p]);
  const auto blk = reinterpret_cast<unsigned long>(block);
  if (rec.kind == MPEVENT_NOTEOFF) {
    // A note is inserted only when its end is known. The oldest pending note with the same key and
    // channel is taken: begun at 1920 and ended at 2400 in a block from 1440, it gets duration 480
    // and time 480.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
      if (it->bytes[0] != rec.bytes[0] || it->channel != rec.channel) continue;
      tagMPEVENT on = *it;
      m_pending.erase(it);
      on.duration = static_cast<DWORD>(rec.time - on.time);
      on.time -= m_expandStart[p];
      on.track = m_run->newTracks[p];
      ed->InsertEvnt(trk, blk, nullptr, on);
      break;
    }
  } else if (rec.kind == MPEVENT_NOTE) {
    m_pending.push_back(rec);
  } else {
    tagMPEVENT e = rec;
    e.time -= m_expandStart[p];
    e.track = m_run->newTracks[p];
    ed->InsertEvnt(trk, blk, nullptr, e);
  }
  Remember(rec, p);
}

// Sends an event on its way to the song or the sink. A muted part is dropped first, before
// anything is remembered, so the caches describe only what got past the mute.
void CStyleBlk::OutputEvent(IMPEventListLocal* sink, tagMPEVENT& rec) {
  const int p = static_cast<int>(rec.channel);
  if (m_mute[p & 15]) return;
  if (m_expansion) {
    if (p >= kParts) return;
    ExpandEvent(rec, p);
    return;
  }
  if (m_doc) {
    CEditor* ed = m_doc->GetEditor();
    // The track stored in the event is replaced by the part's current one; while there is a
    // document, a part without a track stays silent.
    const POSITION track = p < kParts ? ed->GetPartTrk(p) : nullptr;
    if (!track) return;
    rec.track = track;
    rec.port = static_cast<DWORD>(*ed->GetPortRef());
  }
  if (!Filter(rec, p)) return;
  rec.format = MPTIME_TICKS;
  CStylePlayer::OutputEvent(sink, rec);
  Remember(rec, p);
}

// Plays the whole block once with m_expansion set, which turns OutputEvent's path towards the
// editor; that is why the sink can be null. The block's own run is put back at the end.
void CStyleBlk::Expand(CEditor* editor, StyleRun* run) {
  if (!editor || !run) return;
  StyleRun* saved = m_run;
  m_run = run;
  m_expansion = editor;
  for (POSITION& b : m_expandBlock) b = reinterpret_cast<POSITION>(~uintptr_t{0});
  // The parts soloed, read once: an expansion changes no part track.
  m_soloParts = 0;
  for (int i = 0; i < kParts; ++i)
    if (editor->GetPartTrk(i) && editor->IsPartSolo(i)) m_soloParts |= 1u << i;
  Start(m_timeTop, nullptr, 0, TRUE, editor->PrepareBlock(this));
  // The last tick is included, hence the - 1. The test skips an empty block and also keeps the
  // unsigned m_timeEnd from wrapping below 0.
  if (m_timeEnd > m_timeTop) PlayTicks(m_timeTop, m_timeEnd - 1, nullptr, TRUE);
  // Must run while m_expansion is still set, so that the note-offs it sends can complete the notes
  // waiting in m_pending.
  AllNotesOff(m_timeEnd, nullptr);
  // The blocks made for the parts reach to the block's end, so that every event lies inside.
  for (int p = 0; p < kParts; ++p) {
    const POSITION b = m_expandBlock[p];
    // Passes over parts that had no event, were not selected or whose block could not be made.
    if (!b || b == reinterpret_cast<POSITION>(~uintptr_t{0}) || !run->newTracks[p]) continue;
    auto blk = reinterpret_cast<unsigned long>(b);
    _MPBLOCKINFO info{};
    if (!editor->GetBlk(reinterpret_cast<unsigned long>(run->newTracks[p]), blk, &info)) continue;
    CoTaskMemFree(info.name);
    info.name = nullptr;
    if (info.end < m_timeEnd) {
      info.end = m_timeEnd;
      editor->SetBlockEnd(reinterpret_cast<unsigned long>(run->newTracks[p]), &blk, info);
    }
  }
  m_expansion = nullptr;
  m_pending.clear();
  m_run = saved;
}

// Copies the musical content but takes the times from the caller. The id, the document, the chord
// source, the run and the playing state stay those of this block.
void CStyleBlk::CopyFrom(const CStyleBlk& s, DWORD timeTop, DWORD timeEnd) {
  m_timeTop = timeTop;
  m_timeEnd = timeEnd;
  m_fileName = s.m_fileName;
  m_styleName = s.m_styleName;
  m_sectionName = s.m_sectionName;
  std::memcpy(m_tempo, s.m_tempo, 3);
  std::memcpy(m_mute, s.m_mute, sizeof m_mute);
  m_numerator = s.m_numerator;
  m_denominator = s.m_denominator;
  m_measClock = s.m_measClock;
  m_sectionClock = s.m_sectionClock;
  m_port = s.m_port;
  std::memcpy(m_channelMap, s.m_channelMap, sizeof m_channelMap);
  for (int c = 0; c < kParts; ++c) {
    m_partTracks[c] = s.m_partTracks[c];
    m_tables[c] = s.m_tables[c];
  }
  for (int i = 0; i < 2 * kParts; ++i) m_lists[i] = s.m_lists[i];
}

// Stores or loads the block. The format has no field tags, so both halves must name the same
// fields in the same order and widths. A throw while loading leaves the block partly filled.
void CStyleBlk::Archive(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_id << m_timeTop << m_timeEnd;
    for (int m : m_mute) ar << static_cast<LONG>(m);
    ar << m_numerator << m_denominator << m_measClock << m_sectionClock;
    ar.Write(m_tempo, 3);
    ar << m_fileName << m_styleName << m_sectionName;
    ar << static_cast<LONG>(m_port);
    for (int c = 0; c < kParts; ++c) {
      // Part tracks are the host's handles: they are written as 0, and output takes the
      // style track's current ones anyway.
      ar << m_channelMap[c] << DWORD{0};
      ArchiveTable(ar, m_tables[c]);
    }
    for (const StyleEventList& l : m_lists) {
      ar << static_cast<DWORD>(l.size());
      for (const StyleEvent& e : l) {
        // Only the low 32 bits of the time are kept. Loading goes through int32_t, so a negative
        // time survives: -1 is written as 0xFFFFFFFF and comes back as -1.
        ar << static_cast<DWORD>(static_cast<uint64_t>(e.rec.time)) << DWORD{0} << e.rec.port << e.rec.channel << e.rec.kind;
        if (e.rec.kind & kDataKinds) {
          ar << static_cast<DWORD>(e.data.size());
          if (!e.data.empty()) ar.Write(e.data.data(), static_cast<UINT>(e.data.size()));
        } else {
          ar << e.rec.duration;
          ar.Write(e.rec.bytes, 4);
        }
      }
    }
    return;
  }
  ar >> m_id >> m_timeTop >> m_timeEnd;
  for (int& m : m_mute) {
    LONG v = 0;
    ar >> v;
    m = v;
  }
  ar >> m_numerator >> m_denominator >> m_measClock >> m_sectionClock;
  // Read reports a short read through its result and not by throwing, so the count has to be
  // tested.
  if (ar.Read(m_tempo, 3) != 3) AfxThrowArchiveException(CArchiveException::endOfFile);
  ar >> m_fileName >> m_styleName >> m_sectionName;
  LONG port = 0;
  ar >> port;
  m_port = port;
  for (int c = 0; c < kParts; ++c) {
    DWORD track = 0;
    ar >> m_channelMap[c] >> track;
    m_partTracks[c] = nullptr;
    ArchiveTable(ar, m_tables[c]);
  }
  for (StyleEventList& l : m_lists) {
    l.clear();
    DWORD count = 0;
    ar >> count;
    // An event without data takes 28 bytes: five DWORDs, the duration and four data bytes. Testing
    // before reserve makes a damaged count throw instead of asking for a huge amount of memory.
    NeedBytes(ar, count, 28);
    l.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
      StyleEvent e;
      DWORD time = 0, track = 0;
      ar >> time >> track >> e.rec.port >> e.rec.channel >> e.rec.kind;
      e.rec.time = static_cast<int32_t>(time);
      e.rec.format = MPTIME_TICKS;
      if (e.rec.kind & kDataKinds) {
        DWORD length = 0;
        ar >> length;
        NeedBytes(ar, length, 1);
        e.data.resize(length);
        if (length && ar.Read(e.data.data(), length) != length) AfxThrowArchiveException(CArchiveException::endOfFile);
        e.rec.length = length;
        // The event is dropped only after its bytes have been read, so the next one still starts
        // at the right place.
        if (e.rec.kind == MPEVENT_SYSEX && IsBadParameterChange(e.data.data(), e.data.size())) continue;
      } else {
        ar >> e.rec.duration;
        if (ar.Read(e.rec.bytes, 4) != 4) AfxThrowArchiveException(CArchiveException::endOfFile);
      }
      l.push_back(std::move(e));
    }
  }
}
