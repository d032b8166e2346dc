/*
 * Gives four parameter groups their default values and moves them to and from the parameter file.
 * Serialize does nothing but store; loading goes through LoadLayout, whose reader number picks the
 * current layout, an older field list or a fallback that turns switches off. Fields are stored
 * without names, so a reader's list must repeat the writer's order and types. A member an older
 * layout lacks keeps its previous value unless the upgrade step sets it.
 */
#include "kadel/params/KadelRulPrmPerform.h"

#include "kadel/params/KadelRulPrm.h"

using zep::kadel::prm::Reader;
using zep::kadel::prm::Writer;

CKadelRulPrmPedal::CKadelRulPrmPedal() : CKadelRulPrm(KadelNumbers({{180, 187}}), {}) { SetDefault(); }

void CKadelRulPrmPedal::SetDefault() {
  Clear();
  m_PedalSw = 1;
  m_IncChordSw = m_CloseIntvSw = 1;
  m_CloseIntvKey = 127;
  m_ShortLowSw = 1;
  m_ShortLowKey = 60;
  m_ShortLowLenRate = 0.25;
  m_LastEvntSw = 1;
  m_LastEvntRelRate = 1.0;
  m_LastEvntRestRate = 1.0;
  m_LowOnOffSw = 1;
  m_LowOnOffKey = 60;
  m_ShortenSw = 1;
}

// Writer and Reader share this one list, so storing and loading cannot drift apart. Without
// current it stops after m_LastEvntRelRate, where the layout of 2001 to 2069 ends; moving a field
// across that point breaks those files.
template <class F>
void CKadelRulPrmPedal::Record(F f, bool current) {
  f.All(m_PedalSw, m_IncChordSw, m_CloseIntvSw, m_CloseIntvKey, m_ShortLowSw, m_ShortLowKey, m_ShortLowLenRate,
        m_LastEvntSw, m_LastEvntRelRate);
  if (current) f.All(m_LowOnOffSw, m_LowOnOffKey, m_LastEvntRestRate, m_ShortenSw);
}

void CKadelRulPrmPedal::Serialize(CArchive& ar) {
  if (ar.IsStoring()) Record(Writer{ar}, true);
}

void CKadelRulPrmPedal::LoadVer2070(CArchive& ar) {
  if (ar.IsLoading()) Record(Reader{ar}, true);
}

void CKadelRulPrmPedal::LoadLayout(CArchive& ar, int reader) {
  if (!ar.IsLoading()) return;
  if (reader >= 2070) return LoadVer2070(ar);
  if (reader >= 2001) {
    Record(Reader{ar}, false);
    // The older layout holds neither switch, and both default to 1, so without this step an old
    // file would load with them on.
    Upgrade2070();
  } else {
    SwitchOff();
  }
}

void CKadelRulPrmPedal::Upgrade2070() { m_LowOnOffSw = m_ShortenSw = 0; }

void CKadelRulPrmPedal::SwitchOff() {
  m_PedalSw = 0;
  Upgrade2070();
}

CKadelRulPrmStrumTime::CKadelRulPrmStrumTime() : CKadelRulPrm({107, 190, 191, 192}, KadelNumbers({{12, 15}})) {
  SetDefault();
}

void CKadelRulPrmStrumTime::SetDefault() {
  Clear();
  m_TimeShiftSw = m_ChordVeloSw = 1;
  m_Velo1 = 0;
  m_Velo2 = -6;
  m_Velo3 = -9;
  m_Velo4 = -12;
}

void CKadelRulPrmStrumTime::Serialize(CArchive& ar) {
  if (ar.IsStoring()) Writer{ar}.All(m_TimeShiftSw, m_ChordVeloSw, m_Velo1, m_Velo2, m_Velo3, m_Velo4);
}

void CKadelRulPrmStrumTime::LoadVer2001(CArchive& ar) {
  if (ar.IsLoading()) Reader{ar}.All(m_TimeShiftSw, m_ChordVeloSw, m_Velo1, m_Velo2, m_Velo3, m_Velo4);
}

void CKadelRulPrmStrumTime::LoadLayout(CArchive& ar, int reader) {
  if (!ar.IsLoading()) return;
  if (reader >= 2001)
    LoadVer2001(ar);
  else
    Upgrade2001();
}

CKadelRulPrmTempo::CKadelRulPrmTempo() : CKadelRulPrm({160, 161}, {}) { SetDefault(); }

void CKadelRulPrmTempo::SetDefault() {
  Clear();
  m_RitLength = 1.0;
  m_RitTempoRate = 0.5;
  m_InitTempoSw = 1;
  m_RitSw = 0;
  m_RitCurve = -5;
  // Copies m_RitSw, so it has to follow the assignment above.
  SetRitOffered();
}

void CKadelRulPrmTempo::Serialize(CArchive& ar) {
  if (ar.IsStoring()) Writer{ar}.All(m_RitOffered, m_InitTempoSw, m_RitSw, m_RitLength, m_RitTempoRate, m_RitCurve);
}

void CKadelRulPrmTempo::LoadVer2020(CArchive& ar) {
  if (ar.IsLoading()) Reader{ar}.All(m_RitOffered, m_InitTempoSw, m_RitSw, m_RitLength, m_RitTempoRate, m_RitCurve);
}

void CKadelRulPrmTempo::LoadLayout(CArchive& ar, int reader) {
  if (!ar.IsLoading()) return;
  if (reader >= 2020) return LoadVer2020(ar);
  const Reader r{ar};
  if (reader >= 2001) {
    r.All(m_InitTempoSw, m_RitSw, m_RitLength, m_RitTempoRate, m_RitCurve);
    // This layout has no m_RitOffered; it is derived from the m_RitSw just read, so the read must
    // come first.
    SetRitOffered();
  } else if (reader >= 1321) {
    r(m_InitTempoSw);
  } else {
    SwitchOff();
  }
}

void CKadelRulPrmTempo::SwitchOff() {
  m_InitTempoSw = 0;
  ClearRitSwitch();
}

CKadelRulPrmFilterEg::CKadelRulPrmFilterEg() : CKadelRulPrm({122}, {}) { SetDefault(); }

void CKadelRulPrmFilterEg::SetDefault() {
  Clear();
  m_FilterSw = 1;
  m_Brightness = m_Harmonic = m_Attack = m_Release = 0;
}

void CKadelRulPrmFilterEg::Serialize(CArchive& ar) {
  if (ar.IsStoring()) Writer{ar}.All(m_FilterSw, m_Brightness, m_Harmonic, m_Attack, m_Release);
}

void CKadelRulPrmFilterEg::LoadVer1320(CArchive& ar) {
  if (ar.IsLoading()) Reader{ar}.All(m_FilterSw, m_Brightness, m_Harmonic, m_Attack, m_Release);
}

void CKadelRulPrmFilterEg::LoadLayout(CArchive& ar, int reader) {
  if (!ar.IsLoading()) return;
  if (reader >= 1320) return LoadVer1320(ar);
  if (reader >= 1206) {
    double unused = 0;
    // The older layout has a double between the switch and the brightness. It is read and dropped
    // so that the four offsets after it line up.
    Reader{ar}.All(m_FilterSw, unused, m_Brightness, m_Harmonic, m_Attack, m_Release);
  } else {
    m_FilterSw = 0;
  }
}
