/*
 * Keeps the string bend and slide settings, gives them defaults, moves them to and from an archive
 * and condenses the enabled ones into reference values. UpdateDerivedValues works out the
 * references from switches, modes and times; CopyReferences then makes the page settings equal to
 * them, and Scale gives the ratio of the two. Copying before deriving would carry over old
 * references. A family switch runs both steps in that order. A load fills the page settings but
 * not the references, which must then be derived without copying, or the loaded settings are lost.
 */
#include "kadel/params/KadelRulPrmChoking.h"

#include <algorithm>
#include <cstring>

#include "kadel/params/KadelRulPrm.h"

using zep::kadel::prm::Ratio;
using zep::kadel::prm::Reader;
using zep::kadel::prm::Writer;

// The pairs are inclusive ranges of set numbers, 33 in all, as many as the class has builders. A
// new builder needs its number added here.
CKadelRulPrmChoking::CKadelRulPrmChoking()
    : CKadelRulPrm(KadelNumbers({{2, 8}, {10, 11}, {14, 16}, {37, 37}, {80, 92}, {100, 100}, {115, 118}, {200, 200}, {263, 263}}), {}) {
  SetDefault();
}

void CKadelRulPrmChoking::SetDefault() {
  Clear();
  // A reset also drops the link to the vibrato group. SetVibrato must be called again before
  // glissando times count in reference 11.
  vibratoGroup = nullptr;
  std::memset(flagWords, 0, sizeof flagWords);
  // Cleared because the early return at the end can skip their calculation; references and
  // settings are then 0 and not leftovers.
  std::memset(pageReference, 0, sizeof pageReference);
  std::memset(pageSetting, 0, sizeof pageSetting);
  sameLongOn = 1;
  // Cents count 100 to the semitone, so this bend starts one and a half semitones below the note.
  sameLongStartCents = -150;
  sameLongEndCents = 3;
  sameLongMode = 0;
  sameLongVeloAdd = 16;
  sameLongMinLength = 0.48;
  sameLongBendEnd = 0.21;
  sameLongBendStart = 0.02;
  sameLongSlideEndCents = 1;
  sameLongSlideEnd = 0.16;
  sameLongSlideStart = 0.0;
  jumpOn = 1;
  sameUpOn = 1;
  jumpStartCents = -200;
  jumpCurve = -5;
  jumpMode = 0;
  lickEnd = 0.33;
  gtrBendStart = 0.0;
  gtrBendEnd = 0.17;
  lickStart = 0.02;
  jumpSlideCurve = 1;
  slideLickEnd = 0.13;
  slideLickStart = 0.0;
  gtrSlideStart = 0.0;
  gtrSlideEnd = 0.17;
  dnDnOn = 1;
  upUpOn = 1;
  spareJumpOn = 1;
  upUpDnOn = 1;
  sameDnOn = 1;
  downOn = 1;
  gtrBendCurve = 3;
  jumpTargetCents = -40;
  pitchJitter = 20;
  gtrSlideUpCurve = 1;
  gtrSlideDownCurve = -1;
  sameRestOn = 1;
  upSameOn = 1;
  octUpOn = 1;
  octUpStartCents = -500;
  octUpCurve = -3;
  octUpMode = 0;
  octUpVeloAdd = 16;
  octUpLickEnd = 0.33;
  octUpIntervalLimit = 4.0;
  octUpLickStart = 0.02;
  octUpSlideCurve = 1;
  octUpSlideEnd = 0.13;
  octUpSlideStart = 0.0;
  fourthUpOn = 1;
  fourthUpStartCents = -400;
  fourthUpCurve = -3;
  fourthUpMode = 0;
  fourthUpVeloAdd = 8;
  fourthUpLickEnd = 0.67;
  fourthUpMinLength = 1.5;
  fourthUpIntervalLimit = 4.0;
  fourthUpLickStart = 0.02;
  fourthUpSlideCurve = 1;
  fourthUpSlideEnd = 0.13;
  fourthUpSlideStart = 0.0;
  longOn = 1;
  longStartCents = -80;
  longCurve = -3;
  longMode = 0;
  longVeloAdd = 16;
  longMinLength = 4.0;
  longLickEnd = 0.67;
  longLickStart = 0.02;
  longSlideCurve = 1;
  longSlideEnd = 0.67;
  longSlideStart = 0.02;
  sameSameOn = 1;
  sameSameStartCents = -200;
  sameSameCurve = -3;
  sameSameMode = 0;
  sameSameLickEnd = 0.08;
  sameSameLickStart = 0.02;
  sameSameSlideCurve = 1;
  sameSameSlideEnd = 0.11;
  sameSameSlideStart = 0.0;
  quarterOn = 1;
  quarterCurve = -3;
  quarterCents = 50;
  quarterJitter = 5;
  quarterBendTime = 0.2;
  quarterSpare = 1.96;
  doubleSlideOn = 1;
  doubleSlideKeyRange = 12;
  doubleSlideUpCurve = 3;
  doubleSlideVeloAdd = 16;
  doubleSlideTime = 0.02;
  doubleSlideDelay = 0.0;
  doubleSlideDownCurve = -3;
  startSlideOn = 1;
  startSlideStartCents = -500;
  startSlideCurve = -3;
  startSlideVeloAdd = 16;
  startSlideTime = 0.33;
  startSlideDelay = 0.02;
  startSlideMinLength = 0.55;
  startBendOn = 1;
  startBendStartCents = -200;
  startBendCurve = -3;
  startBendVeloAdd = 16;
  startBendTime = 0.33;
  startBendDelay = 0.02;
  startBendMinLength = 0.55;
  // From here on come values of old layouts, in ticks at 480 to the quarter, which Record does not
  // store. They agree with current defaults: 160/480 is the 0.33 of lickEnd, and the 80/480 of
  // downBendEndTicks is the 0.17 of gtrBendEnd.
  sameUpLickEndTicks = 160;
  dnDnBendEndTicks = 50;
  dnDnBendCurve = 3;
  dnDnLickEndTicks = 50;
  dnDnCurve = -5;
  upUpBendEndTicks = 50;
  upUpBendCurve = 3;
  spareBendEndTicks = 160;
  spareBendCurve = 5;
  upUpDnBendEndTicks = 50;
  upUpDnBendCurve = 3;
  sameDnLickEndTicks = 160;
  sameDnCurve = -5;
  downBendEndTicks = 80;
  sameRestLickEndTicks = 160;
  sameRestStartCents = -200;
  sameRestCurve = -5;
  upSameLickEndTicks = 160;
  upSameStartCents = -200;
  upSameCurve = -5;
  // Without m_beat the page flags, references and settings stay 0, and Scale then yields 0.
  if (!m_beat) return;
  UpdatePageFlags();
  // Must come before CopyReferences, which reads its results. The page flags depend on switches
  // and modes alone, so their place in the order is free.
  UpdateDerivedValues();
  CopyReferences();
}

// One list of fields serves writing and reading, which keeps the two in step. Its order and the
// fields' types are the stored layout: moving, adding or retyping a field makes existing archives
// read wrongly.
template <class F>
void CKadelRulPrmChoking::Record(F f) {
  // Words 9 and 10 are stored after 13. A plain loop from 0 to 15 would exchange flags between
  // pages, among them 11 and 13, which have a meaning here.
  for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 9, 10, 14, 15}) f(flagWords[i]);
  f.All(sameLongOn, sameLongStartCents, sameLongEndCents, sameLongMode, sameLongVeloAdd, sameLongMinLength, sameLongBendEnd, sameLongBendStart, sameLongSlideEndCents, sameLongSlideEnd, sameLongSlideStart);
  f.All(jumpOn, sameUpOn, jumpStartCents, jumpCurve, jumpMode, lickEnd, gtrBendStart, gtrBendEnd, lickStart, jumpSlideCurve, slideLickEnd, slideLickStart, gtrSlideStart, gtrSlideEnd, dnDnOn, upUpOn, spareJumpOn, upUpDnOn, sameDnOn, downOn, gtrBendCurve, jumpTargetCents, pitchJitter, gtrSlideUpCurve, gtrSlideDownCurve, sameRestOn, upSameOn);
  f.All(octUpOn, octUpStartCents, octUpCurve, octUpMode, octUpVeloAdd, octUpLickEnd, octUpIntervalLimit, octUpLickStart, octUpSlideCurve, octUpSlideEnd, octUpSlideStart);
  f.All(fourthUpOn, fourthUpStartCents, fourthUpCurve, fourthUpMode, fourthUpVeloAdd, fourthUpLickEnd, fourthUpMinLength, fourthUpIntervalLimit, fourthUpLickStart, fourthUpSlideCurve, fourthUpSlideEnd, fourthUpSlideStart);
  f.All(longOn, longStartCents, longCurve, longMode, longVeloAdd, longMinLength, longLickEnd, longLickStart, longSlideCurve, longSlideEnd, longSlideStart);
  f.All(sameSameOn, sameSameStartCents, sameSameCurve, sameSameMode, sameSameLickEnd, sameSameLickStart, sameSameSlideCurve, sameSameSlideEnd, sameSameSlideStart);
  f.All(quarterOn, quarterCurve, quarterCents, quarterJitter, quarterBendTime, quarterSpare);
  // The up curve is stored before the key range, the reverse of their declaration. Both are 16
  // bits wide, so a swap would raise no error but would exchange, for example, 3 and 12.
  f.All(doubleSlideOn, doubleSlideUpCurve, doubleSlideKeyRange, doubleSlideVeloAdd, doubleSlideTime, doubleSlideDelay, doubleSlideDownCurve);
  f.All(startSlideOn, startSlideStartCents, startSlideCurve, startSlideVeloAdd, startSlideTime, startSlideDelay, startSlideMinLength);
  f.All(startBendOn, startBendStartCents, startBendCurve, startBendVeloAdd, startBendTime, startBendDelay, startBendMinLength);
  // The page settings are stored but the references are not, as they can be derived again from the
  // fields above.
  f(pageSetting);
}

// Handles storing alone; a loading archive passes through untouched, because reading depends on
// the layout and goes through the Load methods.
void CKadelRulPrmChoking::Serialize(CArchive& ar) {
  if (ar.IsStoring()) Record(Writer{ar});
}

void CKadelRulPrmChoking::LoadVer2046(CArchive& ar) {
  if (ar.IsLoading()) Record(Reader{ar});
}

// Leaves jumpOn to the caller: these patterns have an effect on a page only while the jump family
// as a whole is on.
bool CKadelRulPrmChoking::PatternOn() const {
  return sameUpOn || dnDnOn || upUpOn || upUpDnOn || sameDnOn || downOn || sameRestOn || upSameOn;
}

// The lick patterns of the first set of references, in bend (0) or slide (1) mode.
bool CKadelRulPrmChoking::LickOn(int mode) const {
  return jumpOn && jumpMode == mode && (sameUpOn || sameDnOn || dnDnOn || upSameOn || downOn || sameRestOn);
}

// Decides whether the gtrBend or gtrSlide times count. It overlaps with LickOn: sameDnOn, dnDnOn
// and downOn satisfy both, so one such pattern feeds the lick references and the two-note
// references.
bool CKadelRulPrmChoking::TwoNoteOn(int mode) const {
  return jumpOn && jumpMode == mode && (sameDnOn || dnDnOn || upUpDnOn || upUpOn || downOn);
}

// Reads switches and modes directly, so it must run again after a change to either; Switch does
// not call it.
void CKadelRulPrmChoking::UpdatePageFlags() {
  auto bend = [](int32_t on, int16_t mode) { return on && mode == 0; };
  auto slide = [](int32_t on, int16_t mode) { return on && mode == 1; };
  // The start bend has no mode and counts whenever it is on. The jump family needs one of its
  // patterns as well as its own switch.
  flagWords[kChokingPageActive] = (jumpOn && jumpMode == 0 && PatternOn()) || bend(sameLongOn, sameLongMode) ||
                                  startBendOn || bend(sameSameOn, sameSameMode);
  flagWords[kJumpPageActive] = bend(octUpOn, octUpMode) || bend(fourthUpOn, fourthUpMode);
  flagWords[kLongPageActive] = bend(longOn, longMode);
  // Slides of all families meet on this one page, whereas bends are spread over three. Start slide
  // and double slide have no mode, so their switches are enough.
  flagWords[kSlidePageActive] = (jumpOn && jumpMode == 1 && PatternOn()) || slide(sameLongOn, sameLongMode) ||
                                slide(sameSameOn, sameSameMode) || slide(octUpOn, octUpMode) ||
                                slide(fourthUpOn, fourthUpMode) || slide(longOn, longMode) || startSlideOn ||
                                doubleSlideOn;
}

namespace {

// The largest of 0 and every value whose condition holds.
double Largest(std::initializer_list<std::pair<bool, double>> values) {
  // Starting from 0 means that no enabled family gives 0, and a negative value cannot pull the
  // result down.
  double out = 0.0;
  for (const auto& [on, v] : values)
    if (on && v > out) out = v;
  return out;
}

// The mirror of Largest, for start pitches below the note: positive values are ignored and the
// result is never above 0.
double Smallest(std::initializer_list<std::pair<bool, double>> values) {
  double out = 0.0;
  for (const auto& [on, v] : values)
    if (on && v < out) out = v;
  return out;
}

}  // namespace

void CKadelRulPrmChoking::UpdateDerivedValues() {
  auto bend = [](int32_t on, int16_t mode) { return on != 0 && mode == 0; };
  auto slide = [](int32_t on, int16_t mode) { return on != 0 && mode == 1; };
  const bool lickBend = jumpOn == 1 && LickOn(0), lickSlide = LickOn(1);
  const bool sameSameBend = bend(sameSameOn, sameSameMode), sameLongBend = bend(sameLongOn, sameLongMode);
  const bool octBend = bend(octUpOn, octUpMode), fourthBend = bend(fourthUpOn, fourthUpMode);
  const bool longBend = bend(longOn, longMode);
  const bool sameSameSlide = slide(sameSameOn, sameSameMode), sameLongSlide = slide(sameLongOn, sameLongMode);
  const bool octSlide = slide(octUpOn, octUpMode), fourthSlide = slide(fourthUpOn, fourthUpMode);
  const bool longSlide = slide(longOn, longMode);
  const bool startBend = startBendOn != 0, startSlide = startSlideOn != 0, doubleSlide = doubleSlideOn != 0;
  const bool twoBend = TwoNoteOn(0), twoSlide = TwoNoteOn(1);
  double* ref = pageReference;
  // A reference is the largest value among the enabled families, so one slider can stand for them
  // all. With the defaults, slot 1 is the largest of 0.33, 0.08, 0.21 and 0.33, hence 0.33.
  ref[0] = Largest({{lickBend, lickStart}, {sameSameBend, sameSameLickStart}, {sameLongBend, sameLongBendStart},
                    {startBend, startBendDelay}});
  ref[1] = Largest({{lickBend, lickEnd}, {sameSameBend, sameSameLickEnd}, {sameLongBend, sameLongBendEnd},
                    {startBend, startBendTime}});
  ref[2] = twoBend ? gtrBendStart : 0.0;
  ref[3] = twoBend ? gtrBendEnd : 0.0;
  ref[4] = Largest({{octBend, octUpLickStart}, {fourthBend, fourthUpLickStart}});
  ref[5] = Largest({{octBend, octUpLickEnd}, {fourthBend, fourthUpLickEnd}});
  // The deepest start turned into a positive amount: -500 and -400 give 500. Subtracting from 0.0
  // also avoids a negative zero when neither family is on.
  ref[6] = 0.0 - Smallest({{octBend, static_cast<double>(octUpStartCents)}, {fourthBend, static_cast<double>(fourthUpStartCents)}});
  ref[7] = Largest({{longBend, longLickStart}});
  ref[8] = Largest({{longBend, longLickEnd}});
  ref[9] = 0.0 - Smallest({{longBend, static_cast<double>(longStartCents)}});
  ref[10] = Largest({{lickSlide, slideLickStart}, {sameSameSlide, sameSameSlideStart}, {sameLongSlide, sameLongSlideStart},
                     {octSlide, octUpSlideStart}, {fourthSlide, fourthUpSlideStart}, {longSlide, longSlideStart},
                     {startSlide, startSlideDelay}});
  ref[11] = Largest({{lickSlide, slideLickEnd}, {sameSameSlide, sameSameSlideEnd}, {sameLongSlide, sameLongSlideEnd},
                     {octSlide, octUpSlideEnd}, {fourthSlide, fourthUpSlideEnd}, {longSlide, longSlideEnd},
                     {startSlide, startSlideTime}});
  // Glissando times belong to another group but share this slider, so a longer one raises the
  // reference. Without a linked group they are left out.
  if (vibratoGroup) {
    for (const CKadelRulPrmVibrato::Glissando& g : vibratoGroup->Glissandos())
      if (g.on && g.time > ref[11]) ref[11] = g.time;
  }
  // The span reaches from the lowest to the highest value with 0 included: a start of -0.05 and a
  // time of 0.02 give 0.07.
  const double high = Largest({{twoSlide, gtrSlideStart}, {doubleSlide, doubleSlideTime}});
  const double low = Smallest({{twoSlide, gtrSlideStart}, {doubleSlide, doubleSlideTime}});
  ref[12] = high - low;
  ref[13] = Largest({{twoSlide, gtrSlideEnd}, {doubleSlide, doubleSlideTime}});
  if (startSlide) {
    // Turns the start pitch into a positive amount: with low at 0, the default -500 gives q = -500
    // and p = 0, so 500.
    const double cents = startSlideStartCents;
    const double q = std::min(0.0, cents), p = cents > low ? cents : 0.0;
    ref[14] = p - q;
  } else {
    ref[14] = 0.0;
  }
}

// Discards what the sliders were set to; afterwards a nonzero reference scales by 1.
void CKadelRulPrmChoking::CopyReferences() { std::copy(pageReference, pageReference + kPages, pageSetting); }

// A setting of 0.66 over a reference of 0.33 doubles the values it scales. An index outside the
// pages gives 0 instead of reading past the arrays.
double CKadelRulPrmChoking::Scale(int k) const {
  return k >= 0 && k < kPages ? Ratio(pageSetting[k], pageReference[k]) : 0.0;
}

// The switch is stored first because the references are derived from it. Turning off the octave
// family with the defaults lowers reference 6 from 500 to 400, while reference 5 keeps the 0.67 of
// the fourth.
void CKadelRulPrmChoking::Switch(int32_t& which, int on) {
  which = on;
  UpdateDerivedValues();
  CopyReferences();
}

// Go through these setters when switching a family. Writing the member directly leaves the
// references as they were, and a later Scale would divide by a value that no longer fits the
// enabled families.
void CKadelRulPrmChoking::SetSameLongOn(int on) { Switch(sameLongOn, on); }
void CKadelRulPrmChoking::SetJumpOn(int on) { Switch(jumpOn, on); }
void CKadelRulPrmChoking::SetOctUpOn(int on) { Switch(octUpOn, on); }
void CKadelRulPrmChoking::SetFourthUpOn(int on) { Switch(fourthUpOn, on); }
void CKadelRulPrmChoking::SetLongOn(int on) { Switch(longOn, on); }
void CKadelRulPrmChoking::SetSameSameOn(int on) { Switch(sameSameOn, on); }
void CKadelRulPrmChoking::SetDoubleSlideOn(int on) { Switch(doubleSlideOn, on); }
void CKadelRulPrmChoking::SetStartSlideOn(int on) { Switch(startSlideOn, on); }
void CKadelRulPrmChoking::SetStartBendOn(int on) { Switch(startBendOn, on); }
