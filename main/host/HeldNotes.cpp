// The real-time hand-over on host event lists: due events to the ports with their held notes
// and track levels, the soft-synth schedule with release positions, transposition and mute
// changes of sounding notes.
#include <cstring>
#include <limits>
#include <string>

#include "main/host/CommandText.h"
#include "main/host/HostEventList.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/TaskMemory.h"

namespace {
// No block ends above this value, so EmitDueNoteOffs keeps a note with this release until
// something else takes it out.
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
constexpr DWORD kNotTransposed = 128;

bool IsNoteOn(const tagMPEVENT& e) { return e.kind == EVK_NOTE && e.bytes[1] != 0; }
bool IsNoteOff(const tagMPEVENT& e) { return e.kind == EVK_NOTEOFF || (e.kind == EVK_NOTE && e.bytes[1] == 0); }
// A state word holds two things: any bit set in the low 16 silences the track, and the high 16 are
// a signed shift. 0xFFFE0000 is audible and two semitones down.
bool Silenced(DWORD state) { return (state & 0xFFFF) != 0; }
int Transposition(DWORD state) { return static_cast<int16_t>(state >> 16); }
}  // namespace

// Notes out of range keep their pitch class and land in the nearest octave inside 0 to 127: -1
// gives 11, -12 gives 0, 128 gives 116 and 139 gives 127.
int CHostEventList::FoldNote(int n) {
  if (n < 0) return 11 - ((11 - n) % 12);
  if (n >= 128) return ((n - 116) % 12) + 116;
  return n;
}

int CHostEventList::TrackIndex(POSITION track) const {
  WORD index = 0;  // unknown tracks count as the conductor track
  if (m_song) m_song->LookupPointerWord(track, &index);
  return index;
}

// The step is larger while the level is high: 200 becomes 136, 100 becomes 68, 17 becomes 9. From
// 16 down the level stays, and GetTrackLevel clears it once no note is held.
void CHostEventList::StepLevelDown(int* level) {
  if (*level > 127) *level -= 64;
  else if (*level > 64) *level -= 32;
  else if (*level > 16) *level -= 8;
}

int CHostEventList::TransposedNote(int source, DWORD state) const {
  if (static_cast<DWORD>(Transposition(state)) == kNotTransposed) return source;
  const int shift = Transposition(state) + (m_song ? m_song->GetSongTranspose() : 0);
  return shift ? FoldNote(source + shift) : source;
}

void CHostEventList::AddHeld(const HeldNote& h) { m_held.push_back(h); }

// The note-off names bytes[0], the note as it sounds; the source number in bytes[3] would leave a
// transposed note hanging.
tagMPEVENT CHostEventList::NoteOffFor(const HeldNote& h, int64_t time) const {
  tagMPEVENT off{};
  off.kind = EVK_NOTEOFF;
  off.flags = h.ev.flags;
  off.attach = h.ev.attach;
  off.port = h.ev.port;
  off.channel = h.ev.channel;
  off.track = h.ev.track;
  off.format = h.ev.format;
  std::memcpy(off.region, h.ev.region, sizeof off.region);
  off.time = time;
  off.duration = 0;
  off.bytes[0] = h.ev.bytes[0];
  off.bytes[1] = h.ev.bytes[2];
  return off;
}

void CHostEventList::Emit(CHostEventList* out, const tagMPEVENT& ev, int64_t time, bool sorted) {
  HostEventEntry e;
  e.event = ev;
  e.event.time = time;
  if (sorted) out->InsertSorted(nullptr, e);
  else out->Append(e);
}

bool CHostEventList::IsPackedNoteRecord(const tagMPEVENT& rec) {
  return rec.kind == EVK_SEQDATA && rec.length > 8 && rec.data && rec.data[0] == 0;
}

// Bytes 1 to 3 are the note's, 4 to 7 its duration and the rest the exclusive, 12 bytes of a
// 20-byte record. The exclusive borrows the record's memory and must not be freed by itself.
bool CHostEventList::SplitPackedNoteRecord(const tagMPEVENT& rec, tagMPEVENT* note, tagMPEVENT* exclusive) {
  if (!IsPackedNoteRecord(rec)) return false;
  tagMPEVENT n{};
  n.kind = EVK_NOTE;
  n.port = rec.port;
  n.channel = rec.channel;
  n.track = rec.track;
  n.time = rec.time;
  n.format = rec.format;
  n.bytes[0] = rec.data[1];
  n.bytes[1] = rec.data[2];
  n.bytes[2] = rec.data[3];
  std::memcpy(&n.duration, rec.data + 4, 4);
  tagMPEVENT x{};
  x.kind = EVK_SYSEX;
  x.port = rec.port;
  x.channel = rec.channel;
  x.track = rec.track;
  x.time = rec.time;
  x.format = rec.format;
  x.length = rec.length - 8;
  x.data = rec.data + 8;  // points into the record's block
  if (note) *note = n;
  if (exclusive) *exclusive = x;
  return true;
}

bool CHostEventList::AppendAll(CHostEventList* source) {
  if (!source) return false;
  HostEventEntry e;
  while (source->m_head >= 0) {
    source->Remove(source->PosOf(source->m_head), &e);
    Append(e);
  }
  return true;
}

void CHostEventList::RunCommandText(const tagMPEVENT& rec) {
  if (!rec.data || rec.length == 0) return;
  std::string text(reinterpret_cast<const char*>(rec.data), rec.length);
  if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  // Only a text with a blank after its first character names a command and a path.
  const size_t blank = text.find(' ');
  if (blank == std::string::npos || blank == 0) return;
  (m_commands ? *m_commands : zep::host::CCommandText::Default()).Send(text);
}

bool CHostEventList::TakeDueEvents(CHostEventList* source, int64_t limit) {
  if (!source || !m_song) return false;
  HostEventEntry e;
  // The loop stops at the first entry not yet due, so source has to be in order of due; an earlier
  // one further back has to wait.
  while (source->m_head >= 0 && source->m_slots[source->m_head].entry.due <= limit) {
    source->Remove(source->PosOf(source->m_head), &e);
    const int index = TrackIndex(e.event.track);
    const bool inTable = InTable(index);
    if (inTable && Silenced(m_tracks[index].state)) {
      e.FreeData();
      continue;
    }
    tagMPEVENT& ev = e.event;
    if (IsNoteOn(ev)) {
      if (static_cast<int>(ev.duration) > 0) {
        HeldNote h{ev, index, static_cast<int>(ev.duration), 0};
        h.ev.bytes[3] = ev.bytes[0];
        AddHeld(h);
        // From here m_held owes the note-off, so the note goes on without a length.
        ev.duration = 0;
        if (inTable) {
          m_tracks[index].level += ev.bytes[1];
          ++m_tracks[index].held;
        }
      }
    } else if (IsNoteOff(ev)) {
      if (inTable && m_tracks[index].held > 0) {
        --m_tracks[index].held;
        StepLevelDown(&m_tracks[index].level);
      }
    } else if (IsPackedNoteRecord(ev)) {
      tagMPEVENT note;
      SplitPackedNoteRecord(ev, &note, nullptr);
      HeldNote h{note, index, static_cast<int>(note.duration), 0};
      h.ev.bytes[3] = note.bytes[0];
      AddHeld(h);
      if (inTable) {
        m_tracks[index].level += note.bytes[1];
        ++m_tracks[index].held;
      }
    } else if (ev.kind == EVK_MCI) {
      RunCommandText(ev);
    }
    Append(e);
  }
  return true;
}

// A note with 480 left stays after 479 and is released after 480. keep never passes i, so the
// notes that stay are packed to the front without overwriting an unread one.
void CHostEventList::AdvanceHeldNotes(int64_t elapsed) {
  size_t keep = 0;
  for (size_t i = 0; i < m_held.size(); ++i) {
    HeldNote& h = m_held[i];
    h.remaining -= elapsed;
    if (h.remaining >= 1) {
      m_held[keep++] = h;
      continue;
    }
    Emit(this, NoteOffFor(h, h.ev.time), h.ev.time, false);
    if (InTable(h.track)) {
      TrackState& t = m_tracks[h.track];
      // SetTrackStates zeroes the counters while m_held keeps its notes, so a release may find
      // held at 0 and must not push it below.
      if (t.held > 0) --t.held;
      StepLevelDown(&t.level);
    }
  }
  m_held.resize(keep);
}

void CHostEventList::ReleaseAllNotes() {
  for (const HeldNote& h : m_held) {
    Emit(this, NoteOffFor(h, h.ev.time), h.ev.time, false);
    if (InTable(h.track)) {
      m_tracks[h.track].held = 0;
      m_tracks[h.track].level = 0;
    }
  }
  m_held.clear();
}

// The table only grows: with a smaller count, the tracks from count upwards keep their state and
// level. Those below count restart with no level and no held notes.
bool CHostEventList::SetTrackStates(int count, const DWORD* states) {
  if (count < 0 || (count && !states)) return false;
  if (count > static_cast<int>(m_tracks.size())) {
    try {
      std::vector<TrackState> larger(count);
      m_tracks.swap(larger);
    } catch (const std::bad_alloc&) {
      m_tracks.clear();
      return false;
    }
  }
  for (int i = 0; i < count; ++i) m_tracks[i] = TrackState{states[i], 0, 0};
  return true;
}

bool CHostEventList::GetTrackLevel(int track, float* level) {
  if (!level) return false;
  *level = 0;
  if (!InTable(track)) return false;
  TrackState& t = m_tracks[track];
  *level = static_cast<float>(t.level);
  // The level is dropped only after it was read, so a note that began and ended between two calls
  // still shows once: velocity 100 reads as 68, then as 0.
  if (t.held == 0) t.level = 0;
  return true;
}

bool CHostEventList::MakeSynthEntry(CBrevanoDoc* song, const HostEventEntry& record, int64_t samplePosition,
                                    DWORD sampleRate, HostEventEntry* out) {
  if (!song || !out) return false;
  HostEventEntry e = record;
  if (IsNoteOn(e.event) && static_cast<int>(e.event.duration) > 0) {
    // The length runs from the note's tick to its last tick; a tick before 0 is read as 0.
    const int64_t start = e.event.time;
    const int64_t last = start + static_cast<int>(e.event.duration) - 1;
    auto timeOf = [&](int64_t tick) { return song->TickToTime(static_cast<int>(tick < 0 ? 0 : tick)); };
    // Times are in units of 100 nanoseconds, 10000000 to the second: a difference of 5000000 at
    // 44100 gives 22050 samples.
    int64_t samples = (timeOf(last) - timeOf(start)) * sampleRate / 10000000;
    // At least 1, because EmitBlock takes 0 samples to mean a note without a known length.
    e.samples = samples > 0 ? samples : 1;
    e.event.duration = 0;
  }
  e.event.time = samplePosition;
  *out = e;
  return true;
}

bool CHostEventList::ScheduleSynthEvent(const HostEventEntry& record, int64_t samplePosition, DWORD sampleRate) {
  HostEventEntry e;
  if (!MakeSynthEntry(m_song, record, samplePosition, sampleRate, &e)) return false;
  // Entries are appended, not sorted, and EmitBlock stops at the first one past its block, so
  // sample positions have to be passed in rising order.
  Append(e);
  return true;
}

void CHostEventList::EmitAllNotesOff(CHostEventList* out, int64_t offset) {
  for (const HeldNote& h : m_held)
    if (h.ev.kind == EVK_NOTE) Emit(out, NoteOffFor(h, offset), offset, true);
  m_held.clear();
}

void CHostEventList::EmitBlock(int64_t blockStart, int64_t blockEnd, CHostEventList* out) {
  HostEventEntry e;
  while (m_head >= 0 && m_slots[m_head].entry.event.time < blockEnd) {
    Remove(PosOf(m_head), &e);
    tagMPEVENT& ev = e.event;
    // Output times count from the block start, and a late event goes out at once: in a block from
    // 1000, 1100 becomes 100 and 990 becomes 0.
    const int64_t rel = ev.time - blockStart < 0 ? 0 : ev.time - blockStart;
    if (ev.kind == EVK_16 && ev.bytes[1] == 127) {
      EmitAllNotesOff(out, rel);
      e.FreeData();
      continue;
    }
    if (IsNoteOn(ev)) {
      const int index = TrackIndex(ev.track);
      if (!InTable(index)) {
        e.FreeData();
        continue;
      }
      const DWORD state = m_tracks[index].state;
      const int source = ev.bytes[0];
      const int sounding = TransposedNote(source, state);
      HeldNote h{ev, index, 0, e.samples ? ev.time + e.samples : kNever};
      // Both numbers are kept: bytes[0] is what sounds, bytes[3] what arrived. By the second the
      // note-off finds its note and ApplyTrackStates works out a new pitch.
      h.ev.bytes[0] = static_cast<BYTE>(sounding);
      h.ev.bytes[3] = static_cast<BYTE>(source);
      h.ev.duration = 0;
      if (Silenced(state)) {
        // A muted note is held under the kind EVK_NOTEOFF, so ApplyTrackStates can still start it
        // if the track is unmuted before its release.
        h.ev.kind = EVK_NOTEOFF;
        AddHeld(h);
        e.FreeData();
        continue;
      }
      AddHeld(h);
      ev.bytes[0] = static_cast<BYTE>(sounding);
    } else if (IsNoteOff(ev)) {
      for (size_t i = 0; i < m_held.size(); ++i) {
        const HeldNote& h = m_held[i];
        if (h.ev.port == ev.port && h.ev.channel == ev.channel && h.ev.track == ev.track && h.ev.bytes[3] == ev.bytes[0]) {
          // The note-off arrives with the source number and must leave with the sounding one. Only
          // the first match is taken, so two equal notes need two note-offs.
          ev.bytes[0] = h.ev.bytes[0];
          m_held.erase(m_held.begin() + static_cast<long>(i));
          break;
        }
      }
    }
    e.event.time = rel;
    out->InsertSorted(nullptr, e);
  }
}

// Run after EmitBlock for the same block, this also ends notes shorter than the block: one at 1010
// with 20 samples, in a block from 1000, ends at 30. Run before it, that note-off would wait a
// block.
void CHostEventList::EmitDueNoteOffs(int64_t blockStart, int64_t blockEnd, CHostEventList* out) {
  size_t keep = 0;
  for (size_t i = 0; i < m_held.size(); ++i) {
    const HeldNote& h = m_held[i];
    if (h.release >= blockEnd) {
      m_held[keep++] = h;
      continue;
    }
    if (h.ev.kind == EVK_NOTE) {
      const int64_t at = h.release - blockStart < 0 ? 0 : h.release - blockStart;
      Emit(out, NoteOffFor(h, at), at, true);
    }
  }
  m_held.resize(keep);
}

void CHostEventList::ForwardTracked(CHostEventList* out) {
  HostEventEntry e;
  while (m_head >= 0) {
    Remove(PosOf(m_head), &e);
    const tagMPEVENT& ev = e.event;
    if (IsNoteOn(ev)) {
      HeldNote h{ev, TrackIndex(ev.track), 0, kNever};
      h.ev.bytes[3] = ev.bytes[0];
      AddHeld(h);
    } else if (IsNoteOff(ev)) {
      // Unlike EmitBlock, this drops every match and does not compare the track.
      size_t keep = 0;
      for (size_t i = 0; i < m_held.size(); ++i) {
        const HeldNote& h = m_held[i];
        if (!(h.ev.port == ev.port && h.ev.channel == ev.channel && h.ev.bytes[0] == ev.bytes[0])) m_held[keep++] = h;
      }
      m_held.resize(keep);
    }
    out->InsertSorted(nullptr, e);
  }
}

void CHostEventList::ApplyTrackStates(CHostEventList* out) {
  for (HeldNote& h : m_held) {
    if (!InTable(h.track)) continue;
    const DWORD state = m_tracks[h.track].state;
    const bool sounds = h.ev.kind == EVK_NOTE;
    if (Silenced(state)) {
      if (sounds) {
        Emit(out, NoteOffFor(h, 0), 0, true);
        // The note stays in m_held as a silent one, so that unmuting can start it again.
        h.ev.kind = EVK_NOTEOFF;
      }
      continue;
    }
    // The pitch comes from the source, not from the sounding note, or shifts would add up: source
    // 60 going from +2 to +5 moves from 62 to 65.
    const int target = TransposedNote(h.ev.bytes[3], state);
    if (sounds && h.ev.bytes[0] == target) continue;
    if (sounds) Emit(out, NoteOffFor(h, 0), 0, true);
    tagMPEVENT on = h.ev;
    on.kind = EVK_NOTE;
    on.time = 0;
    on.duration = 0;
    on.bytes[0] = static_cast<BYTE>(target);
    on.bytes[3] = 0;
    // InsertSorted keeps equal times in order of insertion, so at time 0 the old pitch, whose
    // note-off went in above, ends before the new one starts.
    Emit(out, on, 0, true);
    h.ev.kind = EVK_NOTE;
    h.ev.bytes[0] = static_cast<BYTE>(target);
  }
}
