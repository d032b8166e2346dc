/*
 * Holds the defaults of the brass values and moves them to and from the parameter file. Storing
 * and loading run through one field list, so both directions keep the same order and widths. Each
 * entry point acts only in its own archive direction and otherwise leaves archive and values
 * alone.
 */
#include "kadel/params/KadelRulPrmBrass.h"

#include "kadel/params/KadelRulPrm.h"

using zep::kadel::prm::Reader;
using zep::kadel::prm::Writer;

// The group owns rule sets 210 to 216 and no subroutines. The fields have no initial values of
// their own, so SetDefault must run here.
CKadelRulPrmBrass::CKadelRulPrmBrass() : CKadelRulPrm(KadelNumbers({{210, 216}}), {}) { SetDefault(); }

void CKadelRulPrmBrass::SetDefault() {
  // SetBeatPrm calls this method too, so linking the beat group after a load would replace the
  // loaded values with these.
  Clear();
  m_bShake = 1;
  m_nShakeCent = 600;
  m_dShakeLength = 2.5;
  m_dShakeTime = 0.8;
  m_bBrassVib = 1;
  m_bVibLengthTempo = m_bVibDelayTempo = 1;
  m_dVibLength = 1.0;
  m_dVibAmp = 200.0;
  m_dVibTime = 0.3;
  m_dVibDelay = 0.6;
  m_dVibRandom = 10.0;
  m_dVibAttack = 0.4;
  m_dVibRelease = 30.0;
  m_dVibRemain = 10.0;
  m_byVibKeyBase = 47;
  m_dVibKeySlope = 0.001;
  m_bAtkRls = 1;
  m_dAtkEnd = 150.0;
  m_dAtkDelay = 0.4;
  m_chAtkPitchCurve = -5;
  m_chAtkExpCurve = -6;
  m_nAtkCent = -72;
  m_nAtkExpLevel = -26;
  m_nAtkLpfLevel = -16;
  m_nAtkRandom = 10;
  m_byAtkKeyBase = 58;
  m_dAtkKeySlope = -0.02;
  m_dAtkKeySlope2 = -0.03;
  m_byAtkVeloBase = 64;
  m_dAtkVeloSlope = -0.018;
  m_dAtkVeloSlope2 = -0.03;
  m_dAtk2Scale = 0.5;
  m_dAtk2Delay = 0.14;
  m_byAtk2KeyBase = 58;
  m_dAtk2KeySlope = -0.015;
  m_dAtk2KeySlope2 = -0.02;
  m_byAtk2VeloBase = 64;
  m_dAtk2VeloSlope = -0.0125;
  m_dAtk2VeloSlope2 = -0.02;
  m_dRlsTime = 110.0;
  m_dRlsExpRatio = 0.7;
  m_chRlsPitchCurve = -4;
  m_chRlsExpCurve = 4;
  m_nRlsCent = 67;
  m_nRlsExpLevel = -72;
  m_nRlsLpfLevel = -24;
  m_bUnstab = 1;
}

// The copy of f still refers to the caller's archive, so each call continues where the last one
// stopped.
template <class F>
void CKadelRulPrmBrass::Record(F f) {
  f.All(m_bShake, m_nShakeCent, m_dShakeLength, m_dShakeTime);
  // Field types set the stored widths: this run takes 4 + 1 + 1 + 64 + 1 + 8 = 79 bytes, and
  // changing a type would break existing files.
  f.All(m_bBrassVib, m_bVibLengthTempo, m_bVibDelayTempo, m_dVibLength, m_dVibAmp, m_dVibTime, m_dVibDelay,
        m_dVibRandom, m_dVibAttack, m_dVibRelease, m_dVibRemain, m_byVibKeyBase, m_dVibKeySlope);
  f.All(m_bAtkRls, m_dAtkEnd, m_dAtkDelay, m_chAtkPitchCurve, m_chAtkExpCurve, m_nAtkCent, m_nAtkExpLevel,
        m_nAtkLpfLevel, m_nAtkRandom, m_byAtkKeyBase, m_dAtkKeySlope, m_dAtkKeySlope2, m_byAtkVeloBase,
        m_dAtkVeloSlope, m_dAtkVeloSlope2);
  f.All(m_dAtk2Scale, m_dAtk2Delay, m_byAtk2KeyBase, m_dAtk2KeySlope, m_dAtk2KeySlope2, m_byAtk2VeloBase,
        m_dAtk2VeloSlope, m_dAtk2VeloSlope2);
  f.All(m_dRlsTime, m_dRlsExpRatio, m_chRlsPitchCurve, m_chRlsExpCurve, m_nRlsCent, m_nRlsExpLevel, m_nRlsLpfLevel);
  f(m_bUnstab);
}

void CKadelRulPrmBrass::Serialize(CArchive& ar) {
  if (ar.IsStoring()) Record(Writer{ar});
}

void CKadelRulPrmBrass::LoadVer2065(CArchive& ar) {
  if (ar.IsLoading()) Record(Reader{ar});
}
