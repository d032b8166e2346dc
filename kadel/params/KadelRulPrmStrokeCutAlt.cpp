// The chord stroke: the judgement of down and up strokes and the stroke execution itself, which moves the
// chord's notes string by string, changes their velocities and mends the previous chord's ends.
#include <cmath>
#include <cstdint>

#include "kadel/params/KadelRulPrmBeat.h"
#include "kadel/params/KadelRulPrmStroke.h"

namespace {

// Switch variables of strings 1-6 of the current chord and of the previous chord.
constexpr int kCur[6] = {11, 11, 11, 14, 15, 16};
// Each entry is a 0/1 script variable that tells whether the chord has a note at that sorted
// place. _val29 stands for at least one note of the previous chord, _val98 for two, and _val33 to
// _val36 for three to six. Multiplying by it, or passing it as the condition, keeps a place
// without a note out of the changes.
constexpr int kPrev[6] = {29, 98, 33, 34, 35, 36};

// A reference of 0 gives 0, not the unscaled value, and avoids the division. A value of 10 with
// page 6 and reference 12 gives 5.
double Scaled(double value, double page, double ref) { return ref == 0 ? 0.0 : value * page / ref; }

}  // namespace

// Works in two stages: six evenly spread positions from start to start + spread, then a bend of
// the four inner ones. The outer two stay where they are, so the curve changes the shape of the
// stroke but not its width.
void CKadelRulPrmStroke::StrokeTimes(int16_t start, double spread, double curve, int out[6]) const {
  int p = 0;
  double a = 0;
  // The reference is 0 only when both profile times are 0. Then the start and the spread both stay
  // 0 and no string is shifted, even if a spread is set.
  if (m_RefStrkTime != 0) {
    p = static_cast<int>(start * m_PageStrkTime / m_RefStrkTime);
    a = spread * m_PageStrkTime / m_RefStrkTime;
  }
  static constexpr double kStep[5] = {0.2, 0.4, 0.6, 0.8, 1.0};
  double s[6];
  s[0] = p;
  // The cast cuts toward 0 after 0.5 is added, so negative offsets do not round as positive ones
  // do. Start 5 and spread -26 give 5, 1, -4, -10, -15, -20; start -6 and spread 41 give -6, 2,
  // 10, 19, 27, 35.
  for (int k = 0; k < 5; ++k) s[k + 1] = p + static_cast<int>(a * kStep[k] + 0.5);
  const double c = curve;
  double n[6] = {s[0], s[1], s[2], s[3], s[4], s[5]};
  // A positive curve pulls the inner strings toward the first one: strings 2 and 3 fully, string 4
  // by two thirds and string 5 by a quarter. With curve 0.5 and the positions 5, 1, -4, -10, -15,
  // -20, string 5 goes to -5 * 0.25 - 15 * 0.75 = -12.5, cut to -12.
  if (c >= 0) {
    n[1] = std::trunc(s[1] * (1 - c) + s[0] * c);
    n[2] = std::trunc(s[2] * (1 - c) + s[0] * c);
    n[3] = std::trunc((s[3] * (1 - c) + s[0] * c) * 0.6666666666666666 + s[3] * 0.3333333333333333);
    n[4] = std::trunc((s[4] * (1 - c) + s[0] * c) * 0.25 + s[4] * 0.75);
  } else {
    // A negative curve pulls toward the last string instead, with the weights mirrored. The term
    // (1 + c) * s - t is a blend of s and s[5]: at curve -0.5, a string at -15 with the last at
    // -20 goes to -17.5, cut to -17. String 3 takes a third of its value from string 2 after that
    // one is bent, so n[1] has to be worked out first.
    const double t = s[5] * c;
    n[1] = std::trunc(((1 + c) * s[1] - t) * 0.25 + s[1] * 0.75);
    n[2] = std::trunc(((1 + c) * s[2] - t) * 0.6666666666666666 + n[1] * 0.3333333333333333);
    n[3] = std::trunc((1 + c) * s[3] - t);
    n[4] = std::trunc((1 + c) * s[4] - t);
  }
  for (int k = 0; k < 6; ++k) out[k] = static_cast<int>(n[k]);
}

// vb tilts the chord from one outer string to the other, and va lifts both outer strings against
// the inner ones. Both are scaled by page over reference and cut to whole numbers before use. With
// default values and an unedited page, profile 1 gives 3, 3, -5, 5, 7 and profile 2 gives 12, 7,
// 2, -3, -8.
void CKadelRulPrmStroke::StrokeVelocities(int profile, int16_t out[5]) const {
  const bool up = profile == 2;
  const int base = up ? m_StrkVeloBase2 : m_StrkVeloBase1;
  const int vb = static_cast<int16_t>(Scaled(up ? m_StrkVeloB2 : m_StrkVeloB1, m_PageStrkVeloB, m_RefStrkVeloB));
  const int va = static_cast<int16_t>(Scaled(up ? m_StrkVeloA2 : m_StrkVeloA1, m_PageStrkVeloA, m_RefStrkVeloA));
  // Two thirds of va come off each of the three inner strings, which balances the va added to each
  // outer one: va 3 adds 6 in all outside and takes 6 inside. The division is in integers, so va 4
  // gives 2.
  const int third = 2 * va / 3;
  int v[5];
  v[0] = base + vb + va;
  v[4] = base - vb + va;
  // With the switch on, the inner strings follow the tilt at half strength and both profiles use
  // the same formula. With it off, each profile has fixed inner offsets of its own.
  if (m_StrkVeloSw) {
    v[1] = base + vb / 2 + va / 2;
    v[2] = base - 4 * va;
    v[3] = base - vb / 2 + va / 2;
  } else if (up) {
    v[1] = base - third + 5;
    v[2] = base - third;
    v[3] = base - third - 5;
  } else {
    v[1] = base - third - 2;
    v[2] = base - third - 10;
    v[3] = base - third;
  }
  for (int k = 0; k < 5; ++k) out[k] = static_cast<int16_t>(v[k]);
}

int CKadelRulPrmStroke::MakeSet149() {
  // The simplest judgement: it sets bit 1 of NoteInfo4, which set 146 reads as a down stroke, and
  // compares no neighbours.
  Begin(149, "setAllDownStrk");
  Lines({"#set:149", "#name:setAllDownStrk", "#dir:0", "; every chord of three notes or more is a down stroke",
         "#val1:_thisEvnt.Prob127", "#func1:CKadelSrchBreak( _val1)", "#val5:_thisEvnt.Prob22"});
  // The rate goes into the script text with two decimals, so finer differences in the stored value
  // are lost. The same holds for the other values written with this format.
  Line("#val4:_val5 * %5.2lf", m_GrpTimeRate);
  Line("#val3:_val4 * %5.2lf", Beat().chordTolerance);
  Lines({"#sub19( _thisEvnt, &_val6)", "#func2:CKadelSrchValMore( _val6, 2, &_val2)", "#func3:CKadelSrchBreak( _val2)",
         "#prob:1", "#func4:CKadelSrchPutNoteInfoBit( _thisEvnt, 4, 1, 1)"});
  return 1;
}

// The chord's head with a rush on both sides: the later of a random pair, kept from set 145.
int CKadelRulPrmStroke::MakeSet148() {
  Begin(148, "evaCutAltRnd");
  Lines({"#set:148", "#name:evaCutAltRnd", "#dir:0",
         "; a chord close to both neighbours makes a random pair with the previous one",
         "#val57:_thisEvnt.Prob127", "#func33:CKadelSrchBreak( _val57)", "#val58:_thisEvnt.Prob22"});
  // _val4 is the group time that the later limits are measured in. When m_GrpTime3Sw is 1, two
  // thirds of it is used instead: 480 becomes 320, and with the default interval rate of 0.21 the
  // limit for a close neighbour falls from about 101 to about 67.
  Line("#val4:_val58 * %5.2lf", m_GrpTimeRate);
  Line("#val1:_val4 * %5.2lf", Beat().onBeatTolerance);
  Line("#val6:%d", static_cast<int>(static_cast<int8_t>(m_GrpTime3Sw)));
  Line("#val20:%5.2lf", m_ChordIntvRate);
  // The breaks require both neighbours to be chords of three notes or more within the limit. The
  // factor (1-_val29) drops a chord whose predecessor is already the later of a random pair, so
  // pairs do not chain; this relies on the previous chord having been judged first. Marking both
  // chords as searched for 145 matters too, as that set would otherwise write its own bits over
  // the pair.
  Lines({"#sub19( _thisEvnt, &_val26)", "#evnt1:_thisEvnt", "#func2:CKadelSrchValMore( _val26, 2, &_val8)",
         "#func5:CKadelSrchBreak( _val8)", "#func13:CKadelSrchProbWrkNext( 127, &_evnt3, &_val2)",
         "#sub19( _evnt3, &_val59)", "#func11:CKadelSrchValMore( _val59, 2, &_val14)", "#func1:CKadelSrchBreak( _val14)",
         "#func14:CKadelSrchProbWrkPre( 127, &_evnt6, &_val9)", "#sub19( _evnt6, &_val60)",
         "#func12:CKadelSrchValMore( _val60, 2, &_val18)", "#func3:CKadelSrchBreak( _val18)", "#val7:_val4*2/3",
         "#func7:CKadelSrchSelSw( _val6, _val4, _val7, &_val10)", "#val16:_evnt6.Time", "#val17:_evnt1.Time",
         "#val15:_evnt3.Time", "#val19:_val15 - _val17", "#val23:_val17 - _val16", "#val30:_val10*_val20",
         "#func22:CKadelSrchValLess(_val23,_val30,&_val31)", "#func4:CKadelSrchBreak( _val31)",
         "#func23:CKadelSrchValLess(_val19,_val30,&_val22)", "#func6:CKadelSrchBreak( _val22)",
         "#func9:CKadelSrchGetNoteInfoBit( _evnt6, 4, 4, &_val29)",
         "#val55:_val18*_val31*_val14*_val22*(1-_val29)", "#prob:1",
         "#func29:CKadelSrchPutNoteInfoBitType(_val55,_evnt1,4,4, 1)", "#func8:CKadelSrchSetSearched( 1, _evnt6, 145)",
         "#func10:CKadelSrchSetSearched( 1, _evnt1, 145)"});
  return 1;
}

// Where the chord and its neighbours fall in the group time decides pairs, triplet ends, down
// strokes and rushes.
int CKadelRulPrmStroke::MakeSet145() {
  // Each condition is a 0/1 variable, a product works as AND, and the results go into NoteInfo4
  // for set 146. Some bits are written on the next chord as well: a chord that makes its neighbour
  // the later of a pair gets the down bit itself, because _val68 enters _val75. Earlier decisions
  // come back through the bits read from _evnt6, the previous chord.
  Begin(145, "evaCutAlt1");
  Lines({"#set:145", "#name:evaCutAlt1", "#dir:0", "; alternate strokes from the chords' places in the group time",
         "#val57:_thisEvnt.Prob127", "#func33:CKadelSrchBreak( _val57)", "#val58:_thisEvnt.Prob22"});
  Line("#val4:_val58 * %5.2lf", m_GrpTimeRate);
  Line("#val1:_val4 * %5.2lf", Beat().onBeatTolerance);
  Line("#val6:%d", static_cast<int>(static_cast<int8_t>(m_GrpTime3Sw)));
  Line("#val20:_val4 * %5.2lf", m_ChordIntvRate);
  // The tolerance is added before the remainder is taken, and each target is raised by the same
  // amount. That way a chord slightly ahead of the beat does not wrap to the end of the group.
  // With group time 480 and tolerance 20, a chord at 475 gives 495 mod 480 = 15, which lies within
  // 20 of the head's target 20; the half is looked for around 260.
  Lines({"#sub19( _thisEvnt, &_val26)", "#evnt1:_thisEvnt", "#func2:CKadelSrchValMore( _val26, 2, &_val8)",
         "#func5:CKadelSrchBreak( _val8)", "#func43:CKadelSrchProbWrkNext2( 127, _thisEvnt, &_evnt3, &_val5)",
         "#sub19( _evnt3, &_val59)", "#func11:CKadelSrchValMore( _val59, 2, &_val14)",
         "#func44:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt6, &_val25)", "#sub19( _evnt6, &_val60)",
         "#func12:CKadelSrchValMore( _val60, 2, &_val18)", "#val7:_val4*2/3",
         "#func7:CKadelSrchSelSw( _val6, _val4, _val7, &_val10)", "; this chord's place: head, half, 2/3, 1/3",
         "#func13:CKadelSrchMstrGetTimeFromMeter(_evnt1,&_val36)", "#val37:_val36+_val1",
         "#func14:CKadelSrchRem(_val37,_val10,&_val38)", "#func15:CKadelSrchValCmp(_val38,_val1,_val1,&_val39)",
         "#val28:(_val10/2)+_val1", "#func32:CKadelSrchValCmp(_val38,_val28,_val1,&_val33)",
         "#val35:(_val10*2/3)+_val1", "#func26:CKadelSrchValCmp(_val38,_val35,_val1,&_val48)",
         "#val49:(_val10/3)+_val1", "#func35:CKadelSrchValCmp(_val38,_val49,_val1,&_val34)",
         "; the previous chord's: head, 2/3, 1/3", "#func16:CKadelSrchMstrGetTimeFromMeter(_evnt6,&_val40)",
         "#val41:_val40+_val1", "#func17:CKadelSrchRem(_val41,_val10,&_val42)",
         "#func18:CKadelSrchValCmp(_val42,_val1,_val1,&_val43)", "#func37:CKadelSrchValCmp(_val42,_val35,_val1,&_val50)",
         "#func27:CKadelSrchValCmp(_val42,_val49,_val1,&_val32)", "; the next chord's: head, half, 1/3",
         "#func19:CKadelSrchMstrGetTimeFromMeter(_evnt3,&_val44)", "#val45:_val44+_val1",
         "#func20:CKadelSrchRem(_val45,_val10,&_val46)", "#func21:CKadelSrchValCmp(_val46,_val1,_val1,&_val47)",
         "#func38:CKadelSrchValCmp(_val46,_val28,_val1,&_val51)", "#func42:CKadelSrchValCmp(_val46,_val49,_val1,&_val62)",
         "; the intervals", "#val16:_evnt6.Time", "#val17:_evnt1.Time", "#val15:_evnt3.Time",
         "#val19:_val15 - _val17", "#val23:_val17 - _val16", "#func28:CKadelSrchValLess(_val23,_val10,&_val24)",
         "#val63:_val10*_val20", "#func8:CKadelSrchValLess(_val23,_val63,&_val64)",
         "#func39:CKadelSrchValLess(_val19,_val10,&_val52)", "#func36:CKadelSrchValLess(_val19,_val63,&_val54)",
         "#val30:_val10*3/8", "#func22:CKadelSrchValLess(_val23,_val30,&_val31)",
         "#func23:CKadelSrchValLess(_val19,_val30,&_val2)", "; no rush at the end", "#val22:_val2*_val5",
         "#func9:CKadelSrchGetNoteInfoBit( _evnt6, 4, 0, &_val29)",
         "#func34:CKadelSrchGetNoteInfoBit( _evnt6, 4, 1, &_val61)",
         "#func40:CKadelSrchGetNoteInfoBit( _evnt6, 4, 2, &_val53)", "; triplet end",
         "#val3:_val48*_val18*_val32*_val24*(1-_val61)", "#func41:CKadelSrchPutNoteInfoBitType(_val3,_evnt1,4,2, 1)",
         "; the pairs", "#val65:_val14*_val24*_val52*_val53*_val39*_val62",
         "#func3:CKadelSrchPutNoteInfoBitType(_val65,_evnt3,4,1, 1)",
         "#val66:_val14*_val52*_val39*(1-_val65)*(1-_val47)*(1-_val51)", "#val21:_val14*_val33*_val22",
         "#val55:_val18*_val24*_val43*_val33*(1-_val21)", "#val69:_val18*_val24*_val32*_val48*_val61",
         "#val67:_val65 + _val55 + _val69", "#val68:_val66 + _val21", "; the down strokes",
         "#val70:_val48*_val14*_val62*_val52", "#func1:CKadelSrchPutNoteInfoBitType(_val70,_evnt1,4,0, 0)",
         "#val71:_val34*_val18*_val50*_val24*_val61", "#val72:_val39*(1-_val65)", "#val73:_val33*_val18*_val31",
         "#val74:_val70 + _val71 + _val72 + _val73", "#func4:CKadelSrchSelType( 0, _val74, _val68, &_val75)",
         "#func10:CKadelSrchSelType( 0, _val75, _val3, &_val76)",
         "#func29:CKadelSrchPutNoteInfoBitType(_val67,_evnt1,4,0, 1)",
         "#func30:CKadelSrchPutNoteInfoBitType(_val68,_evnt3,4,0, 1)",
         "#func31:CKadelSrchPutNoteInfoBitType(_val76,_evnt1,4,1, 1)",
         "#func24:CKadelSrchPutNoteInfoBitType(_val31,_evnt1,4,3, 1)",
         "#func25:CKadelSrchPutNoteInfoBitType(_val22,_evnt1,4,3, 1)", "#prob:_val8"});
  return 1;
}

// Set 148's random pairs into the pair, down and rush bits, then down-down for the stroke.
int CKadelRulPrmStroke::MakeSet147() {
  // Has to come after set 148, whose hits and bit 4 it reads from this chord and both neighbours,
  // and before set 146, which uses the bits it writes.
  Begin(147, "evaCutAlt2");
  Lines({"#set:147", "#name:evaCutAlt2", "#dir:0", "; the random pairs settled, and two close down strokes marked",
         "#val1:_thisEvnt.Prob127", "#func1:CKadelSrchBreak( _val1)", "#val18:_thisEvnt.Prob22"});
  Line("#val19:_val18 * %5.2lf", m_GrpTimeRate);
  Line("#val20:%d", static_cast<int>(static_cast<int8_t>(m_GrpTime3Sw)));
  // Forms such as 1 - ((1-a)*(1-b)) are an OR of 0/1 values. Bit 4 on this chord becomes the pair
  // bit, bit 4 on a neighbour gives the down bit, and a hit of set 148 on any of the three gives
  // the rush bit. Down-down needs two down bits closer than 3/8 of the group time, 180 of 480. The
  // 10000 in the debug number keeps leading zeros visible: pair and rush alone show 11001.
  Lines({"#val21:_val19*2/3", "#func9:CKadelSrchSelSw( _val20, _val19, _val21, &_val22)", "#evnt1:_thisEvnt",
         "#sub19( _thisEvnt, &_val11)", "#func4:CKadelSrchValMore( _val11, 2, &_val12)", "#func6:CKadelSrchBreak( _val12)",
         "#func13:CKadelSrchProbWrkNext2( 127, _thisEvnt, &_evnt5, &_val28)",
         "#func14:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt6, &_val29)", "#val2:_thisEvnt.Prob148",
         "#func2:CKadelSrchGetNoteInfoBit(_evnt1,4,4,&_val3)", "#val4:_evnt6.Prob148",
         "#func7:CKadelSrchGetNoteInfoBit(_evnt6,4,4,&_val6)", "#val9:_evnt5.Prob148",
         "#func8:CKadelSrchGetNoteInfoBit(_evnt5,4,4,&_val13)", "#func29:CKadelSrchPutNoteInfoBitType(_val3,_evnt1,4,0, 1)",
         "#val14:1 - ((1-_val6)*(1-_val13))", "#func31:CKadelSrchPutNoteInfoBitType(_val14,_evnt1,4,1, 1)",
         "#val15:1 - ((1-_val2)*(1-_val4)*(1-_val9))", "#func24:CKadelSrchPutNoteInfoBitType(_val15,_evnt1,4,3, 1)",
         "#func3:CKadelSrchGetNoteInfoBit(_evnt1,4,0,&_val57)", "#val8:_val57",
         "#func5:CKadelSrchGetNoteInfoBit(_evnt1,4,1,&_val17)", "#val16:_val17",
         "#func17:CKadelSrchGetNoteInfoBit(_evnt1,4,3,&_val47)", "#val10:_val47", "; down-down",
         "#val25:_evnt5.Time - _evnt1.Time", "#val23:_val22*3/8", "#func10:CKadelSrchValLess(_val25,_val23,&_val24)",
         "#func11:CKadelSrchGetNoteInfoBit(_evnt5,4,1,&_val26)", "#val27:_val16*_val26*_val24",
         "#func12:CKadelSrchPutNoteInfoBitType(_val27,_evnt1,4,5, 1)", "#prob:_val1",
         "#val5:10000 + (_val8*1000) + (_val16*100) + (_val27*10) + _val10",
         "#exp1:CKadelExpDebug_i2( 1{_thisEvnt}, \"Pair_Down_D-D_Rush\", _val5)"});
  return 1;
}

// Writes one long script. It reads the direction bits, gathers both chords sorted by string, works
// out velocity changes and time shifts, shrinks the shifts until they fit, and then writes the
// notes. Last it adjusts the durations of the previous chord. The judgement sets have to run
// first, since without their bits a chord that is not long counts as an up stroke.
int CKadelRulPrmStroke::MakeSet146() {
  const CKadelRulPrmBeat& beat = Beat();
  // The same sort type is used for both chords, so that place k means the same string order in
  // each; the key comparison further down depends on it.
  const int sort = beat.sortByGen ? 10 : 1;
  Begin(146, "execCutAlt");
  Lines({"#set:146", "#name:execCutAlt", "#dir:0",
         "; the chord stroke: each string's on-time and velocity by the stroke direction that the judgement",
         "; sets left in NoteInfo4 of the chord head (bit 0 later of a pair, 1 down, 2 last of a triplet,",
         "; 3 rush, 4 later of a random pair, 5 down-down too close, 6 top string at least as loud as the",
         "; bottom); the previous chord's ends are mended. Notes go in string order, not note order.",
         "; The chord's notes are kept from choking (NoteInfo9 bit 3).", "; only at the first note of a chord",
         "#val179:_thisEvnt.Prob127", "#func195:CKadelSrchBreak( _val179)", "#val194:_thisEvnt.Prob22"});
  Line("#val4:_val194 * %5.2lf", m_GrpTimeRate);
  Lines({"; values from the groups"});
  Line("#val1:_val4 * %5.2lf", beat.onBeatTolerance);
  // Switches on the separate down-down treatment. With another direction setting _val187 stays 0,
  // and two close down strokes are played as ordinary ones.
  Line("#val22:%d", m_StrokeDir == 2 ? 1 : 0);
  Line("#val149:%d", static_cast<int>(static_cast<int8_t>(m_TempoFollowSw)));
  Line("#val9: %d", static_cast<int>(static_cast<int8_t>(m_GrpTime3Sw)));
  Lines({"#val5: 0.92", "; the constant gap follows the tempo, so that it stays about 4 ms"});
  Line("#val6:%5.2lf", beat.constantGap);
  Line("#val56:%d", static_cast<int>(static_cast<int8_t>(m_SlowStrkSw)));
  Line("#val89:%5.2lf", Scaled(m_LongDurRate, m_PageLongDurRate, m_RefLongDurRate));
  Line("#val90:%5.2lf", Scaled(m_LongStrkRate, m_PageLongStrkRate, m_RefLongStrkRate));
  Line("#val13:%5.2lf", m_ExtendRate);
  // _val67 is the common factor of all shifts. Group time 480 at tempo 120 gives 0.92 * 1 * 0.96,
  // about 0.88. With tempo following off, 120 stands in for the real tempo here, while the gap
  // _val21 still uses the real one.
  Lines({"#evnt1:_thisEvnt", "; tempo", "#func82:CKadelSrchMstrTempo( _thisEvnt.Time, &_val148)",
         "#func211:CKadelSrchSelSw( _val149, 120, _val148, &_val150)", "#val67:_val5*(0.25+(_val4/640))*(_val150/125)",
         "#val21:_val6*(_val148/120)", "; the current chord: _evnt3 its start, _evnt4 its end",
         "#sub19( _thisEvnt, &_val54)", "#sub20( _thisEvnt, &_evnt3, &_evnt4)", "#func1:CKadelSrchClrAllArrayEvnt()",
         "#func2:CKadelSrchPutArrayEvntAreaEvnt( _evnt3, _evnt4, &_val180)",
         "#func4:CKadelSrchValMore( _val54, 2, &_val11)", "#func8:CKadelSrchBreak( _val11)",
         "#func9:CKadelSrchValMore( _val54, 3, &_val14)", "#func10:CKadelSrchValMore( _val54, 4, &_val15)",
         "#func11:CKadelSrchValMore( _val54, 5, &_val16)"});
  Line("#func12:CKadelSrchSortArrayEvntType( %d, &_val202)", sort);
  // The current chord's notes are taken out into _evnt11 to _evnt16 before the array is cleared
  // and filled again with the previous chord.
  for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchGetArrayEvnt( %d, &_evnt%d)", 21 + k, k, 11 + k);
  Lines({"; the previous chord: _evnt10 its start, _evnt17 its end", "#evnt18:_evnt3.WrkPre",
         "#sub19( _evnt18, &_val209)", "#sub20( _evnt18, &_evnt10, &_evnt17)", "#func7:CKadelSrchClrAllArrayEvnt()",
         "#func15:CKadelSrchPutArrayEvntAreaEvnt( _evnt10, _evnt17, &_val8)",
         "#func48:CKadelSrchValMore( _val209, 5, &_val36)", "#func49:CKadelSrchValMore( _val209, 4, &_val35)",
         "#func50:CKadelSrchValMore( _val209, 3, &_val34)", "#func57:CKadelSrchValMore( _val209, 2, &_val33)",
         "#func59:CKadelSrchValLess( _val209, 2, &_val28)", "#func60:CKadelSrchValMore( _val209, 0, &_val29)",
         "#val43:_val33*(1-_val34)", "#val44:_val34*(1-_val35)", "#val45:_val35*(1-_val36)", "#val46:_val36"});
  Line("#func47:CKadelSrchSortArrayEvntType( %d, &_val210)", sort);
  for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchGetArrayEvnt( %d, &_evnt%d)", 41 + k, k, 31 + k);
  // A chord is long when its duration exceeds _val233 and the next chord is no nearer than that,
  // or there is none. _val17 (down) is the larger of the down bit and the long-chord case, and
  // _val58 (up) is its complement, so the profiles can be added with these as weights and one of
  // them counts.
  Lines({"; judgement conditions", "#val10:_val4*2/3", "#func16:CKadelSrchSelSw( _val9, _val4, _val10, &_val18)",
         "#func19:CKadelSrchIsWrkNext( _evnt4, &_val19)", "#evnt5:_evnt4.WrkNext",
         "#func58:CKadelSrchGetNoteInfo(_evnt3, 0, &_val26)", "#func102:CKadelSrchGetNoteInfo(_evnt10, 0, &_val25)",
         "#func104:CKadelSrchGetNoteInfo(_evnt10, 1, &_val37)", "#func101:CKadelSrchGetNoteInfo(_evnt5 ,0, &_val24)",
         "#func17:CKadelSrchGetNoteInfoBit(_evnt3,4,3,&_val47)",
         "; a long chord is stroked slowly (_val237) unless a rush comes before or after it", "#val68:_val47",
         "#val240:_val4*_val89", "#val233:_val240-_val1", "#val38:_val24 - _val26",
         "#func90:CKadelSrchValLess(_val38,_val233,&_val239)", "#val234:1-_val239", "#val48:_val26 - _val25",
         "#func98:CKadelSrchValMore(_val48,_val233,&_val235)",
         "#func99:CKadelSrchNoteInfoValMore( _evnt1, 1, _val233, &_val236)",
         "#val237:(_val234+(1-_val19))*_val236", "; the judgement sets' bits",
         "#func3:CKadelSrchGetNoteInfoBit(_evnt3,4,0,&_val57)", "#func5:CKadelSrchGetNoteInfoBit(_evnt3,4,1,&_val189)",
         "#func83:CKadelSrchGetNoteInfoBit(_evnt3,4,2,&_val193)", "#func84:CKadelSrchGetNoteInfoBit(_evnt3,4,3,&_val195)",
         "#func100:CKadelSrchGetNoteInfoBit(_evnt3,4,4,&_val196)", "#func18:CKadelSrchGetNoteInfoBit(_evnt3,4,5,&_val7)",
         "; a long chord with none of these is a down stroke",
         "#val197:_val57 + _val193 + _val193 + _val195 + _val196 + _val7",
         "#func105:CKadelSrchValMore( _val197, 0, &_val198)", "#func106:CKadelSrchSelSw( _val198, _val237, 0, &_val199)",
         "#func69:CKadelSrchSelType( 0, _val189, _val199, &_val17)", "#val58:1 - _val17",
         "; stroke conditions of this chord", "#val192:_val57*(1-_val237)", "#val52:_val58*(1-_val57)*(1-_val237)",
         "#val76:_val7*_val17", "#val187:_val76*_val22", "#val188:_val58*_val237", "#val190:_val17*_val237",
         "#val191:(1-_val57)*(1-_val237)*(1-_val187)", "; velocity: highest, 2nd, middle, 2nd lowest, lowest string"});
  int16_t down[5], up[5];
  StrokeVelocities(1, down);
  StrokeVelocities(2, up);
  // The down profile is written as the base; the next lines add what differs for the other cases.
  for (int k = 0; k < 5; ++k) Line("#val%d:%d", 70 + k, down[k]);
  Line("#val30:%d", m_RushVeloAdd);
  static constexpr const char* kDownDownVelo[5] = {"-4", " 2", " 3", " 3", " -2"};
  // The up profile is reached by adding its difference from the down one when _val58 is 1. With
  // default values the highest string has 3 for down, and 3 + 9 = 12 for up. A rush adds another
  // 6, and a down-down stroke takes 4 off the down value.
  for (int k = 0; k < 5; ++k)
    Line("#val%d:_val%d + (%d*_val58)+ (%s*_val187)+ (_val30*_val47)", 60 + k, 70 + k,
         static_cast<int16_t>(up[k] - down[k]), kDownDownVelo[k]);
  // Bit 6 is set when the highest string's change is not below the lowest's. With default values a
  // down stroke (3 against 7) leaves it at 0, and an up stroke (12 against -8) sets it.
  Lines({"#val2:64+_val60", "#val3:64+_val64", "#func13:CKadelSrchValLess(_val2,_val3,&_val12)", "#val20:1 - _val12",
         "#func14:CKadelSrchPutNoteInfoBit( _thisEvnt, 4, 6, _val20)", "; timing"});
  int t1[6], t2[6];
  StrokeTimes(m_StrkTime1, m_StrkSpread1, m_StrkCurve1, t1);
  StrokeTimes(m_StrkTime2, m_StrkSpread2, m_StrkCurve2, t2);
  for (int k = 0; k < 6; ++k) Line("#val%d:%d", 91 + k, t1[k]);
  // For a long chord in a rush, _val23 picks the down shift of the last string but one, by note
  // count, and the shifts below subtract it; with three notes it is 0. _val241 grows with the
  // length beyond the limit: a duration of 720 against 480 gives 0.25.
  Lines({"#val23:((_val93*_val14*(1-_val15))+(_val94*_val15*(1-_val16))+(_val95*_val16))*_val237*_val47",
         "#func103:CKadelSrchGetNoteInfo( _evnt1, 1, &_val27)", "#val241:((_val27-_val240)/_val240)*0.5",
         "; the stroke stays within the chord's durations and half the time to the next note",
         "#val80:(_val38/2)-(_val21*4)"});
  for (int k = 0; k < 6; ++k)
    Line("#func%d:CKadelSrchGetNoteInfoType(_val%d ,_evnt%d,1, &_val%d)", 161 + k, kCur[k], 11 + k, 271 + k);
  // _val100 to _val104 are running minimums of the durations. The switches then pick the one that
  // ends at the chord's last note, so values for missing strings do not enter the result. Half the
  // distance to the next chord counts as a limit only if there is a next chord.
  Lines({"#func32:CKadelSrchSelType( 1, _val271, _val272, &_val100)",
         "#func33:CKadelSrchSelType( 1, _val100, _val273, &_val101)",
         "#func34:CKadelSrchSelType( 1, _val101, _val274, &_val102)",
         "#func35:CKadelSrchSelType( 1, _val102, _val275, &_val103)",
         "#func36:CKadelSrchSelType( 1, _val103, _val276, &_val104)",
         "#func37:CKadelSrchSelSw( _val14, _val101, _val102, &_val105)",
         "#func38:CKadelSrchSelSw( _val15, _val105, _val103, &_val106)",
         "#func39:CKadelSrchSelSw( _val16, _val106, _val104, &_val107)", "#val87:_val107-(_val21*4)",
         "#func40:CKadelSrchSelType( 1, _val80, _val87, &_val108)",
         "#func61:CKadelSrchSelSw( _val19, _val87, _val108, &_val109)"});
  // A rush shortens the stroke to 1 - 0.35 = 0.65 with the default coefficient. The second part
  // works only for a long chord with the slow-stroke switch on: rate 4, no extra length and a
  // distant previous chord give 1 + 3.5 = 4.5.
  Line("#val31:_val67*(1-(_val68*%5.2lf)+((_val90+_val241-0.5)*((2+_val235)/3)*_val56*_val237))", m_TempoCoef);
  static constexpr int kShift[6] = {39, 40, 49, 50, 55, 59};
  static constexpr int kDownDownTime[6] = {3, 4, 6, 6, 7, 7};
  // One of the down and up parts is live through its 0/1 weight, and the down-down part adds a few
  // units per string on top of the down shift. The results go to the scattered variables in
  // kShift, so later code that names _val39 or _val59 depends on that table.
  for (int k = 0; k < 6; ++k)
    Line("#val%d:(((_val%d-_val23)*_val17)+(_val58*(%d))+(_val187*(+%d)))*_val31", kShift[k], 91 + k, t2[k],
         kDownDownTime[k]);
  // _val65 is the shift of the chord's last note less that of the first. Taking the larger of it
  // and its negative gives the width, and the lower bound of 1 prevents a division by 0. A width
  // of 25 with room for 10 gives a factor of 0.4.
  Lines({"#val65:((_val59*_val16)+(_val55*_val15*(1-_val16))+(_val50*_val14*(1-_val16)*(1-_val15))+(_val49*(1-_val16)*"
         "(1-_val15)*(1-_val14)))-_val39",
         "#val66:0-_val65", "#func30:CKadelSrchSelType( 0, _val65, _val66, &_val75)",
         "#func62:CKadelSrchSelType( 0, 1, _val75, &_val110)", "#val111:_val109/_val110",
         "; the largest shift stays after the previous chord's last note-on"});
  static constexpr int kPrevOnFunc[6] = {81, 127, 128, 129, 130, 131};
  for (int k = 0; k < 6; ++k)
    Line("#func%d:CKadelSrchGetNoteInfoType(_val%d ,_evnt%d,0, &_val%d)", kPrevOnFunc[k], kPrev[k], 31 + k, 431 + k);
  Lines({"#func64:CKadelSrchSelType( 0, _val431, _val432, &_val113)",
         "#func65:CKadelSrchSelType( 0, _val113, _val433, &_val114)",
         "#func66:CKadelSrchSelType( 0, _val114, _val434, &_val115)",
         "#func67:CKadelSrchSelType( 0, _val115, _val435, &_val116)",
         "#func68:CKadelSrchSelType( 0, _val116, _val436, &_val117)"});
  for (int k = 0; k < 6; ++k)
    Line("#func%d:CKadelSrchGetNoteInfoType(_val%d,_evnt%d,0, &_val%d)", 111 + k, kCur[k], 11 + k, 401 + k);
  // The minimum is again chosen by note count, since a missing string must not pass for the
  // earliest note. _val167 is the room between the previous chord's last note-on and this chord's
  // first, less four gaps. Divided by the largest forward shift it gives the second factor: a
  // shift of -20 with room for 10 gives 0.5. The smaller factor is used, held between 0 and 1.
  Lines({"#func71:CKadelSrchSelType( 1, _val401, _val402, &_val124)",
         "#func72:CKadelSrchSelType( 1, _val124, _val403, &_val125)",
         "#func73:CKadelSrchSelType( 1, _val125, _val404, &_val126)",
         "#func74:CKadelSrchSelType( 1, _val126, _val405, &_val147)",
         "#func75:CKadelSrchSelType( 1, _val147, _val406, &_val157)",
         "#func76:CKadelSrchSelSw( _val14, _val125, _val126, &_val158)",
         "#func77:CKadelSrchSelSw( _val15, _val158, _val147, &_val159)",
         "#func78:CKadelSrchSelSw( _val16, _val159, _val157, &_val160)", "#val167:(_val160-_val117)-(_val21*4)",
         "#val123:_val65+_val39", "#func70:CKadelSrchSelType( 1, _val123, _val39, &_val177)", "#val178:0-_val177",
         "#func79:CKadelSrchSelType( 0, 1, _val178, &_val168)", "#val169:_val167/_val168",
         "#func80:CKadelSrchSelType( 1, _val169, _val111, &_val170)",
         "; no room before the chord leaves it unstroked: a factor below 0 would turn the stroke round",
         "; and move notes before the previous chord, or before the song's start",
         "#func218:CKadelSrchSelType( 0, 0, _val170, &_val280)", "#func63:CKadelSrchSelType( 1, 1, _val280, &_val112)"});
  for (int k = 0; k < 6; ++k) Line("#val%d:_val%d*_val112", 81 + k, kShift[k]);
  Lines({"#val69:_val31*_val112"});
  // From here on _val131 to _val136 are the final whole-number shifts. On-times, durations and the
  // previous chord's ends all use these, so they stay consistent with each other.
  for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchInt(_val%d,&_val%d)", 91 + k, 81 + k, 131 + k);
  // Spreads five velocity changes over three to six notes; the flags leave one live term per
  // place. Six notes take highest, 2nd, middle, middle, 2nd lowest, lowest; five take the five in
  // order; four leave out the middle; three end with the 2nd lowest.
  Lines({"; at the head of a chord of three notes or more", "#prob:_val11", "; the changes of this chord's notes",
         "#val77:_val62*_val15 + (_val63*_val11*(1-_val15))",
         "#val78:_val62*_val16 + (_val63*_val15*(1-_val16)) + (_val64*_val14*(1-_val15))",
         "#val79:_val63*_val16 + (_val64*_val15*(1-_val16))"});
  static constexpr int kVeloFunc[6] = {6, 20, 27, 28, 29, 31};
  static constexpr int kVeloChange[6] = {60, 61, 77, 78, 79, 64};
  for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchGetNoteInfo( _evnt%d, 3, &_val%d)", kVeloFunc[k], 11 + k, 501 + k);
  for (int k = 0; k < 6; ++k) Line("#val%d:_val%d + _val%d", 511 + k, 501 + k, kVeloChange[k]);
  Lines({"; kept from choking"});
  for (int k = 0; k < 6; ++k)
    Line("#func%d:CKadelSrchPutNoteInfoBitType( _val%d, _evnt%d, 9, 3, 1)", 212 + k, kCur[k], 11 + k);
  for (int k = 0; k < 6; ++k)
    Line("#func%d:CKadelSrchPutNoteInfoType( _val%d, _evnt%d, 3, _val%d)", 51 + k, kCur[k], 11 + k, 511 + k);
  // The new on-time is kept in _val411 to _val416 while _val401 to _val406 hold the old one,
  // because the mending of the previous chord needs both.
  for (int k = 0; k < 6; ++k) {
    Line("#val%d:_val%d+(_val%d*_val%d)", 411 + k, 401 + k, 131 + k, kCur[k]);
    Line("#func%d:CKadelSrchPutNoteInfoType(_val%d,_evnt%d,0, _val%d)", 121 + k, kCur[k], 11 + k, 411 + k);
  }
  Lines({"; each note keeps its end, less one constant gap"});
  // The shift is taken off the duration so that the end does not move with the start. A note at
  // 1000 with duration 480, shift -20 and gap 4 starts at 980, lasts 496 and ends at 1476, one gap
  // before its old end.
  for (int k = 0; k < 6; ++k) {
    Line("#val%d:_val%d-_val%d-_val21", 161 + k, 271 + k, 131 + k);
    Line("#func%d:CKadelSrchPutNoteInfoType(_val%d ,_evnt%d,1,  _val%d)", 171 + k, kCur[k], 11 + k, 161 + k);
  }
  // _val130 is the earliest shift of the whole chord; strings 4 to 6 are multiplied by their flags
  // so that a missing one counts as 0. _val139 tells whether the previous chord ends too close for
  // that shift: with -20 and a tolerance of 10, any distance below 30 counts.
  Lines({"; the previous chord's ends", "#val244:_val134*_val14", "#val245:_val135*_val15", "#val246:_val136*_val16",
         "#func85:CKadelSrchSelType(1,_val131,_val132,&_val251)", "#func86:CKadelSrchSelType(1,_val133,_val244,&_val252)",
         "#func87:CKadelSrchSelType(1,_val245,_val246,&_val253)", "#func88:CKadelSrchSelType(1,_val251,_val252,&_val254)",
         "#func89:CKadelSrchSelType(1,_val253,_val254,&_val130)", "#val137:_val26 - ( _val25 + _val37 )",
         "#val88:1-_val33", "#val138:-_val130+_val1", "#func97:CKadelSrchValLess(_val137,_val138,&_val139)",
         "#val98:_val29*(1-_val28)"});
  // Keys are compared place by place in the sorted order, so a key that returns at another place
  // counts as different.
  for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchKeyCmp(_evnt%d,_evnt%d.Key,&_val%d)", 141 + k, 11 + k, 31 + k, 221 + k);
  for (int k = 0; k < 6; ++k)
    Line("#func%d:CKadelSrchGetNoteInfoType(_val%d ,_evnt%d,1, &_val%d)", 151 + k, kPrev[k], 31 + k, 261 + k);
  for (int k = 0; k < 6; ++k) Line("#val%d:_val%d + _val%d", 141 + k, 431 + k, 261 + k);
  // Numbers 171 to 176 are taken by the duration writes above, hence the jump. Each result is 1
  // when the previous note ended before the old on-time of the note at the same place.
  static constexpr int kEndsFunc[6] = {168, 169, 170, 177, 178, 179};
  for (int k = 0; k < 6; ++k)
    Line("#func%d:CKadelSrchValLess( _val%d, _val%d, &_val%d)", kEndsFunc[k], 141 + k, 401 + k, 151 + k);
  // Mean duration of the previous notes that ended early. Half of it serves below as a threshold
  // that keeps very short notes out of a second mean.
  Lines({"#val121:_val151+_val152+_val153+_val154+_val155+_val156",
         "#val41:(_val261*_val151)+(_val262*_val152)+(_val263*_val153)",
         "#val42:(_val264*_val154)+(_val265*_val155)+(_val266*_val156)", "#val32:(_val41+_val42)/_val121",
         "#val51:_val32 * 0.5"});
  static constexpr int kLongFunc[6] = {180, 187, 188, 189, 190, 192};
  for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchValMore( _val%d, _val51, &_val%d)", kLongFunc[k], 261 + k, 181 + k);
  // Durations 100, 400 and 400 have the mean 300 and the threshold 150, so the 100 drops out and
  // _val120 is 400. _val140 is 1 if that exceeds the distance between the chords' mean on-times
  // times the extend rate: at distance 480 and rate 0.5 the limit is 240. The means divide sums
  // over six places by the note count, which relies on missing notes reading as 0.
  Lines({"#val122:_val181+_val182+_val183+_val184+_val185+_val186", "#val128:_val181*_val151+_val182*_val152+_val183*_val153",
         "#val129:_val184*_val154+_val185*_val155+_val186*_val156", "#val127:_val128 + _val129",
         "#val118:_val261*_val181*_val151+_val262*_val182*_val152+_val263*_val183*_val153",
         "#val119:_val264*_val184*_val154+_val265*_val185*_val155+_val266*_val186*_val156",
         "#val120:(_val118+_val119)/_val127", "#val53:(_val401+_val402+_val403+_val404+_val405+_val406)/_val54",
         "#val97:(_val431+_val432+_val433+_val434+_val435+_val436)/_val209", "#val99:(_val53 - _val97)*_val13",
         "#func193:CKadelSrchValMore(_val120, _val99, &_val140)"});
  // A previous note is lengthened only if both chords have a note at its place, it ended early, it
  // is not one of the short ones, and the chord as a whole was held long enough.
  for (int k = 0; k < 6; ++k)
    Line("#val%d:_val%d * _val%d * _val%d * _val%d * _val140", 461 + k, kCur[k], kPrev[k], 151 + k, 181 + k);
  // The lengthened duration. A repeated key reaches to its own new on-time, another key to the
  // chord's earliest shifted start, both less one gap. With the previous note at 0, the new one at
  // 480, its shift -4, the earliest shift -20 and gap 4, that is 472 or 456.
  for (int k = 0; k < 6; ++k)
    Line("#val%d:((_val%d-_val%d)*_val%d)+((_val%d-_val%d+_val130)*(1-_val%d))-_val21", 451 + k, 411 + k, 431 + k,
         221 + k, 401 + k, 431 + k, 221 + k);
  // The duration without lengthening: it gives way by the note's own shift for a repeated key, and
  // then only if the chords are close, or by the earliest shift for another key. A duration of 400
  // with the same numbers becomes 392 or 376.
  for (int k = 0; k < 6; ++k)
    Line("#val%d:_val%d+(_val%d*_val139*_val%d)+(_val130*(1-_val%d))-_val21", 471 + k, 261 + k, 131 + k, 221 + k,
         221 + k);
  // Skips 141 to 146, which the key comparisons use. A 1 in the condition picks the lengthened
  // duration, a 0 the other.
  static constexpr int kChooseFunc[6] = {138, 139, 140, 147, 148, 149};
  for (int k = 0; k < 6; ++k)
    Line("#func%d:CKadelSrchSelSw(_val%d, _val%d, _val%d, &_val%d)", kChooseFunc[k], 461 + k, 471 + k, 451 + k, 171 + k);
  // Written last, after both chords' old times and durations have been read into variables, so the
  // calculations above do not see changed notes.
  for (int k = 0; k < 6; ++k)
    Line("#func%d:CKadelSrchPutNoteInfoType(_val%d ,_evnt%d,1,  _val%d)", 181 + k, kPrev[k], 31 + k, 171 + k);
  // The labels: "paired with Pre", "pre mean onTime", "down", "up" (Shift-JIS).
  Lines({"; debug marks", "#val269:_val69*100",
         "#exp1:nSrch:CKadelExpDebug_i2( 1{_evnt3}, \"Pre\x82\xC6\x83" "y\x83" "A\", _val57)",
         "#exp2:nSrch:CKadelExpDebug_i2( 2{_evnt31, _evnt11}, \"pre\x95\xBD\x8B\xCF" "onTime\", _val97)",
         "#exp8:_val17:nSrch:CKadelExpDebug_i2( 1{_evnt11}, \"\x83_\x83" "E\x83\x93\", _val17)",
         "#exp9:_val58:nSrch:CKadelExpDebug_i2( 1{_evnt11}, \"\x83" "A\x83" "b\x83v\", _val58)",
         "#exp21:nSrch:CKadelExpDebug_i2( 1{_evnt11}, \"1st\", 1)",
         "#exp22:nSrch:CKadelExpDebug_i2( 1{_evnt12}, \"2nd\", 2)",
         "#exp23:nSrch:CKadelExpDebug_i2( 1{_evnt13}, \"3rd\", 3)",
         "#exp24:nSrch:_val14:CKadelExpDebug_i2( 1{_evnt14}, \"4th\", 4)",
         "#exp25:nSrch:_val15:CKadelExpDebug_i2( 1{_evnt15}, \"5th\", 5)",
         "#exp26:nSrch:_val16:CKadelExpDebug_i2( 1{_evnt16}, \"6th\", 6)"});
  return 1;
}
