// The fret-noise group's sets: noises of the noise voice on the common layer part where the
// fretting hand moves, and picking noises before notes at random.
#include <cstdlib>

#include "kadel/params/KadelRulPrmChoking.h"
#include "kadel/params/KadelRulPrmGuitar.h"

namespace {

// A slide pattern's key difference in semitones: its start offset in cents, whole semitones.
int KeyDiff(int32_t cents) { return static_cast<int>(std::llabs(static_cast<long long>(cents)) / 100); }

}  // namespace

// Sends a set number to its builder. The constructor lists 110 and 111 for the base class, so each
// of them needs its case here; other numbers go on to the base. The builders' return values are
// not used.
bool CKadelRulPrmFretNoise::BuildSet(int number) {
  switch (number) {
    case 110: MakeSet110(); return true;
    case 111: MakeSet111(); return true;
    default: return CKadelRulPrm::BuildSet(number);
  }
}

// On a chord's first note: a noise before a jump of the fret position, one at a slide (its key
// by the slide's key difference), and one at the start of a falling glissando.
int CKadelRulPrmFretNoise::MakeSet110() {
  Begin(110, "FretNoise");
  Lines({"#set:110", "#name:FretNoise", "#dir:0", "; fret noises where the fretting hand moves",
         "#val15:_thisEvnt.Prob127", "#func9:CKadelSrchBreak( _val15)"});
  // Both limits are measured from the position of the chord before. With the defaults, 3 up and 6
  // down, and a chord at position 10, a jump is a move to above 13 or below 4.
  Line("#val1:%d", m_NoisePosUp);
  Line("#val7:%d", m_NoisePosDn);
  // The rate becomes a percentage with two printed decimals: 1.0 gives 100 and 0.25 gives 25.
  // func7 ends the set when the draw of func4 is not below it, so this one draw decides over jump,
  // slide and glissando noises alike.
  Line("#val12:100 * %5.2lf", m_NoiseProb);
  // A jump also needs silence before it: val17 is this start less the end of the chord before, and
  // val18 asks for more than half of Prob22. With Prob22 at 480, a chord ending at 600 and the
  // next one starting at 960 leave 360, which is above 240 and passes.
  Lines({"#func4:CKadelSrchRnd( 100, &_val13)", "#func6:CKadelSrchValLess( _val13, _val12, &_val14)",
         "#func7:CKadelSrchBreak( _val14)", "#func10:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt1, &_val16)",
         "#func15:CKadelSrchProbWrkNext2( 127, _thisEvnt, &_evnt2, &_val23)", "; a jump of the fret position",
         "#val2:_evnt1.Pos + _val1", "#func1:CKadelSrchValMore( _thisEvnt.Pos, _val2, &_val3)",
         "#val11:_evnt1.Pos - _val7", "#func2:CKadelSrchValLess( _thisEvnt.Pos, _val11, &_val8)", "#val9:_val3 + _val8",
         "#func3:CKadelSrchLim( _val9, 0, 1, &_val10)", "#val42:_thisEvnt.Prob22", "#val43:_val42 * 0.500",
         "#val44:_val43 * (-1)", "#func12:CKadelSrchGetNoteInfo( _evnt1, 1, &_val20)",
         "#func13:CKadelSrchGetNoteInfo( _evnt1, 0, &_val21)", "#func14:CKadelSrchGetNoteInfo( _thisEvnt, 0, &_val22)",
         "#val17:_val22-(_val21+_val20)", "#func11:CKadelSrchValMore( _val17, _val43, &_val18)"});
  Line("#val4:%d", 10);
  // Each 1-((1-a)*(1-b)...) joins marks as an "or": with marks of 0 and 1 it is 0 just when all of
  // them are 0. val28 joins the slide marks and val19 contains (1-val28), so a chord takes the
  // jump noise or the slide noise, not both.
  Lines({"#func8:CKadelSrchRnd( _val4, &_val5)", "#val6:_val5 + (_val3 * 10) + 60", "#val25:(_val5/2) + (_val3 * 5) + 64",
         "#func16:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 23, &_val24)", "; slides", "#val29:_thisEvnt.Prob84",
         "#val36:_thisEvnt.Prob85", "#val37:_thisEvnt.Prob87", "#val26:_thisEvnt.Prob3",
         "#val32:1-((1-_val29)*(1-_val36)*(1-_val37)*(1-_val26))", "#val27:_thisEvnt.Prob200", "#val41:_thisEvnt.Prob80",
         "#val46:_evnt2.Prob81", "#val47:_evnt2.Prob83", "#val48:_thisEvnt.Prob86", "#val49:_thisEvnt.Prob89",
         "#val50:_thisEvnt.Prob90", "#val51:_thisEvnt.Prob91", "#val52:_thisEvnt.Prob92", "#val58:_thisEvnt.Prob82",
         "#val53:_thisEvnt.Prob88", "#val60:1-((1-_val41)*(1-_val46)*(1-_val47)*(1-_val48)*(1-_val49))",
         "#val28:1-((1-_val32)*(1-_val27)*(1-_val60)*(1-_val50)*(1-_val51)*(1-_val52)*(1-_val58)*(1-_val53))",
         "#val19:_val10 * _val18 * _val16 * (1-_val24) * (1-_val28)", "#val31:_thisEvnt.Key - _evnt1.Key",
         "#val38:_val31*(-1)", "#func17:CKadelSrchSelType( 0, _val31, _val38, &_val39)",
         "#func18:CKadelSrchClrAllArrayEvnt()", "#func19:CKadelSrchPutArrayEvntNumWrkNext( _thisEvnt, 2, &_val64)",
         "#func20:CKadelSrchSortArrayEvntType( 0, &_val65)", "#func21:CKadelSrchGetArrayEvnt( 1, &_evnt3)",
         "#func22:CKadelSrchClrAllArrayEvnt()", "#func23:CKadelSrchPutArrayEvntNumWrkNext( _evnt1, 2, &_val70)",
         "#func24:CKadelSrchSortArrayEvntType( 0, &_val71)", "#func25:CKadelSrchGetArrayEvnt( 1, &_evnt4)",
         "#val66:_evnt4.Key - _evnt3.Key", "#val67:_val66*(-1)", "#func28:CKadelSrchSelType( 0, _val66, _val67, &_val68)",
         "#val69:(_val32*(1-_val26)*_val39)+(_val26*_val68)"});
  // The slide patterns' key differences: the jump slides, octave up, fourth up, long note,
  // same-key long note, repeated key and start slide.
  const CKadelRulPrmChoking* c = m_choking;
  // Without a choking group all the differences are 0. KeyDiff drops the sign and any part of a
  // semitone, so -250 cents gives 2.
  const int diffs[7] = {c ? KeyDiff(c->jumpStartCents) : 0,     c ? KeyDiff(c->octUpStartCents) : 0,
                        c ? KeyDiff(c->fourthUpStartCents) : 0, c ? KeyDiff(c->longStartCents) : 0,
                        c ? KeyDiff(c->sameLongStartCents) : 0, c ? KeyDiff(c->sameSameStartCents) : 0,
                        c ? KeyDiff(c->startSlideStartCents) : 0};
  // Pairs by index with diffs, and val61 below multiplies these same value numbers by the matching
  // slide marks, so the three lists must change together.
  const int vals[7] = {40, 45, 54, 55, 56, 57, 59};
  for (int k = 0; k < 7; ++k) Line("#val%d:%d", vals[k], diffs[k]);
  // A wider slide gives a higher and stronger noise. With a draw of 6 in val5 and a difference of
  // 2 in val61, the key is 2+4+62=68 and the velocity 2+2+62=66.
  Lines({"#val61:_val69+(_val60*_val40)+(_val50*_val45)+(_val51*_val54)+(_val52*_val55)+(_val58*_val56)+(_val53*_val57)+"
         "(_val27*_val59)",
         "#val62:(_val5/3) + (_val61*2.0) + 62", "#val63:(_val5/3) + (_val61*1.0) + 62", "; falling glissandos",
         "#val33:_thisEvnt.Prob105", "#val34:_thisEvnt.Prob106", "#val35:(_val5/2) + 60", "#val30:(_val5/3) + 60",
         "#prob:1", "#exp1:_val19:CKadelExpLayerNote1( 1{_thisEvnt}, 1, 0, -60, 50, _val6, _val25, 0, 0, 120)",
         "#exp2:_val28:CKadelExpLayerNote1( 1{_thisEvnt}, 1, 0, 0, 50, _val62, _val63, 0, 0, 120)",
         "#exp3:_val33:CKadelExpLayerNote1( 1{_thisEvnt}, 1, 0, _val33, 50, _val35, _val30, 0, 0, 120)",
         "#exp4:_val34:CKadelExpLayerNote1( 1{_thisEvnt}, 1, 0, _val34, 50, _val35, _val30, 0, 0, 120)"});
  return 1;
}

// A picking noise 50 ticks before a note, at random.
int CKadelRulPrmFretNoise::MakeSet111() {
  Begin(111, "FretNoise2");
  Lines({"#set:111", "; picking noises before notes at random", "#name:FretNoise2"});
  // The set goes on when this percentage is above the draw of func1: the default 0.1 gives 10, so
  // about one draw in ten passes.
  Line("#val1: 100 * %5.2lf", m_Noise2Prob);
  Lines({"#func1:CKadelSrchRnd( 100, &_val2)", "#func2:CKadelSrchValMore( _val1, _val2, &_val3)",
         "#func3:CKadelSrchBreak( _val3)"});
  Line("#val4:%d", m_Noise2KeyRnd);
  Lines({"#func4:CKadelSrchRnd( _val4, &_val5)", "#val6:_val5 + 65", "#prob:_val1"});
  Line("#exp1:CKadelExpLayerNote1( 1{_thisEvnt}, 1, 0, -50, 50, _val6, %d, 0, 0, 120)", m_Noise2Velo);
  return 1;
}
