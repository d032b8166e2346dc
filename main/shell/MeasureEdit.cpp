#include "main/shell/MeasureEdit.h"

#include <algorithm>
#include <vector>

#include "main/appstate/SongEdit.h"
#include "main/song/BrevanoDoc.h"

namespace {

// Where 1-based measure `measure` begins in the song's meter map.
int MeasureStartTick(const CBrevanoDoc* song, int measure) {
  MusicalPosition pos;
  pos.measure = measure;
  auto map = song->GetMeterMap();
  return map ? MeterMapMeasureToTick(*map, pos) : (measure - 1) * 3840;
}

struct Conductor {
  POSITION track = nullptr;
  POSITION block = nullptr;
  int start = 0;  // the block's start: event times are relative to it
};

bool FindConductor(CBrevanoDoc* song, Conductor* c) {
  c->track = song->GetConductorTrack();
  c->block = c->track ? song->GetFirstBlockPosition(c->track) : nullptr;
  BlockData bd;
  if (!c->block || !song->GetBlockData(c->track, c->block, &bd)) return false;
  c->start = bd.start;
  return true;
}

// An audio block ends where its region's audio ends, not at its stored end tick.
int BlockEndTick(CBrevanoDoc* song, POSITION track, POSITION block, const BlockData& bd) {
  for (POSITION p = song->GetFirstEventPosition(track, block); p;) {
    SongEventData d;
    if (!song->GetNextEvent(track, block, &p, &d, FALSE) || d.time > 0) break;
    if (d.kind == EVK_AUDIO && d.size == kAudioBlockSize)
      return song->TimeToTick(song->TickToTime(bd.start) + AudioRegionEnd(&d) - AudioRegionStart(&d));
  }
  return bd.end;
}

using IsKind = BOOL (*)(const EventFields*);

// A conductor event's record with its own copy of the data bytes.
struct HeldEvent {
  bool found = false;
  SongEventData rec{};
  std::vector<BYTE> bytes;
  SongEventData Record(int time) {
    SongEventData r = rec;
    r.data = bytes.empty() ? nullptr : bytes.data();
    r.size = static_cast<DWORD>(bytes.size());
    r.time = time;
    return r;
  }
};

// The event of a kind in force at a tick: the last one at or before it.
HeldEvent InForceAt(CBrevanoDoc* song, const Conductor& c, IsKind kind, int tick) {
  HeldEvent held;
  for (POSITION p = song->GetFirstEventPosition(c.track, c.block); p;) {
    SongEventData d;
    if (!song->GetNextEvent(c.track, c.block, &p, &d, TRUE) || d.time > tick) break;
    if (!kind(&d)) continue;
    held.found = true;
    held.rec = d;
    held.bytes.assign(d.data, d.data + d.size);
  }
  return held;
}

// Makes `want` the event of its kind in force from `tick` on: one event there, carrying its data.
bool SetInForce(CBrevanoDoc* song, const Conductor& c, IsKind kind, int tick, HeldEvent want) {
  if (!want.found) return true;
  std::vector<POSITION> here;
  for (POSITION p = song->GetFirstEventPosition(c.track, c.block); p;) {
    POSITION at = p;
    SongEventData d;
    if (!song->GetNextEvent(c.track, c.block, &p, &d, TRUE) || d.time > tick) break;
    if (d.time == tick && kind(&d)) here.push_back(at);
  }
  SongEventData rec = want.Record(tick - c.start);
  if (here.empty()) {
    const HeldEvent have = InForceAt(song, c, kind, tick);
    if (have.found && have.bytes == want.bytes) return true;
    return song->InsertEvent(c.track, c.block, &rec, TRUE, 0) != nullptr;
  }
  // Two at one tick only where a kept tick-0 event met one shifted onto it: the first stays.
  for (size_t i = 1; i < here.size(); ++i)
    if (!song->DeleteEvent(c.track, c.block, here[i], TRUE)) return false;
  SongEventData d;
  if (!song->GetEventData(c.track, c.block, here[0], &d, TRUE)) return false;
  if (d.size == want.bytes.size() && std::equal(want.bytes.begin(), want.bytes.end(), d.data)) return true;
  return song->ModifyEvent(c.track, c.block, here[0], &rec, TRUE) != nullptr;
}

bool ShiftConductorForInsert(CBrevanoDoc* song, const Conductor& c, int start, int length, int numerator, int power) {
  POSITION keptMeter = nullptr;
  HeldEvent meterAtZero;
  for (POSITION p = song->GetLastEventPosition(c.track, c.block); p;) {
    POSITION at = p;
    SongEventData d;
    if (!song->GetPrevEvent(c.track, c.block, &p, &d, TRUE)) return false;
    if (d.time < start) break;
    if (start == 0 && d.time == 0 && IsMeterEvent(&d)) {
      keptMeter = at;
      meterAtZero.found = true;
      meterAtZero.rec = d;
      meterAtZero.bytes.assign(d.data, d.data + d.size);
      continue;
    }
    if (start == 0 && d.time == 0 && IsTempoEvent(&d)) continue;
    SongEventData moved = d;
    moved.time = d.time - c.start + length;
    if (!song->ModifyEvent(c.track, c.block, at, &moved, TRUE)) return false;
  }
  if (keptMeter) {
    SongEventData copy = meterAtZero.Record(length - c.start);
    if (!song->InsertEvent(c.track, c.block, &copy, TRUE, 0)) return false;
  }
  BYTE bytes[5] = {0x58, static_cast<BYTE>(numerator), static_cast<BYTE>(power), 24, 8};
  SongEventData meter;
  InitSongEventData(&meter);
  meter.kind = EVK_META;
  meter.size = 5;
  meter.data = bytes;
  meter.time = start - c.start;
  if (keptMeter) return song->ModifyEvent(c.track, c.block, keptMeter, &meter, TRUE) != nullptr;
  return song->InsertEvent(c.track, c.block, &meter, TRUE, 0) != nullptr;
}

struct BlockAt {
  POSITION pos;
  BlockData data;
  int end;
};

std::vector<BlockAt> Blocks(CBrevanoDoc* song, POSITION track) {
  std::vector<BlockAt> list;
  for (POSITION p = song->GetFirstBlockPosition(track); p;) {
    POSITION at = p;
    BlockData bd;
    if (!song->GetNextBlockData(track, &p, &bd)) break;
    list.push_back({at, bd, BlockEndTick(song, track, at, bd)});
  }
  return list;
}

bool StillThere(CBrevanoDoc* song, POSITION track, POSITION block) {
  int index = 0;
  return song->GetBlockIndex(track, block, &index) != 0;
}

// Every normal block that begins before `tick` and ends after it is split there.
bool SplitAt(CBrevanoDoc* song, POSITION track, int tick) {
  for (const BlockAt& b : Blocks(song, track))
    if (b.data.type == BLOCK_NORMAL && b.data.start < tick && b.end > tick && !song->SplitBlock(track, b.pos, tick))
      return false;
  return true;
}

// Every block that begins at or after `from` moves by `delta` on its track; the farthest first
// when moving later, the nearest first when moving earlier, so no block passes one still to move.
bool MoveFrom(CBrevanoDoc* song, POSITION track, int from, int delta) {
  std::vector<BlockAt> list = Blocks(song, track);
  if (delta > 0) std::reverse(list.begin(), list.end());
  for (const BlockAt& b : list) {
    if (b.data.start < from) continue;
    const int target = b.data.start + delta;
    if (!song->MoveBlock(track, b.pos, track, target < 0 ? 0 : target)) return false;
  }
  return true;
}

// The tracks after the conductor track.
std::vector<POSITION> OtherTracks(CBrevanoDoc* song) {
  std::vector<POSITION> tracks;
  POSITION p = song->GetConductorTrack();
  TrackData td;
  if (p) song->GetNextTrackData(&p, &td);
  while (p) {
    POSITION at = p;
    if (!song->GetNextTrackData(&p, &td)) break;
    tracks.push_back(at);
  }
  return tracks;
}

bool InsertIntoSong(CBrevanoDoc* song, int from, int numerator, int power, int count) {
  Conductor c;
  if (!FindConductor(song, &c)) return false;
  const int start = MeasureStartTick(song, from);
  const int length = static_cast<int>(static_cast<long long>(count) * (1 << (5 - power)) * numerator * 960 / 8);
  const HeldEvent meterBefore = InForceAt(song, c, IsMeterEvent, start);
  const HeldEvent tempoBefore = InForceAt(song, c, IsTempoEvent, start);
  if (!ShiftConductorForInsert(song, c, start, length, numerator, power)) return false;
  // The music after the new measures keeps the meter and tempo it had.
  if (!SetInForce(song, c, IsMeterEvent, start + length, meterBefore)) return false;
  if (!SetInForce(song, c, IsTempoEvent, start + length, tempoBefore)) return false;
  for (POSITION track : OtherTracks(song))
    if (!SplitAt(song, track, start) || !MoveFrom(song, track, start, length)) return false;
  return true;
}

bool DeleteFromSong(CBrevanoDoc* song, int from, int to) {
  Conductor c;
  if (!FindConductor(song, &c)) return false;
  const int start = MeasureStartTick(song, from), stop = MeasureStartTick(song, to);
  const int length = stop - start;
  const HeldEvent meterAfter = InForceAt(song, c, IsMeterEvent, stop);
  const HeldEvent tempoAfter = InForceAt(song, c, IsTempoEvent, stop);
  for (POSITION p = song->GetFirstEventPosition(c.track, c.block); p;) {
    POSITION at = p;
    SongEventData d;
    if (!song->GetNextEvent(c.track, c.block, &p, &d, TRUE)) return false;
    if (d.time >= stop) {
      SongEventData moved = d;
      moved.time = d.time - c.start - length;
      if (!song->ModifyEvent(c.track, c.block, at, &moved, TRUE)) return false;
    } else if (d.time >= start && !(d.time == 0 && (IsMeterEvent(&d) || IsTempoEvent(&d)))) {
      if (!song->DeleteEvent(c.track, c.block, at, FALSE)) return false;
    }
  }
  // The music shifted to the range's start plays in the meter and tempo it had.
  if (!SetInForce(song, c, IsMeterEvent, start, meterAfter)) return false;
  if (!SetInForce(song, c, IsTempoEvent, start, tempoAfter)) return false;
  for (POSITION track : OtherTracks(song)) {
    if (!SplitAt(song, track, start) || !SplitAt(song, track, stop)) return false;
    // Normal blocks first: deleting one also deletes its link blocks.
    for (DWORD type : {BLOCK_NORMAL, BLOCK_LINK})
      for (const BlockAt& b : Blocks(song, track))
        if (b.data.type == type && b.data.start < stop && b.end > start && StillThere(song, track, b.pos) &&
            !song->DeleteBlock(track, b.pos))
          return false;
    if (!MoveFrom(song, track, stop, -length)) return false;
  }
  return true;
}

MeasureEditResult RunEdit(CBrevanoDoc* song, const char* undoName, bool (*work)(CBrevanoDoc*, const int*), const int* args) {
  if (!song) return MeasureEditResult::kNotOpened;
  CSongEdit edit(song, 1, undoName);
  if (!edit.Opened()) return MeasureEditResult::kNotOpened;
  if (work(song, args)) return MeasureEditResult::kDone;
  edit.Abandon();
  return MeasureEditResult::kFailed;
}

}  // namespace

MeasureEditResult InsertMeasures(CBrevanoDoc* song, int from, int numerator, int power, int count, const char* undoName) {
  if (power < 0 || power > 5 || numerator < 1 || count < 1 || from < 1) return MeasureEditResult::kFailed;
  const int args[4] = {from, numerator, power, count};
  return RunEdit(song, undoName, [](CBrevanoDoc* s, const int* a) { return InsertIntoSong(s, a[0], a[1], a[2], a[3]); }, args);
}

MeasureEditResult DeleteMeasures(CBrevanoDoc* song, int from, int to, const char* undoName) {
  if (from < 1 || from >= to) return MeasureEditResult::kFailed;
  const int args[2] = {from, to};
  return RunEdit(song, undoName, [](CBrevanoDoc* s, const int* a) { return DeleteFromSong(s, a[0], a[1]); }, args);
}
