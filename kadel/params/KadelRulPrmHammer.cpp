/*
 * Sets the hammer-on group's defaults, stores its record and reads the records of current and
 * older files. Storing and current-layout loading share one field list, while older layouts are
 * read field by field in LoadLayout. Those that hold tick limits instead of move rates then pass
 * through a chain of reset methods, each ending in CalcMoveRate, so the ticks must be set first.
 */
#include "kadel/params/KadelRulPrmBeat.h"
#include "kadel/params/KadelRulPrmGuitar.h"

using zep::kadel::prm::Reader;
using zep::kadel::prm::Writer;

CKadelRulPrmHammer::CKadelRulPrmHammer() : CKadelRulPrm({12, 17, 18, 33, 53}, {}) { SetDefault(); }

// Leaves both move-tick members alone: they keep 121 or the last value read.
void CKadelRulPrmHammer::SetDefault() {
  Clear();
  m_HamGenSw = 1;
  m_HamGenProb = 100.0;
  m_HamGenKeyRng = 4;
  m_HamNoteIntervalRate = 0.8;
  m_HamTrilSw = 1;
  m_HamTrilKeyRng = 4;
  m_HamTrilMoveRate = 0.51;
  m_HamCromaSw = 1;
  m_HamCromaKeyRng = 3;
  m_HamCromaMoveRate = 0.51;
  m_DoubleHamSw = 1;
  m_DoubleHamKeyRng = 3;
}

// The argument order is the stored byte order for both Writer and Reader, so moving or adding a
// field here changes the file layout.
template <class F>
void CKadelRulPrmHammer::Record(F f) {
  f.All(m_HamGenSw, m_HamGenProb, m_HamGenKeyRng, m_HamNoteIntervalRate, m_HamTrilSw, m_HamTrilKeyRng,
        m_HamTrilMoveRate, m_HamCromaSw, m_HamCromaKeyRng, m_HamCromaMoveRate, m_DoubleHamSw, m_DoubleHamKeyRng);
}

void CKadelRulPrmHammer::Serialize(CArchive& ar) {
  if (ar.IsStoring()) Record(Writer{ar});
}

void CKadelRulPrmHammer::LoadVer1363(CArchive& ar) {
  if (ar.IsLoading()) Record(Reader{ar});
}

// Thresholds are tested newest first. The locals word and real take stored values that are
// dropped, which keeps the archive at the right position for the next field.
void CKadelRulPrmHammer::LoadLayout(CArchive& ar, int reader) {
  if (!ar.IsLoading()) return;
  if (reader >= 1363) return LoadVer1363(ar);
  const Reader r{ar};
  int32_t word = 0;
  double real = 0;
  int32_t tick = 0;
  if (reader >= 1346) {
    r.All(m_HamGenSw, m_HamGenProb, m_HamGenKeyRng, word, word);
    r.All(m_HamTrilSw, m_HamTrilKeyRng, m_HamTrilMoveRate, m_HamCromaSw, m_HamCromaKeyRng, m_HamCromaMoveRate);
    r.All(m_DoubleHamSw, m_DoubleHamKeyRng, word, word, word);
    // This layout has no rate of its own to keep, so it comes from the beat group as it stands at
    // this call.
    MoveValueFromBeatPrm();
    return;
  }
  if (reader >= 1320) {
    r(m_HamGenSw);
    if (reader >= 1327) r(m_HamGenProb);
    r.All(m_HamGenKeyRng, word, word);
    r.All(m_HamTrilSw, m_HamTrilKeyRng, word, word, tick);
    m_HamTrilMoveTick = static_cast<uint32_t>(tick);
    r.All(m_HamCromaSw, m_HamCromaKeyRng, word, word, tick);
    m_HamCromaMoveTick = static_cast<uint32_t>(tick);
    r.All(m_DoubleHamSw, m_DoubleHamKeyRng, word, word, word);
    if (reader >= 1327)
      CalcMoveRate();
    else
      ResetGenProb();
    return;
  }
  if (reader >= 1200) {
    r.All(m_HamGenSw, real, m_HamGenKeyRng, word, word);
    r.All(m_HamTrilSw, real, m_HamTrilKeyRng, word, word, tick);
    m_HamTrilMoveTick = static_cast<uint32_t>(tick);
    r.All(m_HamCromaSw, real, m_HamCromaKeyRng, word, word, tick);
    m_HamCromaMoveTick = static_cast<uint32_t>(tick);
    if (reader >= 1245) {
      r.All(m_DoubleHamSw, real, m_DoubleHamKeyRng, word, word, word);
      ResetGenProb();
    } else {
      ResetDoubleHam();
    }
    return;
  }
  r.All(m_HamGenSw, real, m_HamGenKeyRng, word);
  // The oldest record has one switch, which also sets trill and chroma.
  m_HamTrilSw = m_HamCromaSw = m_HamGenSw;
  m_HamTrilKeyRng = m_HamCromaKeyRng = 4;
  m_HamTrilMoveTick = m_HamCromaMoveTick = 121;
  ResetDoubleHam();
}

void CKadelRulPrmHammer::MoveValueToBeatPrm() {
  if (m_beat) m_beat->intervalLimit = m_HamNoteIntervalRate;
}

void CKadelRulPrmHammer::MoveValueFromBeatPrm() { m_HamNoteIntervalRate = Beat().intervalLimit; }

void CKadelRulPrmHammer::CalcMoveRate() {
  // This is 1/480, so 121 ticks give a rate of about 0.252.
  const double r = 0.0020833333333333333;
  m_HamTrilMoveRate = m_HamTrilMoveTick * r;
  m_HamCromaMoveRate = m_HamCromaMoveTick * r;
}

void CKadelRulPrmHammer::ResetGenProb() {
  m_HamGenProb = 100.0;
  CalcMoveRate();
}

void CKadelRulPrmHammer::ResetDoubleHam() {
  m_DoubleHamSw = 0;
  m_DoubleHamKeyRng = 3;
  ResetGenProb();
}
