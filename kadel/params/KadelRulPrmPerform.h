// The smaller performance groups: the sustain pedal of piano parts, the strings' early entries
// and chord velocities, the tempo at the start and the ritardando at the end, and the timbre
// sent at a part's start. None has a page of its own; their values come from the defaults and
// the parameter file.
#pragma once

#include "kadel/params/KadelRulPrmBase.h"

class CKadelRulPrmPedal : public CKadelRulPrm {
 public:
  CKadelRulPrmPedal();
  void SetDefault() override;
  void Serialize(CArchive& ar) override;
  bool BuildSet(int number) override;
  // The current layout (2.070 on).
  void LoadVer2070(CArchive& ar);
  // 2.001 to 2.069; 1100 for files without the group.
  void LoadLayout(CArchive& ar, int reader);
  void Upgrade2070();
  void SwitchOff();

  int MakePedalIncChordNum();
  int MakePedalOff2deg();
  int MakePedalOffLowShort();
  int MakePedalOffLastEvnt();
  int MakeExecPedalOn();
  int MakeExecPedalOff();
  int MakePedalLowOnOff();
  int MakePedalOffShorten();

  int32_t m_PedalSw;
  uint8_t m_IncChordSw, m_CloseIntvSw;
  int8_t m_CloseIntvKey;
  uint8_t m_ShortLowSw;
  int8_t m_ShortLowKey;
  double m_ShortLowLenRate;
  uint8_t m_LastEvntSw;
  double m_LastEvntRelRate;
  uint8_t m_LowOnOffSw, m_LowOnOffKey;
  double m_LastEvntRestRate;
  uint8_t m_ShortenSw;

 private:
  template <class F>
  void Record(F f, bool current);
};

class CKadelRulPrmStrumTime : public CKadelRulPrm {
 public:
  CKadelRulPrmStrumTime();
  void SetDefault() override;
  void Serialize(CArchive& ar) override;
  bool BuildSet(int number) override;
  bool BuildSub(int number) override;
  // The current layout (2.001 on); 1100 for files without the group.
  void LoadVer2001(CArchive& ar);
  void LoadLayout(CArchive& ar, int reader);
  void Upgrade2001() { m_TimeShiftSw = 0; }

  int MakeStrVeloChordNum();
  int MakeStrTimeShift1();
  int MakeStrTimeShift2();
  int MakeStrTimeShift3();
  int MakeGetTimeShiftLib();
  int MakeGetTimeShiftPrm1();
  int MakeGetTimeShiftPrm2();
  int MakeGetTimeShiftPrm3();

  int32_t m_TimeShiftSw, m_ChordVeloSw;
  // Velocity changes of a single note and of chords of two, three and four or more notes.
  int8_t m_Velo1, m_Velo2, m_Velo3, m_Velo4;

 private:
  int StrTimeShift(int which);
  int GetTimeShiftPrm(int table);
};

class CKadelRulPrmTempo : public CKadelRulPrm {
 public:
  CKadelRulPrmTempo();
  void SetDefault() override;
  void Serialize(CArchive& ar) override;
  bool BuildSet(int number) override;
  // The current layout (2.020 on).
  void LoadVer2020(CArchive& ar);
  // 2.001, 1.321, or 1100 for files without the group.
  void LoadLayout(CArchive& ar, int reader);
  void SetRitOffered() { m_RitOffered = m_RitSw; }
  void SwitchOff();
  void ClearRitSwitch() { m_RitSw = 0; }

  int MakeInitTempo();
  int MakeRit1();

  int32_t m_RitOffered = 0;
  int32_t m_InitTempoSw, m_RitSw;
  double m_RitLength, m_RitTempoRate;
  int8_t m_RitCurve;
};

class CKadelRulPrmFilterEg : public CKadelRulPrm {
 public:
  CKadelRulPrmFilterEg();
  void SetDefault() override;
  void Serialize(CArchive& ar) override;
  bool BuildSet(int number) override;
  // The current layout (1.320 on).
  void LoadVer1320(CArchive& ar);
  // 1.206, or 1100 for files without the group.
  void LoadLayout(CArchive& ar, int reader);

  int MakeFilterEG();

  int32_t m_FilterSw;
  // Offsets from 64 of brightness (74), harmonic content (71), attack (73) and release.
  int16_t m_Brightness, m_Harmonic, m_Attack, m_Release;
};
