/*
 * Keeps the vibrato group's values: it sets the defaults, writes them, and reads records of the
 * current and older layouts. One field walk, Record, serves writing, reading and measuring, so the
 * order of its calls is the file layout. LoadLayout reads an older record and then runs the
 * upgrade steps in ascending order, with Held telling them which tick values are real.
 * CalcReferences works from the switches and values, and ResetPageValues copies its results, so it
 * has to run second. LoadVer2084 leaves the references as they were; CalcReferences must follow it
 * before a set is built.
 */
#include "kadel/params/KadelRulPrmVibrato.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "kadel/params/KadelRulPrm.h"

using zep::kadel::prm::Reader;
using zep::kadel::prm::Writer;

namespace {

// The upgrade steps, oldest first; a reader of layout v runs every step newer than v.
constexpr int kSteps[] = {1217, 1228, 1258, 1262, 1274, 1335, 1338, 1342, 1347, 1376, 2020, 2022, 2067, 2084};
// Turns a tick count into a factor of 480 ticks: 230 ticks become about 0.479.
constexpr double kPerTick = 1.0 / 480.0;
const char* const kLibFile = "Vib3-g02.mid";

// Entries whose switch is 0 are passed over and the search starts at 0, so the result is 0 when
// every variant is off.
double Largest(std::initializer_list<std::pair<int32_t, double>> values) {
  double r = 0.0;
  for (const auto& [on, v] : values)
    if (on && v > r) r = v;
  return r;
}

// The part after the last backslash.
CString FileName(const CString& path) {
  // Vib\Vib3-g02.mid gives Vib3-g02.mid; a path without a backslash comes back whole.
  const std::string& s = path.str();
  const size_t slash = s.rfind('\\');
  return slash == std::string::npos ? path : CString(s.substr(slash + 1).c_str());
}

}  // namespace

// The numbers are the rule sets that BuildSet handles itself, so the two lists must stay alike.
CKadelRulPrmVibrato::CKadelRulPrmVibrato() : CKadelRulPrm({13, 105, 106, 112, 264}, {}) { SetDefault(); }

void CKadelRulPrmVibrato::SetDefault() {
  Clear();
  // A reset also drops the link to the choking group; until SetChoking is called again,
  // GlissLength returns stored lengths unscaled.
  m_pChoking = nullptr;
  m_bVib1 = m_bGm = m_bVib2 = m_bGp = m_bFb = 1;
  m_dVib1Amp = m_dGmAmp = m_dVib2Amp = m_dFbAmp = 100.0;
  m_dGpAmp = 40.0;
  m_dVib1Random = m_dGmRandom = m_dVib2Random = m_dFbRandom = 10.0;
  m_dGpRandom = 30.0;
  m_byVib1KeyBase = m_byGmKeyBase = m_byVib2KeyBase = m_byGpKeyBase = m_byFbKeyBase = 47;
  m_dVib1KeySlope = m_dGmKeySlope = m_dVib2KeySlope = m_dGpKeySlope = m_dFbKeySlope = 0.001;
  m_dVib1Time = m_dGmTime = m_dVib2Time = m_dGpTime = m_dFbTime = 100.0;
  m_bVib1Tempo = m_bGmTempo = m_bVib2Tempo = m_bGpTempo = m_bFbTempo = 1;
  m_dGmGlissDepth = 70.0;
  m_dGpGlissDepth = 10.0;
  m_nVib1Aux = m_nGmAux = m_nVib2Aux = m_nGpAux = m_nFbAux = 1;
  m_nFbOffsetTicks = 1920;
  m_strVib1File = m_strGmFile = m_strVib2File = m_strGpFile = m_strFbFile = kLibFile;
  m_bGmPhrase = 0;
  m_dVib1Length = 1.8;
  m_dGmLength = 1.0;
  m_dVib2Length = 0.9;
  m_dGpLength = 0.48;
  m_dFbLength = 8.0;
  m_dVib1Delay = m_dVib2Delay = m_dFbDelay = 0.48;
  m_dGmDelay = m_dGpDelay = 0.17;
  m_dVib1Margin = m_dVib2Margin = m_dFbMargin = 0.17;
  m_dGmGliss = 0.33;
  m_dGpGliss = 0.25;
  m_dVib1Attack = m_dGmAttack = m_dVib2Attack = m_dGpAttack = m_dFbAttack = 2.3;
  m_dFbOffset = 4.0;
  m_dFbFadeOut = 8.0;
  m_dFbFadeIn = 4.0;
  // When m_beat is not set, the offered flag, the references and the page values keep what they
  // held before.
  if (!m_beat) return;
  SetOffered();
  CalcReferences();
  ResetPageValues();
}

template <class F>
void CKadelRulPrmVibrato::Record(F f, int v, Held& held) {
  // Fields that later layouts gave up are read into these two, so that the next field still starts
  // at the right place. Neither is touched at layout 2084, so they are never written.
  double dropped = 0;
  int32_t droppedWord = 0;
  // A variant's switch; layouts before 1.320 keep an unused real after it, and the layouts that
  // count in ticks put the tick values right after.
  auto head = [&](int32_t& on, int32_t (&ticks)[3], bool inTicks, bool& heldTicks) {
    f(on);
    if (v < 1320) f(dropped);
    if (inTicks) {
      f(ticks);
      heldTicks = true;
    }
  };
  if (v >= 2020) f.All(m_bVibOffered, m_bVib2Offered, m_bGmOffered, m_bGpOffered, m_bFbOffered);

  head(m_bVib1, m_nVib1Ticks, v < 1338, held.vib1);
  f.All(m_dVib1Amp, m_dVib1Random, m_byVib1KeyBase, m_dVib1KeySlope);
  if (v >= 1109) f(m_dVib1Time);
  if (v >= 1115) f(m_bVib1Tempo);
  if (v >= 1228) f.All(m_nVib1Aux, m_strVib1File);
  if (v >= 1338) f.All(m_dVib1Length, m_dVib1Delay, m_dVib1Margin);
  if (v >= 1347) f(m_dVib1Attack);

  head(m_bGm, m_nGmTicks, v < 1335, held.gm);
  f.All(m_dGmAmp, m_dGmRandom, m_byGmKeyBase, m_dGmKeySlope);
  if (v < 1335 && v >= 1106) f(droppedWord);
  if (v >= 1109) f(m_dGmTime);
  if (v < 1335 && v >= 1115) f(droppedWord);
  if (v >= 1115) f(m_bGmTempo);
  if (v >= 1217) f(m_dGmGlissDepth);
  if (v >= 1228) f.All(m_nGmAux, m_strGmFile);
  if (v >= 1262) f(m_bGmPhrase);
  if (v >= 1335) f.All(m_dGmLength, m_dGmDelay, m_dGmGliss);
  if (v >= 1347) f(m_dGmAttack);

  // A variant that came later is guarded as a whole. Its fields then need tests only for versions
  // above the one that brought it in, which is why the time here is read without one.
  if (v >= 1112) {
    head(m_bVib2, m_nVib2Ticks, v < 1338, held.vib2);
    f.All(m_dVib2Amp, m_dVib2Random, m_byVib2KeyBase, m_dVib2KeySlope, m_dVib2Time);
    if (v >= 1115) f(m_bVib2Tempo);
    if (v >= 1228) f.All(m_nVib2Aux, m_strVib2File);
    if (v >= 1338) f.All(m_dVib2Length, m_dVib2Delay, m_dVib2Margin);
    if (v >= 1347) f(m_dVib2Attack);
  }

  if (v >= 1217) {
    head(m_bGp, m_nGpTicks, v < 1335, held.gp);
    f.All(m_dGpAmp, m_dGpRandom, m_byGpKeyBase, m_dGpKeySlope);
    if (v < 1335) f(droppedWord);
    f(m_dGpTime);
    if (v < 1335) f(droppedWord);
    f.All(m_bGpTempo, m_dGpGlissDepth);
    if (v >= 1228) f.All(m_nGpAux, m_strGpFile);
    if (v >= 1335) f.All(m_dGpLength, m_dGpDelay, m_dGpGliss);
    if (v >= 1347) f(m_dGpAttack);
  }

  if (v >= 1274) {
    head(m_bFb, m_nFbTicks, v < 1342, held.fb);
    // m_nFbOffsetTicks stays in the record beside the newer m_dFbOffset. Taking it out would shift
    // every field after it.
    f.All(m_dFbAmp, m_dFbRandom, m_byFbKeyBase, m_dFbKeySlope, m_dFbTime, m_bFbTempo, m_nFbAux, m_nFbOffsetTicks,
          m_strFbFile);
    if (v >= 1342) f.All(m_dFbLength, m_dFbDelay, m_dFbMargin);
    if (v >= 1347) f.All(m_dFbAttack, m_dFbOffset);
    if (v >= 1376) f.All(m_dFbFadeOut, m_dFbFadeIn);
  }

  if (v >= 2022) f.All(m_dPageAmp, m_dPageTime, m_dPageRandom, m_dPageAmp2, m_dPageTime2);
  if (v >= 2084) f(m_bVibrato);
}

void CKadelRulPrmVibrato::Serialize(CArchive& ar) {
  Held held;
  // Does nothing while the archive is loading; reading goes through LoadVer2084 or LoadLayout.
  if (ar.IsStoring()) Record(Writer{ar}, 2084, held);
}

void CKadelRulPrmVibrato::LoadVer2084(CArchive& ar) {
  Held held;
  if (ar.IsLoading()) Record(Reader{ar}, 2084, held);
}

void CKadelRulPrmVibrato::MeasureVer2084(const zep::kadel::prm::Measure& m) {
  Held held;
  Record(m, 2084, held);
}

void CKadelRulPrmVibrato::LoadLayout(CArchive& ar, int reader, int tempo) {
  if (!ar.IsLoading()) return;
  Held held;
  Record(Reader{ar}, reader, held);
  // Before 1115 no tempo switch was stored, so the times are fixed here for the given tempo: at
  // tempo 90 a time of 100 becomes 75. Layouts before 1109 have no time either and start from 200,
  // giving 150. The caller must pass a tempo for these files, since the default of 0 makes the
  // times 0.
  if (reader < 1115) {
    if (reader >= 1109) {
      m_dVib1Time = tempo * m_dVib1Time / 120;
      m_dGmTime = tempo * m_dGmTime / 120;
      if (reader >= 1112) m_dVib2Time = tempo * m_dVib2Time / 120;
    } else {
      m_dVib1Time = m_dGmTime = tempo * 200.0 / 120;
    }
    // The tempo is already worked into the times, so the switches go off to keep it from being
    // applied twice.
    m_bVib1Tempo = m_bGmTempo = 0;
    if (reader >= 1112)
      m_bVib2Tempo = 0;
    else
      m_bVib2 = 0;
  }
  // A record of layout 1338 starts with step 1342, because it already holds what step 1338 would
  // convert.
  for (int step : kSteps)
    if (step > reader) Upgrade(step, held);
}

void CKadelRulPrmVibrato::Upgrade(int step, Held& held) {
  auto factors = [](const int32_t (&ticks)[3], double& length, double& delay, double& third) {
    // The first count is taken as unsigned, the other two as signed. Ticks 230, 80 and 120 give
    // about 0.479, 0.167 and 0.25.
    length = static_cast<uint32_t>(ticks[0]) * kPerTick;
    delay = ticks[1] * kPerTick;
    third = ticks[2] * kPerTick;
  };
  switch (step) {
    case 1217: {
      m_bGp = 0;
      m_dGpAmp = 40.0;
      m_dGpRandom = 30.0;
      m_byGpKeyBase = 47;
      m_dGpKeySlope = 0.001;
      m_dGpTime = 100.0;
      m_bGpTempo = 1;
      m_dGpGlissDepth = 10.0;
      const int32_t ticks[3] = {230, 80, 120};
      std::copy(ticks, ticks + 3, m_nGpTicks);
      // These ticks did not come from the file, but marking them as held makes step 1335 convert
      // them like stored ones.
      held.gp = true;
      m_dGmGlissDepth = 70.0;
      break;
    }
    // The folder in this name is cut off again by step 2067. The feedback file is not set, as that
    // variant only arrives with 1274.
    case 1228: m_strVib1File = m_strGmFile = m_strVib2File = m_strGpFile = "Vib\\Vib3-g02.mid"; break;
    case 1262: m_bGmPhrase = 0; break;
    // Only the switch is set; the other feedback values stay as the object had them, and held.fb
    // is false, so step 1342 leaves them alone.
    case 1274: m_bFb = 0; break;
    case 1335:
      if (held.gm) factors(m_nGmTicks, m_dGmLength, m_dGmDelay, m_dGmGliss);
      if (held.gp) factors(m_nGpTicks, m_dGpLength, m_dGpDelay, m_dGpGliss);
      break;
    case 1338:
      if (held.vib1) factors(m_nVib1Ticks, m_dVib1Length, m_dVib1Delay, m_dVib1Margin);
      if (held.vib2) factors(m_nVib2Ticks, m_dVib2Length, m_dVib2Delay, m_dVib2Margin);
      break;
    case 1342:
      if (held.fb) factors(m_nFbTicks, m_dFbLength, m_dFbDelay, m_dFbMargin);
      break;
    case 1347:
      m_dVib1Attack = m_dGmAttack = m_dVib2Attack = m_dGpAttack = m_dFbAttack = 2.3479166666666667;
      // 1920 ticks give an offset of 4.0.
      m_dFbOffset = static_cast<uint32_t>(m_nFbOffsetTicks) * kPerTick;
      break;
    case 1376:
      // These differ from the 8.0 and 4.0 of SetDefault, so the two places cannot share their
      // values.
      m_dFbFadeOut = 20.0;
      m_dFbFadeIn = 0.0;
      break;
    case 2020:
      m_bVibOffered = m_bVib1;
      m_bVib2Offered = m_bVib2;
      m_bGmOffered = m_bGm;
      m_bGpOffered = m_bGp;
      m_bFbOffered = m_bFb;
      break;
    case 2022:
      // Needs the switches, times and amplitudes of all variants in final form, which the earlier
      // steps have seen to.
      CalcReferences();
      ResetPageValues();
      break;
    case 2067:
      for (CString* file : {&m_strVib1File, &m_strGmFile, &m_strVib2File, &m_strGpFile, &m_strFbFile})
        *file = FileName(*file);
      break;
    case 2084: m_bVibrato = m_bVib1 | m_bGm | m_bVib2 | m_bGp | m_bFb; break;
    default: break;
  }
}

void CKadelRulPrmVibrato::SetOffered() { m_bVibOffered = m_bVib1 | m_bGm | m_bVib2 | m_bGp | m_bFb; }

void CKadelRulPrmVibrato::CalcReferences() {
  m_dRefAmp = Largest({{m_bVib1, m_dVib1Amp}, {m_bVib2, m_dVib2Amp}, {m_bGm, m_dGmAmp}, {m_bGp, m_dGpAmp}, {m_bFb, m_dFbAmp}});
  m_dRefTime =
      Largest({{m_bVib1, m_dVib1Time}, {m_bVib2, m_dVib2Time}, {m_bGm, m_dGmTime}, {m_bGp, m_dGpTime}, {m_bFb, m_dFbTime}});
  // With the defaults the reference is 30, from the chord glissando alone; with that variant off
  // it is 10.
  m_dRefRandom = Largest({{m_bVib1, m_dVib1Random},
                          {m_bVib2, m_dVib2Random},
                          {m_bGm, m_dGmRandom},
                          {m_bGp, m_dGpRandom},
                          {m_bFb, m_dFbRandom}});
  // The second pair covers only vibrato1 and the feedback vibrato, the variants that call Scale
  // with its second ratios.
  m_dRefAmp2 = Largest({{m_bVib1, m_dVib1Amp}, {m_bFb, m_dFbAmp}});
  m_dRefTime2 = Largest({{m_bVib1, m_dVib1Time}, {m_bFb, m_dFbTime}});
}

// Makes page and reference equal, so each variant is built with its stored values. Edits made to
// the page values are lost.
void CKadelRulPrmVibrato::ResetPageValues() {
  m_dPageAmp = m_dRefAmp;
  m_dPageTime = m_dRefTime;
  m_dPageRandom = m_dRefRandom;
  m_dPageAmp2 = m_dRefAmp2;
  m_dPageTime2 = m_dRefTime2;
}

// The switch must change first, because CalcReferences reads it.
void CKadelRulPrmVibrato::SetGmSwitch(int on) {
  m_bGm = on;
  CalcReferences();
  ResetPageValues();
}

// Switching this variant off can lower the random reference from 30 to 10. A page value left at 30
// would then triple the random amplitude of the others, so the page values are set again too.
void CKadelRulPrmVibrato::SetGpSwitch(int on) {
  m_bGp = on;
  CalcReferences();
  ResetPageValues();
}

void CKadelRulPrmVibrato::SetFbSwitch(int on) {
  m_bFb = on;
  CalcReferences();
  ResetPageValues();
}
