/*
 * Turns the repeat marks of a song into the list of jumps playback takes, and steps through that
 * list. Build reads the marks in order, collects jumps in m_work, settles numbered endings through
 * ResolveEndings, rounds the ticks to measures, and has Unroll follow the jumps into m_play.
 * Query, Next and Take then read m_play at m_current, so Build has to succeed first.
 */
#include "main/song/RepeatCursor.h"

#include <algorithm>
#include <climits>

#include "main/song/BrevanoDoc.h"

namespace {

bool IsRepeatMark(const SongEventData& d) {
  return d.kind == EVK_META && d.size == 8 && d.data && d.data[0] == 0x7F && d.data[1] == 0x43 &&
         d.data[2] == 0x00 && d.data[3] == 0x02;
}

}  // namespace

bool RepeatCursor::ReadMarks(std::vector<Mark>* marks) const {
  POSITION tp = m_doc->Tracks().GetHeadPosition();
  if (!tp) return false;
  const CTrack* conductor = SongList<CTrack>::GetAt(tp);
  const CBlock* first = conductor->Blocks().GetHead();
  if (!first) return false;
  for (POSITION p = first->Events().GetHeadPosition(); p;) {
    const SongEventData d = SongList<CSongEvent>::GetNext(p)->Record();
    if (IsRepeatMark(d)) marks->push_back({d.time, d.data[4], d.data[6]});
  }
  return true;
}

int RepeatCursor::FirstEventMeasureTick() const {
  const auto& tracks = m_doc->Tracks();
  long long best = LLONG_MAX;
  POSITION tp = tracks.GetHeadPosition();
  if (tp) SongList<CTrack>::GetNext(tp);
  while (tp) {
    const CTrack* t = SongList<CTrack>::GetNext(tp);
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
      const CBlock* b = SongList<CBlock>::GetNext(bp);
      if (b->m_data.start >= best) continue;
      const SongList<CSongEvent>* events = b->PlayedEvents();
      if (!events) continue;
      for (POSITION ep = events->GetHeadPosition(); ep;) {
        const EventFields& d = SongList<CSongEvent>::GetNext(ep)->m_data;
        const long long at = static_cast<long long>(b->m_data.start) + d.time;
        // The rest of the block is skipped here, which relies on the list being in time order.
        if (at >= best) break;
        if (d.kind == EVK_NOTE || !IsPackedNoteEvent(&d)) {
          best = at;
          break;
        }
      }
    }
  }
  if (best == LLONG_MAX) return 0;
  return MeasureStart(static_cast<int>(best), 0);
}

// The first tick of the measure `measuresAfter` measures after the one holding `tick`.
int RepeatCursor::MeasureStart(int tick, int measuresAfter) const {
  const auto map = m_doc->GetMeterMap();
  MusicalPosition mp;
  MeterMapTickToMeasure(*map, tick, &mp, nullptr);
  mp.measure += measuresAfter;
  mp.beat = 1;
  mp.tick = 0;
  return MeterMapMeasureToTick(*map, mp);
}

int RepeatCursor::RoundToMeasure(int tick) const {
  const auto map = m_doc->GetMeterMap();
  MusicalPosition mp;
  MeterEntry e;
  MeterMapTickToMeasure(*map, tick, &mp, &e);
  // Beats count from 1, and a half rounds up: with 480 ticks to a beat and 1920 to a measure, beat
  // 3 tick 0 gives 960 and moves on, beat 2 tick 479 gives 959 and stays.
  const long long within = static_cast<long long>(mp.beat - 1) * e.ticksPerBeat + mp.tick;
  if (within * 2 >= e.ticksPerMeasure) ++mp.measure;
  mp.beat = 1;
  mp.tick = 0;
  return MeterMapMeasureToTick(*map, mp);
}

void RepeatCursor::ResetEndings() {
  m_opened = m_closed = 0;
  std::fill(std::begin(m_endingMask), std::end(m_endingMask), 0);
  std::fill(std::begin(m_passStart), std::end(m_passStart), 0);
  std::fill(std::begin(m_passEnd), std::end(m_passEnd), 0);
}

void RepeatCursor::ExpandMeasureRepeat(const Mark& m) {
  const auto map = m_doc->GetMeterMap();
  MusicalPosition mp;
  MeterMapTickToMeasure(*map, m.tick, &mp, nullptr);
  // A count of 0 covers one measure. A type 13 mark in measure 5 with count 1 ends at measure 7
  // and adds two jumps back, so measures 5 and 6 play three times.
  mp.measure += m.count + 1;
  const int end = MeterMapMeasureToTick(*map, mp);
  const int n = m.type - 11;  // Bis 1, Ter 2, Quater 3
  for (int i = 0; i < n; ++i) m_work.push_back({m.type, end, m.tick});
}

// Index i is pass i + 1. With the repeat from measure 1, a first ending over measure 4 and an open
// second ending from 5, this writes a jump from 5 to 1, then one from 4 to 5 that skips the first
// ending.
bool RepeatCursor::ResolveEndings() {
  const int repeatStart = RoundToMeasure(m_repeatStart);
  for (int i = 0; i < 7 && m_passStart[i]; ++i) {
    const bool later = m_passStart[i] != m_passStart[0];
    if (later) {
      // A later pass plays the body again up to the first ending, so its measure repeats go in
      // before the skip; the records must be in play order.
      const int firstEnding = RoundToMeasure(m_passStart[0]);
      for (const Mark& m : m_pending)
        if (SpanStart(m) >= repeatStart && SpanEnd(m) <= firstEnding) ExpandMeasureRepeat(m);
      m_work.push_back({15, m_passStart[0], m_passStart[i]});
    }
    if (!m_passEnd[i]) {
      // With no end the music runs on from this ending, so marks past the last closed ending are
      // expanded once and the list is emptied.
      const int n = m_closed;
      if (n < 1 || n > 7) return false;
      const int after = RoundToMeasure(m_passEnd[n - 1]);
      for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (SpanStart(*it) >= after) ExpandMeasureRepeat(*it);
        it = m_pending.erase(it);
      }
      return true;
    }
    const int passEnd = RoundToMeasure(m_passEnd[i]);
    const int passStart = RoundToMeasure(m_passStart[i]);
    for (auto it = m_pending.begin(); it != m_pending.end();) {
      // A mark before the repeat is played once and leaves the list; one inside stays, to be
      // expanded again on the next pass.
      if (SpanEnd(*it) <= repeatStart) {
        ExpandMeasureRepeat(*it);
        it = m_pending.erase(it);
        continue;
      }
      const int lo = later ? passStart : repeatStart;
      if (SpanStart(*it) >= lo && SpanEnd(*it) <= passEnd) ExpandMeasureRepeat(*it);
      ++it;
    }
    m_work.push_back({15, m_passEnd[i], m_repeatStart});
  }
  return true;
}

void RepeatCursor::Unroll() {
  m_taken = false;
  for (auto it = m_work.begin(); it != m_work.end();) {
    const DWORD kind = it->kind & 0xFF;
    switch (kind) {
      // Plain jumps stay in m_work so that a jump back can replay them; kinds 3, 5 and 8 are
      // erased when taken, so the walk comes to an end.
      case 1: case 12: case 13: case 14: case 15:
        m_play.push_back(*it);
        ++it;
        break;
      case 3: {
        auto segno = m_work.end();
        for (auto back = it; back != m_work.begin();) {
          --back;
          if ((back->kind & 0xFF) == 4) {
            segno = back;
            break;
          }
        }
        if (segno == m_work.end()) {
          it = m_work.erase(it);
          break;
        }
        m_play.push_back({3, it->from, segno->from});
        // The later record is erased first, so segno stays valid even in a vector. The walk
        // resumes just after segno, replaying what lies between.
        m_work.erase(it);
        it = m_work.erase(segno);
        m_taken = true;
        break;
      }
      case 5: {
        m_play.push_back({5, it->from, m_top});
        m_work.erase(it);
        m_taken = true;
        it = std::find_if(m_work.begin(), m_work.end(), [this](const PlayRecord& r) { return r.from >= m_top; });
        break;
      }
      case 6: case 7:
        // Before a jump back this mark is passed over; after one it ends the list, as its last
        // record.
        if (m_taken) {
          m_play.push_back(*it);
          return;
        }
        ++it;
        break;
      case 8: {
        // Kind 8 has no effect until a jump back has been taken. It then clears m_taken, so a kind
        // 6 or 7 mark further on does not stop the walk unless another jump back comes first.
        if (!m_taken) {
          ++it;
          break;
        }
        m_taken = false;
        auto coda = std::find_if(std::next(it), m_work.end(), [](const PlayRecord& r) { return (r.kind & 0xFF) == 9; });
        if (coda == m_work.end()) {
          it = m_work.erase(it);
          break;
        }
        m_play.push_back({8, it->from, coda->from});
        m_work.erase(it);
        it = m_work.erase(coda);
        break;
      }
      default:
        ++it;
        break;
    }
  }
}

// Gives 0, with m_play empty, for a null document, a song without a first track or block, or
// endings that do not resolve. A song without marks gives 1 and an empty list.
int RepeatCursor::Build(int tick, CBrevanoDoc* doc) {
  m_play.clear();
  m_work.clear();
  m_pending.clear();
  m_current = 0;
  m_doc = doc;
  if (!doc) return 0;
  m_jumpCount = 1;
  m_repeatStart = m_top = FirstEventMeasureTick();
  ResetEndings();
  std::vector<Mark> marks;
  if (!ReadMarks(&marks)) return 0;
  auto fail = [this] {
    m_work.clear();
    m_pending.clear();
    return 0;
  };
  auto appendJumps = [this](int at) {
    if (m_repeatStart < at)
      for (int i = 0; i < m_jumpCount; ++i) m_work.push_back({1, at, m_repeatStart});
  };
  for (const Mark& m : marks) {
    switch (m.type) {
      case 0:
        if (m_opened > 1 && !ResolveEndings()) return fail();
        m_repeatStart = m.tick;
        // A count of 0 gives one jump back, thus two plays.
        m_jumpCount = m.count + 1;
        ResetEndings();
        break;
      case 1:
        if (m_opened > 0) {
          if (m_closed < 7) {
            const BYTE mask = m_endingMask[m_closed];
            for (int i = 0; i < 7; ++i)
              if (mask & (1 << i)) m_passEnd[i] = m.tick;
          }
          ++m_closed;
        } else {
          appendJumps(m.tick);
          ResetEndings();
        }
        break;
      case 2:
        appendJumps(m.tick);
        m_repeatStart = m.tick;
        m_jumpCount = m.count + 1;
        ResetEndings();
        break;
      case 3: case 5:
        if (m_opened > 1 && !ResolveEndings()) return fail();
        m_work.push_back({m.type, m.tick, m.tick});
        ResetEndings();
        break;
      case 4: case 6: case 7: case 8: case 9:
        m_work.push_back({m.type, m.tick, m.tick});
        break;
      case 12: case 13: case 14:
        m_pending.push_back(m);
        break;
      case 15:
        if (m_opened == 7) break;
        // The first bracket must include pass 1, since ResolveEndings compares the others with
        // m_passStart[0].
        if (m_opened == 0 && !(m.count & 1)) break;
        m_endingMask[m_opened] = m.count;
        // Bit i stands for pass i + 1: a count of 5 sets passes 1 and 3.
        for (int i = 0; i < 7; ++i)
          if (m.count & (1 << i)) m_passStart[i] = m.tick;
        ++m_opened;
        break;
      default:
        break;
    }
  }
  if (m_opened > 1 && !ResolveEndings()) return fail();
  for (const Mark& m : m_pending) ExpandMeasureRepeat(m);
  m_pending.clear();
  for (PlayRecord& r : m_work) {
    // Rounding comes before Unroll, which compares these ticks with m_top, itself a measure start.
    r.from = RoundToMeasure(r.from);
    r.to = RoundToMeasure(r.to);
  }
  Unroll();
  m_work.clear();
  while (m_current < m_play.size() && m_play[m_current].from < tick) ++m_current;
  return 1;
}

int RepeatCursor::Query(int from, int to, PlayRecord* out) const {
  if (m_current >= m_play.size()) return 0;
  const PlayRecord& r = m_play[m_current];
  if (r.from < from || r.from >= to) return 0;
  *out = r;
  const DWORD k = r.kind & 0xFF;
  return k == 6 || k == 7 ? 2 : 1;
}

int RepeatCursor::Next() {
  if (m_current >= m_play.size()) return 0;
  ++m_current;
  return m_current < m_play.size() ? 1 : 0;
}

int RepeatCursor::Take(int* from, int* to) {
  if (m_current >= m_play.size()) return 0;
  const PlayRecord& r = m_play[m_current];
  *from = r.from;
  *to = r.to;
  const DWORD k = r.kind & 0xFF;
  // m_current stays on an end record, so repeated calls keep giving 2.
  if (k == 6 || k == 7) return 2;
  ++m_current;
  return 1;
}
