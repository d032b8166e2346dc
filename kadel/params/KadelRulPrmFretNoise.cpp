/*
 * Keeps the values behind sets 110 and 111 and moves them to and from an archive. Record fixes one
 * field order for writing and for the 1105 reading, while LoadLayout chooses by version how much
 * to read.
 */
#include "kadel/params/KadelRulPrmGuitar.h"

using zep::kadel::prm::Reader;
using zep::kadel::prm::Writer;

CKadelRulPrmFretNoise::CKadelRulPrmFretNoise() : CKadelRulPrm({110, 111}, {}) { SetDefault(); }

void CKadelRulPrmFretNoise::SetDefault() {
  Clear();
  m_NoiseSw = 1;
  m_NoiseProb = 1.0;
  m_NoisePosUp = 3;
  m_NoisePosDn = 6;
  m_NoiseKeyRnd = 10;
  m_NoiseVelo = 0;
  m_Noise2Sw = 1;
  m_Noise2Prob = 0.1;
  m_Noise2KeyRnd = 10;
  m_Noise2Velo = 0;
}

template <class F>
void CKadelRulPrmFretNoise::Record(F f) {
  f.All(m_NoiseSw, m_NoiseProb, m_NoisePosUp, m_NoisePosDn, m_NoiseKeyRnd, m_NoiseVelo, m_Noise2Sw, m_Noise2Prob,
        m_Noise2KeyRnd, m_Noise2Velo);
}

void CKadelRulPrmFretNoise::Serialize(CArchive& ar) {
  if (ar.IsStoring()) Record(Writer{ar});
}

void CKadelRulPrmFretNoise::LoadVer1105(CArchive& ar) {
  if (ar.IsLoading()) Record(Reader{ar});
}

void CKadelRulPrmFretNoise::LoadLayout(CArchive& ar, int reader) {
  if (!ar.IsLoading()) return;
  if (reader >= 1105) return LoadVer1105(ar);
  if (reader >= 1104) {
    // Layout 1104 ends after the first noise's six fields; reading the full record here would take
    // bytes that belong to whatever follows.
    Reader{ar}.All(m_NoiseSw, m_NoiseProb, m_NoisePosUp, m_NoisePosDn, m_NoiseKeyRnd, m_NoiseVelo);
    m_Noise2Sw = 0;
    return;
  }
  // Files without the group: both noises off.
  m_NoiseSw = m_Noise2Sw = 0;
}
