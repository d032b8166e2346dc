// The velocity group's records of older parameter files: one reader per layout, then the chain
// of steps that brings the values read to the current form, one layout change after another.
#include <cstdint>

#include "kadel/params/KadelRulPrmVelo.h"

using zep::kadel::prm::Reader;
using zep::kadel::prm::Scaled;

// How a layout differs from the current one, block by block (the blocks of the current record).
struct CKadelRulPrmVeloLayout {
  // The initial values describe the current layout, so a default Layout needs no changes and Of
  // only has to state what differs in older ones.
  int pages = 5;         // block 21: all five page switches, two, or none
  int offered = 3;       // block 1: current, with onOffBeatOffered, three dropped words, none
  bool pattern = true;   // block 19
  int filter = 3;        // block 10: current, 2.048 form, older form with the random rate
  bool random = true;    // block 18
  int depths = 4;        // block 20: 4 current, 6 with the harmony top and base depths, 3 the 2.021 form, 0 none
  int creDim = 2;        // block 7: current, with creOldValue, ending after creDimCenter
  bool norm = true;      // block 17
  bool longNote = true;  // block 16
  bool ticks = false;    // blocks 5 and 6 with their tick values, block 14 short
  bool notOnlyFirst = true, grpTime = true, beat2On = false, synco = true;  // block 3
  bool offBeat = true;   // block 4
  bool mean = true;      // block 15
  bool setReals = false; // a real after every switch
  // Blocks 11 and 12 come and go together: a value of 10 leaves out both the harmony top and the
  // harmony melody fields.
  int last = 21;         // the last block of blocks 7 to 14 the layout holds (6: none)
  bool melo3 = true;     // block 12 with its third stage
};

namespace {
using Layout = CKadelRulPrmVeloLayout;

// The span of one harmony amount: its distance from 0.
double Span(int8_t amount) { return amount < 0 ? -static_cast<double>(amount) : static_cast<double>(amount); }
}  // namespace

// Reads the fields in file order and leaves those the layout lacks untouched; the conversion steps
// that follow give values to fields that need one. Each test must match the file exactly, since
// one field too many or too few shifts everything read after it.
void CKadelRulPrmVelo::ReadLayout(CArchive& ar, const CKadelRulPrmVeloLayout& l) {
  const Reader r{ar};
  // Targets for values that are read only to move the archive past them.
  double dropped = 0;
  int32_t droppedWord = 0;
  // Reads a section switch and, in layouts with setReals, the real stored behind it, which is
  // thrown away.
  auto sw = [&](int32_t& on) {
    r(on);
    if (l.setReals) r(dropped);
  };
  if (l.offered == 3)
    r.All(stressOffered, creDimOffered, creDim2Offered, creAreaOffered, harmoTopOffered, harmoMeloOffered,
          harmoBaseOffered, harmonyOffered);
  else if (l.offered == 2)
    r.All(stressOffered, onOffBeatOffered, creDimOffered, creDim2Offered, creAreaOffered, harmoTopOffered,
          harmoMeloOffered, harmoBaseOffered);
  else if (l.offered == 1)
    r.All(droppedWord, droppedWord, droppedWord);
  sw(offsetOn);
  r(offsetAmount);
  sw(strongBeatStressOn);
  r.All(strongBeat1Amount, strongBeat1Number);
  if (l.synco) r(syncoWhenNextEmpty);
  if (l.grpTime) r(grpTimeMode);
  if (l.notOnlyFirst) r(notOnlyFirstInBeat);
  if (l.beat2On) sw(strongBeat2On);
  r.All(strongBeat2Amount, strongBeat2Number);
  sw(otherBeatOn);
  r(otherBeatAmount);
  sw(onOffBeatStressOn);
  // onOffBeatValue and offTickValue are read in every layout, and the current record holds them
  // too.
  r.All(onOffBeatValue, onBeatAmount);
  if (l.synco) r(onBeatSyncoWhenNextEmpty);
  if (l.offBeat) r(offBeatAmount);
  sw(offTickOn);
  r.All(offTickValue, offTickAmount);
  sw(shortNoteOn);
  // Older layouts hold the short note limit in ticks, the later ones as a ratio, never both.
  // ConvVer1378 turns the ticks into the ratio.
  if (l.ticks) r(shortNoteTicks);
  r(shortNoteAmount);
  if (!l.ticks) r(shortNoteRatio);
  sw(phraseEndOn);
  if (l.ticks) r(phraseEndValue);
  r(phraseEndAmount);
  if (!l.ticks) r.All(phraseEndFactor, phraseEndKeyGap);
  if (l.last >= 7) {
    sw(creDimOn);
    r.All(creDimLength, creDimEnds, creDimCenter);
    if (l.creDim == 2) r(periodShift);
    if (l.creDim == 1) r(creOldValue);
  }
  if (l.last >= 8) {
    sw(creDim2On);
    r.All(creDim2Length, creDim2Ends, creDim2Center);
  }
  if (l.last >= 9) {
    sw(bibiriOn);
    r.All(bibiriMinVelo, bibiriCents);
  }
  if (l.last >= 10) {
    sw(veloFilterOn);
    r(openVelo);
    if (l.filter == 3) r.All(brightnessRate, hpfRate);
    if (l.filter == 2) r.All(filterDivisor, hpfAmount);
    if (l.filter == 1) r.All(filterDivisor, oldRandomRate, hpfAmount);
  }
  if (l.last >= 12) {
    sw(harmoTopOn);
    r(harmoTopAmount);
    sw(harmoMeloOn);
    r.All(harmoMeloStage2, harmoMeloFactor8);
    if (l.melo3) r.All(harmoMeloStage3, harmoMeloFactor10);
  }
  if (l.last >= 13) {
    sw(creAreaOn);
    r.All(creAreaStart, creAreaEnd);
  }
  if (l.last >= 14) {
    sw(harmoBaseOn);
    r.All(harmoBaseAmount, baseMeloFactor10, baseMeloStage2, baseMeloFactor8);
    // Layouts with ticks hold no baseMeloStage1; ConvVer1378 fills it from harmoBaseAmount.
    if (!l.ticks) r(baseMeloStage1);
  }
  // Read without sw, because Of clears mean before it sets setReals, so no layout has both.
  if (l.mean) r(veloMeanOn);
  if (l.longNote) r.All(longNoteOn, longNoteAmount, longNoteRatio);
  if (l.norm) r.All(normVeloOn, normMode, normMax, normMin);
  if (l.random) r.All(randomOn, randomRate);
  if (l.pattern)
    r.All(measureStressOn, patternFirst, patternEnd, patternSyncoWhenNextEmpty, patternNotOnlyFirst, patternAmounts,
          patternOtherAmount);
  if (l.depths == 4) r.All(stressDepth, harmonyDepth, creDimDepth, creDim2Depth);
  if (l.depths == 6) r.All(stressDepth, harmoTopDepth, harmoBaseDepth, harmonyDepth, creDimDepth, creDim2Depth);
  if (l.depths == 3) {
    // This form has no creDimDepth or creDim2Depth, so they are set to their full ranges here.
    // That works only because the amounts behind the ranges have been read above.
    UpdateDerivedValues();
    ResetDepths();
    r.All(stressDepth, harmoTopDepth, harmoBaseDepth, harmonyDepth);
  }
  if (l.pages == 5) r.All(stressPageOn, harmonyPageOn, creDimPageOn, creDim2PageOn, creAreaPageOn);
  if (l.pages == 2) r.All(stressPageOn, harmonyPageOn);
}

namespace {

// The layouts, newest first; each row changes the one above it.
Layout Of(int version) {
  // Starts from the current layout and applies changes until a row's threshold is at or below the
  // version, so the changes add up. For 2034 this gives no pages, offered 2, no pattern, filter 1
  // and no random block, with depths still 4. The thresholds must stay in falling order, or a
  // version would return before it has all its changes.
  Layout l;
  if (version >= 2089) return l;
  l.pages = 2;
  if (version >= 2084) return l;
  l.pages = 0;
  l.offered = 2;
  if (version >= 2052) return l;
  l.pattern = false;
  if (version >= 2049) return l;
  l.filter = 2;
  if (version >= 2048) return l;
  l.filter = 1;
  l.random = false;
  if (version >= 2034) return l;
  // Going back in time, depths runs 4, 6, 3, 0, so this value is replaced further down for files
  // before 2022.
  l.depths = 6;
  if (version >= 2029) return l;
  l.creDim = 1;
  if (version >= 2022) return l;
  l.creDim = 0;
  l.depths = 3;
  if (version >= 2021) return l;
  l.depths = 0;
  if (version >= 2020) return l;
  l.offered = 1;
  if (version >= 2019) return l;
  l.offered = 0;
  if (version >= 2011) return l;
  l.norm = false;
  if (version >= 2010) return l;
  l.longNote = false;
  if (version >= 2005) return l;
  // From here back, a group of fields changes at once: tick values in the short note and phrase
  // end blocks, and a shorter harmony base block.
  l.ticks = true;
  if (version >= 1377) return l;
  l.notOnlyFirst = false;
  if (version >= 1372) return l;
  l.grpTime = false;
  if (version >= 1363) return l;
  l.beat2On = true;
  if (version >= 1362) return l;
  l.mean = false;
  if (version >= 1320) return l;
  l.setReals = true;
  if (version >= 1318) return l;
  l.offBeat = false;
  if (version >= 1313) return l;
  l.synco = false;
  if (version >= 1295) return l;
  l.last = 13;
  if (version >= 1290) return l;
  l.last = 12;
  if (version >= 1289) return l;
  l.melo3 = false;
  if (version >= 1288) return l;
  l.last = 10;
  if (version >= 1285) return l;
  l.last = 9;
  if (version >= 1278) return l;
  l.last = 8;
  if (version >= 1223) return l;
  l.last = 7;
  if (version >= 1215) return l;
  // With 6, none of the optional blocks 7 to 14 is read; the record ends with the phrase end
  // values.
  l.last = 6;
  return l;
}

}  // namespace

// A reader: the layout of its versions, then its first step.
#define ZEP_VELO_READER(version, step, after)  \
  void CKadelRulPrmVelo::LoadVer##version(CArchive& ar) { \
    if (!ar.IsLoading()) return;                \
    const Layout l = Of(version);               \
    ReadLayout(ar, l);                         \
    after;                                      \
    ConvVer##step();                            \
  }

// Each line defines one LoadVer method that reads with Of(version) and then enters the chain at
// ConvVer followed by the second argument. That step is usually the version itself, but 1363
// enters at 1362 and 1320 at 1318. The third argument runs between the reading and the chain; for
// 1320 and 1285 it switches the buzz note off, whatever the file holds.
ZEP_VELO_READER(2084, 2084, )
ZEP_VELO_READER(2083, 2083, )
ZEP_VELO_READER(2052, 2052, )
ZEP_VELO_READER(2049, 2049, )
ZEP_VELO_READER(2048, 2048, )
ZEP_VELO_READER(2034, 2034, )
ZEP_VELO_READER(2029, 2029, )
ZEP_VELO_READER(2022, 2022, )
ZEP_VELO_READER(2021, 2021, )
ZEP_VELO_READER(2020, 2020, )
ZEP_VELO_READER(2019, 2019, )
ZEP_VELO_READER(2011, 2011, )
ZEP_VELO_READER(2010, 2010, )
ZEP_VELO_READER(2005, 2005, )
ZEP_VELO_READER(1378, 1378, )
ZEP_VELO_READER(1372, 1372, )
ZEP_VELO_READER(1363, 1362, )
ZEP_VELO_READER(1362, 1362, )
ZEP_VELO_READER(1320, 1318, bibiriOn = 0)
ZEP_VELO_READER(1318, 1318, )
ZEP_VELO_READER(1313, 1313, )
ZEP_VELO_READER(1295, 1295, )
ZEP_VELO_READER(1290, 1290, )
ZEP_VELO_READER(1289, 1289, )
ZEP_VELO_READER(1288, 1288, )
ZEP_VELO_READER(1285, 1285, bibiriOn = 0)
ZEP_VELO_READER(1278, 1278, )
ZEP_VELO_READER(1223, 1223, )
ZEP_VELO_READER(1215, 1215, )
ZEP_VELO_READER(1200, 1200, )
#undef ZEP_VELO_READER

// The entry form of 1.100 to 1.115: each entry has its switch, a set number and name and a
// real, then its values; entries of sets that later files do not have are dropped.
void CKadelRulPrmVelo::LoadEntries(CArchive& ar, int droppedAfterOffset, bool droppedAtEnd, bool beatNumbers) {
  const Reader r{ar};
  // Reads the start of an entry and keeps only its switch; number, name and real are read in this
  // order just to get past them.
  auto head = [&](int32_t& on) {
    int32_t number = 0;
    CString name;
    double real = 0;
    r(on);
    r(number);
    ar >> name;
    r(real);
  };
  int32_t dropped = 0;
  head(offsetOn);
  r(offsetAmount);
  // The dropped entries consist of a head alone, without values, so the count passed in has to be
  // exact for the strong beat entry to be found.
  for (int i = 0; i < droppedAfterOffset; ++i) head(dropped);
  head(strongBeatStressOn);
  r(strongBeat1Amount);
  head(strongBeat2On);
  r(strongBeat2Amount);
  head(otherBeatOn);
  r(otherBeatAmount);
  head(onOffBeatStressOn);
  r.All(onOffBeatValue, onBeatAmount);
  head(offTickOn);
  r.All(offTickValue, offTickAmount);
  head(shortNoteOn);
  r.All(shortNoteTicks, shortNoteAmount);
  head(phraseEndOn);
  r.All(phraseEndValue, phraseEndAmount);
  if (droppedAtEnd) head(dropped);
  // This form stores no beat numbers. The caller asks for 1 and 3 to be set, or leaves the numbers
  // the object already has.
  if (beatNumbers) {
    strongBeat1Number = 1;
    strongBeat2Number = 3;
  }
  // The entries hold nothing of blocks 7 to 14, just like the 1200 layout, so the chain is entered
  // at the same step.
  ConvVer1200();
}

void CKadelRulPrmVelo::LoadVer1102(CArchive& ar) {
  if (ar.IsLoading()) LoadEntries(ar, 13, true, true);
}

void CKadelRulPrmVelo::LoadVer1101(CArchive& ar) {
  if (ar.IsLoading()) LoadEntries(ar, 13, false, false);
}

void CKadelRulPrmVelo::LoadVer1100(CArchive& ar) {
  if (ar.IsLoading()) LoadEntries(ar, 14, false, false);
}

void CKadelRulPrmVelo::ConvVer1200() {
  creDimOn = 0;
  creDimLength = 2;
  creDimEnds = -16;
  creDimCenter = 32;
  ConvVer1215();
}

void CKadelRulPrmVelo::ConvVer1215() {
  creDim2On = 0;
  // Lengths up to this layout are in units 1920 times finer: 19200 becomes 10, with any remainder
  // dropped. The division is unsigned, so a negative length would turn into a large positive one.
  // Later layouts enter the chain below this step and must not be divided again.
  creDimLength = static_cast<int32_t>(static_cast<uint32_t>(creDimLength) / 1920u);
  creDim2Length = 16;
  creDim2Ends = -16;
  creDim2Center = 16;
  ConvVer1223();
}

void CKadelRulPrmVelo::ConvVer1223() {
  bibiriOn = 0;
  ConvVer1278();
}

void CKadelRulPrmVelo::ConvVer1278() {
  // Switching the filter off here also makes ConvVer2034 switch the random change off, as that
  // step goes by veloFilterOn.
  veloFilterOn = 0;
  ConvVer1285();
}

void CKadelRulPrmVelo::ConvVer1285() {
  harmoTopOn = 0;
  harmoMeloOn = 0;
  ConvVer1288();
}

void CKadelRulPrmVelo::ConvVer1288() {
  // A third stage of 0 does not widen harmonyRange either, since 0 is already among the values
  // UpdateDerivedValues compares.
  harmoMeloFactor10 = 0.0;
  harmoMeloStage3 = 0;
  ConvVer1289();
}

void CKadelRulPrmVelo::ConvVer1289() {
  creAreaOn = 0;
  ConvVer1290();
}

void CKadelRulPrmVelo::ConvVer1290() {
  harmoBaseOn = 0;
  ConvVer1295();
}

void CKadelRulPrmVelo::ConvVer1295() {
  // Older files get 1 here, unlike SetDefault, which uses 0. ConvVer2049 then copies
  // syncoWhenNextEmpty to the measure pattern.
  syncoWhenNextEmpty = 1;
  onBeatSyncoWhenNextEmpty = 1;
  ConvVer1313();
}

void CKadelRulPrmVelo::ConvVer1313() {
  offBeatAmount = 0;
  ConvVer1318();
}

void CKadelRulPrmVelo::ConvVer1318() {
  veloMeanOn = 0;
  ConvVer1362();
}

void CKadelRulPrmVelo::ConvVer1362() {
  grpTimeMode = 0;
  ConvVer1372();
}

void CKadelRulPrmVelo::ConvVer1372() {
  // Also differs from the default of 0, and also reaches the pattern through ConvVer2049, as
  // patternNotOnlyFirst.
  notOnlyFirstInBeat = 1;
  ConvVer1378();
}

void CKadelRulPrmVelo::ConvVer1378() {
  phraseEndFactor = 1.0;
  phraseEndKeyGap = 17;
  // The single base amount of these layouts becomes the first stage, and the base amount itself
  // starts at 0. The copy has to come before the clearing: 12 gives stage 12 and amount 0.
  baseMeloStage1 = harmoBaseAmount;
  harmoBaseAmount = 0;
  // 480 ticks make a ratio of 1, so 240 gives 0.5.
  shortNoteRatio = static_cast<uint32_t>(shortNoteTicks) * (1.0 / 480);
  ConvVer2005();
}

void CKadelRulPrmVelo::ConvVer2005() {
  longNoteOn = 0;
  ConvVer2010();
}

void CKadelRulPrmVelo::ConvVer2010() {
  normVeloOn = 1;
  // Mode 1 for converted files, where SetDefault chooses 0.
  normMode = 1;
  normMax = 127;
  normMin = 1;
  ConvVer2019();
}

// Nothing has to be converted for this layout; the step only gives its reader a place to enter the
// chain.
void CKadelRulPrmVelo::ConvVer2011() { ConvVer2019(); }

void CKadelRulPrmVelo::ConvVer2019() {
  // Takes the flags from the switches as the file has them. This has to happen before ConvVer2049,
  // which clears the strong beat and on/off-beat switches.
  stressOffered = strongBeatStressOn;
  onOffBeatOffered = onOffBeatStressOn;
  creDimOffered = creDimOn;
  creDim2Offered = creDim2On;
  creAreaOffered = creAreaOn;
  harmoTopOffered = harmoTopOn;
  harmoMeloOffered = harmoMeloOn;
  harmoBaseOffered = harmoBaseOn;
  ConvVer2020();
}

// Layouts before 2.021 hold no harmony top and base depths: they stand at their amounts' spans,
// so the 2.029 scaling keeps those amounts as the file has them.
void CKadelRulPrmVelo::ConvVer2020() {
  UpdateDerivedValues();
  ResetDepths();
  // ResetDepths does not cover these two, so they are set by hand. An amount of -12 gets depth 12,
  // and ConvVer2029 then divides 12 by 12 and keeps -12.
  harmoTopDepth = Span(harmoTopAmount);
  harmoBaseDepth = Span(harmoBaseAmount);
  ConvVer2021();
}

void CKadelRulPrmVelo::ConvVer2021() {
  creOldValue = 0.0;
  UpdateDerivedValues();
  // harmoTopDepth and harmoBaseDepth are not touched here, so the values read or set earlier still
  // reach ConvVer2029.
  ResetDepths();
  ConvVer2022();
}

void CKadelRulPrmVelo::ConvVer2022() {
  periodShift = 0;
  ConvVer2029();
}

// The harmony top and base depths scaled their amounts: the span of one amount is its distance
// from 0 (nothing else gives those spans a value).
void CKadelRulPrmVelo::ConvVer2029() {
  // The ranges must be taken before the amounts change. An amount of 16 with a depth of 8 has
  // range 16 and is scaled by 0.5. Once the depth is worked into the amount, later layouts need no
  // depth for it.
  harmoTopRange = Span(harmoTopAmount);
  harmoBaseRange = Span(harmoBaseAmount);
  harmoTopAmount = static_cast<int8_t>(Scaled(harmoTopAmount, zep::kadel::prm::Ratio(harmoTopDepth, harmoTopRange)));
  harmoBaseAmount = static_cast<int8_t>(Scaled(harmoBaseAmount, zep::kadel::prm::Ratio(harmoBaseDepth, harmoBaseRange)));
  ConvVer2034();
}

void CKadelRulPrmVelo::ConvVer2034() {
  // These layouts keep the random rate inside the filter block, so the filter switch decides
  // whether there is a random change. Only the low byte of the old rate is kept: 300 becomes 44.
  // With the filter off, randomRate is left as it is.
  if (veloFilterOn) {
    randomOn = 1;
    randomRate = static_cast<int8_t>(static_cast<uint8_t>(oldRandomRate & 0xFF));
  } else {
    randomOn = 0;
  }
  ConvVer2048();
}

// A divisor of 0 gave no rate at all: the rates keep their defaults.
void CKadelRulPrmVelo::ConvVer2048() {
  if (filterDivisor == 0) {
    brightnessRate = 0.25;
    hpfRate = 0.25;
  } else {
    // A divisor of 4 with hpfAmount 2 gives a brightness rate of 0.25 and an hpf rate of 0.5.
    brightnessRate = 1.0 / filterDivisor;
    hpfRate = static_cast<double>(hpfAmount) / filterDivisor;
  }
  ConvVer2049();
}

// Moves the strong beat and on/off-beat stresses into the measure pattern. The pattern has two
// entries per beat, the even index for the beat and the odd one for its second half, so beat n
// sits at 2 * (n - 1). Both old switches end up off, which keeps a stress from being applied a
// second time beside the pattern.
void CKadelRulPrmVelo::ConvVer2049() {
  patternSyncoWhenNextEmpty = syncoWhenNextEmpty;
  patternNotOnlyFirst = notOnlyFirstInBeat;
  measureStressOn = 0;
  if (onOffBeatStressOn) {
    patternOtherAmount = offTickAmount;
    onOffBeatStressOn = 0;
    measureStressOn = 1;
  } else {
    // With the on/off-beat stress off its amounts must not count, yet the sums below add
    // onBeatAmount in any case, so it is cleared first.
    onBeatAmount = 0;
    offBeatAmount = 0;
  }
  if (strongBeatStressOn) {
    for (int16_t& a : patternAmounts) a = otherBeatAmount;
    // Numbers outside 1 to 6 would index past the twelve entries and are skipped. Beat 1 is
    // written after beat 2, so it wins if both have the same number. With onBeatAmount 16, number
    // 3 and amount 2 put 18 at index 4; number 1 and amount 8 put 24 at index 0.
    if (strongBeat2Number >= 1 && strongBeat2Number <= 6)
      patternAmounts[2 * (strongBeat2Number - 1)] = static_cast<int16_t>(onBeatAmount + strongBeat2Amount);
    if (strongBeat1Number >= 1 && strongBeat1Number <= 6)
      patternAmounts[2 * (strongBeat1Number - 1)] = static_cast<int16_t>(onBeatAmount + strongBeat1Amount);
    strongBeatStressOn = 0;
    measureStressOn = 1;
  }
  // Has to come after the strong beat part, whose fill also writes the odd entries.
  for (int i = 1; i < 12; i += 2) patternAmounts[i] = offBeatAmount;
  ConvVer2052();
}

void CKadelRulPrmVelo::ConvVer2052() {
  // Turns limits counted in beats into positions counted in half beats, from 1 and inclusive. The
  // first limit moves to the start of its beat and the last to the end of its beat: beats 2 to 4
  // become positions 3 to 8.
  patternFirst = static_cast<int8_t>(2 * patternFirst - 1);
  patternEnd = static_cast<int8_t>(2 * patternEnd);
  ConvVer2083();
}

void CKadelRulPrmVelo::ConvVer2083() {
  // Layouts before 2084 hold no page switches, so a page is on when one of its sections is. This
  // relies on ConvVer2049 having settled the stress switches for the files that need it.
  stressPageOn = measureStressOn | onOffBeatStressOn | strongBeatStressOn;
  harmonyPageOn = harmoBaseOn | harmoMeloOn | harmoTopOn;
  harmonyOffered = harmonyPageOn;
  ConvVer2084();
}

void CKadelRulPrmVelo::ConvVer2084() {
  // The 2084 layout stores only the stress and harmony pages; the other three follow their section
  // switches. This is the last step, and every older reader ends here.
  creDimPageOn = creDimOn;
  creDim2PageOn = creDim2On;
  creAreaPageOn = creAreaOn;
}
