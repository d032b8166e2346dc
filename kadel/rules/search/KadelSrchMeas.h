// Measure, conductor and time functions: parts of a measure text, the measure text of a time,
// a note's distance from its measure start, the tempo, meter, key and chord the host's
// conductor has in force at a time, which notes sound in a stretch of time, and the length of
// a library MIDI file.
#pragma once

#include "kadel/rules/search/KadelSrchEvnt.h"

// String measure text, &value (not called by name).
class CKadelSrchMeas : public CKadelSrchEvnt {
 public:
  enum Part { kMeasure, kBeat, kTick };
  CKadelSrchMeas(CKadelRulSet* set, int no, const CKadelRulElm* t = nullptr, const CKadelRulElm* o = nullptr)
      : CKadelSrchEvnt(set, no, 1, 1, {t, o}) {}
  CString GetClassNameA() const override { return "CKadelSrchMeas"; }

 protected:
  int PartOf(Part part);
};

#define KADEL_SRCH_MEAS(Name, P)                                                                     \
  class Name : public CKadelSrchMeas {                                                               \
   public:                                                                                           \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* t = nullptr, const CKadelRulElm* o = nullptr) \
        : CKadelSrchMeas(set, no, t, o) {}                                                           \
    CString GetClassNameA() const override { return #Name; }                                         \
    int Search() override { return PartOf(P); }                                                      \
  };
KADEL_SRCH_MEAS(CKadelSrchMeasToMeas, kMeasure)
KADEL_SRCH_MEAS(CKadelSrchMeasToBeat, kBeat)
KADEL_SRCH_MEAS(CKadelSrchMeasToTick, kTick)
#undef KADEL_SRCH_MEAS

// Number time, &string: "measure/beat/tick".
class CKadelSrchTimeToMeas : public CKadelSrchEvnt {
 public:
  CKadelSrchTimeToMeas(CKadelRulSet* set, int no, const CKadelRulElm* t = nullptr, const CKadelRulElm* o = nullptr)
      : CKadelSrchEvnt(set, no, 1, 1, {t, o}) {}
  CString GetClassNameA() const override { return "CKadelSrchTimeToMeas"; }
  int Search() override;
  // The position of a time in the set's work data; 1 without work data.
  virtual int GetMeas(int64_t time, DWORD* measure, DWORD* beat, DWORD* tick);
};

// Event, &value: ticks from the start of the note's measure.
class CKadelSrchTimeFromMeas : public CKadelSrchTimeToMeas {
 public:
  CKadelSrchTimeFromMeas(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* o = nullptr)
      : CKadelSrchTimeToMeas(set, no, e, o) {}
  CString GetClassNameA() const override { return "CKadelSrchTimeFromMeas"; }
  int Search() override;
  virtual int GetTime(DWORD measure, DWORD beat, DWORD tick, int64_t* time);
};

// Number time, &value... (not called by name): the conductor values at a time.
class CKadelSrchMstr : public CKadelSrchEvnt {
 public:
  enum What { kTempo, kTempo2, kMeter, kKey, kChord };
  CKadelSrchMstr(CKadelRulSet* set, int no, const CKadelRulElm* t = nullptr, const CKadelRulElm* o = nullptr)
      : CKadelSrchEvnt(set, no, 1, 1, {t, o}) {}
  CString GetClassNameA() const override { return "CKadelSrchMstr"; }

 protected:
  CKadelSrchMstr(CKadelRulSet* set, int no, int outNum, std::initializer_list<const CKadelRulElm*> e)
      : CKadelSrchEvnt(set, no, 1, outNum, e) {}
  int Conductor(What what);
};

class CKadelSrchMstrTempo : public CKadelSrchMstr {
 public:
  CKadelSrchMstrTempo(CKadelRulSet* set, int no, const CKadelRulElm* t = nullptr, const CKadelRulElm* o = nullptr)
      : CKadelSrchMstr(set, no, t, o) {}
  CString GetClassNameA() const override { return "CKadelSrchMstrTempo"; }
  int Search() override { return Conductor(kTempo); }
};

#define KADEL_SRCH_MSTR2(Name, W)                                                                      \
  class Name : public CKadelSrchMstr {                                                                 \
   public:                                                                                             \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* t = nullptr, const CKadelRulElm* o1 = nullptr, \
         const CKadelRulElm* o2 = nullptr)                                                             \
        : CKadelSrchMstr(set, no, 2, {t, o1, o2}) {}                                                   \
    CString GetClassNameA() const override { return #Name; }                                           \
    int Search() override { return Conductor(W); }                                                     \
  };
KADEL_SRCH_MSTR2(CKadelSrchMstrTempo2, kTempo2)
KADEL_SRCH_MSTR2(CKadelSrchMstrMeter, kMeter)
KADEL_SRCH_MSTR2(CKadelSrchMstrKey, kKey)
#undef KADEL_SRCH_MSTR2

class CKadelSrchMstrChord : public CKadelSrchMstr {
 public:
  CKadelSrchMstrChord(CKadelRulSet* set, int no, const CKadelRulElm* t = nullptr, const CKadelRulElm* o1 = nullptr,
                      const CKadelRulElm* o2 = nullptr, const CKadelRulElm* o3 = nullptr,
                      const CKadelRulElm* o4 = nullptr)
      : CKadelSrchMstr(set, no, 4, {t, o1, o2, o3, o4}) {}
  CString GetClassNameA() const override { return "CKadelSrchMstrChord"; }
  int Search() override { return Conductor(kChord); }
};

// Event, &value: ticks since the last meter change at or before the note.
class CKadelSrchMstrGetTimeFromMeter : public CKadelSrchMstr {
 public:
  CKadelSrchMstrGetTimeFromMeter(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr,
                                 const CKadelRulElm* o = nullptr)
      : CKadelSrchMstr(set, no, e, o) {}
  CString GetClassNameA() const override { return "CKadelSrchMstrGetTimeFromMeter"; }
  int Search() override;
};

// (Event,) from, to, &value: bit 0 a note starts in the range, bit 1 a note ends in it, bit 2
// a note sounds through it; over the note's block or the whole work.
class CKadelSrchTime : public CKadelSrchVal {
 public:
  CKadelSrchTime(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* from = nullptr,
                 const CKadelRulElm* to = nullptr, const CKadelRulElm* o = nullptr)
      : CKadelSrchVal(set, no, 3, 1, {e, from, to, o}) {}
  CString GetClassNameA() const override { return "CKadelSrchTime"; }
  int Search() override;
};

class CKadelSrchWrkTime : public CKadelSrchVal {
 public:
  CKadelSrchWrkTime(CKadelRulSet* set, int no, const CKadelRulElm* from = nullptr, const CKadelRulElm* to = nullptr,
                    const CKadelRulElm* o = nullptr)
      : CKadelSrchVal(set, no, from, to, o) {}
  CString GetClassNameA() const override { return "CKadelSrchWrkTime"; }
  int Search() override;
};

// String file name, &value: the on time of the last event of that library MIDI file.
class CKadelSrchGetSmfSize : public CKadelSrchEvnt {
 public:
  CKadelSrchGetSmfSize(CKadelRulSet* set, int no, const CKadelRulElm* f = nullptr, const CKadelRulElm* o = nullptr)
      : CKadelSrchEvnt(set, no, 1, 1, {f, o}) {}
  CString GetClassNameA() const override { return "CKadelSrchGetSmfSize"; }
  int Search() override;
};
