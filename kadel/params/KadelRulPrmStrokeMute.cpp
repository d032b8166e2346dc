// The stroke group's mute sets (the choosing sets by pair, by place in the measure, by pattern
// and by template, the length check, and the mute itself) and the thin-out of soft chords.
#include <cstdio>

#include "kadel/params/KadelRulPrm.h"
#include "kadel/params/KadelRulPrmBeat.h"
#include "kadel/params/KadelRulPrmStroke.h"

namespace {

// The uint8_t fields carry signed values: a stored 255 reaches the script as -1, while 0 to 127
// stay as they are.
int Signed8(uint8_t v) { return static_cast<int>(static_cast<int8_t>(v)); }

}  // namespace

// Copies places 0 to 5 of the event array into _evnt1 to _evnt6. It takes six function numbers
// from firstFunc on and overwrites those six event variables, so the calling set must keep both
// free: a start of 19 uses func19 to func24. The array has to be filled and sorted by lines
// emitted earlier.
void CKadelRulPrmStroke::SortedChord(int firstFunc) {
  for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchGetArrayEvnt( %d, &_evnt%d)", firstFunc + k, k, k + 1);
}

// The time unit of a pattern set: its own unit, scaled by page over reference when there is one.
double CKadelRulPrmStroke::MuteTimeUnit(double unit) const {
  // The zero test also keeps a zero reference out of the division. A unit of 120 with a page value
  // of 60 and a reference of 120 gives 60. Both pattern sets print the result without decimals, so
  // 62.6 reaches the script as 63.
  return m_RefMuteTimeUnit == 0.0 ? unit : unit * m_PageMuteTimeUnit / m_RefMuteTimeUnit;
}

// This set shortens nothing itself. It puts bit 10 into NoteInfo4, and the set written by
// MakeSet134 turns that bit into the mute. Sets 136, 138 and 144 hand over through the same bit,
// so its number must agree in all of them.
int CKadelRulPrmStroke::MakeSet133() {
  Begin(133, "CutMute1");
  Lines({"#set:133", "#name:CutMute1", "#dir:0",
         "; mutes the chords of the alternate pairs in one stroke direction (0 up, 1 down); random pairs stay"});
  Line("#val4:%d", Signed8(m_AltMuteDir));
  // CKadelSrchBreak works as a gate: a non-zero value lets the set go on and zero ends it, so a
  // count that fails "more than 2" stops here. The array is cleared before the chord's area goes
  // in; otherwise notes left from earlier use would be sorted together with this chord.
  Lines({"#val1:_thisEvnt.Prob127", "#func2:CKadelSrchBreak( _val1)", "; chords of three notes or more",
         "#sub19( _thisEvnt, &_val8)", "#func5:CKadelSrchValMore( _val8, 2, &_val3)", "#func4:CKadelSrchBreak( _val3)",
         "#sub20( _thisEvnt, &_evnt19, &_evnt20)", "#func1:CKadelSrchClrAllArrayEvnt()",
         "#func3:CKadelSrchPutArrayEvntAreaEvnt( _evnt19, _evnt20, &_val2)"});
  // The ranking is chosen from sortByGen while the text is being built, so a later change of that
  // field takes effect when the set is written again.
  Line("#func18:CKadelSrchSortArrayEvntType( %d, &_val7)", Beat().sortByGen ? 10 : 1);
  SortedChord(19);
  // Which chord of a pair is muted depends on _val4. With 1, _val17 becomes 0 and _val15 asks that
  // a next chord exists and has bit 0, so this chord is the earlier of the pair. With 0, _val15
  // becomes 0 and _val17 asks for bit 0 on this chord, the later one. Bit 4 on the chord tested
  // rules the pair out. The count flags then guard the marks: a four-note chord has _val9 and
  // _val10 at 1 and _val11 and _val12 at 0, so _evnt1 to _evnt4 are marked and the last two slots
  // are left alone.
  Lines({"#func6:CKadelSrchValMore( _val8, 2, &_val9)", "#func7:CKadelSrchValMore( _val8, 3, &_val10)",
         "#func8:CKadelSrchValMore( _val8, 4, &_val11)", "#func16:CKadelSrchValMore( _val8, 5, &_val12)",
         "; the next chord head and the pair bits of both chords",
         "#func28:CKadelSrchProbWrkNext2( 127, _thisEvnt, &_evnt7, &_val13)",
         "#func11:CKadelSrchGetNoteInfoBit( _thisEvnt, 4, 0, &_val5)",
         "#func29:CKadelSrchGetNoteInfoBit( _evnt7, 4, 0, &_val16)",
         "#func31:CKadelSrchGetNoteInfoBit( _thisEvnt, 4, 4, &_val19)",
         "#func32:CKadelSrchGetNoteInfoBit( _evnt7, 4, 4, &_val20)", "#val15:_val16 * _val13 * _val4 * (1-_val20)",
         "#val17:_val5 * (1-_val4) * (1-_val19)", "#func30:CKadelSrchSelType( 0, _val15, _val17, &_val18)",
         "#func12:CKadelSrchBreak( _val18)", "; the chord's own stroke goes the mute's way",
         "#func9:CKadelSrchGetNoteInfoBit(_thisEvnt, 4 ,1, &_val14)", "#func13:CKadelSrchValCmp( _val4, _val14, 0, &_val6)",
         "#func10:CKadelSrchBreak( _val6)", "#prob: 1.00",
         "#func17:CKadelSrchPutNoteInfoBitType( _val9, _evnt1, 4, 10, 1)",
         "#func25:CKadelSrchPutNoteInfoBitType( _val9, _evnt2, 4, 10, 1)",
         "#func26:CKadelSrchPutNoteInfoBitType( _val9, _evnt3, 4, 10, 1)",
         "#func27:CKadelSrchPutNoteInfoBitType( _val10, _evnt4, 4, 10, 1)",
         "#func14:CKadelSrchPutNoteInfoBitType( _val11, _evnt5, 4, 10, 1)",
         "#func15:CKadelSrchPutNoteInfoBitType( _val12, _evnt6, 4, 10, 1)"});
  return 1;
}

// A chord must pass every gate in turn: size, place in the cycle, stroke direction, chance and
// note length. The marks come after the last gate, so a chord stopped anywhere on the way keeps
// its note information unchanged.
int CKadelRulPrmStroke::MakeSet136() {
  Begin(136, "CutMute2");
  Lines({"#set:136", "#name:CutMute2", "#dir:0",
         "; mutes chords by their place in the measure (set 135), stroke direction, chance and length"});
  Line("#val3:%d", Signed8(m_Mute2Pos[0]));
  Line("#val4:%d", Signed8(m_Mute2Pos[1]));
  Line("#val5:%d", Signed8(m_Mute2Pos[2]));
  Line("#val25:%d", Signed8(m_Mute2Pos[3]));
  Line("#val6:%d", Signed8(m_Mute2Mod));
  Line("#val15:%d", Signed8(m_Mute2Dir));
  Line("#val27:%d", static_cast<int>(m_Mute2LenMax));
  // Compared further down with a roll of CKadelSrchRnd( 50 ) + 49, and the chord goes on when this
  // value is the greater: 80 passes a roll of 79 and stops at a roll of 80. A larger value
  // therefore mutes more chords.
  Line("#val42:%d", Signed8(m_Mute2Rnd));
  Lines({"#val1:_thisEvnt.Prob127", "#func2:CKadelSrchBreak( _val1)", "#sub19( _thisEvnt, &_val18)",
         "#func21:CKadelSrchValMore( _val18, 2, &_val11)", "#func11:CKadelSrchBreak( _val11)",
         "#sub20( _thisEvnt, &_evnt7, &_evnt8)", "#func1:CKadelSrchClrAllArrayEvnt()",
         "#func3:CKadelSrchPutArrayEvntAreaEvnt( _evnt7, _evnt8, &_val2)"});
  Line("#func37:CKadelSrchSortArrayEvntType( %d, &_val13)", Beat().sortByGen ? 10 : 1);
  SortedChord(38);
  // The 1 is taken off before the remainder and put back after it, so the places run from 1 to the
  // cycle length and never give 0 for the last one. With a cycle of 4, a Prob135 of 6 gives 5,
  // remainder 1, place 2, while 8 gives place 4. The four comparisons are added, so one match is
  // enough and a position entered twice does no harm. For the direction, a setting above 1 passes
  // through _val16 whatever the stroke is; 0 or 1 must equal bit 1 of the chord.
  Lines({"#func22:CKadelSrchValMore( _val18, 2, &_val21)", "#func23:CKadelSrchValMore( _val18, 3, &_val22)",
         "#func24:CKadelSrchValMore( _val18, 4, &_val23)", "#func25:CKadelSrchValMore( _val18, 5, &_val24)",
         "; the chord's place in its cycle, counted from 1",
         "#val19:_thisEvnt.Prob135 - 1", "#func5:CKadelSrchRem( _val19, _val6, &_val35)", "#val7:_val35 + 1",
         "#func6:CKadelSrchValCmp( _val7, _val3, 0, &_val8)", "#func7:CKadelSrchValCmp( _val7, _val4, 0, &_val9)",
         "#func8:CKadelSrchValCmp( _val7, _val5, 0, &_val10)", "#func26:CKadelSrchValCmp( _val7, _val25, 0, &_val26)",
         "#val12:_val8 + _val9 + _val10  + _val26", "#func4:CKadelSrchBreak( _val12)",
         "; direction: 0 up, 1 down, 2 both",
         "#func16:CKadelSrchGetNoteInfoBit(_thisEvnt, 4, 1,&_val14)", "#func17:CKadelSrchValMore( _val15, 1, &_val16)",
         "#func18:CKadelSrchValCmp( _val15, _val14, 0, &_val17)", "#func19:CKadelSrchSelType( 0, _val16, _val17, &_val20)",
         "#func20:CKadelSrchBreak( _val20)", "; chance", "#func34:CKadelSrchRnd( 50, &_val43)", "#val44:_val43 + 49",
         "#func35:CKadelSrchValMore( _val42, _val44, &_val45)", "#func36:CKadelSrchBreak( _val45)",
         "; no note of the chord longer than the limit"});
  // Sets _val28 to _val33, one flag per slot, to 1 where item 1 of the note information is above
  // the limit. A note exactly at the limit still passes.
  for (int k = 0; k < 6; ++k)
    Line("#func%d:CKadelSrchNoteInfoValMore( _evnt%d, 1, _val27, &_val%d)", 27 + k, k + 1, 28 + k);
  // Each flag is multiplied by the matching size flag, so a slot the chord does not fill cannot
  // reject it. For a four-note chord _val23 and _val24 are 0, which makes _val40 and _val41 equal
  // to 1 whatever slots five and six contain. One real note over the limit turns the product to 0
  // and ends the set.
  Lines({"#val36:1-_val28", "#val37:1-(_val29*_val21)", "#val38:1-(_val30*_val21)", "#val39:1-(_val31*_val22)",
         "#val40:1-(_val32*_val23)", "#val41:1-(_val33*_val24)", "#val34:_val36*_val37*_val38*_val39*_val40*_val41",
         "#func33:CKadelSrchBreak( _val34)", "#prob:1",
         "#func9:CKadelSrchPutNoteInfoBitType( _val21, _evnt1, 4, 10, 1)",
         "#func10:CKadelSrchPutNoteInfoBitType( _val21, _evnt2, 4, 10, 1)",
         "#func12:CKadelSrchPutNoteInfoBitType( _val21, _evnt3, 4, 10, 1)",
         "#func13:CKadelSrchPutNoteInfoBitType( _val22, _evnt4, 4, 10, 1)",
         "#func14:CKadelSrchPutNoteInfoBitType( _val23, _evnt5, 4, 10, 1)",
         "#func15:CKadelSrchPutNoteInfoBitType( _val24, _evnt6, 4, 10, 1)"});
  return 1;
}

// Carries out the mutes that the choosing sets have marked. It works note by note rather than by
// chord, since each marked note has its own bit. Sets 138 and 144 keep the chords matched by set
// 143 from being marked, so no exemption is tested here.
int CKadelRulPrmStroke::MakeSet134() {
  // The filter-envelope values of the set this group belongs to; the defaults while it belongs to none.
  static const CKadelRulPrmFilterEg kDefaults;
  const CKadelRulPrmSet* owner = GetOwner();
  // The reference stays valid in both cases: it points into the owning set or to the static
  // defaults, which outlive the call. A group without an owner can therefore still write its
  // script.
  const CKadelRulPrmFilterEg& filter = owner ? owner->filterEg : kDefaults;
  // The filter values are offsets around the controller centre of 64, so an offset of 0 returns
  // brightness to 64 and an offset of -10 returns it to 54. The resonance below is derived in the
  // same way.
  const int bright = static_cast<int16_t>(filter.m_Brightness + 64);
  const int reso = static_cast<int16_t>(filter.m_Harmonic + 64);
  Begin(134, "execCutMute");
  Lines({"#set:134", "#name:execCutMute", "#dir:0",
         "; the mute of every marked note (NoteInfo4 bit 10): a short duration growing with the tempo and",
         "; brightness, resonance and release changes, taken back at the next note",
         "#func2:CKadelSrchGetNoteInfoBit(_thisEvnt, 4, 10, &_val4)", "#func3:CKadelSrchBreak( _val4)",
         "#func5:CKadelSrchIsNext( _thisEvnt, &_val11)", "#evnt1:_thisEvnt.Next", "#prob:1",
         "#func1:CKadelSrchMstrTempo( _thisEvnt.Time, &_val1)", "#val2:_val1/100"});
  Line("#val3:%d", static_cast<int>(m_MuteDurStd));
  // _val2 is the tempo over 100, so the times grow with the tempo. At tempo 120 and an
  // m_MuteDurStd of 10 the duration is 3 + 1.2 * 10 = 15. _val13 is the distance between the event
  // time and the on-time in the note information; subtracting it from each position makes the
  // controllers follow that on-time. With a distance of 0 at the same tempo, _val6 is 5.8 and
  // _val7 is -35.
  Lines({"#val5:3+(_val2*_val3)", "#func4:CKadelSrchPutNoteInfo( _thisEvnt, 1, _val5)",
         "; positions kept relative to the on-time of the note information",
         "#func6:CKadelSrchGetNoteInfo( _thisEvnt, 0, &_val12)", "#val13:_thisEvnt.Time - _val12",
         "#val6:1+(4*_val2) - _val13", "#val7:0-5-(25*_val2) - _val13"});
  // The mute's brightness comes shortly after the on-time, at _val6, while the set's own
  // brightness is written ahead of it, at _val7, so the attack starts from the normal value. The
  // restoring line on _evnt1 depends on _val11, because the last note has no next event to carry
  // it.
  Line("#exp2:CKadelExpStresContCcNoteCreAbs( 1{_thisEvnt},3,74,_val6,%d)", static_cast<int>(m_MuteBriVal));
  Line("#exp3:CKadelExpStresContCcNoteCreAbs( 1{_thisEvnt},3,74,_val7,%d)", bright);
  Line("#exp4:nSrch:_val11:CKadelExpStresContCcNoteCreAbs( 1{_evnt1},3,74,_val7,%d)", bright);
  // Resonance moves before the note: at tempo 120 and a distance of 0, the mute value goes in at
  // -14 and the return value at -28 from the next note. The return is the earlier of the two, so
  // when the next note is muted as well, its own mute value comes after the return and wins.
  Lines({"#val8:0-2-(10*_val2) - _val13", "#val9:0-4-(20*_val2) - _val13"});
  Line("#exp5:CKadelExpStresContCcNoteCreAbs( 1{_thisEvnt},3,71,_val8,%d)", static_cast<int>(m_MuteResoVal));
  Line("#exp6:nSrch:_val11:CKadelExpStresContCcNoteCreAbs( 1{_evnt1},3,71,_val9,%d)", reso);
  Lines({"#val10:2+(8*_val2) - _val13"});
  Line("#exp7:CKadelExpStresContCcNoteCreAbs( 1{_thisEvnt},2,72,_val10,%d)", static_cast<int>(m_MuteRelVal));
  return 1;
}

// The head of the two pattern sets: the chord head of three notes or more, sorted, its first six
// notes and whether it has three to six; names of the count and flag variables differ per set.
void CKadelRulPrmStroke::PatternChord(const char* count, const char* head, const char* area, const char* sorted,
                                      const char* const flags[4]) {
  // The function numbers 12 and 38 to 51 are fixed in this helper, along with _evnt1 to _evnt6,
  // _evnt19 and _evnt20. A set that calls it must not use those function numbers for anything
  // else, and must pass variable names that it does not write elsewhere.
  Line("#sub19( _thisEvnt, &%s)", count);
  Line("#func40:CKadelSrchValMore( %s, 2, &%s)", count, head);
  Line("#func39:CKadelSrchBreak( %s)", head);
  Lines({"#sub20( _thisEvnt, &_evnt19, &_evnt20)", "#func12:CKadelSrchClrAllArrayEvnt()"});
  Line("#func38:CKadelSrchPutArrayEvntAreaEvnt( _evnt19, _evnt20, &%s)", area);
  Line("#func45:CKadelSrchSortArrayEvntType( %d, &%s)", Beat().sortByGen ? 10 : 1, sorted);
  SortedChord(46);
  // The flags stand for more than 2, 3, 4 and 5 notes. A count of 5 sets the first three and
  // leaves the last at 0. The first repeats the head test, which gives the callers a complete row
  // of four for their length checks and marks.
  for (int k = 0; k < 4; ++k) Line("#func%d:CKadelSrchValMore( %s, %d, &%s)", 41 + k, count, 2 + k, flags[k]);
}

int CKadelRulPrmStroke::MakeSet138() {
  Begin(138, "CutMute3");
  Lines({"#set:138", "#name:CutMute3", "#dir:0",
         "; mutes the chords at the steps of the user's pattern; the range from start to end repeats",
         "; (NoteInfo4 bit 0 later of an alternate pair, bit 1 down stroke)", "#val92:_thisEvnt.Prob22"});
  Line("#val78:%3.0lf", MuteTimeUnit(m_Mute3TimeUnit));
  Line("#val89:%d", Signed8(m_Mute3Dir));
  // Both length limits are measured in pattern steps: with a step of 120 and a maximum of 1.5 the
  // limit is 180. Changing the time unit therefore moves the limits too, unlike set 144, where
  // they are multiples of Prob22.
  Line("#val30:_val78 * %5.3lf", m_Mute3LenMax);
  Line("#val61:_val78 * %5.3lf", m_Mute3LenMin);
  // Turns the page's randomness into a threshold for keeping the pattern: 20 becomes 0.20 and then
  // 80, and 0 becomes 100. The two decimals in the format limit this to whole percents, so 12.4
  // acts as 12.
  Line("#val45:100*(1 - %5.2lf)", m_PageMuteRnd * 0.01);
  Line("#val52:%5.2lf", Beat().onBeatTolerance);
  Line("#val79:%d", Signed8(m_MutePatStart));
  Line("#val80:%d", Signed8(m_MutePatEnd));
  // Puts the 24 steps into _val1 to _val24: the first sixteen from m_MuteRhythmPos and the rest
  // from m_MuteRhythmPos2, where step 17 is index 0. The entries have to be 0 or 1, because the
  // chance further down works with 1 minus the chosen entry.
  for (int n = 1; n <= 24; ++n) Line("#val%d:%d", n, Signed8(n <= 16 ? m_MuteRhythmPos[n - 1] : m_MuteRhythmPos2[n - 17]));
  // Chords matched by set 143 stop here, so that set acts as the exemption list for this one and
  // for set 144. Its conditions affect both patterns at once.
  Lines({"#val47:1 - _thisEvnt.Prob143", "#func56:CKadelSrchBreak( _val47)", "#val53:_thisEvnt.Prob127",
         "#func37:CKadelSrchBreak( _val53)"});
  static const char* const kFlags[4] = {"_val58", "_val59", "_val60", "_val62"};
  PatternChord("_val57", "_val55", "_val54", "_val56", kFlags);
  // The on-time is moved later by the margin, read as a place in the measure, and then put back;
  // without the second write the note would keep the shifted time. The shift lets early chords
  // count for the step they lean towards. With a step of 120 and a margin of 10, a chord at 115
  // reads as 125, remainder 5, below 20, step 1; one at 135 leaves 25 and stops. Steps count from
  // 0. With a range of 4 to 11, step 13 becomes (13 - 4) rem 8 + 4 = 5, while a step before the
  // start is left as it is.
  Lines({"; the step of the chord, within the on-beat margin", "#func58:CKadelSrchGetNoteInfo( _thisEvnt, 0, &_val84)",
         "#val85:_thisEvnt.Time + (_val92 * _val52)", "#func59:CKadelSrchPutNoteInfo( _thisEvnt, 0, _val85)",
         "#func57:CKadelSrchNoteInfoTimeFromMeas( _thisEvnt, 0, &_val81)",
         "#func60:CKadelSrchPutNoteInfo( _thisEvnt, 0, _val84)", "#val73:_val92 * _val52 * 2",
         "#func6:CKadelSrchRem( _val81, _val78, &_val77)", "#func18:CKadelSrchValLess( _val77, _val73, &_val74)",
         "#func25:CKadelSrchBreak( _val74)", "#val46:_val81 / _val78", "#func61:CKadelSrchInt( _val46, &_val27)",
         "; a step past the end comes back into the range", "#func1:CKadelSrchValMore( _val27, _val80, &_val26)",
         "#val28:_val27 - _val79", "#val29:_val80 - _val79 + 1", "#func5:CKadelSrchRem( _val28, _val29, &_val38)",
         "#val48:_val38 + _val79", "#func4:CKadelSrchSelSw( _val26, _val27, _val48, &_val87)"});
  // Sets exactly one of _val101 to _val124 to 1 for a step from 0 to 23, and none for any other
  // step. Multiplying by the pattern values and adding up then works as a table lookup.
  for (int k = 0; k < 24; ++k) Line("#func%d:CKadelSrchValCmp( _val87, %d, 0, &_val%d)", 101 + k, k, 101 + k);
  // _val82 is the pattern entry of the chord's step, and _val51 is 1 when the roll keeps the
  // pattern. The two gates pass when both are 1 or both are 0. With a threshold of 80, a roll of
  // 30 mutes the marked steps, while a roll of 90 turns the choice round: a marked step is skipped
  // and an unmarked one is muted.
  Lines({"#val75:(_val1*_val101)+(_val2*_val102)+(_val3*_val103)+(_val4*_val104)",
         "#val63:(_val5*_val105)+(_val6*_val106)+(_val7*_val107)+(_val8*_val108)",
         "#val64:(_val9*_val109)+(_val10*_val110)+(_val11*_val111)+(_val12*_val112)",
         "#val65:(_val13*_val113)+(_val14*_val114)+(_val15*_val115)+(_val16*_val116)",
         "#val93:(_val17*_val117)+(_val18*_val118)+(_val19*_val119)+(_val20*_val120)",
         "#val94:(_val21*_val121)+(_val22*_val122)+(_val23*_val123)+(_val24*_val124)",
         "#val82:_val75+_val63+_val64+_val65+_val93+_val94",
         "#func13:CKadelSrchGetNoteInfoBit( _thisEvnt, 4, 1,&_val88)", "#func14:CKadelSrchValMore( _val89, 1, &_val90)",
         "#func15:CKadelSrchValCmp( _val89, _val88, 0, &_val91)", "#func16:CKadelSrchSelType( 0, _val90, _val91, &_val25)",
         "#func17:CKadelSrchBreak( _val25)", "; chance drops pattern steps and adds others",
         "#func26:CKadelSrchRnd( 50, &_val49)", "#val50:_val49 + 49", "#func27:CKadelSrchValMore( _val45, _val50, &_val51)",
         "#val66:1 - (_val82 * (1-_val51))", "#func3:CKadelSrchBreak( _val66)", "#val67:1 - ((1-_val82) * _val51)",
         "#func28:CKadelSrchBreak( _val67)"});
  for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchDurMore( _evnt%d, _val30, &_val%d)", 19 + k, k + 1, 31 + k);
  // The two limits are applied differently: the maximum to each note, the minimum to the mean.
  // Slots one and two need no size flag, since the chord has three notes by now, and the same gate
  // keeps the divisor _val57 above zero. Three notes of 100, 110 and 120 have a mean of 110, which
  // stops at a minimum of 111 and passes at 110.
  Lines({"#val39:1-_val31", "#val40:1-_val32", "#val41:1-(_val33*_val58)", "#val42:1-(_val34*_val59)",
         "#val43:1-(_val35*_val60)", "#val44:1-(_val36*_val62)", "#val37:_val39*_val40*_val41*_val42*_val43*_val44",
         "#func53:CKadelSrchBreak( _val37)",
         "#val86:(_evnt1.Dur+_evnt2.Dur+_evnt3.Dur+_evnt4.Dur+_evnt5.Dur+_evnt6.Dur)/_val57",
         "#func35:CKadelSrchValLess( _val86, _val61, &_val72)", "#val76:1 - _val72", "#func54:CKadelSrchBreak( _val76)"});
  PatternMarks("_val58", "_val59", "_val60", "_val62");
  return 1;
}

// The first two notes are marked without a condition, so this may be emitted only after the gate
// in PatternChord has ensured three notes. It uses the function numbers 2 and 7 to 11, which the
// calling sets must leave free.
void CKadelRulPrmStroke::PatternMarks(const char* three, const char* four, const char* five, const char* six) {
  Lines({"#prob:  1.00", "#func2:CKadelSrchPutNoteInfoBit( _evnt1, 4, 10, 1)",
         "#func7:CKadelSrchPutNoteInfoBit( _evnt2, 4, 10, 1)"});
  Line("#func8:CKadelSrchPutNoteInfoBitType( %s, _evnt3, 4, 10, 1)", three);
  Line("#func9:CKadelSrchPutNoteInfoBitType( %s, _evnt4, 4, 10, 1)", four);
  Line("#func10:CKadelSrchPutNoteInfoBitType( %s, _evnt5, 4, 10, 1)", five);
  Line("#func11:CKadelSrchPutNoteInfoBitType( %s, _evnt6, 4, 10, 1)", six);
}

// Marks no note. Its result is read as Prob143 by sets 138 and 144, which pass over every chord it
// matches.
int CKadelRulPrmStroke::MakeSet143() {
  Begin(143, "exvCutMute3");
  // The three measurements share one event array, so it is cleared before each chord; without
  // that, the second range would include the first chord's notes. The chord itself must be above
  // 220 and its neighbours below 180, and anything from 180 to 220 counts as neither. The
  // neighbours needed depend on the place: Prob55 looks at the next chord, Prob58 at the previous
  // one and Prob57 at both. With ranges of 120, 240 and 120 and Prob57 above 0, _val18 is 1 and
  // the chord is exempt.
  Lines({"#set:143", "#name:exvCutMute3", "#dir:0",
         "; a long chord between short ones on the grid, the third or the fourth quarter is not muted",
         "#val1:_thisEvnt.Prob127", "#func2:CKadelSrchBreak( _val1)",
         "#func3:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt1, &_val2)",
         "#func4:CKadelSrchProbWrkNext2( 127, _thisEvnt, &_evnt2, &_val3)", "#sub20( _thisEvnt, &_evnt3, &_evnt4)",
         "#func5:CKadelSrchClrAllArrayEvnt()", "#func6:CKadelSrchPutArrayEvntAreaEvnt( _evnt3, _evnt4, &_val4)",
         "#func7:CKadelSrchEvaArrayEvntRng( 5, &_val5)", "#sub20( _evnt1, &_evnt5, &_evnt6)",
         "#func8:CKadelSrchClrAllArrayEvnt()", "#func9:CKadelSrchPutArrayEvntAreaEvnt( _evnt5, _evnt6, &_val6)",
         "#func10:CKadelSrchEvaArrayEvntRng( 5, &_val7)", "#sub20( _evnt2, &_evnt7, &_evnt8)",
         "#func11:CKadelSrchClrAllArrayEvnt()", "#func12:CKadelSrchPutArrayEvntAreaEvnt( _evnt7, _evnt8, &_val8)",
         "#func13:CKadelSrchEvaArrayEvntRng( 5, &_val9)", "#func14:CKadelSrchValLess( _val7, 180, &_val11)",
         "#func15:CKadelSrchValLess( _val9, 180, &_val12)", "#func16:CKadelSrchValMore( _val5, 220, &_val13)",
         "#val20:_thisEvnt.Prob55", "#func17:CKadelSrchValMore( _val20, 0, &_val21)", "#val17:_val21*_val13*_val12",
         "#val15:_thisEvnt.Prob57", "#func18:CKadelSrchValMore( _val15, 0, &_val22)",
         "#val18:_val22*_val13*_val11*_val12", "#val10:_thisEvnt.Prob58",
         "#func19:CKadelSrchValMore( _val10, 0, &_val16)", "#val19:_val16*_val13*_val11",
         "#val14:_val17 + _val18 + _val19", "#func1:CKadelSrchBreak( _val14)", "#prob:1"});
  return 1;
}

// Follows the same course as set 138, but the steps come from the bits of one number instead of
// stored pattern entries, and the range is fixed to steps 0 to 15. The variable numbers differ
// between the two, so lines cannot be copied across unchanged.
int CKadelRulPrmStroke::MakeSet144() {
  Begin(144, "CutMute4");
  Lines({"#set:144", "#name:CutMute4", "#dir:0",
         "; mutes the chords at the steps of a sixteen-step template, fixed or drawn once a measure",
         "#val109:_thisEvnt.Prob22"});
  Line("#val112:%3.0lf", MuteTimeUnit(m_Mute4TimeUnit));
  Line("#val22:%d", Signed8(m_Mute4Dir));
  Line("#val31:_val109 * %5.3lf", m_Mute4LenMax);
  Line("#val62:_val109 * %5.3lf", m_Mute4LenMin);
  Line("#val46:100*(1 - %5.2lf)", m_PageMuteRnd * 0.01);
  Line("#val88:%d", Signed8(m_Mute4Tmpl));
  Line("#val87:%d", Signed8(m_Mute4Style));
  Line("#val126:%5.2lf", Beat().onBeatTolerance);
  // The draw stands before the chord gates on purpose of order: a measure's first note may be a
  // single note or an exempt chord, and it still has to renew global 8. Other notes write the old
  // value back. A negative roll is turned positive before the integer is taken, so -2 selects
  // index 2. Style 0 rolls with 3 and other styles with 7. A template setting from 1 to 8 becomes
  // index 0 to 7 and bypasses the drawn one.
  Lines({"#val135:0", "#val136:15", "; the templates, bit 15 the first sixteenth", "#val79:13155", "#val80:52444",
         "#val81: 2827", "#val82:54227", "#val83:15677", "#val84:52152", "#val85:45883", "#val86:48603",
         "; template 0 draws one at each measure's first note and keeps it in global 8",
         "#func57:CKadelSrchSelSw( _val87, 3, 7, &_val90)", "#func58:CKadelSrchWrkFirstEvntMeas( _thisEvnt, &_evnt7)",
         "#func59:CKadelSrchIsSameEvnt( _thisEvnt, _evnt7, &_val89)", "#func60:CKadelSrchRnd( _val90, &_val91)",
         "#func65:CKadelSrchValLess( _val91, 0, &_val95)", "#val96:_val91*-1",
         "#func66:CKadelSrchSelSw( _val95, _val91, _val96, &_val97)", "#func61:CKadelSrchInt( _val97, &_val92)",
         "#func62:CKadelSrchGetGlobal( 8, &_val93)", "#func63:CKadelSrchSelSw( _val89, _val93, _val92, &_val98)",
         "#func64:CKadelSrchPutGlobal( 8, _val98)", "#val99:_val88 - 1",
         "#func67:CKadelSrchSelSw( _val88, _val98, _val99, &_val94)"});
  // An index outside 0 to 7 matches none of these, which leaves _val108 at 0, a template without
  // any marked step.
  for (int k = 0; k < 8; ++k) Line("#func%d:CKadelSrchValCmp( _val94, %d, 0, &_val%d)", 68 + k, k, 100 + k);
  Lines({"#val108:(_val79*_val100)+(_val80*_val101)+(_val81*_val102)+(_val82*_val103)+(_val83*_val104)+(_val84*_val105)+(_val85*_val106)+(_val86*_val107)"});
  // Step 0 reads bit 15 and step 15 reads bit 0, so a template of 32768 would mark the first step
  // alone.
  for (int k = 0; k < 16; ++k) Line("#func%d:CKadelSrchGetBit( _val108, %d, &_val%d)", 76 + k, 15 - k, 1 + k);
  Lines({"#val48:1 - _thisEvnt.Prob143", "#func56:CKadelSrchBreak( _val48)", "#val54:_thisEvnt.Prob127",
         "#func37:CKadelSrchBreak( _val54)"});
  static const char* const kFlags[4] = {"_val59", "_val60", "_val61", "_val63"};
  PatternChord("_val58", "_val56", "_val55", "_val57", kFlags);
  // The margin is handled as in set 138, including the write that restores the on-time. The range
  // always has 16 steps here, so in a measure with more steps the template starts again: step 18
  // becomes 18 rem 16 = 2.
  Lines({"#func55:CKadelSrchGetNoteInfo( _thisEvnt, 0, &_val139)", "#val140:_thisEvnt.Time + (_val109 * _val126)",
         "#func92:CKadelSrchPutNoteInfo( _thisEvnt, 0, _val140)",
         "#func52:CKadelSrchNoteInfoTimeFromMeas( _thisEvnt, 0, &_val137)",
         "#func93:CKadelSrchPutNoteInfo( _thisEvnt, 0, _val139)", "#val130:_val109 * _val126 * 2",
         "#func18:CKadelSrchRem( _val137, _val112, &_val133)", "#func25:CKadelSrchValLess( _val133, _val130, &_val131)",
         "#func36:CKadelSrchBreak( _val131)", "#val124:_val137 / _val112", "#func94:CKadelSrchInt( _val124, &_val120)",
         "#func1:CKadelSrchValMore( _val120, _val136, &_val119)", "#val121:_val120 - _val135",
         "#val122:_val136 - _val135 + 1", "#func6:CKadelSrchRem( _val121, _val122, &_val123)",
         "#val125:_val123 + _val135", "#func5:CKadelSrchSelSw( _val119, _val120, _val125, &_val141)"});
  for (int k = 0; k < 16; ++k) Line("#func%d:CKadelSrchValCmp( _val141, %d, 0, &_val%d)", 95 + k, k, 145 + k);
  Lines({"#val132:(_val1*_val145)+(_val2*_val146)+(_val3*_val147)+(_val4*_val148)",
         "#val127:(_val5*_val149)+(_val6*_val150)+(_val7*_val151)+(_val8*_val152)",
         "#val128:(_val9*_val153)+(_val10*_val154)+(_val11*_val155)+(_val12*_val156)",
         "#val129:(_val13*_val157)+(_val14*_val158)+(_val15*_val159)+(_val16*_val160)",
         "#val19:_val132+_val127+_val128+_val129", "#func13:CKadelSrchGetNoteInfoBit( _thisEvnt, 4, 1,&_val21)",
         "#func14:CKadelSrchValMore( _val22, 1, &_val23)", "#func15:CKadelSrchValCmp( _val22, _val21, 0, &_val24)",
         "#func16:CKadelSrchSelType( 0, _val23, _val24, &_val26)", "#func17:CKadelSrchBreak( _val26)",
         "#func26:CKadelSrchRnd( 50, &_val50)", "#val51:_val50 + 49", "#func27:CKadelSrchValMore( _val46, _val51, &_val52)",
         "#val111:1 - (_val19 * (1-_val52))", "#func3:CKadelSrchBreak( _val111)", "#val110:1 - ((1-_val19) * _val52)",
         "#func28:CKadelSrchBreak( _val110)"});
  // The lengths are taken from item 1 of the note information, both here and for the mean below,
  // where set 138 reads the event's Dur in its place.
  for (int k = 0; k < 6; ++k)
    Line("#func%d:CKadelSrchNoteInfoValMore( _evnt%d, 1, _val31, &_val%d)", 19 + k, k + 1, 32 + k);
  Lines({"#val40:1-_val32", "#val41:1-_val33", "#val42:1-(_val34*_val59)", "#val43:1-(_val35*_val60)",
         "#val44:1-(_val36*_val61)", "#val45:1-(_val37*_val63)", "#val38:_val40*_val41*_val42*_val43*_val44*_val45",
         "#func53:CKadelSrchBreak( _val38)"});
  for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchGetNoteInfo( _evnt%d, 1, &_val%d)", 29 + k, k + 1, 67 + k);
  Lines({"#val20:(_val67+_val68+_val69+_val70+_val71+_val72)/_val58",
         "#func35:CKadelSrchValLess( _val20, _val62, &_val73)", "#val77:1 - _val73", "#func54:CKadelSrchBreak( _val77)"});
  PatternMarks("_val59", "_val60", "_val61", "_val63");
  return 1;
}

// The four velocity stages of the thin-out: the first at the page value, the others below it by
// the page range times their place between the first and the last stored stage.
void CKadelRulPrmStroke::ThinStages(double out[4]) const {
  // The stored stages supply proportions, and the page supplies the level and the width. Stages of
  // 100, 90, 70 and 60 give fractions of 0.25, 0.75 and 1; a page value of 0.8 with a range of 0.4
  // then yields 0.8, 0.7, 0.5 and 0.4. When the first and last stages are equal there is no span
  // to divide by, and all four results are the page value.
  const double span = m_ThinVeloStage1 - m_ThinVeloStage4;
  const double f2 = span == 0.0 ? 0.0 : (m_ThinVeloStage1 - m_ThinVeloStage2) / span;
  const double f3 = span == 0.0 ? 0.0 : (m_ThinVeloStage1 - m_ThinVeloStage3) / span;
  const double f4 = span == 0.0 ? 0.0 : 1.0;
  out[0] = m_PageThinVelo;
  out[1] = m_PageThinVelo - m_PageThinRng * f2;
  out[2] = m_PageThinVelo - m_PageThinRng * f3;
  out[3] = m_PageThinVelo - m_PageThinRng * f4;
}

int CKadelRulPrmStroke::MakeSet280() {
  const CKadelRulPrmBeat& beat = Beat();
  // Decides two things that must agree: the sort types, and where the earlier note comes from. By
  // string it is the Pre of each note; otherwise it is the note of equal rank in the previous
  // chord, and _evnt21 to _evnt26 are filled in that case alone.
  const bool byString = beat.sortByGen != 0;
  double stage[4];
  ThinStages(stage);
  Begin(280, "cutMabiki");
  Lines({"#set:280", "#name:cutMabiki", "#dir:0",
         "; soft strummed chords: the quieter side's notes are tied to the note the same string played before",
         "#val64:_thisEvnt.Prob146", "#func10:CKadelSrchBreak( _val64)", "#val63:_thisEvnt.Prob22",
         "#func68:CKadelSrchGetGlobal( 4, &_val68)", "#func69:CKadelSrchGetGlobal( 5, &_val69)"});
  Line("#val1:_val63 * %5.2lf", beat.chordTolerance);
  Lines({"#val102:_val68 - _val69"});
  static constexpr int kStageVar[] = {27, 28, 33, 62};
  // Places each stage between global 5 and global 4: with 60 and 100, a stage of 0.5 gives 80.
  // Prob155 must be below the first stage for the set to go on, and the lower stages allow further
  // notes to be tied.
  for (int k = 0; k < 4; ++k) Line("#val%d:(_val102 *  (%5.2lf)) + _val69", kStageVar[k], stage[k]);
  Line("#val16:_val63 * %5.2lf", m_ThinPreIntv);
  Line("#val77:%5.2lf", m_ThinVeloRate);
  Line("#val86:_val63 * %5.2lf", m_ThinIntv2);
  Lines({"#val11:_thisEvnt.Prob155", "#func17:CKadelSrchValLess(_val11,_val27,&_val15)", "#func18:CKadelSrchBreak(_val15)",
         "#func5:CKadelSrchProbWrkPre( 127, &_evnt7, &_val49)", "#sub19( _thisEvnt, &_val12)",
         "#func3:CKadelSrchGetNoteInfoBit( _thisEvnt, 4, 6, &_val8)"});
  Line("#func4:CKadelSrchSelSw(_val8, %d, %d, &_val13)", byString ? 10 : 1, byString ? 11 : 0);
  Lines({"#func1:CKadelSrchClrAllArrayEvnt()", "#func2:CKadelSrchPutArrayEvntNumWrkNext( _thisEvnt, _val12, &_val2)",
         "#func28:CKadelSrchSortArrayEvntType( _val13, &_val14)"});
  // The order is the reverse of SortedChord: the first ranked note goes to _evnt6 and the sixth to
  // _evnt1. The first candidate for a tie is therefore _evnt6, followed by _evnt5, _evnt4 and
  // _evnt3.
  for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchGetArrayEvnt( %d, &_evnt%d)", 29 + k, k, 6 - k);
  Lines({"#func11:CKadelSrchGetNoteInfo( _evnt6, 3, &_val26)", "#func12:CKadelSrchGetNoteInfo( _evnt5, 3, &_val3)",
         "#func13:CKadelSrchGetNoteInfo( _evnt4, 3, &_val4)", "#func14:CKadelSrchGetNoteInfo( _evnt3, 3, &_val5)",
         "#func15:CKadelSrchGetNoteInfo( _evnt2, 3, &_val6)", "#func16:CKadelSrchGetNoteInfo( _evnt1, 3, &_val7)",
         "#func20:CKadelSrchClrAllArrayEvnt()"});
  if (!byString) {
    Lines({"; the previous chord's notes in the same ranking", "#sub19( _evnt7, &_val22)",
           "#func24:CKadelSrchPutArrayEvntNumWrkNext( _evnt7, _val22, &_val23)",
           "#func25:CKadelSrchSortArrayEvntType( _val13, &_val41)"});
    // Ranks the previous chord into _evnt26 down to _evnt21, so that _evnt26 pairs with _evnt6.
    // Equal rank does not prove an equal note; the later comparison of item 2 rejects pairs that
    // differ.
    for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchGetArrayEvnt( %d, &_evnt%d)", 88 + k, k, 26 - k);
    Lines({"#func83:CKadelSrchClrAllArrayEvnt()"});
  }
  // The rate applies once when bit 6 is 0 and twice when it is 1. At 0.8 the factor is 0.8 or
  // 0.64, so a first note of 60 needs an earlier value above 75 or 93.75 when the two notes are
  // not close in time.
  Lines({"#func71:CKadelSrchSelSw( _val8, 1, _val77, &_val78)", "#val80:_val77 * _val78"});
  Lines({byString ? "#evnt16:_evnt6.Pre" : "#evnt16:_evnt26"});
  // The earlier note must be louder; if it also lies _val16 or more back, it must exceed the
  // raised threshold _val82. _val56 further requires a short gap after its end, membership of the
  // previous chord, an equal item 2, no bit 23 set already and no mute from set 134. A zero in any
  // factor ends the whole set, so the other ranks are not tried without the first.
  Lines({"#func77:CKadelSrchNoteInfoValMore( _evnt16, 3, _val26, &_val79)", "#func78:CKadelSrchBreak( _val79)",
         "#val82:_val26 / _val80", "#func75:CKadelSrchNoteInfoValMore( _evnt16, 3, _val82, &_val84)",
         "#func26:CKadelSrchGetNoteInfo( _evnt16, 1, &_val24)", "#val87: _evnt6.Time - _evnt16.Time",
         "#func59:CKadelSrchValLess( _val87, _val16, &_val25)", "#val93:_val25 + ((1 - _val25) * _val84)",
         "#func60:CKadelSrchBreak( _val93)", "#func72:CKadelSrchValCmp(_val12,4,0,&_val72)",
         "#func73:CKadelSrchValCmp(_val12,5,0,&_val73)", "#func74:CKadelSrchValCmp(_val12,6,0,&_val74)",
         "#func61:CKadelSrchValLess( _val11, _val28, &_val37)", "#func41:CKadelSrchValLess( _val11, _val33, &_val45)",
         "#func70:CKadelSrchValLess( _val11, _val62, &_val67)", "#val9:_val87 - _val24",
         "#func8:CKadelSrchValLess( _val9, _val86, &_val10)", "#func6:CKadelSrchIsChord( _evnt7, _evnt16, _val1, &_val65)",
         "#func21:CKadelSrchGetNoteInfo( _evnt16, 2, &_val20)",
         "#func23:CKadelSrchNoteInfoValCmp( _evnt6, 2, _val20, 0, &_val21)",
         "#func58:CKadelSrchGetNoteInfoBit( _evnt6, 9, 23, &_val34)", "#val61:_evnt16.Prob134",
         "#val56:_val10*_val65*_val21*(1-_val34)*(1-_val61)", "#func9:CKadelSrchBreak( _val56)",
         "; the second, third and fourth ranked notes"});
  Lines({byString ? "#evnt15:_evnt5.Pre" : "#evnt15:_evnt25"});
  // _val75 ties the second note to chord size and softness: four notes need the lowest stage, five
  // the third and six the second. The third note, through _val76, needs five or six notes and the
  // fourth, through _val38, needs six. Chords of four, five and six notes thus lose at most two,
  // three and four, and two notes are left to sound.
  Lines({"#func38:CKadelSrchGetNoteInfo( _evnt15, 1, &_val32)", "#val88: _evnt5.Time - _evnt15.Time",
         "#func85:CKadelSrchValLess( _val88, _val16, &_val89)", "#val29:_val88 - _val32",
         "#func87:CKadelSrchValLess( _val29, _val86, &_val17)", "#func7:CKadelSrchIsChord( _evnt7, _evnt15, _val1, &_val66)",
         "#func22:CKadelSrchGetNoteInfo( _evnt15, 2, &_val18)",
         "#func39:CKadelSrchNoteInfoValCmp( _evnt5, 2, _val18, 0, &_val19)",
         "#func80:CKadelSrchNoteInfoValMore( _evnt15, 3, _val3, &_val81)", "#val94:_val3 / _val77",
         "#func76:CKadelSrchNoteInfoValMore( _evnt15, 3, _val94, &_val95)",
         "#val75:(_val67*_val72)+(_val45*_val73)+(_val37*_val74)",
         "#func63:CKadelSrchGetNoteInfoBit( _evnt5, 9, 23, &_val44)", "#val100:_evnt15.Prob134",
         "#val57:_val17*_val66*_val19*(_val89+((1-_val89)*_val95))*_val81*_val75*(1-_val44)*(1-_val100)"});
  Lines({byString ? "#evnt14:_evnt4.Pre" : "#evnt14:_evnt24"});
  // _val57 is a factor of _val58, and _val58 is a factor of _val59 below, so the ties proceed in
  // rank order: a note is not tied unless the ones ranked before it are.
  Lines({"#func45:CKadelSrchGetNoteInfo( _evnt14, 1, &_val43)", "#val90: _evnt4.Time - _evnt14.Time",
         "#func86:CKadelSrchValLess( _val90, _val16, &_val91)", "#val35:_val90 - _val43",
         "#func47:CKadelSrchValLess( _val35, _val86, &_val36)", "#func19:CKadelSrchIsChord( _evnt7, _evnt14, _val1, &_val70)",
         "#func35:CKadelSrchGetNoteInfo( _evnt14, 2, &_val39)",
         "#func48:CKadelSrchNoteInfoValCmp( _evnt4, 2, _val39, 0, &_val40)",
         "#func82:CKadelSrchNoteInfoValMore( _evnt14, 3, _val4, &_val83)", "#val96:_val4 / _val77",
         "#func79:CKadelSrchNoteInfoValMore( _evnt14, 3, _val96, &_val97)", "#val76:(_val67*_val73)+(_val45*_val74)",
         "#func64:CKadelSrchGetNoteInfoBit( _evnt4, 9, 23, &_val46)", "#val101:_evnt14.Prob134",
         "#val58:_val36*_val70*_val40*(_val91+((1-_val91)*_val97))*_val83*_val57*_val76*(1-_val46)*(1-_val101)"});
  Lines({byString ? "#evnt13:_evnt3.Pre" : "#evnt13:_evnt23"});
  // The marks and the ties for a rank share one flag, so a tied note carries bits 23 and 25 of
  // NoteInfo9 as well. Bit 23 is the one tested above, which keeps a marked note from being tied a
  // second time.
  Lines({"#func54:CKadelSrchGetNoteInfo( _evnt13, 1, &_val54)", "#val55: _evnt3.Time - _evnt13.Time",
         "#func56:CKadelSrchValLess( _val55, _val16, &_val92)", "#val47:_val55 - _val54",
         "#func55:CKadelSrchValLess( _val47, _val86, &_val48)", "#func27:CKadelSrchIsChord( _evnt7, _evnt13, _val1, &_val71)",
         "#func40:CKadelSrchGetNoteInfo( _evnt13, 2, &_val50)",
         "#func57:CKadelSrchNoteInfoValCmp( _evnt3, 2, _val50, 0, &_val51)",
         "#func84:CKadelSrchNoteInfoValMore( _evnt13, 3, _val5, &_val85)", "#val98:_val5 / _val77",
         "#func81:CKadelSrchNoteInfoValMore( _evnt13, 3, _val98, &_val99)", "#val38:_val67*_val74",
         "#func65:CKadelSrchGetNoteInfoBit( _evnt3, 9, 23, &_val60)", "#val103:_evnt13.Prob134",
         "#val59:_val48*_val71*_val51*(_val92+((1-_val92)*_val99))*_val85*_val58*_val38*(1-_val60)*(1-_val103)",
         "#prob:1", "#func42:CKadelSrchPutNoteInfoBitType( _val56, _evnt6, 9, 23, 1)",
         "#func46:CKadelSrchPutNoteInfoBitType( _val57, _evnt5, 9, 23, 1)",
         "#func49:CKadelSrchPutNoteInfoBitType( _val58, _evnt4, 9, 23, 1)",
         "#func51:CKadelSrchPutNoteInfoBitType( _val59, _evnt3, 9, 23, 1)",
         "#func50:CKadelSrchPutNoteInfoBitType( _val56, _evnt6, 9, 25, 1)",
         "#func62:CKadelSrchPutNoteInfoBitType( _val57, _evnt5, 9, 25, 1)",
         "#func66:CKadelSrchPutNoteInfoBitType( _val58, _evnt4, 9, 25, 1)",
         "#func67:CKadelSrchPutNoteInfoBitType( _val59, _evnt3, 9, 25, 1)",
         "#exp1:nSrch:_val56:CKadelExpArrayTie(2{_evnt16,_evnt6},3)",
         "#exp2:nSrch:_val57:CKadelExpArrayTie(2{_evnt15,_evnt5},3)",
         "#exp3:nSrch:_val58:CKadelExpArrayTie(2{_evnt14,_evnt4},3)",
         "#exp4:nSrch:_val59:CKadelExpArrayTie(2{_evnt13,_evnt3},3)",
         "#exp6:CKadelExpDebug_i2( 1{_thisEvnt}, \"Weaken\", _val37)",
         // 高音弦優先: the high strings go first (Shift-JIS).
         "#exp7:CKadelExpDebug_i2( 1{_thisEvnt}, \"\x8D\x82\x89\xB9\x8C\xB7\x97" "D\x90\xE6\", _val8)"});
  return 1;
}
