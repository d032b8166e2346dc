// The parameter file: the version text, the instrument category and every group's record.
#include <algorithm>
#include <cstring>
#include <memory>

#include "kadel/params/KadelRulPrm.h"
#include "kadel/params/PrmTexts.h"
#include "platform/afx/Exception.h"

namespace text = zep::kadel::prmtext;
using zep::kadel::prm::Reader;
using zep::kadel::prm::Writer;

namespace {

bool Between(const CString& version, const char* first, const char* last, size_t width = 5) {
  const std::string& v = version.str();
  return v.size() == width && v >= first && v <= last;
}

}  // namespace

int CKadelRulPrmSet::ShowConfirm(const CString& text, int showNumber, int maximum, int minimum, int& number) {
  number = std::clamp(120, std::min(minimum, maximum), std::max(minimum, maximum));
  if (m_confirm && m_confirm->Run(text, showNumber, maximum, minimum, number) == 1) return 1;
  number = 120;
  return 0;
}

void CKadelRulPrmSet::Notice(const CString& text) {
  int number = 0;
  ShowConfirm(text, 0, 0, 0, number);
}

void CKadelRulPrmSet::UpdateDerivedValues() {
  choking.UpdateDerivedValues();
  stroke.UpdateDerivedValues();
  groove.UpdateDerivedValues();
  velocity.UpdateDerivedValues();
  vibrato.UpdateDerivedValues();
}

void CKadelRulPrmSet::TakeValues(const CKadelRulPrmSet& from) {
  beat = from.beat;
  velocity = from.velocity;
  groove = from.groove;
  hammer = from.hammer;
  choking = from.choking;
  vibrato = from.vibrato;
  init = from.init;
  fretNoise = from.fretNoise;
  analysis = from.analysis;
  stroke = from.stroke;
  filterEg = from.filterEg;
  freeSet = from.freeSet;
  fingering = from.fingering;
  tempo = from.tempo;
  pedal = from.pedal;
  strumTime = from.strumTime;
  brass = from.brass;
  freeSet2 = from.freeSet2;
  instrumentCategory = from.instrumentCategory;
  Link();
}

int CKadelRulPrmSet::Exchange(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << CString(text::kPrmVersion);
    Writer{ar}(instrumentCategory);
    for (CKadelRulPrm* g : std::initializer_list<CKadelRulPrm*>{&beat, &velocity, &groove, &hammer, &choking, &vibrato,
                                                                &fretNoise, &stroke, &filterEg, &freeSet, &fingering,
                                                                &tempo, &pedal, &strumTime, &freeSet2, &brass})
      g->Serialize(ar);
    return 1;
  }
  // The file is read into a copy, taken only when the whole file was read: a file that ends
  // early or is damaged changes nothing.
  // The copy is kept for the next load: a set is costly to construct, cheap to copy into.
  if (!m_next) m_next = std::make_unique<CKadelRulPrmSet>();
  CKadelRulPrmSet* next = m_next.get();
  next->TakeValues(*this);
  next->m_confirm = m_confirm;
  int result = 0;
  try {
    result = next->Read(ar);
  } catch (CException* e) {
    e->Delete();
    Notice(text::kLoadFailed);
    result = 0;
  }
  if (result) TakeValues(*next);
  UpdateDerivedValues();
  return result;
}

int CKadelRulPrmSet::Read(CArchive& ar) {
  CString version;
  ar >> version;
  int result = 0;
  if (version == text::kPrmVersion) {
    result = LoadVer2104(ar, version, text::kPrmVersion);
  } else if (version.str().compare(0, 2, "1.") == 0) {
    result = LoadVersion1(version, ar, text::kPrmVersion);
  } else {
    Notice(CString(text::kLoadFailedVer) + version);
  }
  if (!result) Notice(text::kLoadFailed);
  return result;
}

int CKadelRulPrmSet::LoadVersion1(const CString& version, CArchive& ar, const char*) {
  if (!ar.IsLoading()) return 0;
  int result = 0;
  if (Between(version, "1.000", "1.003")) {
    Notice(CString(text::kTooOldHead) + version + text::kTooOldTail);
  } else {
    Notice(CString(text::kLoadFailedVer) + version);
  }
  if (!result) Notice(text::kLoadFailed);
  return result;
}

int CKadelRulPrmSet::LoadVer2104(CArchive& ar, const CString&, const char*) {
  if (!ar.IsLoading()) return 1;
  Reader{ar}(instrumentCategory);
  beat.LoadVer2008(ar);
  velocity.LoadVer2089(ar);
  groove.LoadVer2089(ar);
  hammer.LoadVer1363(ar);
  choking.LoadVer2046(ar);
  vibrato.LoadVer2084(ar);
  fretNoise.LoadVer1105(ar);
  stroke.LoadVer2104(ar);
  filterEg.LoadVer1320(ar);
  freeSet.LoadVer1253(ar);
  fingering.LoadVer1345(ar);
  tempo.LoadVer2020(ar);
  pedal.LoadVer2070(ar);
  strumTime.LoadVer2001(ar);
  freeSet2.LoadVer1253(ar);
  brass.LoadVer2065(ar);
  return 1;
}
