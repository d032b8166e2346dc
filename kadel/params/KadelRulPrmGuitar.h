// The smaller guitar groups: hammer-ons and pull-offs, fingering (strings and frets), the fret
// noises and the user's own free set. Each stores its record in the parameter file and reads
// the records of the older files through one reader per layout.
#pragma once

#include "kadel/params/KadelRulPrmBase.h"

class CKadelRulPrmChoking;

class CKadelRulPrmHammer : public CKadelRulPrm {
 public:
  CKadelRulPrmHammer();
  void SetDefault() override;
  void Serialize(CArchive& ar) override;
  bool BuildSet(int number) override;

  // The current layout (1.363 on).
  void LoadVer1363(CArchive& ar);
  // The record of a file whose hammer-on layout begins at version `reader`, then its fix-up.
  void LoadLayout(CArchive& ar, int reader);
  // Files up to 2.045 kept the beat group's note-interval rate here.
  void MoveValueToBeatPrm();
  void MoveValueFromBeatPrm();
  void CalcMoveRate();
  void ResetGenProb();
  void ResetDoubleHam();

  int MakeSet17();
  int MakeSet12();
  int MakeSet33();
  int MakeSet18();
  int MakeSet53();

  int32_t m_HamGenSw;
  double m_HamGenProb;
  int16_t m_HamGenKeyRng;
  double m_HamNoteIntervalRate;
  int32_t m_HamTrilSw;
  int16_t m_HamTrilKeyRng;
  // The tick limits of the layouts before 1.346; 121 as the oldest layout gives them until one
  // is read.
  uint32_t m_HamTrilMoveTick = 121;
  double m_HamTrilMoveRate;
  int32_t m_HamCromaSw;
  int16_t m_HamCromaKeyRng;
  uint32_t m_HamCromaMoveTick = 121;
  double m_HamCromaMoveRate;
  int32_t m_DoubleHamSw;
  int16_t m_DoubleHamKeyRng;

 private:
  template <class F>
  void Record(F f);
};

class CKadelRulPrmFngr : public CKadelRulPrm {
 public:
  CKadelRulPrmFngr();
  void SetDefault() override;
  void Serialize(CArchive& ar) override;

  bool BuildSub(int number) override;
  bool BuildSet(int number) override;
  // The current layout (1.345 on).
  void LoadVer1345(CArchive& ar);
  void LoadLayout(CArchive& ar, int reader);

  // The string and fret subroutines.
  int MakeSub1();
  int MakeSub2();
  int MakeSub3();
  int MakeSub4();
  int MakeSub5();
  int MakeSub6();
  int MakeSub7();
  int MakeSub8();
  // The number of strings sub 8 places the open strings by: the stored count within 1 to 6.
  int StringCount() const;

  // The fingering sets.
  int MakeSwap(int number, const char* name);
  int MakeSet400();
  int MakeSet401();
  int MakeSet402();
  int MakeSet403();
  int MakeSet404();
  int MakeSet405();
  int MakeSet406();
  int MakeSet407();
  int MakeSet408();
  int MakeSet409();
  int MakeSet412();
  int MakeSet414();
  int MakeSet415();
  int MakeSet416();
  int MakeSet417();
  int MakeSet420();
  int MakeSet421();
  int MakeSet422();

  int32_t m_FngrMonoSw;
  int32_t m_FngrChordSw;
  int8_t m_OpenGenKey[6];
  int8_t m_GenNum;

 private:
  void Heading(int number, const char* name, int dir);
  void LickHead(const char* second, const char* third);
};

class CKadelRulPrmFretNoise : public CKadelRulPrm {
 public:
  CKadelRulPrmFretNoise();
  void SetDefault() override;
  void Serialize(CArchive& ar) override;
  // The current layout (1.105 on).
  void LoadVer1105(CArchive& ar);
  void LoadLayout(CArchive& ar, int reader);
  void SetChoking(const CKadelRulPrmChoking* choking) { m_choking = choking; }
  bool BuildSet(int number) override;
  int MakeSet110();
  int MakeSet111();

  int32_t m_NoiseSw;
  double m_NoiseProb;
  int16_t m_NoisePosUp, m_NoisePosDn;
  uint8_t m_NoiseKeyRnd;
  int16_t m_NoiseVelo;
  int32_t m_Noise2Sw;
  double m_Noise2Prob;
  int8_t m_Noise2KeyRnd;
  int16_t m_Noise2Velo;

 private:
  template <class F>
  void Record(F f);
  const CKadelRulPrmChoking* m_choking = nullptr;
};

// The user's rule text as stored; the set number is its place in the set order.
class CKadelRulPrmFreeSet : public CKadelRulPrm {
 public:
  CKadelRulPrmFreeSet();
  void SetDefault() override;
  void Serialize(CArchive& ar) override;
  // The current layout (1.253 on).
  void LoadVer1253(CArchive& ar);
  void MeasureVer1253(const zep::kadel::prm::Measure& m);
  // 1.251 and 1.252: the switch alone.
  void LoadVer1251(CArchive& ar);
  // Builds nothing: the stored text is the set.
  int MakeSet() { return 1; }
  void SetText(CString text) { m_text = text; }
  void SetSetNo(int position) { m_setNo = position; }
  void SetName(CString name) { m_name = name; }

  int32_t m_FreeSetSw = 0;

 private:
  template <class F>
  void Record1253(F f, int32_t& place);
};
