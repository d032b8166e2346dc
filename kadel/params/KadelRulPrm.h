// The rule-parameter groups and their container, the parameter set the plug-in's document
// holds: one instance of every group, linked to the beat group, and the instrument category.
// The groove, hammer-on, vibrato, fret-noise, stroke, filter-envelope, free-set, fingering,
// tempo, pedal, strum-time and brass groups are still stand-ins: their switches are plain values
// indexed by each group's own enum, a builder writes only the set's heading line, and they store
// nothing.
#pragma once

#include <array>

#include "kadel/params/KadelRulPrmBase.h"
#include "kadel/params/KadelRulPrmBeat.h"
#include "kadel/params/KadelRulPrmChoking.h"
#include "kadel/params/KadelRulPrmInit.h"
#include "kadel/params/KadelRulPrmVelo.h"

// A group whose values are switches by index; a switch out of range reads 0.
class CKadelRulPrmSwitches : public CKadelRulPrm {
 public:
  virtual int Get(int which) const;
  virtual void Set(int which, int value);

 protected:
  using CKadelRulPrm::CKadelRulPrm;

 private:
  std::array<int, 32> m_switches{};
};

class CKadelRulPrmGroove : public CKadelRulPrmSwitches {
 public:
  enum {
    kChordShift, kMaster, kSwing, kRandomTiming, kGateCut1, kGateCutAll, kGateCutSame, kGroovingMaster,
    kGroovingNotes, kGrooveBeat, kCrossAccent
  };
  CKadelRulPrmGroove();
};

class CKadelRulPrmHammer : public CKadelRulPrmSwitches {
 public:
  enum { kGeneral, kTrill, kQuavers, kDouble };
  CKadelRulPrmHammer();
};

class CKadelRulPrmVibrato : public CKadelRulPrmSwitches {
 public:
  enum { kMaster, kVibrato1, kVibrato2, kGlissDown, kGlissPoly, kFeedback };
  // A glissando switch and its time ratio, read by the choking group's slide reference.
  struct Glissando {
    int32_t on = 0;
    double time = 0.0;
  };
  CKadelRulPrmVibrato();
  const std::array<Glissando, 2>& Glissandos() const { return m_glissandos; }
  void SetChoking(const CKadelRulPrmChoking* choking) { m_choking = choking; }

 private:
  std::array<Glissando, 2> m_glissandos{};
  const CKadelRulPrmChoking* m_choking = nullptr;
};

class CKadelRulPrmFretNoise : public CKadelRulPrmSwitches {
 public:
  enum { kNoise1, kNoise2 };
  CKadelRulPrmFretNoise();
  void SetChoking(const CKadelRulPrmChoking* choking) { m_choking = choking; }

 private:
  const CKadelRulPrmChoking* m_choking = nullptr;
};

class CKadelRulPrmStroke : public CKadelRulPrmSwitches {
 public:
  enum {
    kMaster, kCutAlternate, kCutKind, kArp4, kArp3, kMute1, kMute2, kMuteMaster, kMute3, kMute4, kThinOut,
    kThinOutEnable, kBaseString
  };
  CKadelRulPrmStroke();
  void SetMode(int value) { Set(kCutAlternate, value); }
};

class CKadelRulPrmFilterEg : public CKadelRulPrmSwitches {
 public:
  enum { kOn };
  CKadelRulPrmFilterEg();
};

class CKadelRulPrmFreeSet : public CKadelRulPrmSwitches {
 public:
  enum { kOn };
  CKadelRulPrmFreeSet();
  // The user's text as stored; its position in the set order is the set number.
  const CString& GetText() const override { return m_free; }
  void SetText(CString text) { m_free = text; }
  void SetSetNo(int position) { m_setNo = position; }

 private:
  CString m_free;
};

class CKadelRulPrmFngr : public CKadelRulPrmSwitches {
 public:
  enum { kSingleLine, kChord };
  CKadelRulPrmFngr();
};

class CKadelRulPrmTempo : public CKadelRulPrmSwitches {
 public:
  enum { kInitial, kRitardando };
  CKadelRulPrmTempo();
};

class CKadelRulPrmPedal : public CKadelRulPrmSwitches {
 public:
  enum { kMaster, kChordCount, kSecondDegree, kShortLow, kLastEvent, kLowNote, kShortened };
  CKadelRulPrmPedal();
};

class CKadelRulPrmStrumTime : public CKadelRulPrmSwitches {
 public:
  enum { kShift, kVelocity };
  CKadelRulPrmStrumTime();
};

class CKadelRulPrmBrass : public CKadelRulPrmSwitches {
 public:
  enum { kShake, kVibrato, kUnstable, kAttackRelease };
  CKadelRulPrmBrass();
};

// The parameter set: one instance of every group, in this order, linked once at construction.
class CKadelRulPrmSet : public CObject {
 public:
  CKadelRulPrmSet() { InitGroups(); }
  ~CKadelRulPrmSet() override = default;
  CKadelRulPrmSet(const CKadelRulPrmSet&) = delete;
  CKadelRulPrmSet& operator=(const CKadelRulPrmSet&) = delete;

  // Defaults and links.
  void InitGroups();

  // The group that builds a rule set or subroutine group, or null.
  CKadelRulPrm* SetOwner(int number);
  CKadelRulPrm* SubOwner(int number);

  CKadelRulPrmBeat beat;
  CKadelRulPrmVelo velocity;
  CKadelRulPrmGroove groove;
  CKadelRulPrmHammer hammer;
  CKadelRulPrmChoking choking;
  CKadelRulPrmVibrato vibrato;
  CKadelRulPrmInit init;
  CKadelRulPrmFretNoise fretNoise;
  CKadelRulPrmAnalysis analysis;
  CKadelRulPrmStroke stroke;
  CKadelRulPrmFilterEg filterEg;
  CKadelRulPrmFreeSet freeSet;
  CKadelRulPrmFngr fingering;
  CKadelRulPrmTempo tempo;
  CKadelRulPrmPedal pedal;
  CKadelRulPrmStrumTime strumTime;
  CKadelRulPrmBrass brass;
  CKadelRulPrmFreeSet freeSet2;
  int32_t instrumentCategory = 0;
};
