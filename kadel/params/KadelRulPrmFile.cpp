// The parameter file: the version text, the instrument category and every group's record.
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "kadel/params/KadelRulPrm.h"
#include "kadel/params/PrmTexts.h"
#include "platform/afx/Exception.h"
#include "platform/afx/File.h"

namespace text = zep::kadel::prmtext;
using zep::kadel::prm::Reader;
using zep::kadel::prm::Writer;

namespace {

// A version text of the form d.ddd as the number dddd, or -1.
int Number(const CString& version) {
  const std::string& v = version.str();
  if (v.size() != 5 || v[1] != '.') return -1;
  int n = 0;
  for (size_t i : {0u, 2u, 3u, 4u}) {
    if (v[i] < '0' || v[i] > '9') return -1;
    n = n * 10 + (v[i] - '0');
  }
  return n;
}

bool Accepted(int n) {
  return (n >= 2000 && n <= 2103 && n != 2064) || (n >= 1100 && n <= 1115) || (n >= 1200 && n <= 1380);
}

// The reader of a group for file version n: the newest whose oldest version is at most n.
int ReaderFor(int n, std::initializer_list<int> oldestFirstNewest) {
  for (int start : oldestFirstNewest)
    if (n >= start) return start;
  return 0;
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
  fretNoise = from.fretNoise;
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
  CString version;
  try {
    ar >> version;
    // A file of the current version whose bytes hold every record whole is read straight into
    // the set: nothing in the read can fail then.
    if (version == text::kPrmVersion && HoldsCurrentLayout(ar)) {
      const int result = LoadVer2104(ar, version, text::kPrmVersion);
      UpdateDerivedValues();
      return result;
    }
  } catch (CException* e) {
    e->Delete();
    Notice(text::kLoadFailed);
    UpdateDerivedValues();
    return 0;
  }
  // Any other file is read with the set's values kept aside, and they come back when it ends
  // early or is damaged: a failed load changes nothing. The copy is kept for the next load: a
  // set is costly to construct, cheap to copy into.
  if (!m_saved) m_saved = std::make_unique<CKadelRulPrmSet>();
  m_saved->TakeValues(*this);
  int result = 0;
  try {
    result = Read(ar, version);
  } catch (CException* e) {
    e->Delete();
    Notice(text::kLoadFailed);
    result = 0;
  }
  if (!result) TakeValues(*m_saved);
  UpdateDerivedValues();
  return result;
}

namespace {

// The stored bytes of a group that holds no text: those of its layout, the same for any values.
size_t StoredSize(CObject& group) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  group.Serialize(ar);
  ar.Close();
  return static_cast<size_t>(file.GetLength());
}

}  // namespace

bool CKadelRulPrmSet::HoldsCurrentLayout(CArchive& ar) {
  // The current layout's runs of records without texts, around the three groups that hold
  // texts: the category to the choking group, the fret noise to the filter, the fingering to
  // the strings' timing, and the brass group.
  struct Runs {
    size_t toVibrato, toFreeSet, toFreeSet2, last;
  };
  static const Runs runs = [] {
    CKadelRulPrmSet set;
    return Runs{sizeof(LONG) + StoredSize(set.beat) + StoredSize(set.velocity) + StoredSize(set.groove) +
                    StoredSize(set.hammer) + StoredSize(set.choking),
                StoredSize(set.fretNoise) + StoredSize(set.stroke) + StoredSize(set.filterEg),
                StoredSize(set.fingering) + StoredSize(set.tempo) + StoredSize(set.pedal) + StoredSize(set.strumTime),
                StoredSize(set.brass)};
  }();
  // The rest of the file where it lies, when the archive holds it all in its buffer; a file read
  // piece by piece is not measured.
  const ULONGLONG left = ar.GetBytesLeft();
  if (left > 0xFFFFFFFFull) return false;
  const BYTE* at = ar.PeekBuffered(static_cast<UINT>(left));
  if (!at) return false;
  zep::kadel::prm::Measure::Span span{at, at + left};
  const zep::kadel::prm::Measure m{span};
  m.Take(runs.toVibrato);
  vibrato.MeasureVer2084(m);
  m.Take(runs.toFreeSet);
  freeSet.MeasureVer1253(m);
  m.Take(runs.toFreeSet2);
  freeSet2.MeasureVer1253(m);
  m.Take(runs.last);
  return span.fits;
}

int CKadelRulPrmSet::Read(CArchive& ar, const CString& version) {
  int result = 0;
  if (version == text::kPrmVersion) {
    result = LoadVer2104(ar, version, text::kPrmVersion);
  } else if (version.str().compare(0, 2, "2.") == 0 && Accepted(Number(version))) {
    result = LoadConverted(ar, version, text::kPrmVersion);
  } else if (version.str().compare(0, 2, "1.") == 0) {
    result = LoadVersion1(version, ar, text::kPrmVersion);
  } else {
    Notice(CString(text::kLoadFailedVer) + version);
  }
  if (!result) Notice(text::kLoadFailed);
  return result;
}

int CKadelRulPrmSet::LoadVersion1(const CString& version, CArchive& ar, const char* currentVersion) {
  if (!ar.IsLoading()) return 0;
  int result = 0;
  const int n = Number(version);
  if (Accepted(n)) {
    result = LoadConverted(ar, version, currentVersion);
  } else if (n >= 1000 && n <= 1003) {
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

int CKadelRulPrmSet::LoadConverted(CArchive& ar, const CString& version, const char* currentVersion) {
  const int n = Number(version);
  CString notice = CString("[") + version + text::kConvertTo + currentVersion + text::kConvertTail;
  int entered = 0;
  if (n >= 1201 && n <= 1205)
    ShowConfirm(notice + text::kAskCutAlt, 5, 960, 80, entered);
  else if (n >= 1100 && n <= 1114)
    ShowConfirm(notice + text::kAskTempo, 5, 300, 10, entered);
  else
    Notice(notice);
  if (!ar.IsLoading()) return 1;

  if (n >= 2000) Reader{ar}(instrumentCategory);
  auto readBeat = [&] {
    switch (ReaderFor(n, {2008, 2004, 1366, 1348, 1322, 1320})) {
      case 2008: beat.LoadVer2008(ar); break;
      case 2004: beat.LoadVer2004(ar); break;
      case 1366: beat.LoadVer1366(ar); break;
      case 1348: beat.LoadVer1348(ar); break;
      case 1322: beat.LoadVer1322(ar); break;
      default: beat.LoadVer1320(ar); break;
    }
  };
  if (n >= 2102) readBeat();

  using V = CKadelRulPrmVelo;
  static const std::pair<int, void (V::*)(CArchive&)> velocityReaders[] = {
      {2089, &V::LoadVer2089}, {2084, &V::LoadVer2084}, {2083, &V::LoadVer2083}, {2052, &V::LoadVer2052},
      {2049, &V::LoadVer2049}, {2048, &V::LoadVer2048}, {2034, &V::LoadVer2034}, {2029, &V::LoadVer2029},
      {2022, &V::LoadVer2022}, {2021, &V::LoadVer2021}, {2020, &V::LoadVer2020}, {2019, &V::LoadVer2019},
      {2011, &V::LoadVer2011}, {2010, &V::LoadVer2010}, {2005, &V::LoadVer2005}, {1377, &V::LoadVer1378},
      {1372, &V::LoadVer1372}, {1363, &V::LoadVer1363}, {1362, &V::LoadVer1362}, {1320, &V::LoadVer1320},
      {1318, &V::LoadVer1318}, {1313, &V::LoadVer1313}, {1295, &V::LoadVer1295}, {1290, &V::LoadVer1290},
      {1289, &V::LoadVer1289}, {1288, &V::LoadVer1288}, {1285, &V::LoadVer1285}, {1278, &V::LoadVer1278},
      {1223, &V::LoadVer1223}, {1215, &V::LoadVer1215}, {1200, &V::LoadVer1200}, {1102, &V::LoadVer1102},
      {1101, &V::LoadVer1101}, {1100, &V::LoadVer1100}};
  for (const auto& [start, read] : velocityReaders)
    if (n >= start) {
      (velocity.*read)(ar);
      break;
    }
  groove.LoadLayout(ar, ReaderFor(n, {2089, 2084, 2078, 2066, 2060, 2045, 2027, 2020, 2014, 2013, 1363, 1320, 1293, 1252,
                                      1232, 1221, 1200, 1101, 1100}));
  hammer.LoadLayout(ar, ReaderFor(n, {1363, 1346, 1327, 1320, 1245, 1200, 1100}));

  using C = CKadelRulPrmChoking;
  static const std::pair<int, void (C::*)(CArchive&)> chokingReaders[] = {
      {2046, &C::LoadVer2046}, {2032, &C::LoadVer2032}, {2030, &C::LoadVer2030}, {2022, &C::LoadVer2022},
      {2020, &C::LoadVer2020}, {2009, &C::LoadVer2009}, {1349, &C::LoadVer1349}, {1348, &C::LoadVer1348},
      {1346, &C::LoadVer1346}, {1341, &C::LoadVer1341}, {1329, &C::LoadVer1329}, {1320, &C::LoadVer1320},
      {1284, &C::LoadVer1284}, {1283, &C::LoadVer1283}, {1266, &C::LoadVer1266}, {1241, &C::LoadVer1241},
      {1237, &C::LoadVer1237}, {1212, &C::LoadVer1212}, {1207, &C::LoadVer1207}, {1200, &C::LoadVer1200},
      {1102, &C::LoadVer1102}, {1100, &C::LoadVer1100}};
  static const std::pair<int, void (C::*)(CArchive&)> secondParts[] = {
      {2020, &C::LoadPart2Ver2020}, {1350, &C::LoadPart2Ver1350}, {1320, &C::LoadPart2Ver1320},
      {1237, &C::LoadPart2Ver1237}, {1236, &C::LoadPart2Ver1236}, {1209, &C::LoadPart2Ver1209},
      {1200, &C::LoadPart2Ver1200}, {1100, &C::LoadPart2Ver1100}};
  for (const auto& [start, read] : chokingReaders)
    if (n >= start) {
      (choking.*read)(ar);
      break;
    }
  const bool tempoPrompt = n >= 1100 && n <= 1114;
  vibrato.LoadLayout(ar,
                     ReaderFor(n, {2084, 2067, 2022, 2020, 1376, 1347, 1342, 1338, 1335, 1320, 1274, 1262, 1258, 1228,
                                   1217, 1115, 1112, 1109, 1106, 1100}),
                     tempoPrompt ? entered : 0);
  if (n <= 2021)
    for (const auto& [start, read] : secondParts)
      if (n >= start) {
        (choking.*read)(ar);
        break;
      }
  // Files without the fret-noise group switch both noises off.
  fretNoise.LoadLayout(ar, n >= 1104 ? ReaderFor(n, {1105, 1104}) : 1100);
  if (n >= 1201) {
    stroke.LoadLayout(ar,
                      ReaderFor(n, {2104, 2089, 2084, 2051, 2046, 2043, 2041, 2022, 2020, 2018, 1379, 1378, 1374, 1364,
                                    1357, 1344, 1328, 1327, 1324, 1320, 1312, 1310, 1306, 1304, 1302, 1301, 1297, 1296,
                                    1273, 1269, 1266, 1263, 1260, 1259, 1257, 1244, 1234, 1227, 1225, 1219, 1213, 1206,
                                    1201}),
                      n <= 1205 ? entered : 0);
  } else {
    stroke.SetMode(0);
  }
  if (n >= 1206) filterEg.LoadLayout(ar, ReaderFor(n, {1320, 1206}));
  if (n >= 1253)
    freeSet.LoadVer1253(ar);
  else if (n >= 1251)
    freeSet.LoadVer1251(ar);
  if (n >= 1275) fingering.LoadLayout(ar, ReaderFor(n, {1345, 1320, 1303, 1291, 1281, 1279, 1275}));
  if (n >= 1320 && n <= 2101) readBeat();
  if (n >= 1321) tempo.LoadLayout(ar, ReaderFor(n, {2020, 2001, 1321}));
  if (n >= 2001) {
    pedal.LoadLayout(ar, ReaderFor(n, {2070, 2001}));
    strumTime.LoadLayout(ar, 2001);
  }
  if (n >= 2047) freeSet2.LoadVer1253(ar);
  if (n >= 2065) brass.LoadVer2065(ar);

  // What the layout lacks, oldest first; each completion serves the files up to its version.
  if (n <= 1200) stroke.LoadLayout(ar, 1100);
  if (n <= 1205) filterEg.LoadLayout(ar, 1100);
  if (n <= 1319) beat.LoadVer1100(ar);
  if (n <= 1320) tempo.LoadLayout(ar, 1100);
  if (n <= 2000) {
    pedal.LoadLayout(ar, 1100);
    strumTime.LoadLayout(ar, 1100);
  }
  // Only files of 1.363 to 2.045 kept the interval limit with the hammer-on values: the older
  // ones read the beat group's own limit, which the move would overwrite with a stale value.
  if (n >= 1363 && n <= 2045) hammer.MoveValueToBeatPrm();
  return 1;
}
