// The brass phrasing values of the window's brass page: the shake, the brass vibrato, a fine
// unsteadiness of pitch, and the pitch, expression and filter shapes of each note's attack and
// release.
#pragma once

#include "kadel/params/KadelRulPrmBase.h"

class CKadelRulPrmBrass : public CKadelRulPrm {
 public:
  CKadelRulPrmBrass();
  void SetDefault() override;
  void Serialize(CArchive& ar) override;
  bool BuildSet(int number) override;
  // The only layout (2.065 on); older files hold no brass record.
  void LoadVer2065(CArchive& ar);

  int MakeShake();
  int MakeBrassVib();
  int MakeBrassUnstab();
  int MakeBrassAtk();
  int MakeBrassAtk2();
  int MakeBrassRls2();
  int MakeBrassRls();

  int32_t m_bShake, m_nShakeCent;
  double m_dShakeLength, m_dShakeTime;
  int32_t m_bBrassVib;
  int8_t m_bVibLengthTempo, m_bVibDelayTempo;
  double m_dVibLength, m_dVibAmp, m_dVibTime, m_dVibDelay, m_dVibRandom, m_dVibAttack, m_dVibRelease, m_dVibRemain;
  uint8_t m_byVibKeyBase;
  double m_dVibKeySlope;
  int32_t m_bAtkRls;
  double m_dAtkEnd, m_dAtkDelay;
  int8_t m_chAtkPitchCurve, m_chAtkExpCurve;
  int32_t m_nAtkCent, m_nAtkExpLevel, m_nAtkLpfLevel, m_nAtkRandom;
  uint8_t m_byAtkKeyBase;
  double m_dAtkKeySlope, m_dAtkKeySlope2;
  uint8_t m_byAtkVeloBase;
  double m_dAtkVeloSlope, m_dAtkVeloSlope2, m_dAtk2Scale, m_dAtk2Delay;
  uint8_t m_byAtk2KeyBase;
  double m_dAtk2KeySlope, m_dAtk2KeySlope2;
  uint8_t m_byAtk2VeloBase;
  double m_dAtk2VeloSlope, m_dAtk2VeloSlope2;
  double m_dRlsTime, m_dRlsExpRatio;
  int8_t m_chRlsPitchCurve, m_chRlsExpCurve;
  int32_t m_nRlsCent, m_nRlsExpLevel, m_nRlsLpfLevel;
  int32_t m_bUnstab;

 private:
  template <class F>
  void Record(F f);
  int Attack(bool light);
  void ReleaseHead(int number, const char* name);
};
