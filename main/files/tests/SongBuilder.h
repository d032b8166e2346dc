// Builds songs for the tests through the document's stored form, and dumps a song's events
// in a form that compares easily.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "main/song/BrevanoDoc.h"

namespace songtest {

// Runs a shell command and returns what it printed; `status` takes its exit status.
inline std::string RunCommand(const std::string& cmd, int* status = nullptr) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  if (status) *status = rc;
  return out;
}

inline SongEventData Fixed(int time, DWORD kind, DWORD channel, BYTE b0, BYTE b1 = 0, int value = 0, BYTE b2 = 0) {
  SongEventData d;
  InitSongEventData(&d);
  d.time = time;
  d.kind = kind;
  d.channel = channel;
  d.bytes[0] = b0;
  d.bytes[1] = b1;
  d.bytes[2] = b2;
  d.value = value;
  return d;
}

// Data events keep their bytes here until they are copied into the song.
struct Ev {
  SongEventData rec;
  std::vector<BYTE> bytes;
};
inline Ev Note(int time, DWORD ch, BYTE key, BYTE vel, int dur, BYTE offVel = 64) {
  return {Fixed(time, EVK_NOTE, ch, key, vel, dur, offVel), {}};
}
inline Ev Data(int time, DWORD kind, std::vector<BYTE> bytes, DWORD ch = 0) {
  Ev e{Fixed(time, kind, ch, 0), std::move(bytes)};
  return e;
}
inline Ev Meta(int time, std::vector<BYTE> bytes) { return Data(time, EVK_META, std::move(bytes)); }
inline Ev Plain(int time, DWORD kind, DWORD ch, BYTE b0, BYTE b1 = 0, BYTE b2 = 0, BYTE b3 = 0) {
  Ev e{Fixed(time, kind, ch, b0, b1), {}};
  e.rec.bytes[2] = b2;
  e.rec.bytes[3] = b3;
  return e;
}

struct BlockSpec {
  BlockData data;
  std::vector<Ev> events;
};
struct TrackSpec {
  TrackData data;
  std::vector<BlockSpec> blocks;
};

inline BlockSpec Block(int start, int end, std::vector<Ev> events) {
  BlockSpec b;
  b.data.start = start;
  b.data.end = end;
  b.data.name = "B";
  b.events = std::move(events);
  return b;
}
inline TrackSpec Track(DWORD channel, std::vector<BlockSpec> blocks, DWORD type = TRACK_MIDI) {
  TrackSpec t;
  t.data.type = type;
  t.data.channel = channel;
  t.data.transposeOn = channel == 9 ? 0 : 1;
  t.blocks = std::move(blocks);
  return t;
}
// A conductor with 4/4 and 120 bpm at 0, plus the given events.
inline TrackSpec Conductor(std::vector<Ev> extra = {}) {
  std::vector<Ev> ev = {Meta(0, {0x58, 4, 2, 24, 8}), Meta(0, {0x51, 0x07, 0xA1, 0x20})};
  for (auto& e : extra) ev.push_back(e);
  return Track(0, {Block(0, 3840, ev)});
}

// Replaces the document's tracks by the specified ones (link blocks name their source by
// track and block index in linkTrack and linkBlock).
inline bool Build(CBrevanoDoc& doc, const std::vector<TrackSpec>& tracks) {
  std::vector<CTrack*> made;
  DWORD number = 0;
  for (const TrackSpec& t : tracks) {
    auto* track = new CTrack;
    made.push_back(track);
    TrackData d = t.data;
    d.number = number++;
    track->SetData(&d, TRUE);
    for (const BlockSpec& bs : t.blocks) {
      CBlock* b;
      if (!track->CreateBlock(&b)) return false;
      BlockData bd = bs.data;
      bd.type = BLOCK_NORMAL;
      bd.linkTrack = bd.linkBlock = nullptr;
      b->SetData(&bd, TRUE);
      for (const Ev& e : bs.events) {
        CSongEvent* ev;
        if (!CBlock::CreateEvent(&ev)) return false;
        SongEventData r = e.rec;
        r.size = static_cast<DWORD>(e.bytes.size());
        r.data = const_cast<BYTE*>(e.bytes.data());
        ev->SetData(&r, TRUE);
        b->AddEvent(ev);
      }
      track->InsertBlockAfter(track->Blocks().GetTailPosition(), b);
    }
  }
  const std::vector<BYTE> bytes = StoreToBytes([&](CArchive& ar) {
    ar.WriteCount(static_cast<DWORD>(made.size()));
    for (CTrack* t : made) ar.WriteObject(t);
  });
  for (CTrack* t : made) delete t;
  if (!LoadFromBytes(bytes, [&](CArchive& ar) { doc.LoadTracks(ar); })) return false;
  {
    std::lock_guard<DocLock> g(doc.Lock());  // a song in play reads the ports under its lock
    POSITION tp = doc.Tracks().GetHeadPosition();
    for (const TrackSpec& t : tracks) SongList<CTrack>::GetNext(tp)->m_data.port = t.data.port;
  }
  // Link blocks name their source by indexes: bind them now that every track is in place.
  POSITION tp = doc.Tracks().GetHeadPosition();
  for (const TrackSpec& t : tracks) {
    CTrack* track = SongList<CTrack>::GetNext(tp);
    POSITION bp = track->Blocks().GetHeadPosition();
    for (const BlockSpec& bs : t.blocks) {
      CBlock* b = SongList<CBlock>::GetNext(bp);
      if (bs.data.type != BLOCK_LINK) continue;
      POSITION st = doc.Tracks().FindIndex(static_cast<int>(reinterpret_cast<uintptr_t>(bs.data.linkTrack)));
      POSITION sb = SongList<CTrack>::GetAt(st)->Blocks().FindIndex(static_cast<int>(reinterpret_cast<uintptr_t>(bs.data.linkBlock)));
      b->m_data.type = BLOCK_LINK;
      b->m_data.linkTrack = st;
      b->m_data.linkBlock = sb;
      b->m_sourceList = &SongList<CBlock>::GetAt(sb)->Events();
    }
  }
  doc.RenumberTrackData();
  doc.RebuildMeterMap();
  doc.RebuildTempoMap();
  doc.RebuildKeyMap();
  return true;
}

inline std::string Hex(const BYTE* p, size_t n) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02X", p[i]);
    s += b;
  }
  return s;
}

// Every event of the song at absolute time, one line each: "track time kind channel bytes/data".
inline std::vector<std::string> Dump(const CBrevanoDoc& doc, bool withTrack = true) {
  std::vector<std::string> out;
  int ti = 0;
  for (POSITION tp = doc.Tracks().GetHeadPosition(); tp; ++ti) {
    const CTrack* t = SongList<CTrack>::GetNext(tp);
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
      const CBlock* b = SongList<CBlock>::GetNext(bp);
      for (POSITION ep = b->Events().GetHeadPosition(); ep;) {
        const EventFields& d = SongList<CSongEvent>::GetNext(ep)->m_data;
        char line[160];
        std::snprintf(line, sizeof line, "%d %lld %X ch%d %d/%d/%d dur%d ", withTrack ? ti : 0,
                      static_cast<long long>(b->m_data.start) + d.time, d.kind, static_cast<int>(d.channel),
                      d.bytes[0], d.bytes[1], d.bytes[2], d.value);
        out.push_back(line + (d.size && d.data ? Hex(d.data, d.size) : std::string()));
      }
    }
  }
  return out;
}

}  // namespace songtest
