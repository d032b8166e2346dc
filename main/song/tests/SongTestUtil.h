// Shared helpers of the song model tests: records, a document wired to the stand-in frame and
// application, and the song's stored bytes.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "main/shell/fixtures/StandInApp.h"
#include "main/shell/fixtures/StandInFrame.h"
#include "main/song/BrevanoDoc.h"

namespace songtest {

// A record with its own data buffer.
struct Rec {
  SongEventData d;
  std::vector<BYTE> bytes;
  Rec() { InitSongEventData(&d); }
  Rec(const Rec& o) : d(o.d), bytes(o.bytes) { if (!bytes.empty()) d.data = bytes.data(); }
  Rec& operator=(const Rec& o) {
    d = o.d;
    bytes = o.bytes;
    if (!bytes.empty()) d.data = bytes.data();
    return *this;
  }
  Rec& Data(DWORD kind, std::initializer_list<BYTE> b) {
    d.kind = kind;
    bytes.assign(b.begin(), b.end());
    d.size = static_cast<DWORD>(bytes.size());
    d.data = bytes.data();
    return *this;
  }
  Rec& At(int t) { d.time = t; return *this; }
};

inline Rec Note(int time, BYTE key, int duration, BYTE velocity = 100) {
  Rec r;
  r.d.time = time;
  r.d.kind = EVK_NOTE;
  r.d.bytes[0] = key;
  r.d.bytes[1] = velocity;
  r.d.value = duration;
  return r;
}
inline Rec Control(int time, BYTE controller, BYTE value) {
  Rec r;
  r.d.time = time;
  r.d.kind = EVK_CONTROL;
  r.d.bytes[0] = controller;
  r.d.bytes[1] = value;
  return r;
}
inline Rec Tempo(int time, DWORD usPerQuarter) {
  Rec r;
  r.Data(EVK_META, {0x51, BYTE(usPerQuarter >> 16), BYTE(usPerQuarter >> 8), BYTE(usPerQuarter)});
  return r.At(time);
}
inline Rec Meter(int time, BYTE num, BYTE power) {
  Rec r;
  r.Data(EVK_META, {0x58, num, power, 24, 8});
  return r.At(time);
}
inline Rec KeySig(int time, BYTE sf, BYTE minor) {
  Rec r;
  r.Data(EVK_META, {0x59, sf, minor});
  return r.At(time);
}

inline std::vector<BYTE> SongBytes(const CBrevanoDoc& doc) {
  return StoreToBytes([&](CArchive& ar) { doc.StoreTracks(ar); });
}

// The stored form of one object, written straight into an archive.
template <class T>
std::vector<BYTE> Stored(T& obj) {
  return StoreToBytes([&](CArchive& ar) { obj.Serialize(ar); });
}

// Reads one object back; FALSE when the archive refuses or bytes are left over.
template <class T>
bool Reload(const std::vector<BYTE>& bytes, T& obj) {
  return LoadFromBytes(bytes, [&](CArchive& ar) { obj.Serialize(ar); }, true);
}

class SongTest : public ::testing::Test {
 public:
  void SetUp() override {
    doc.SetMainWindow(&frame);
    doc.SetMessageBoxHandler(&app);
  }
  POSITION Track(int index) const { return doc.Tracks().FindIndex(index); }
  CTrack* TrackObj(int index) const { return SongList<CTrack>::GetAt(Track(index)); }
  CBlock* BlockObj(POSITION block) const { return SongList<CBlock>::GetAt(block); }
  POSITION ConductorBlock() const { return doc.GetFirstBlockPosition(Track(0)); }
  // A normal block on a track, inside its own undo step.
  POSITION AddBlock(int track, int start, int end, DWORD type = BLOCK_NORMAL, POSITION lt = nullptr,
                    POSITION lb = nullptr) {
    BlockData bd;
    bd.type = type;
    bd.start = start;
    bd.end = end;
    bd.linkTrack = lt;
    bd.linkBlock = lb;
    CSongDocEdit e(&doc, 1, "Insert Block");
    return doc.InsertBlock(Track(track), &bd, TRUE, 0, nullptr);
  }
  POSITION AddEvent(int track, POSITION block, const Rec& r) {
    CSongDocEdit e(&doc, 1, "Insert Event");
    return doc.InsertEvent(Track(track), block, &r.d, TRUE, 0);
  }
  std::vector<int> EventTimes(POSITION block) const {
    std::vector<int> t;
    for (POSITION p = BlockObj(block)->Events().GetHeadPosition(); p;)
      t.push_back(SongList<CSongEvent>::GetNext(p)->m_data.time);
    return t;
  }
  std::vector<UINT> Commands() {
    std::vector<UINT> ids;
    for (const FrameMessage& m : frame.TakeMessages())
      if (m.message == WM_DOC_COMMAND) ids.push_back(static_cast<UINT>(m.wParam));
    return ids;
  }

  StandInApp app;  // before the document: the document copies its port maps
  StandInFrame frame;
  CBrevanoDoc doc;
};

}  // namespace songtest
