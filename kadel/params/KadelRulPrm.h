// The rule-parameter groups as the rule-text assembly and the rule-set selection see them:
// each group keeps the switches the user sets in the window and builds the text of the rule
// sets and subroutine groups it owns. These are stand-ins: the switches are plain values, and a
// builder writes the set's heading line only; the groups with their full texts, derived values
// and the parameter file replace them.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/afx/Object.h"
#include "platform/afx/String.h"

class CKadelRulPrm : public CObject {
 public:
  CKadelRulPrm() = default;
  ~CKadelRulPrm() override = default;

  // The text, number and name of the set or subroutine group built last.
  virtual CString GetText() const { return m_text; }
  virtual int GetSetNo() const { return m_setNo; }
  virtual CString GetName() const { return m_name; }
  // Builds rule set `number` (or subroutine group `number`); false when the group has none.
  virtual bool BuildSet(int number);
  virtual bool BuildSub(int number);
  bool OwnsSet(int number) const;
  bool OwnsSub(int number) const;

  // The group's switches by its own index; a switch out of range reads 0.
  virtual int Get(int which) const;
  // Sets one switch; the groups with derived values recompute them here.
  virtual void Set(int which, int value);

 protected:
  CKadelRulPrm(std::vector<int> sets, std::vector<int> subs);
  void Build(const char* kind, int number);

  CString m_text;
  int m_setNo = 0;
  CString m_name;

 private:
  std::vector<int> m_sets, m_subs;
  std::vector<int> m_switches;
};

// Ranges of set numbers a group owns, written as first..last pairs.
std::vector<int> KadelNumbers(std::initializer_list<std::pair<int, int>> ranges);

class CKadelRulPrmAnalysis : public CKadelRulPrm {
 public:
  CKadelRulPrmAnalysis();
};

class CKadelRulPrmBeat : public CKadelRulPrm {
 public:
  CKadelRulPrmBeat();
  // Read by the initialisation builder: fingering is on for a plucked instrument.
  int GetFingeringFlag() const { return m_fingering; }
  void SetFingeringFlag(int on) { m_fingering = on; }

 private:
  int m_fingering = 0;
};

class CKadelRulPrmVelo : public CKadelRulPrm {
 public:
  enum {
    kRange, kOffset, kNormalise, kStressMaster, kGrid, kBeatStress, kMeasureStress, kOnOffStress,
    kShortNote, kLongNote, kPhraseEnd, kDim1, kDim1Enable, kDim2, kDim2Enable, kArea, kAreaEnable,
    kFilter, kRandom, kHarmonyMaster, kTop, kMelody, kBase, kFretBuzz
  };
  CKadelRulPrmVelo();
};

class CKadelRulPrmGroove : public CKadelRulPrm {
 public:
  enum {
    kChordShift, kMaster, kSwing, kRandomTiming, kGateCut1, kGateCutAll, kGateCutSame, kGroovingMaster,
    kGroovingNotes, kGrooveBeat, kCrossAccent
  };
  CKadelRulPrmGroove();
};

class CKadelRulPrmHammer : public CKadelRulPrm {
 public:
  enum { kGeneral, kTrill, kQuavers, kDouble };
  CKadelRulPrmHammer();
};

class CKadelRulPrmChoking : public CKadelRulPrm {
 public:
  enum {
    kSamePitchLong, kSamePitchLongSlide, kMaster, kSlide, kSameUp, kDownDown, kUpUp, kUpUpDown, kDown,
    kSameDown, kSameRest, kUpSame, kOctave, kOctaveSlide, kFourth, kFourthSlide, kLongNote, kLongNoteSlide,
    kSameNote, kSameNoteSlide, kQuarter, kStart, kDoubleSlide, kStartSlide
  };
  CKadelRulPrmChoking();
};

class CKadelRulPrmVibrato : public CKadelRulPrm {
 public:
  enum { kMaster, kVibrato1, kVibrato2, kGlissDown, kGlissPoly, kFeedback };
  CKadelRulPrmVibrato();
};

class CKadelRulPrmInit : public CKadelRulPrm {
 public:
  CKadelRulPrmInit();
  // Writes the rule file's initialisation section.
  void BuildInit();
};

class CKadelRulPrmFretNoise : public CKadelRulPrm {
 public:
  enum { kNoise1, kNoise2 };
  CKadelRulPrmFretNoise();
};

class CKadelRulPrmStroke : public CKadelRulPrm {
 public:
  enum {
    kMaster, kCutAlternate, kCutKind, kArp4, kArp3, kMute1, kMute2, kMuteMaster, kMute3, kMute4, kThinOut,
    kThinOutEnable, kBaseString
  };
  CKadelRulPrmStroke();
  void SetMode(int value) { Set(kCutAlternate, value); }
};

class CKadelRulPrmFilterEg : public CKadelRulPrm {
 public:
  enum { kOn };
  CKadelRulPrmFilterEg();
};

class CKadelRulPrmFreeSet : public CKadelRulPrm {
 public:
  enum { kOn };
  CKadelRulPrmFreeSet();
  // The user's text as stored; its position in the set order is the set number.
  CString GetText() const override { return m_free; }
  void SetText(CString text) { m_free = text; }
  void SetSetNo(int position) { m_setNo = position; }

 private:
  CString m_free;
};

class CKadelRulPrmFngr : public CKadelRulPrm {
 public:
  enum { kSingleLine, kChord };
  CKadelRulPrmFngr();
};

class CKadelRulPrmTempo : public CKadelRulPrm {
 public:
  enum { kInitial, kRitardando };
  CKadelRulPrmTempo();
};

class CKadelRulPrmPedal : public CKadelRulPrm {
 public:
  enum { kMaster, kChordCount, kSecondDegree, kShortLow, kLastEvent, kLowNote, kShortened };
  CKadelRulPrmPedal();
};

class CKadelRulPrmStrumTime : public CKadelRulPrm {
 public:
  enum { kShift, kVelocity };
  CKadelRulPrmStrumTime();
};

class CKadelRulPrmBrass : public CKadelRulPrm {
 public:
  enum { kShake, kVibrato, kUnstable, kAttackRelease };
  CKadelRulPrmBrass();
};

// One full set of the groups.
struct CKadelRulPrmGroups {
  CKadelRulPrmAnalysis analysis;
  CKadelRulPrmBeat beat;
  CKadelRulPrmVelo velo;
  CKadelRulPrmGroove groove;
  CKadelRulPrmHammer hammer;
  CKadelRulPrmChoking choking;
  CKadelRulPrmVibrato vibrato;
  CKadelRulPrmInit init;
  CKadelRulPrmFretNoise fretNoise;
  CKadelRulPrmStroke stroke;
  CKadelRulPrmFilterEg filterEg;
  CKadelRulPrmFreeSet freeSet;
  CKadelRulPrmFngr fngr;
  CKadelRulPrmTempo tempo;
  CKadelRulPrmPedal pedal;
  CKadelRulPrmStrumTime strumTime;
  CKadelRulPrmBrass brass;
  // The group that builds a rule set or subroutine group, or null.
  CKadelRulPrm* SetOwner(int number);
  CKadelRulPrm* SubOwner(int number);
};

// The parameter set the document embeds: two full group sets (the rule text comes from the
// first) and the instrument category, 0 to 3.
class CKadelRulPrmSet : public CObject {
 public:
  CKadelRulPrmGroups& First() { return m_groups[0]; }
  CKadelRulPrmGroups& Second() { return m_groups[1]; }
  int GetCategory() const { return m_category; }
  void SetCategory(int category) { m_category = category; }

 private:
  CKadelRulPrmGroups m_groups[2];
  int m_category = 0;
};
