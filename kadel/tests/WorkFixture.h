// Small builders of work data for the engine's tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kadel/expr/KadelExpEvnt.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/work/KadelWrk.h"
#include "kadel/work/KadelWrkUtil.h"

namespace kadeltest {

// An expression event that keeps what the toolkit reports to it.
class RecordingExp : public CKadelExpEvnt {
 public:
  void DispErrMsg(CString title, CString content, CString member, CString detail) override {
    members.push_back(member.str());
    details.push_back(detail.str());
  }
  std::vector<std::string> members, details;
};

// The work text of a root, one string per line.
inline std::vector<std::string> Dump(CKadelWrk& w, DWORD index = 0x7FFFFFFF, int flag = 0) {
  CStringList lines;
  w.GetStrList(lines, index, flag);
  std::vector<std::string> out;
  for (POSITION p = lines.GetHeadPosition(); p;) out.push_back(lines.GetNext(p).str());
  return out;
}

// A root with track 0 (block 0: the measure block) and one numbered track with one block.
struct Work {
  CKadelWrk wrk;
  CKadelWrkTrk* cond = nullptr;
  CKadelWrkBlk* meas = nullptr;
  CKadelWrkTrk* trk = nullptr;
  CKadelWrkBlk* blk = nullptr;
  DWORD nextNo = 0;

  Work() {
    cond = wrk.NewTrk(0);
    meas = cond->NewBlk();
    wrk.SetMeasBlk(meas);
    trk = wrk.NewTrk(0);
    trk->SetCh(0);
    trk->SetPort(0);
    blk = trk->NewBlk();
  }

  // A beat event at a measure, placed in the measure block with its time from the grid.
  CKadelWrkEvnt* Beat(DWORD measure, BYTE num, BYTE den) {
    auto* e = new CKadelWrkEvnt(meas, nextNo++);
    BYTE data[4];
    CKadelUtil::SetBeat(data, num, den, 480);
    e->SetStatus(0xFF);
    e->SetMeta(0x58, data, 4);
    int64_t time = 0;
    wrk.GetEvntTime(measure, 1, 0, &time);
    e->SetTime(time, 0);
    meas->Sort(e, 1);
    e->SetMeas(measure, 1, 0);
    return e;
  }

  CKadelWrkEvnt* Note(int64_t time, BYTE key, BYTE velo, int64_t gate, CKadelWrkBlk* into = nullptr) {
    auto* e = new CKadelWrkEvnt(into ? into : blk, nextNo++);
    e->SetStatus(0x90);
    e->SetPost1(key);
    e->SetPost2(velo);
    e->SetGateTime(gate);
    e->SetTime(time, 1);
    (into ? into : blk)->Sort(e, 1);
    return e;
  }

  CKadelWrkEvnt* Cc(int64_t time, BYTE cc, BYTE value, CKadelWrkBlk* into = nullptr) {
    auto* e = new CKadelWrkEvnt(into ? into : blk, nextNo++);
    e->SetStatus(0xB0);
    e->SetPost1(cc);
    e->SetPost2(value);
    e->SetTime(time, 1);
    (into ? into : blk)->Sort(e, 1);
    return e;
  }

  CKadelWrkEvnt* Bend(int64_t time, short value, CKadelWrkBlk* into = nullptr) {
    auto* e = new CKadelWrkEvnt(into ? into : blk, nextNo++);
    e->SetStatus(0xE0);
    e->SetTime(time, 1);
    _WRK_EVNT r;
    e->Get(r);
    CKadelWrkUtil::SetPitchBend(r, value);
    e->Set(r);
    (into ? into : blk)->Sort(e, 1);
    return e;
  }

  // A tempo event of the block; with `conductor` also recorded in its conductor lists.
  CKadelWrkEvnt* Tempo(int64_t time, DWORD us, bool conductor = false) {
    auto* e = new CKadelWrkEvnt(blk, nextNo++);
    BYTE data[3];
    CKadelUtil::SetTempo(data, us);
    e->SetStatus(0xFF);
    e->SetMeta(0x51, data, 3);
    e->SetTime(time, 1);
    blk->Sort(e, 1);
    if (conductor) blk->SetCondPos(e);
    return e;
  }

  std::vector<std::string> Dump(DWORD index = 0x7FFFFFFF, int flag = 0) { return kadeltest::Dump(wrk, index, flag); }
};

inline std::vector<int64_t> Times(CKadelEvntList* list) {
  std::vector<int64_t> out;
  for (POSITION p = list->GetHeadPosition(); p;) out.push_back(list->GetNext(p)->GetTime());
  return out;
}

inline DWORD TempoValue(const CKadelWrkEvnt* e) {
  BYTE* data = nullptr;
  DWORD us = 0;
  if (e->GetMeta(nullptr, &data) >= 3 && data) CKadelUtil::GetTempo(data, &us);
  return us;
}

// Tempo events of a block as (time, microseconds) pairs.
inline std::vector<std::pair<int64_t, DWORD>> Tempi(CKadelWrkBlk* blk) {
  std::vector<std::pair<int64_t, DWORD>> out;
  for (POSITION p = blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = blk->GetNext(p);
    if (e->GetStatus() == 0xFF && e->GetMetaType() == 0x51) out.emplace_back(e->GetTime(), TempoValue(e));
  }
  return out;
}

// A block's course of one kind as (time, value) pairs.
using Course = std::vector<std::pair<int64_t, int>>;

inline Course Bends(CKadelWrkBlk* blk) {
  Course out;
  for (POSITION p = blk->GetHeadPos(); p;) {
    _WRK_EVNT r;
    blk->GetNext(p)->Get(r);
    if (r.status == 0xE0) out.emplace_back(r.time, CKadelWrkUtil::GetPitchBend(r));
  }
  return out;
}

inline Course Ccs(CKadelWrkBlk* blk, BYTE cc) {
  Course out;
  for (POSITION p = blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = blk->GetNext(p);
    if (e->GetStatus() == 0xB0 && e->GetPost1() == cc) out.emplace_back(e->GetTime(), e->GetPost2());
  }
  return out;
}

inline std::vector<int> Keys(CKadelEvntList* list) {
  std::vector<int> out;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    out.push_back((e->GetStatus() & 0xF0) == 0x90 ? e->GetPost1() : -e->GetStatus());
  }
  return out;
}

}  // namespace kadeltest
