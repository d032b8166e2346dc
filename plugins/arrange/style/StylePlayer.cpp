/*
 * Plays one section of a style in a loop and fits its notes to the current chord. LoadSection puts
 * the setup events into the first kParts lists and the section's into the next kParts; Start then
 * sets the cursors and clears the note slots. PlayTicks steps through time, ending notes, taking
 * up chord changes and sending due events, with notes passing through PlayNote and ConvertNote.
 * The slots record what sounds, so that it can be ended or moved later. Successive PlayTicks calls
 * have to join without a gap, since cursors and slots count in ticks.
 */
#include "plugins/arrange/style/StylePlayer.h"

#include <algorithm>

#include <cstring>

#include "platform/com/Com.h"
#include "plugins/arrange/chord/ChordTones.h"
#include "plugins/arrange/style/StyleFile.h"

namespace arrange {
namespace {

// Wraps a semitone step into -6 .. 5, the shorter way round.
int Wrap(int step) {
  // The remainder keeps its sign, so it lies in -11 to 11 and one correction is enough: 7 becomes
  // -5, -7 becomes 5 and 6 becomes -6.
  step %= 12;
  if (step < -6) step += 12;
  if (step > 5) step -= 12;
  return step;
}

// The nearest semitone of `mask` to s (ties downwards), as a step from s.
int NearestIn(unsigned mask, int s) {
  // Needs s in 0 to 11. The lower side is tested first: with tones 0, 4 and 7, s = 2 is two away
  // from both 0 and 4 and gives -2. Distance 6 completes the circle, so the 0 at the end is
  // reached when the mask has no tone.
  for (int d = 0; d <= 6; ++d) {
    if (mask & (1u << ((s - d + 12) % 12))) return -d;
    if (mask & (1u << ((s + d) % 12))) return d;
  }
  return 0;
}

// These tables fit notes to the chord by degree. Table 4 is handled apart in DegreeClass and
// DegreeOffset, and other numbers give an offset of 0.
bool Following(int table) { return table == 1 || table == 2 || table == 3 || table == 5; }

}  // namespace

DWORD ChordCodeOf(BYTE root, BYTE type, BYTE bass, BYTE bassType) {
  static const int kScale[8] = {0, 0, 2, 4, 5, 7, 9, 11};
  auto pitch = [](BYTE b, int none) {
    // The low half is the note letter, 1 to 7 for C to B, and the high half the accidental with 3
    // as natural: 0x31 is C, 0x44 is F sharp, and 0x21 is C flat, where 0 + 2 - 3 = -1 wraps to
    // 11.
    const int note = b & 0x0F, accidental = b >> 4;
    if (note == 0 || (note & 0x08)) return none;
    return ((kScale[note] + accidental - 3) % 12 + 12) % 12;
  };
  // A missing root counts as C, while a missing bass becomes 127, outside the 12 pitches that
  // ConvertNote accepts as a bass.
  const int r = pitch(root, 0), bs = pitch(bass, 127);
  const DWORD t = type > 34 ? 34 : type;
  // 127 is let through uncapped because ConvertNote tests for it.
  const DWORD bt = bassType > 34 && bassType != 127 ? 34 : bassType;
  return (DWORD(r) << 24) | (t << 16) | (DWORD(bs) << 8) | bt;
}

bool ChannelTable::Allows(DWORD chord) const {
  // The range tests come first because both values index the flag arrays.
  const int r = ChordRoot(chord), t = ChordType(chord);
  return r < 12 && t < kChordTypes && noteFlags[r] && typeFlags[t];
}

// Sorts a semitone above the chord root into 0 to 3 for a chord member, 4 to 6 for other scale
// tones and 7 or 8 for chromatic ones; DegreeOffset takes the class up again. Table 4 merely tells
// the third, 0, from the rest, 1.
int DegreeClass(int table, int sourceType, int semitone) {
  semitone = ((semitone % 12) + 12) % 12;
  if (table == 4) return chord::ChordMember(sourceType, 1) == semitone && sourceType != chord::kNoChordType ? 0 : 1;
  if (!Following(table)) return 0;
  const int member = chord::MemberOf(sourceType, semitone);
  if (member >= 0 && member < 4) return member;
  // Tensions and other scale tones by where they lie; the rest is chromatic.
  if (member == 4 || (chord::ChordScaleMask(sourceType) & (1u << semitone)))
    return semitone <= 3 ? 4 : semitone <= 6 ? 5 : 6;
  return semitone < 6 ? 7 : 8;
}

// Returns the step to add to the note, not the new note. In table 4 only the third moves: with the
// target's third at 3, a note at 4 gets -1.
int DegreeOffset(int table, int degree, int targetType, int semitone) {
  semitone = ((semitone % 12) + 12) % 12;
  if (table == 4) {
    if (degree != 0) return 0;
    const int third = chord::ChordMember(targetType, 1);
    return third < 0 ? 0 : Wrap(third - semitone);
  }
  if (!Following(table)) return 0;
  // A chord tone becomes that member of the target chord, else its nearest tone.
  if (degree < 4) {
    const int member = chord::ChordMember(targetType, degree);
    if (member >= 0) return Wrap(member - semitone);
    return NearestIn(chord::ChordToneMask(targetType), semitone);
  }
  return NearestIn(chord::ChordScaleMask(targetType), semitone);
}

CStylePlayer::CStylePlayer() {
  std::memset(m_channelMap, kNoPart, sizeof m_channelMap);
  // -1 means that the channel has no event left to play.
  for (int& c : m_cursor) c = -1;
}

CStylePlayer::~CStylePlayer() { CSingleLock hold(&m_lock, TRUE); }

BOOL CStylePlayer::LoadSection(const CStyleFile& file, int section, DWORD timeTop, DWORD timeEnd,
                               int ticksPerQuarter, const POSITION* partTracks, int port) {
  CSingleLock hold(&m_lock, TRUE);
  // Refused before anything changes, so a wrong index leaves the loaded section as it was.
  if (section < 0 || section >= file.GetSectionCount()) return FALSE;
  std::memcpy(m_channelMap, file.GetChannelMap(), sizeof m_channelMap);
  // Copied before the extraction below, which fills the events' tracks from m_partTracks.
  for (int i = 0; i < kParts; ++i) m_partTracks[i] = partTracks ? partTracks[i] : nullptr;
  m_port = port;
  m_timeTop = timeTop;
  m_timeEnd = timeEnd;
  m_fileName = file.GetPath();
  m_styleName = file.GetStyleName();
  m_numerator = file.GetNumerator();
  m_denominator = file.GetDenominator();
  m_measClock = static_cast<DWORD>((ticksPerQuarter * m_numerator * 4) >> m_denominator);
  std::memcpy(m_tempo, file.GetTempo(), 3);
  m_sectionClock = file.GetSectionLength(section);
  m_sectionName = file.GetSectionName(section);
  for (StyleEventList& l : m_lists) l.clear();
  if (!file.ExtractSetup(m_lists, port, m_partTracks) || !file.ExtractSection(section, m_lists + kParts, port, m_partTracks))
    return FALSE;
  for (int c = 0; c < kParts; ++c) {
    m_tables[c] = ChannelTable{};
    // A channel without a table for this section, or without a part, plays nothing. Channel 0's
    // list also holds the section's system exclusive messages, which are cleared along with it.
    if (!file.FindChannelTable(m_sectionName, c, m_tables[c]) || m_channelMap[c] >= kParts) m_lists[kParts + c].clear();
  }
  return TRUE;
}

void CStylePlayer::GetChordAt(int64_t, int) {
  // A next change of 0 means none to PlayTicks, so C major stays.
  m_chord = m_nextChord = kChordCMajor;
  m_chordStart = m_nextChange = 0;
}

void CStylePlayer::OnChordChange(int64_t) {}

void CStylePlayer::OutputEvent(IMPEventListLocal* sink, tagMPEVENT& rec) {
  // Start and PlayTicks free a record's data as soon as this returns, so the pointer must not be
  // kept past the call.
  if (sink) sink->Insert(nullptr, &rec);
}

void CStylePlayer::PositionCursors(int64_t p) {
  if (m_sectionClock) p %= m_sectionClock;
  for (int c = 0; c < kParts; ++c) {
    const StyleEventList& l = m_lists[kParts + c];
    m_cursor[c] = -1;
    for (size_t i = 0; i < l.size(); ++i) {
      // The lists are in time order, so the first event at or after p is the next one due. A
      // channel without one waits until the section starts over.
      if (l[i].rec.time >= p) {
        m_cursor[c] = static_cast<int>(i);
        m_countdown[c] = l[i].rec.time - p;
        break;
      }
    }
  }
}

void CStylePlayer::Start(int64_t time, IMPEventListLocal* sink, int extra, BOOL withSetup, BOOL setupPart0) {
  // Runs while the slots still show what sounds. The loop after it clears them without sending
  // note-offs, so notes have to be released by then.
  BeforeStart(time, sink);
  for (NoteSlot& s : m_slots) s = NoteSlot{};
  m_slotsUsed = 0;
  PositionCursors(0);
  GetChordAt(m_timeTop, extra);
  if (!withSetup) return;
  for (int c = 0; c < kParts; ++c) {
    // A channel with nothing to play in the section sends no setup. Channel 0 is looked at
    // regardless, because system exclusive messages are stored there.
    if (c != 0 && m_cursor[c] < 0) continue;
    for (const StyleEvent& e : m_lists[c]) {
      // System exclusive records have channel 0, so they too go out only with setupPart0.
      if (e.rec.kind == MPEVENT_NOTE || (e.rec.channel == 0 && !setupPart0)) continue;
      tagMPEVENT rec = e.rec;
      rec.time = time;
      BYTE* copy = nullptr;
      if (rec.kind & 0x3F0000) {
        copy = static_cast<BYTE*>(CoTaskMemAlloc(e.data.size() ? e.data.size() : 1));
        if (!copy) continue;
        if (!e.data.empty()) std::memcpy(copy, e.data.data(), e.data.size());
        rec.data = copy;
        rec.length = static_cast<DWORD>(e.data.size());
      }
      OutputEvent(sink, rec);
      // CoTaskMemFree ignores null, so channel messages, which have no copy, need no branch.
      CoTaskMemFree(copy);
    }
  }
}

void CStylePlayer::Emit(IMPEventListLocal* sink, int channel, int64_t t, DWORD kind, BYTE b0, BYTE b1, BYTE b2,
                        DWORD duration) {
  tagMPEVENT rec{};
  const BYTE part = m_channelMap[channel & 15];
  rec.kind = kind;
  rec.port = static_cast<DWORD>(m_port);
  rec.channel = part;
  rec.track = part < kParts ? m_partTracks[part] : nullptr;
  rec.time = t;
  rec.format = MPTIME_TICKS;
  rec.duration = duration;
  rec.bytes[0] = b0;
  rec.bytes[1] = b1;
  rec.bytes[2] = b2;
  OutputEvent(sink, rec);
}

void CStylePlayer::CountDownSlots(int64_t t, IMPEventListLocal* sink) {
  for (NoteSlot& s : UsedSlots()) {
    if (!s.velocity) continue;
    // A note of 480 ticks started at t has 1 left when t + 480 is reached and ends there; ticks
    // that PlayTicks passes over are subtracted by it.
    const int before = s.remaining--;
    if (before <= 1) {
      Emit(sink, s.channel, t, MPEVENT_NOTEOFF, s.note, 64, 0, 0);
      s = NoteSlot{};
    }
  }
}

void CStylePlayer::AllNotesOff(int64_t time, IMPEventListLocal* sink) {
  for (NoteSlot& s : UsedSlots()) {
    if (!s.velocity) continue;
    Emit(sink, s.channel, time, MPEVENT_NOTEOFF, s.note, 64, 0, 0);
    s = NoteSlot{};
  }
  m_slotsUsed = 0;
}

int CStylePlayer::ConvertNote(int n, int c, bool nearChordStart) const {
  const ChannelTable& t = m_tables[c & 15];
  const int R = ChordRoot(m_chord), T = ChordType(m_chord), B = ChordBass(m_chord), BT = ChordBassType(m_chord);
  // -1 tells the callers that the table does not admit the current chord. Every other result is
  // masked to 0 to 127, so the sign has no second meaning.
  if (R >= 12 || T >= kChordTypes || !t.noteFlags[R] || !t.typeFlags[T]) return -1;
  const int SR = t.sourceRoot % 12, ST = t.sourceType < kChordTypes ? t.sourceType : 34, TBL = t.table;
  if (t.rule == 0) {
    // With a bass but no bass chord, table 3 turns each note into the bass tone of its own octave:
    // 64 with bass 7 gives 60 + 7 = 67.
    if (TBL == 3 && B <= 11 && BT == 127) {
      n = B + 12 * (n / 12);
    } else {
      // Keys below the source root gain an octave, so that n stays at 0 or above for the
      // remainders below.
      const bool below = n < SR;
      n = n - SR + (below ? 12 : 0);
      if (TBL == 3 && nearChordStart) n = 12 * (n / 12);
      // Transposes by the chord root and corrects the degree: with source root 0 and chord root 7,
      // key 64 as the source chord's third meets a target third at 3, which gives 64 + 7 - 1 = 70.
      n = n + R + DegreeOffset(TBL, DegreeClass(TBL, ST, n % 12), T, n % 12);
    }
    if (R > t.highKey) n -= 12;
  } else if (t.rule == 1) {
    // Rule 1 does not transpose but moves the key to a near tone of its degree. Key 64 as the
    // third over root 0 lies 9 above a chord root of 7; with the target third at 4 the step is
    // Wrap(4 - 9) = -5, giving 59.
    int d = DegreeClass(TBL, ST, ((n % 12) - SR + 12) % 12);
    const int h = R - SR;
    if (d >= 4 && d <= 6) {
      // Rotates the three scale classes by how far the root has moved: h = 7 gives (20 % 12) / 4 =
      // 2, so class 4 drops to 2 and comes back as 5, while h = 0 changes nothing.
      d -= (((h + 13) % 12 + 12) % 12) / 4;
      if (d < 4) d += 3;
    } else if (d == 7 || d == 8) {
      // The two chromatic classes swap when the root has moved up by 4 to 9 semitones, counted
      // modulo 12.
      d -= (((h + 14) % 12 + 12) % 12) / 6;
      if (d < 7) d += 2;
    }
    n = n + DegreeOffset(TBL, d, T, ((n % 12) - R + 12) % 12);
    if (TBL == 3) {
      if (nearChordStart) n = R + 12 * (n / 12);
      else if (n % 12 == R && B < 12 && BT == 127) n = B + 12 * (n / 12);
    }
  }
  // Moves by whole octaves, which keeps the pitch class: 70 over a limit of 60 gives (10 + 11) /
  // 12 = 1 octave and 58.
  if (n > t.highLimit) n -= 12 * ((n - t.highLimit + 11) / 12);
  // Applied second, so the low limit wins where the two limits leave less than an octave between
  // them.
  if (n < t.lowLimit) n += 12 * ((t.lowLimit - n + 11) / 12);
  return n & 0x7F;
}

void CStylePlayer::PlayNote(const StyleEvent& e, int c, int64_t t, IMPEventListLocal* sink) {
  const bool near = m_chordStart <= t && t <= m_chordStart + 481;
  const int note = ConvertNote(e.rec.bytes[0], c, near);
  if (note < 0) return;
  // When no slot is free the note is not played, since nothing could end it later.
  for (NoteSlot& s : m_slots) {
    if (s.velocity) continue;
    // A high-water mark that keeps the later loops short; freeing a slot does not lower it.
    m_slotsUsed = std::max(m_slotsUsed, static_cast<int>(&s - m_slots) + 1);
    s.remaining = static_cast<int>(e.rec.duration);
    s.note = static_cast<BYTE>(note);
    s.written = e.rec.bytes[0];
    // 0 would mark the slot as free.
    s.velocity = e.rec.bytes[1] ? e.rec.bytes[1] : 1;
    s.channel = static_cast<BYTE>(c);
    Emit(sink, c, t, MPEVENT_NOTE, s.note, e.rec.bytes[1], e.rec.bytes[2], 0);
    return;
  }
}

void CStylePlayer::Retrigger(int64_t t, IMPEventListLocal* sink) {
  // Expects the new chord in m_chord. A moved note keeps its remaining ticks and so still ends at
  // its written time.
  for (NoteSlot& s : UsedSlots()) {
    if (!s.velocity) continue;
    const ChannelTable& tab = m_tables[s.channel];
    if (tab.table == 0) continue;
    auto off = [&](BYTE note) { Emit(sink, s.channel, t, MPEVENT_NOTEOFF, note, 64, 0, 0); };
    auto on = [&](BYTE note, BYTE velocity, BYTE third) { Emit(sink, s.channel, t, MPEVENT_NOTE, note, velocity, third, 0); };
    const int root = ChordRoot(m_chord);
    switch (tab.retrigger) {
      case 1: {
        // Converted from the written key rather than the sounding one, so that repeated chord
        // changes do not add up.
        const int n = ConvertNote(s.written, s.channel, false);
        if (n < 0) {
          off(s.note);
          s = NoteSlot{};
        } else if (n != s.note) {
          // Controller 84 is MIDI's portamento control and names the key to glide from, so it has
          // to precede the new note-on.
          Emit(sink, s.channel, t, MPEVENT_CONTROL, 84, s.note, 0, 0);
          off(s.note);
          on(static_cast<BYTE>(n), s.velocity, 64);
          s.note = static_cast<BYTE>(n);
        }
        break;
      }
      case 2: {
        // Asked only whether the chord is admitted; the new key is the chord root in the sounding
        // octave, 64 with root 7 giving 67.
        if (ConvertNote(s.note, s.channel, false) < 0) {
          off(s.note);
          s = NoteSlot{};
        } else if (root % 12 != s.note % 12) {
          const BYTE n = static_cast<BYTE>(((s.note / 12) * 12 + root % 12) & 0x7F);
          Emit(sink, s.channel, t, MPEVENT_CONTROL, 84, s.note, 0, 0);
          on(n, s.velocity, 64);
          off(s.note);
          s.note = n;
        }
        break;
      }
      case 3: {
        off(s.note);
        const int n = ConvertNote(s.written, s.channel, false);
        if (n < 0) {
          s = NoteSlot{};
        } else {
          on(static_cast<BYTE>(n), 64, 0);
          s.note = static_cast<BYTE>(n);
        }
        break;
      }
      case 4: {
        off(s.note);
        const int n = ConvertNote(s.written, s.channel, true);
        if (n < 0) {
          s = NoteSlot{};
        } else {
          // Takes just the octave from the converted note and puts the chord root into it.
          const BYTE r = static_cast<BYTE>(((n / 12) * 12 + root % 12) & 0x7F);
          on(r, 64, 0);
          s.note = r;
        }
        break;
      }
      default:
        off(s.note);
        s = NoteSlot{};
        break;
    }
  }
}

void CStylePlayer::PlayTicks(int64_t from, int64_t to, IMPEventListLocal* sink, BOOL output) {
  // A section of no length has nothing to loop over.
  if (!m_sectionClock) return;
  for (int64_t t = from; t <= to; ++t) {
    // Ends come before new events, so that a key released and struck in one tick is not cut off by
    // its own earlier note-off. Without output the cursors still move on, but the slots stand
    // still.
    if (output) CountDownSlots(t, sink);
    if (m_nextChange != 0 && m_nextChange == t) {
      OnChordChange(t);
      if (output) Retrigger(t, sink);
    }
    // The second remainder keeps e at 0 or above for ticks before m_timeTop: 100 ticks early in a
    // section of 3840 gives 3740.
    const int64_t e = ((t - m_timeTop) % m_sectionClock + m_sectionClock) % m_sectionClock;
    if (e == 0) PositionCursors(0);
    for (int c = 0; c < kParts; ++c) {
      if (m_cursor[c] < 0) continue;
      const StyleEventList& l = m_lists[kParts + c];
      // The countdown is the ticks until the next event: due now at 0, events of one time
      // all in the same tick.
      while (m_cursor[c] >= 0 && m_countdown[c] <= 0) {
        const StyleEvent& ev = l[static_cast<size_t>(m_cursor[c])];
        const size_t next = static_cast<size_t>(m_cursor[c]) + 1;
        // The cursor moves on before anything is sent, because the branches below may leave by
        // continue and would otherwise meet the same event again.
        m_cursor[c] = next < l.size() ? static_cast<int>(next) : -1;
        if (m_cursor[c] >= 0) m_countdown[c] = l[next].rec.time - e;
        if (!output) continue;
        const DWORD kind = ev.rec.kind;
        if (kind == MPEVENT_NOTE) {
          PlayNote(ev, c, t, sink);
        } else if (kind == MPEVENT_POLYPRESSURE || kind == MPEVENT_CONTROL || kind == MPEVENT_PROGRAM ||
                   kind == MPEVENT_CHANPRESSURE || kind == MPEVENT_PITCHBEND) {
          // Channel messages depend on the chord as notes do; what falls to the branch below goes
          // out under any chord.
          if (m_tables[c].Allows(m_chord)) Emit(sink, c, t, kind, ev.rec.bytes[0], ev.rec.bytes[1], ev.rec.bytes[2], 0);
        } else {
          tagMPEVENT rec = ev.rec;
          rec.time = t;
          rec.port = static_cast<DWORD>(m_port);
          rec.channel = m_channelMap[c];
          rec.track = rec.channel < kParts ? m_partTracks[rec.channel] : nullptr;
          BYTE* copy = nullptr;
          if (kind & 0x3F0000) {
            copy = static_cast<BYTE*>(CoTaskMemAlloc(ev.data.size() ? ev.data.size() : 1));
            if (!copy) continue;
            if (!ev.data.empty()) std::memcpy(copy, ev.data.data(), ev.data.size());
            rec.data = copy;
          }
          OutputEvent(sink, rec);
          CoTaskMemFree(copy);
        }
      }
      if (m_cursor[c] >= 0) --m_countdown[c];
    }
    // Ticks where nothing is due pass at once: the next note end, chord change, section start
    // or event, whichever comes first.
    int64_t next = to + 1;
    // A slot ends at t + remaining, whereas an event is due at t + 1 + countdown, since the
    // countdowns were already lowered for this tick.
    if (output)
      for (const NoteSlot& slot : UsedSlots())
        if (slot.velocity) next = std::min<int64_t>(next, t + std::max(slot.remaining, 1));
    if (m_nextChange > t) next = std::min(next, m_nextChange);
    next = std::min(next, t + (m_sectionClock - e));
    for (int c = 0; c < kParts; ++c)
      if (m_cursor[c] >= 0) next = std::min(next, t + 1 + std::max<int64_t>(m_countdown[c], 0));
    // The loop's own ++t then lands on next. With a countdown of 479 after tick 0, next is 480 and
    // idle 479, so t goes to 479 and then 480, where the countdown is 0 and the event is due.
    const int64_t idle = next - (t + 1);
    if (idle <= 0) continue;
    if (output)
      for (NoteSlot& slot : UsedSlots())
        if (slot.velocity) slot.remaining -= static_cast<int>(idle);
    for (int c = 0; c < kParts; ++c)
      if (m_cursor[c] >= 0) m_countdown[c] -= idle;
    t += idle;
  }
}

}  // namespace arrange
