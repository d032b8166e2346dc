/*
 * Resets the shared beat values, stores them in the newest layout and reads that layout as well as
 * the older ones. Storing and reading share one tolerance list, so its order is part of the
 * format. A field that a layout lacks is either set by its reader or keeps the value it had
 * before.
 */
#include "kadel/params/KadelRulPrmBeat.h"

using zep::kadel::prm::Reader;
using zep::kadel::prm::Writer;

void CKadelRulPrmBeat::SetDefault() {
  Clear();
  mode = 1;
  chordTolerance = 0.04;
  harmonyTolerance = 0.41;
  onBeatTolerance = 0.02;
  arpPeriodTolerance = 0.07;
  intervalLimit = 2.0;
  gapLimit = 0.13;
  restRatio = 0.25;
  phraseRatio = 0.5;
  lengthTolerance = 0.1;
  tempoFactor = 1.0;
  fastLimit = 0.33;
  tripleMeterSwitch = 1;
  autoGridTime = 0;
  gridTime = 480;
  sortByGen = 0;
  constantGap = 4.0;
}

void CKadelRulPrmBeat::Serialize(CArchive& ar) {
  if (!ar.IsStoring()) return;
  const Writer w{ar};
  w(mode);
  Tolerances(w);
  w.All(tempoFactor, fastLimit, tripleMeterSwitch, autoGridTime, gridTime, constantGap);
}

void CKadelRulPrmBeat::LoadVer2008(CArchive& ar) {
  if (!ar.IsLoading()) return;
  const Reader r{ar};
  r(mode);
  Tolerances(r);
  r.All(tempoFactor, fastLimit, tripleMeterSwitch, autoGridTime, gridTime, constantGap);
}

void CKadelRulPrmBeat::LoadVer2004(CArchive& ar) {
  if (!ar.IsLoading()) return;
  const Reader r{ar};
  // The old value lies between mode and the tolerances, so skipping it would shift all later
  // fields by four bytes. constantGap is not in this layout and stays unchanged.
  r.All(mode, legacyValue);
  Tolerances(r);
  r.All(tempoFactor, fastLimit, tripleMeterSwitch, autoGridTime, gridTime);
}

// Files before 2.004 found the grid time from meter and tempo.
void CKadelRulPrmBeat::OldGridTime() {
  autoGridTime = 1;
  gridTime = 480;
}

void CKadelRulPrmBeat::LoadVer1366(CArchive& ar) {
  if (!ar.IsLoading()) return;
  const Reader r{ar};
  r.All(mode, legacyValue);
  Tolerances(r);
  r.All(tempoFactor, fastLimit, tripleMeterSwitch);
  OldGridTime();
}

void CKadelRulPrmBeat::LoadVer1348(CArchive& ar) {
  if (!ar.IsLoading()) return;
  const Reader r{ar};
  r.All(mode, legacyValue);
  Tolerances(r);
  r.All(tempoFactor, fastLimit);
  tripleMeterSwitch = 1;
  OldGridTime();
}

void CKadelRulPrmBeat::LoadVer1322(CArchive& ar) {
  if (!ar.IsLoading()) return;
  const Reader r{ar};
  r.All(mode, legacyValue);
  Tolerances(r);
  // The record ends with the tolerances; fastLimit is neither read nor set.
  tempoFactor = 1.0;
  tripleMeterSwitch = 1;
  OldGridTime();
}

void CKadelRulPrmBeat::LoadVer1320(CArchive& ar) {
  if (!ar.IsLoading()) return;
  int32_t discarded = 0;
  // Takes the record's four bytes, so that the archive stands behind them, before the defaults are
  // set.
  Reader{ar}(discarded);
  LoadVer1100(ar);
}

void CKadelRulPrmBeat::LoadVer1100(CArchive& ar) {
  if (!ar.IsLoading()) return;
  SetDefault();
  tempoFactor = 1.0;
  tripleMeterSwitch = 1;
  // Must follow SetDefault, which sets autoGridTime to 0; here it becomes 1.
  OldGridTime();
}
