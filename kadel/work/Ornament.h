// What the template ornaments share: markers, the song's tempo, rounding, and making a note of
// the block from a template note's record.
#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include "kadel/work/KadelWrkUtil.h"
#include "kadel/work/ValueScale.h"

namespace zep::kadel::ornament {

inline constexpr DWORD kDefaultTempo = 500000;

inline bool IsNote(const CKadelWrkEvnt* e) { return e && e->GetStatus() == 0x90; }

// A "SOD" or "EOD" text marker.
inline bool IsMarker(const CKadelWrkEvnt* e, const char* name) {
  BYTE* data = nullptr;
  return e && e->GetStatus() == 0xFF && e->GetMetaType() == 1 && e->GetMeta(nullptr, &data) == 3 && data &&
         std::memcmp(data, name, 3) == 0;
}

inline int64_t Scaled(int64_t v, double factor) {
  const int64_t r = static_cast<int64_t>(std::trunc(v * factor + 0.5));
  return r < 0 ? 0 : r;
}

inline int64_t NotNegative(int64_t v) { return v < 0 ? 0 : v; }
inline int64_t Round(double v) { return static_cast<int64_t>(std::trunc(v + 0.5)); }
inline BYTE Clamp7(int64_t v) { return static_cast<BYTE>(zep::kadel::Clamp(v, 0, 127)); }

inline DWORD SongTempo(CKadelWrk* wrk, int64_t time) {
  CKadelWrkTrk* first = wrk->GetCount() ? wrk->GetTrkAt(0) : nullptr;
  if (!first || !first->GetCount()) return kDefaultTempo;
  return CKadelWrkUtil::GetCurrentTempo(first->GetBlkAt(0), time);
}

// A numbered note of the block with the template note's record and the values given; negative
// times and gates become 0, velocities and pitches are clamped.
inline int PlaceNote(CKadelWrk* wrk, CKadelWrkBlk* blk, const _WRK_EVNT& rec, int64_t time, int64_t gate, int pitch,
              int velocity, CKadelWrkEvnt** out) {
  CKadelWrkEvnt* e = nullptr;
  const int r = CKadelWrkUtil::CreateWrkEvnt(wrk, blk, &e);
  if (r) return r;
  e->SetStatus(0x90);
  e->SetPost3(rec.post3);
  e->SetPost4(rec.post4);
  e->SetTime(NotNegative(time), 1);
  e->SetGateTime(NotNegative(gate));
  e->SetPost1(Clamp7(pitch));
  e->SetPost2(Clamp7(velocity));
  blk->Sort(e, 1);
  if (out) *out = e;
  return 0;
}

// The pitch a trill template's symbol stands for; -1 for an unknown symbol.
inline int Symbol(BYTE symbol, int main, int upper, int lower) {
  switch (symbol) {
    case 60: return main;
    case 62: return upper;
    case 59: return lower;
    default: return -1;
  }
}

inline int Neighbours(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, BYTE note, char a, char up, char low, int* upper,
               int* lower) {
  int r = CKadelWrkUtil::GetDia1Note(wrk, blk, 1, start, note, a, up, low, upper);
  return r ? r : CKadelWrkUtil::GetDia1Note(wrk, blk, 0, start, note, a, up, low, lower);
}

inline CKadelWrkEvnt* FreeCopy(const CKadelWrkEvnt* e) {
  auto* c = new CKadelWrkEvnt();
  *c = *e;
  return c;
}

inline _WRK_EVNT RecordOf(const CKadelWrkEvnt* e) {
  _WRK_EVNT r;
  e->Get(r);
  return r;
}

struct Copies {
  std::vector<CKadelWrkEvnt*> list;
  ~Copies() {
    for (CKadelWrkEvnt* e : list) delete e;
  }
};

}  // namespace zep::kadel::ornament
