/*
 * Turns the rule parameters and the instrument category into rule text: switches become flags, the
 * flags are walked in a fixed order, and the group that owns each flagged number builds its text.
 * BuildRuleText drives this and calls SelectRuleSets first, because that step also changes the
 * parameters the groups then build from. Sets and subroutine groups have separate flags and
 * orders, so set 19 and group 19 are unrelated. Body and header grow side by side and are joined
 * at the end, so the header names only what was really built.
 */
#include "kadel/shell/KadelProc5Rules.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// The order in which marked sets are written, not the choice of sets. Position matters where one
// set uses what another finds: 30 stands before 28 and 31, and 19 before 183. A set that is marked
// but missing here never reaches the text, so a new set needs an entry here as well as a mark.
constexpr int kSetOrder[] = {
    114, 22,  127, 153, 125, 140, 34,  35,  19,  36,  38,  414, 400, 406, 409, 407, 403, 404, 401, 402,
    420, 421, 422, 412, 415, 416, 405, 141, 408, 417, 119, 190, 191, 192, 113, 121, 160, 161, 122, 108,
    109, 102, 107, 20,  23,  24,  27,  21,  30,  28,  31,  26,  29,  72,  73,  74,  75,  76,  77,  78,
    79,  64,  65,  66,  67,  68,  69,  70,  71,  55,  56,  57,  58,  40,  41,  43,  49,  60,  61,  62,
    63,  59,  218, 219, 222, 1,   156, 157, 150, 203, 254, 204, 101, 148, 145, 147, 149, 146, 135, 143,
    133, 136, 138, 144, 202, 168, 169, 166, 167, 175, 176, 170, 171, 173, 174, 139, 134, 17,  4,   80,
    14,  81,  5,   83,  11,  84,  7,   85,  8,   86,  15,  87,  118, 88,  100, 82,  16,  89,  33,  12,
    115, 90,  116, 91,  117, 92,  263, 105, 106, 264, 13,  112, 53,  3,   2,   200, 46,  42,  44,  104,
    172, 103, 154, 123, 124, 129, 151, 130, 131, 142, 158, 165, 159, 152, 51,  155, 280, 132, 45,  50,
    270, 260, 210, 211, 212, 213, 214, 215, 216, 180, 181, 182, 186, 187, 183, 184, 185, 110, 111, 126};
// The same for the subroutine groups. Numbers 9, 16 and 18 have no entry, so marking one of them
// would write nothing with this order.
constexpr int kSubOrder[] = {8, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 17, 19, 20};

// Sets marked together by many features.
const std::initializer_list<int> kAnalysis = {22, 24, 34, 35, 127};
// Fingering sets that other features need too: they mark these four even when both fingering
// switches are off.
const std::initializer_list<int> kFingeringSection = {403, 404, 407, 409};
const std::initializer_list<int> kHarmony = {127, 151, 152, 166, 167, 168, 169, 175, 176};

// A view of the caller's two flag arrays, which it does not own. It sets flags to 1 and never back
// to 0, so the marks of several features add up and marking a set twice equals marking it once.
struct Marks {
  BYTE* sets;
  BYTE* subs;
  // Numbers outside 0 to 499 are dropped silently. Returning the object lets the calls be chained.
  Marks& Set(std::initializer_list<int> numbers) {
    for (int n : numbers)
      if (n >= 0 && n < CKadelProc5Rules::kOrderSize) sets[n] = 1;
    return *this;
  }
  // Both ends count: Range(213, 216) marks 213, 214, 215 and 216.
  Marks& Range(int first, int last) {
    for (int n = first; n <= last; ++n) Set({n});
    return *this;
  }
  Marks& Sub(std::initializer_list<int> numbers) {
    for (int n : numbers)
      if (n >= 0 && n < CKadelProc5Rules::kOrderSize) subs[n] = 1;
    return *this;
  }
  // The common base of four jump features. It is marked whether or not jumpMode asks for the slide
  // form; the callers add the slide set themselves.
  Marks& Slide() { return Set(kAnalysis).Set(kFingeringSection).Set({38, 50}); }
};

// Tells where an order list stops. Zero is the fill value behind the last entry, so 0 cannot be
// used as a set number; an entry of 500 or more stops the walk too, as it would index past the
// flag arrays.
bool End(int entry) { return entry == 0 || entry >= CKadelProc5Rules::kOrderSize; }

}  // namespace

CKadelProc5Rules::CKadelProc5Rules() {
  InitSetOrder();
  InitSubOrder();
}

// The zero fill comes first because the entries behind the table must be 0 to end the walk in
// BuildRuleText. Calling this again restores the built-in order after changes made through
// SetOrder.
void CKadelProc5Rules::InitSetOrder() {
  std::memset(m_setOrder, 0, sizeof m_setOrder);
  std::memcpy(m_setOrder, kSetOrder, sizeof kSetOrder);
}

void CKadelProc5Rules::InitSubOrder() {
  std::memset(m_subOrder, 0, sizeof m_subOrder);
  std::memcpy(m_subOrder, kSubOrder, sizeof kSubOrder);
}

// Returns 1 and touches nothing when either array is null. A block tied to a category clears its
// switches in m_params when the category does not fit, and this outlasts the call: after a run
// with category 1, going back to 0 does not bring the choking switches back.
int CKadelProc5Rules::SelectRuleSets(BYTE* sets, BYTE* subs) {
  if (!sets || !subs) return 1;
  CKadelRulPrmSet& g = m_params;
  Marks mark{sets, subs};
  const bool plucked = m_category == 0;

  // Always.
  mark.Set({113, 114, 121, 126, 139});

  // Fingering.
  CKadelRulPrmFngr& fg = g.fingering;
  if (plucked) {
    if (fg.m_FngrMonoSw)
      mark.Set({22, 119, 127, 140, 141, 401, 402, 403, 404, 406, 407, 408, 409, 414, 417}).Sub({8});
    // Both switches may be on, and the marks are then the union. The chord switch alone brings
    // sets 405, 412, 415 and 416 and groups 3 to 7.
    if (fg.m_FngrChordSw) mark.Set({22, 119, 127, 140, 141, 412, 414, 415, 416, 417}).Range(401, 409).Sub({3, 4, 5, 6, 7, 8});
  } else {
    // Must happen before the fingering flag is computed below, so that the flag is false for the
    // other categories.
    fg.m_FngrMonoSw = fg.m_FngrChordSw = 0;
  }
  const bool fingering = fg.m_FngrMonoSw || fg.m_FngrChordSw;
  // Overwritten on every run, so a value set elsewhere does not survive; it has to be in place
  // before the groups build their text.
  g.beat.sortByGen = fingering ? 1 : 0;

  // Choking.
  CKadelRulPrmChoking& ch = g.choking;
  if (plucked) {
    if (ch.sameLongOn)
      mark.Set(kAnalysis).Set(kFingeringSection).Set({ch.sameLongMode ? 82 : 100});
    // A jump feature needs jumpOn as well as its own switch. The slide form works in two ways:
    // some features swap their set, others add one. With jumpMode 1, sameUpOn marks 80 instead of
    // 4, while dnDnOn marks both 5 and 83.
    const bool jump = ch.jumpOn != 0, slide = ch.jumpMode != 0;
    if (jump && ch.sameUpOn) {
      mark.Set(kAnalysis).Set(kFingeringSection).Set({slide ? 80 : 4});
      // Sets 420 to 422 go with the fingering switches. With both off they stay unmarked, although
      // kFingeringSection is still marked.
      if (fingering) mark.Set({420});
    }
    if (jump && ch.dnDnOn) {
      mark.Set(kAnalysis).Set(kFingeringSection).Set({38, 5});
      if (slide) mark.Set({83});
    }
    if (jump && ch.upUpOn) {
      mark.Slide().Set({7});
      if (slide) mark.Set({85});
    }
    if (jump && ch.upUpDnOn) {
      mark.Slide().Set({11});
      if (slide) mark.Set({84});
    }
    if (jump && ch.downOn) {
      mark.Slide().Set({15});
      if (slide) mark.Set({87});
      if (fingering) mark.Set({421});
    }
    if (jump && ch.sameDnOn) {
      mark.Slide().Set({slide ? 81 : 14});
      if (fingering) mark.Set({421});
    }
    if (jump && ch.sameRestOn) {
      mark.Set(kAnalysis).Set(kFingeringSection).Set({16, 19, 36});
      if (slide) mark.Set({89});
    }
    if (jump && ch.upSameOn) {
      mark.Set(kAnalysis).Set(kFingeringSection).Set({8});
      if (slide) mark.Set({86});
      if (fingering) mark.Set({422});
    }
    // These features do not depend on jumpOn or jumpMode; each has its own switch and mode, and
    // the slide set is added to the plain one. With longOn and longMode both 1, sets 117 and 92
    // are marked.
    struct Jump {
      int32_t on;
      int16_t mode;
      int set, slideSet;
      bool sub10;
    } jumps[] = {{ch.octUpOn, ch.octUpMode, 115, 90, true},
                 {ch.fourthUpOn, ch.fourthUpMode, 116, 91, true},
                 {ch.longOn, ch.longMode, 117, 92, false},
                 {ch.sameSameOn, ch.sameSameMode, 118, 88, false}};
    for (const Jump& j : jumps) {
      if (!j.on) continue;
      mark.Set(kAnalysis).Set(kFingeringSection).Set({j.set});
      if (j.mode) mark.Set({j.slideSet});
      if (j.sub10) mark.Sub({10});
    }
    // The quarter bend reads the grid time and, through set 24, the chord heads: without a
    // fingering switch nothing else computes them and no note would ever bend.
    if (ch.quarterOn) mark.Set({22, 24, 127, 263}).Set(kFingeringSection).Sub({10});
    if (ch.startBendOn) mark.Set({19, 22, 24, 36, 127, 2}).Set(kFingeringSection);
  } else {
    // The double and start slide are cleared here too, which is why their own block further down
    // has no else branch. The single jump switches keep their values, since they are read only for
    // plucked strings.
    ch.SetSameLongOn(0);
    ch.SetJumpOn(0);
    ch.SetOctUpOn(0);
    ch.SetFourthUpOn(0);
    ch.SetLongOn(0);
    ch.SetSameSameOn(0);
    ch.SetStartBendOn(0);
    ch.SetDoubleSlideOn(0);
    ch.SetStartSlideOn(0);
    ch.quarterOn = 0;
  }

  // Strokes.
  CKadelRulPrmStroke& st = g.stroke;
  if (plucked) {
    if (st.m_StrokeSw && st.m_PageStrokeSw) {
      mark.Set({22, 50, 119, 127, 146}).Sub({19, 20});
      // Directions other than 0 and 2 get only the common sets marked above, with 146 as the
      // stroke set.
      if (st.m_StrokeDir == 0) mark.Set({149});
      if (st.m_StrokeDir == 2) mark.Set({145, 147, 148});
    }
    if (st.m_Arp4Sw) mark.Set({22, 127, 153}).Sub({19});
    if (st.m_Arp3Sw) mark.Set({22, 125, 127}).Sub({19});
    // This mute and the next depend only on their own switch; mutes 3 and 4 also need
    // m_PageMuteSw.
    if (st.m_CutMute1Sw) mark.Set({22, 127, 133, 134}).Sub({19, 20});
    if (st.m_CutMute2Sw) mark.Set({22, 127, 134, 135, 136}).Sub({19, 20});
    // The pattern mute's exception (set 143) finds the long chords by the quarters of their cells.
    if (st.m_CutMute3Sw && st.m_PageMuteSw) mark.Set({22, 55, 57, 58, 67, 72, 127, 134, 138, 143}).Sub({19, 20});
    if (st.m_CutMute4Sw && st.m_PageMuteSw)
      mark.Set({22, 55, 56, 57, 58, 67, 72, 127, 134, 143, 144}).Sub({19, 20});
    if (st.m_ThinSw && st.m_PageThinSw) mark.Set({22, 127, 155, 280}).Sub({19});
    if (st.m_BaseGenSw) mark.Set({22, 127, 166, 167, 168, 169, 173, 174, 175, 176}).Sub({19});
  } else {
    st.SetMode(0);
    st.SetThinSw(0);
    st.m_Arp3Sw = st.m_Arp4Sw = st.m_CutMute1Sw = st.m_CutMute2Sw = st.m_CutMute3Sw = st.m_CutMute4Sw = 0;
    st.m_BaseGenSw = 0;
  }

  // Fret noise.
  CKadelRulPrmFretNoise& fn = g.fretNoise;
  if (plucked) {
    // Chord heads (set 127) are told apart within the grid time (set 22).
    if (fn.m_NoiseSw) mark.Set({22, 110, 127});
    if (fn.m_Noise2Sw) mark.Set({111});
  } else {
    fn.m_NoiseSw = fn.m_Noise2Sw = 0;
  }

  // Hammer-ons.
  CKadelRulPrmHammer& hm = g.hammer;
  if (plucked) {
    if (hm.m_HamGenSw) mark.Set(kAnalysis).Set({12, 50});
    if (hm.m_HamTrilSw) mark.Set(kAnalysis).Set({17}).Sub({10});
    if (hm.m_HamCromaSw) mark.Set(kAnalysis).Set({33, 50}).Sub({10});
    if (hm.m_DoubleHamSw) mark.Set({22, 34, 35, 50, 53, 127}).Sub({19});
  } else {
    hm.m_HamGenSw = hm.m_HamTrilSw = hm.m_HamCromaSw = hm.m_DoubleHamSw = 0;
  }

  // Slides of the choking group.
  if (plucked) {
    if (ch.doubleSlideOn) mark.Set({3, 22, 34, 35, 50, 127}).Sub({19});
    if (ch.startSlideOn) mark.Set({19, 22, 24, 36, 127, 200}).Set(kFingeringSection);
  }

  // Filter envelope.
  if (plucked) {
    if (g.filterEg.m_FilterSw) mark.Set({122});
  } else {
    g.filterEg.m_FilterSw = 0;
  }

  // Groove.
  const CKadelRulPrmGroove& gr = g.groove;
  if (gr.m_bChordShift) mark.Set({101});
  if (gr.m_bSwing && gr.m_bSwingOn) mark.Set({1, 22}).Set(kFingeringSection);
  if (gr.m_bRandomTiming) mark.Set({202});
  if (gr.m_bCutGate1) mark.Set({22, 127, 203, 204});
  if (gr.m_bCutGateAll) mark.Set({22, 127, 204});
  if (gr.m_bCutSame) mark.Set({22, 127, 204, 254}).Set(kFingeringSection);
  if (gr.m_bGroovingNote && gr.m_bGrooveOn) mark.Set({22, 150}).Sub({17});
  if (gr.m_bGroovNote2 && gr.m_bGrooveOn) mark.Set({22, 64, 65, 66, 67, 72, 127, 156, 157}).Sub({17});
  if (gr.m_bCrossAccent) mark.Set({19, 22, 36, 65, 67, 69, 70, 71, 72, 127, 204, 218, 219, 222});

  // Velocity.
  CKadelRulPrmVelo& ve = g.velocity;
  const bool stress = ve.stressPageOn != 0, grid = ve.grpTimeMode != 0;
  if (ve.veloMeanOn) mark.Set({108, 109});
  if (ve.offsetOn) mark.Set({102});
  if (ve.normVeloOn) mark.Set({22, 45, 132}).Sub({19});
  // grpTimeMode chooses between two families of sets. For the strong beat, the grid form marks 60,
  // 61, 64 to 67 and 72, the other form 21, 23, 27, 30, 40 and 41. The measure stress below uses
  // 64 to 79 in both modes.
  if (stress && ve.strongBeatStressOn) {
    mark.Set({22, 42, 46, 127});
    if (grid)
      mark.Set({60, 61, 64, 65, 66, 67, 72});
    else
      mark.Set({21, 23, 27, 30, 40, 41});
  }
  if (stress && ve.measureStressOn) mark.Set({22, 127}).Range(64, 79).Set({46, 59});
  if (stress && ve.onOffBeatStressOn) {
    mark.Set({22, 44, 46, 127});
    if (grid)
      mark.Set({62, 63}).Range(64, 72);
    else
      // Sets 28 and 31 place the notes by the beat set 30 finds.
      mark.Set({21, 23, 26, 27, 28, 29, 30, 31, 43, 49});
  }
  if (ve.shortNoteOn) mark.Set({22, 103});
  if (ve.longNoteOn) mark.Set({22, 154});
  if (ve.phraseEndOn) mark.Set({19, 22, 36, 104, 127, 172}).Sub({10, 11, 19, 20});
  if (ve.creDimOn && ve.creDimPageOn) mark.Set({22, 123});
  if (ve.creDim2On && ve.creDim2PageOn) mark.Set({22, 124});
  if (ve.creAreaOn && ve.creAreaPageOn) mark.Set({129});
  if (ve.veloFilterOn) mark.Set({50, 270});
  if (ve.randomOn) mark.Set({51});
  const bool harmony = ve.harmonyPageOn != 0;
  if (harmony && ve.harmoTopOn) mark.Set(kHarmony).Set({22, 130, 159}).Sub({10, 19});
  if (harmony && ve.harmoMeloOn) mark.Set(kHarmony).Set({22, 131, 158, 159, 165, 170, 171}).Sub({11, 19});
  if (harmony && ve.harmoBaseOn) mark.Set(kHarmony).Set({22, 142, 159}).Sub({19});
  if (plucked) {
    if (ve.bibiriOn) mark.Set({260});
  } else {
    ve.bibiriOn = 0;
  }

  // Vibrato; the glissando and feedback forms for plucked strings only.
  CKadelRulPrmVibrato& vi = g.vibrato;
  // Stands outside the m_bVibrato test so that the three switches are cleared even while vibrato
  // as a whole is off.
  if (!plucked) {
    vi.SetGmSwitch(0);
    vi.SetGpSwitch(0);
    vi.SetFbSwitch(0);
  }
  if (vi.m_bVibrato) {
    if (vi.m_bVib1) mark.Set({13, 22, 24, 127}).Set(kFingeringSection);
    if (vi.m_bVib2) mark.Set({22, 24, 112, 127}).Set(kFingeringSection);
    // Sets 19, 34 and 35 judge chord heads only: the glissando's phrase tests need them.
    if (vi.m_bGm) mark.Set({19, 22, 34, 35, 36, 105, 127}).Set(kFingeringSection);
    if (vi.m_bGp) mark.Set({19, 22, 36, 106, 127}).Sub({19});
    if (vi.m_bFb) mark.Set({22, 24, 127, 264}).Set(kFingeringSection);
  }

  // Tempo.
  if (g.tempo.m_InitTempoSw) mark.Set({160});
  if (g.tempo.m_RitSw) mark.Set({161});

  // Sustain pedal, keyboards only.
  CKadelRulPrmPedal& pe = g.pedal;
  if (m_category == 1) {
    // The options count only under the main switch, so clearing that one is enough for other
    // categories. With only m_IncChordSw on beside it, the block marks 22, 127, 180, 184 and 185.
    if (pe.m_PedalSw) {
      mark.Set({22, 127, 184, 185});
      const std::pair<uint8_t, int> options[] = {{pe.m_IncChordSw, 180}, {pe.m_CloseIntvSw, 181},
                                                 {pe.m_ShortLowSw, 182},  {pe.m_LastEvntSw, 183},
                                                 {pe.m_LowOnOffSw, 186},  {pe.m_ShortenSw, 187}};
      for (const auto& [sw, set] : options)
        if (sw) mark.Set({set});
      // Set 183 finds the rests by set 19's rest after each chord.
      if (pe.m_LastEvntSw) mark.Set({19});
    }
  } else {
    pe.m_PedalSw = 0;
  }

  // Strum time, category 2 only.
  CKadelRulPrmStrumTime& sm = g.strumTime;
  if (m_category == 2) {
    if (sm.m_TimeShiftSw) mark.Set({190, 191, 192}).Sub({12, 13, 14, 15});
    if (sm.m_ChordVeloSw) mark.Set({22, 107, 127}).Sub({19, 20});
  } else {
    sm.m_TimeShiftSw = sm.m_ChordVeloSw = 0;
  }

  // Brass, category 3 only.
  CKadelRulPrmBrass& br = g.brass;
  if (m_category == 3) {
    if (br.m_bShake) mark.Set({22, 24, 127, 210}).Set(kFingeringSection);
    if (br.m_bBrassVib) mark.Set({22, 24, 127, 211}).Set(kFingeringSection);
    if (br.m_bUnstab) mark.Set({22, 24, 127, 212}).Set(kFingeringSection);
    if (br.m_bAtkRls) mark.Set({22, 24, 127, 403, 404, 406, 407, 409}).Range(213, 216).Sub({11});
  } else {
    br.m_bShake = br.m_bBrassVib = br.m_bUnstab = br.m_bAtkRls = 0;
  }
  return 0;
}

int CKadelProc5Rules::Serialize(CArchive& ar) {
  const int result = m_params.Exchange(ar);
  // Copied after the exchange, because only then do the parameters hold the loaded category.
  // SelectRuleSets branches on this copy, not on the parameter.
  if (ar.IsLoading()) m_category = m_params.instrumentCategory;
  return result;
}

// Reads text, number and name as the last build left them in the group, so it has to follow that
// build directly. The body gets the text for any type; types other than 0, 1 and 2 add no header
// line. Type 0 with number 22 and name N gives "; set:22(N)".
void CKadelProc5Rules::AppendRuleText(int type, CKadelRulPrm* group, CString& body, CString& header) {
  if (!group) return;
  body += group->GetText();
  const char* format = type == 0 ? "; set:%d(%s)\n" : type == 1 ? "%d:%s" : type == 2 ? "; sub:%d(%s)\n" : nullptr;
  if (!format) return;
  char line[256];
  std::snprintf(line, sizeof line, format, group->GetSetNo(), group->GetName().str().c_str());
  header += line;
}

// When no group owns the number, or the group returns 0 from its build, body and header both stay
// as they are, so the contents list never names a set without text.
void CKadelProc5Rules::BuildRuleSet(int type, int number, CString& body, CString& header) {
  CKadelRulPrm* group = m_params.SetOwner(number);
  if (group && group->BuildSet(number)) AppendRuleText(type, group, body, header);
}

void CKadelProc5Rules::BuildRuleSub(int type, int number, CString& body, CString& header) {
  CKadelRulPrm* group = m_params.SubOwner(number);
  if (group && group->BuildSub(number)) AppendRuleText(type, group, body, header);
}

void CKadelProc5Rules::BuildRuleText(CString& out) {
  out = "";
  char first[128];
  std::snprintf(first, sizeof first, "; This file is made by Tessaly.exe ver.%s.\n;\n", "2.104");
  CString header = first;
  header += "; This file contains following rule sets.\n;\n";
  CString body;
  // Has to start cleared: SelectRuleSets writes no zeros, so leftovers would count as marks.
  BYTE sets[kOrderSize] = {}, subs[kOrderSize] = {};
  SelectRuleSets(sets, subs);
  CKadelRulPrmSet& g = m_params;
  g.init.MakeInit();
  body += g.init.GetText();
  header += ";\n";
  // Groups are written before the sets and after the init part, which goes out whatever the
  // switches say.
  for (int i = 0; i < kOrderSize && !End(m_subOrder[i]); ++i)
    if (subs[m_subOrder[i]]) BuildRuleSub(2, m_subOrder[i], body, header);
  const bool freeOn = g.freeSet.m_FreeSetSw != 0;
  // The free set's number is used as a zero-based position in the set order, not as a set number.
  // With 3, the free text follows the fourth entry, set 153, and comes before set 125.
  const int freeAt = freeOn ? g.freeSet.GetSetNo() : -1;
  for (int i = 0; i < kOrderSize && !End(m_setOrder[i]); ++i) {
    if (sets[m_setOrder[i]]) BuildRuleSet(0, m_setOrder[i], body, header);
    // Tested apart from the mark, so the free text is written even when the set at that position
    // is not needed.
    if (freeOn && i == freeAt) {
      g.freeSet.MakeSet();
      body += "\n\n;\n;   *** FreeSet Start ***\n;\n\n";
      body += g.freeSet.GetText();
      body += "\n;\n;   *** FreeSet End ***\n;\n";
      header += "; *** FreeSet ***\n";
    }
  }
  header += ";\n";
  out = header + body;
}
