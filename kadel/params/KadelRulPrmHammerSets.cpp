// The hammer-on group's sets: a trill-like figure of three notes on one string, and a hammer-on
// or pull-off between two neighbouring notes, each turned into one slur played by pitch bend.
#include <cstdint>

#include "kadel/params/KadelRulPrmBeat.h"
#include "kadel/params/KadelRulPrmGuitar.h"
#include "kadel/params/PrmTexts.h"
#include "kadel/rules/search/KadelSrchEvnt.h"

namespace text = zep::kadel::prmtext;

// Maps a set number to its maker and reports true once the text is written; the maker's own result
// is dropped. A number without a case goes to the base class.
bool CKadelRulPrmHammer::BuildSet(int number) {
  switch (number) {
    case 17: MakeSet17(); return true;
    case 12: MakeSet12(); return true;
    case 33: MakeSet33(); return true;
    case 18: MakeSet18(); return true;
    case 53: MakeSet53(); return true;
    default: return CKadelRulPrm::BuildSet(number);
  }
}

// w1, w2 (this note) and w3 on one string, w2 a little above w1 and w3 back on w1's key.
int CKadelRulPrmHammer::MakeSet17() {
  Begin(17, "Hammering_trl");
  // A break lets the rule go on when its value is nonzero. The products join two inverted bits:
  // with one of them set, (1-1)*(1-0) = 0 drops the note. Bit 23 is tested on w2 and w3 and bit 8
  // on w1 and w2, the same notes that receive these bits after a hit, which keeps one link from
  // being slurred twice.
  Lines({"#set:17", "#name:hamTril", "#dir:1", "#exv:7,23", "#evnt1:_thisEvnt.WrkPre", "#evnt2:_thisEvnt.WrkNext",
         "#val12:_thisEvnt.Prob22", "#val3:1-_thisEvnt.Prob24", "#func8:CKadelSrchBreak( _val3)",
         "#func6:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 23, &_val18)",
         "#func1:CKadelSrchGetNoteInfoBit( _evnt2, 9, 23, &_val30)", "#val19:(1-_val18)*(1-_val30)",
         "#func10:CKadelSrchBreak( _val19)", "#func2:CKadelSrchGetNoteInfoBit( _evnt1, 9, 8, &_val5)",
         "#func12:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 8, &_val31)", "#val1:(1-_val5)*(1-_val31)",
         "#func33:CKadelSrchBreak( _val1)", "#func13:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 24, &_val14)",
         "#func32:CKadelSrchGetNoteInfoBit( _evnt2, 9, 24, &_val32)", "#val13:(1-_val14)*(1-_val32)",
         "#func34:CKadelSrchBreak( _val13)", "#val17:_thisEvnt.Prob35", "#func14:CKadelSrchBreak( _val17)",
         "#val20:_evnt1.Prob35", "#func17:CKadelSrchBreak( _val20)", "#val4:_thisEvnt.Prob34",
         "#func18:CKadelSrchBreak( _val4)", "#val21:_evnt1.Prob34", "#func19:CKadelSrchBreak( _val21)",
         "; all three on one string", "#val35:_thisEvnt.Gen", "#val36:_evnt1.Gen", "#val39:_evnt2.Gen",
         "#func39:CKadelSrchValCmp( _val35, _val36, 0, &_val37)", "#func40:CKadelSrchBreak( _val37)",
         "#func41:CKadelSrchValCmp( _val35, _val39, 0, &_val40)", "#func42:CKadelSrchBreak( _val40)"});
  // Both limits are factors of _val12 and enter the rule as text with two decimals: 0.333 arrives
  // as 0.33, and a rate of 0.004 as 0.00, which leaves a limit of 0.
  Line("#val2:_val12 * %5.2lf", Beat().intervalLimit);
  Line("#val22:_val12 * %5.2lf", m_HamTrilMoveRate);
  // The span from w1's start to w3's end must stay below _val2 plus four moves: with _val2 = 480
  // and _val22 = 48 that is 480 + 192 = 672. The sub10 result for w2 to w3 must hold by itself,
  // while the one for w1 to w2 may fail if w3 is shorter than _val22, since select type 0 accepts
  // either.
  Lines({"#func16:CKadelSrchGetNoteInfo( _evnt2, 1, &_val16)", "#val27:_evnt2.Time + _val16 - _evnt1.Time",
         "#val28:_val2 + (_val22 * 4)", "#func25:CKadelSrchValLess( _val27, _val28, &_val29)",
         "#func26:CKadelSrchBreak( _val29)", "#sub10( _evnt1, _thisEvnt, _val22, &_val23)",
         "#sub10( _thisEvnt, _evnt2, _val22, &_val24)", "#func27:CKadelSrchBreak( _val24)",
         "#func23:CKadelSrchNoteInfoValLess( _evnt2, 1, _val22, &_val25)",
         "#func24:CKadelSrchSelType( 0, _val23, _val25, &_val26)", "#func28:CKadelSrchBreak( _val26)",
         "#func3:CKadelSrchKeyCmp( _evnt2, _evnt1.Key, &_val6)", "#func29:CKadelSrchBreak( _val6)"});
  // Both key bounds are exclusive: with w1 on 60 and a range of 4, w2 may be 61 to 63.
  Line("#val8:_evnt1.Key+%d", m_HamCromaKeyRng);
  // Bit 7 goes on all three notes, bit 23 on the two a link leads to, bit 8 on the two a link
  // starts from. Sets 12 and 33 test bits 23 and 8 too, so a missing mark would let a set that
  // runs later slur the same notes again. The 3 before the brace has to match the number of events
  // inside it.
  Lines({"#func4:CKadelSrchKeyLess( _thisEvnt, _val8, &_val9)", "#func30:CKadelSrchBreak( _val9)",
         "#val10:_evnt1.Key", "#func5:CKadelSrchKeyMore( _thisEvnt, _val10, &_val11)", "#func31:CKadelSrchBreak( _val11)",
         "#prob:exv7,exv23:1", "#func20:CKadelSrchPutNoteInfoBitType( 1, _evnt1, 9, 7, 1)",
         "#func21:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 7, 1)",
         "#func35:CKadelSrchPutNoteInfoBitType( 1, _evnt2, 9, 7, 1)",
         "#func7:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 23, 1)",
         "#func36:CKadelSrchPutNoteInfoBitType( 1, _evnt2, 9, 23, 1)",
         "#func9:CKadelSrchPutNoteInfoBitType( 1, _evnt1, 9, 8, 1)",
         "#func37:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 8, 1)",
         "#exp1:CKadelExpArraySlurPb( 3{_evnt1,_thisEvnt,_evnt2}, 3)",
         "#func38:CKadelSrchProbWrkNext2( 17, _thisEvnt, &_evnt3, &_val33)", "#val34:1 - _val33"});
  // _val34 is 1 minus the search for a further hit of set 17, so it is 0 where another hit
  // follows. The 17 in Begin, the #set line, that search and this line has to change together.
  Line("#exp2:_val34:CKadelExpDebug_i2( 1{_thisEvnt}, \"%shamTril_***\", 17)", text::kDebugUpTo);
  return 1;
}

// w1, w2 (this note) and w3 on one string moving chromatically one way, at most two semitones a
// step; the slur takes w1 and w2.
int CKadelRulPrmHammer::MakeSet33() {
  Begin(33, "HamCroma");
  // The slur takes w1 and w2, so bit 23 is tested on w2 alone and bit 8 on w1 alone; w3 just
  // confirms the run. w2's bit 8 is neither tested nor written, which leaves w2 free to start the
  // next pair of a longer run.
  Lines({"#set:33", "#name:HamCroma", "#dir:1", "#exv:7,23", "#evnt1:_thisEvnt.WrkPre", "#evnt2:_thisEvnt.WrkNext",
         "#val8:_thisEvnt.Prob22", "#val5:1 - _thisEvnt.Prob24", "#func5:CKadelSrchBreak( _val5)",
         "#func8:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 23, &_val14)", "#val15:1 - _val14",
         "#func9:CKadelSrchBreak( _val15)", "#func10:CKadelSrchGetNoteInfoBit( _evnt1, 9, 8, &_val16)",
         "#val3:1 - _val16", "#func4:CKadelSrchBreak( _val3)", "#func13:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 24, &_val17)",
         "#val18:1 - _val17", "#func14:CKadelSrchBreak( _val18)", "#val10:_thisEvnt.Prob35", "#func1:CKadelSrchBreak( _val10)",
         "#val13:_evnt1.Prob35", "#func2:CKadelSrchBreak( _val13)", "#val9:_thisEvnt.Prob34",
         "#func15:CKadelSrchBreak( _val9)", "#val19:_evnt1.Prob34", "#func16:CKadelSrchBreak( _val19)",
         "#val6:_thisEvnt.Gen", "#val20:_evnt1.Gen", "#val22:_evnt2.Gen",
         "#func22:CKadelSrchValCmp( _val6, _val20, 0, &_val21)", "#func23:CKadelSrchBreak( _val21)",
         "#func24:CKadelSrchValCmp( _val6, _val22, 0, &_val25)", "#func25:CKadelSrchBreak( _val25)"});
  Line("#val2:_val8 * %5.2lf", Beat().intervalLimit);
  Line("#val40:_val8 * %5.2lf", m_HamCromaMoveRate);
  // One product checks direction and step size. Keys 60, 61, 63 give (-1)*(-2) = 2 and pass; 60,
  // 62, 61 give -2 and a repeated key gives 0, both failing the test above 0; 60, 62, 64 give 4
  // and fail the test below 3. So one of the two steps has to be a single semitone.
  Lines({"#func12:CKadelSrchGetNoteInfo( _evnt2, 1, &_val12)", "#val65:_evnt2.Time + _val12 - _evnt1.Time",
         "#val66:_val2 + (_val40 * 4)", "#func60:CKadelSrchValLess( _val65, _val66, &_val67)",
         "#func85:CKadelSrchBreak( _val67)", "#sub10( _evnt1, _thisEvnt, _val40, &_val56)",
         "#sub10( _thisEvnt, _evnt2, _val40, &_val58)", "#func86:CKadelSrchBreak( _val58)",
         "#func54:CKadelSrchNoteInfoValLess( _evnt2, 1, _val40, &_val61)",
         "#func55:CKadelSrchSelType( 0, _val56, _val61, &_val62)", "#func87:CKadelSrchBreak( _val62)",
         "#val32:_evnt1.Key-_thisEvnt.Key", "#val33:_thisEvnt.Key-_evnt2.Key", "#val34:_val32*_val33",
         "#func20:CKadelSrchValMore( _val34, 0, &_val35)", "#func88:CKadelSrchBreak( _val35)",
         "#func21:CKadelSrchValLess( _val34, 3, &_val36)", "#func89:CKadelSrchBreak( _val36)", "#prob:exv7,exv23:1",
         "#func17:CKadelSrchPutNoteInfoBitType( 1, _evnt1, 9, 7, 1)",
         "#func18:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 7, 1)",
         "#func3:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 23, 1)",
         "#func6:CKadelSrchPutNoteInfoBitType( 1, _evnt1, 9, 8, 1)", "#exp1:CKadelExpArraySlurPb( 2{_evnt1,_thisEvnt}, 3)",
         "#func19:CKadelSrchProbWrkNext2( 33, _thisEvnt, &_evnt4, &_val1)", "#val4:1 - _val1"});
  Line("#exp2:_val4:CKadelExpDebug_i2( 1{_thisEvnt}, \"%shamCroma_***\", 33)", text::kDebugUpTo);
  return 1;
}

// w1 and w2 (this note) on one string, w2 off w1's key within the key range, at random by the
// probability.
int CKadelRulPrmHammer::MakeSet12() {
  Begin(12, "HamGeneral");
  Lines({"#set:12", "#name:HamGeneral", "#dir:1", "#exv:7,23,24", "#val28:_thisEvnt.Prob22"});
  // The probability is cut to a whole number, so 74.9 counts as 74.
  Line("#val1:%d", static_cast<int>(zep::kadel::srch::Trunc(m_HamGenProb)));
  Line("#val26:_val28 * %5.2lf", Beat().fastLimit);
  // Bit 7 is tested on this note, which refuses one already inside a slur of set 17 or 33. On w1
  // bit 8 is tested but not bit 7, so the last note of an earlier slur can still start a new one.
  // _val8 refuses a repeated key, which would pass both range tests below.
  Lines({"#evnt1:_thisEvnt.WrkPre", "#val18:1 - _thisEvnt.Prob24", "#func9:CKadelSrchBreak( _val18)",
         "#func1:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 7, &_val14)", "#val15:1 - _val14",
         "#func2:CKadelSrchBreak( _val15)", "#func10:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 23, &_val16)",
         "#val3:1 - _val16", "#func6:CKadelSrchBreak( _val3)", "#func12:CKadelSrchGetNoteInfoBit( _evnt1, 9, 8, &_val20)",
         "#val19:1 - _val20", "#func11:CKadelSrchBreak( _val19)",
         "#func19:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 24, &_val2)", "#val4:1 - _val2", "#func20:CKadelSrchBreak( _val4)",
         "#val21:_evnt1.Prob35", "#func13:CKadelSrchBreak( _val21)", "#val22:_evnt1.Prob34",
         "#func14:CKadelSrchBreak( _val22)", "#val23:_thisEvnt.Gen", "#val24:_evnt1.Gen",
         "#func22:CKadelSrchValCmp( _val23, _val24, 0, &_val25)", "#func23:CKadelSrchBreak( _val25)",
         "#func3:CKadelSrchKeyCmp( _thisEvnt, _evnt1.Key, &_val7)", "#val8:1 - _val7", "#func83:CKadelSrchBreak( _val8)"});
  // Exclusive on both sides: with w1 on 60 and a range of 5, keys 56 to 64 pass these two tests.
  Line("#val9:_evnt1.Key + %d", m_HamGenKeyRng);
  Lines({"#func4:CKadelSrchKeyLess( _thisEvnt, _val9, &_val10)", "#func84:CKadelSrchBreak( _val10)"});
  Line("#val11:_evnt1.Key - %d", m_HamGenKeyRng);
  // One draw decides the whole hit: with _val1 = 75 a _val5 of 24 hits (75 > 74) and 25 does not.
  // The same _val100 then goes to #prob and the four bit writes; separate draws could mark notes
  // that get no slur.
  Lines({"#func5:CKadelSrchKeyMore( _thisEvnt, _val11, &_val12)", "#func85:CKadelSrchBreak( _val12)",
         "#func7:CKadelSrchRnd( 50, &_val5)", "#val17:_val5 + 50", "#func8:CKadelSrchValMore( _val1, _val17, &_val100)",
         "#prob:exv7,exv23:_val100", "#func15:CKadelSrchPutNoteInfoBitType( _val100, _evnt1, 9, 7, 1)",
         "#func16:CKadelSrchPutNoteInfoBitType( _val100, _thisEvnt, 9, 7, 1)",
         "#func17:CKadelSrchPutNoteInfoBitType( _val100, _thisEvnt, 9, 23, 1)",
         "#func18:CKadelSrchPutNoteInfoBitType( _val100, _evnt1, 9, 8, 1)",
         "#exp1:CKadelExpArraySlurPb( 2{_evnt1, _thisEvnt}, 3)",
         "#func21:CKadelSrchProbWrkNext2( 12, _thisEvnt, &_evnt2, &_val6)", "#val13:1 - _val6"});
  Line("#exp2:_val13:CKadelExpDebug_i2( 1{_thisEvnt}, \"%shamGen_***\", 12)", text::kDebugUpTo);
  return 1;
}

// The pull-off counterpart of set 17 over the two notes before this one on its string; no switch
// asks for it.
int CKadelRulPrmHammer::MakeSet18() {
  Begin(18, "pulling_tril");
  // The gates look at this note, which is w3 here and not the middle note as in set 17. The beat
  // length is 1920 over a power of two from the meter: exponent 2 gives 1920 / 4 = 480, exponent 3
  // gives 240.
  Lines({"#set:18", "; w1, w2 and w3 (this note) on one string: w2 a little above w1, w3 back on w1's key",
         "#name:pulling_tril", "#exv:7,23", "#dir:1", "#val5:1 - _thisEvnt.Prob24", "#func8:CKadelSrchBreak( _val5)",
         "#func50:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 7, &_val101)", "#val102:1 - _val101",
         "#func80:CKadelSrchBreak( _val102)", "#func48:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 23, &_val104)",
         "#val3:1 - _val104", "#func7:CKadelSrchBreak( _val3)", "; the limits from the meter's beat note",
         "#func1:CKadelSrchMstrMeter( _thisEvnt.Time, &_val14, &_val15)", "#func2:CKadelSrchPow( 2, _val15, &_val18)",
         "#val13:1920 / _val18", "#val1:1"});
  Line("#val2:_val13 * %5.2lf", Beat().intervalLimit);
  Line("#val42:_val13 * %5.2lf", Beat().gapLimit);
  // A plain number, cut to a whole one and not scaled by the beat, so a change of meter moves
  // _val2 and _val42 but not this limit.
  Line("#val40:%d", static_cast<int>(m_HamTrilMoveTick));
  // Walks back from w3: _evnt11 is w2 and _evnt1 is w1. The key bound is fixed at w1 + 4, so with
  // w1 on 60 the middle note may be 61 to 63. The slur takes w2 and w3, the falling half of the
  // figure.
  Lines({"#evnt11:_thisEvnt.Pre", "#evnt12:_thisEvnt.Next", "#evnt1:_evnt11.Pre", "#evnt2:_thisEvnt",
         "#evnt3:_evnt1.Pre", "#sub11( _evnt1, _evnt11, _val42, &_val4)", "#func81:CKadelSrchBreak( _val4)",
         "#sub11( _evnt11, _evnt2, _val42, &_val44)", "#func82:CKadelSrchBreak( _val44)",
         "#sub10( _evnt1, _evnt11, _val2, &_val6)", "#func83:CKadelSrchBreak( _val6)",
         "#sub10( _evnt11, _evnt2, _val2, &_val46)", "#func84:CKadelSrchBreak( _val46)",
         "#func10:CKadelSrchGetNoteInfo( _evnt1, 0, &_val8)", "#func14:CKadelSrchGetNoteInfo( _evnt2, 0, &_val16)",
         "#func15:CKadelSrchGetNoteInfo( _evnt2, 1, &_val17)", "#val65:_val16 + _val17 - _val8",
         "#val66:_val2 + (_val40 * 4)", "#func60:CKadelSrchValLess( _val65, _val66, &_val67)",
         "#func85:CKadelSrchBreak( _val67)", "#sub10( _evnt1, _evnt11, _val40, &_val56)",
         "#sub10( _evnt11, _evnt2, _val40, &_val58)", "#func86:CKadelSrchBreak( _val58)",
         "#func54:CKadelSrchNoteInfoValLess( _evnt2, 1, _val40, &_val61)",
         "#func55:CKadelSrchSelType( 0, _val56, _val61, &_val62)", "#func87:CKadelSrchBreak( _val62)",
         "#func3:CKadelSrchKeyCmp( _evnt2, _evnt1.Key, &_val7)", "#func88:CKadelSrchBreak( _val7)",
         "#val9:_evnt1.Key+4", "#func4:CKadelSrchKeyLess( _evnt11, _val9, &_val10)", "#func89:CKadelSrchBreak( _val10)",
         "#val11:_evnt1.Key", "#func5:CKadelSrchKeyMore( _evnt11, _val11, &_val12)", "#func90:CKadelSrchBreak( _val12)",
         "#val100:_val1", "#func47:CKadelSrchPutNoteInfoBitType( _val100, _thisEvnt, 9, 7, 1)",
         "#func9:CKadelSrchPutNoteInfoBitType( _val100, _evnt11, 9, 7, 1)",
         "#func6:CKadelSrchPutNoteInfoBitType( _val100, _thisEvnt, 9, 23, 1)", "#prob:exv7,exv23:_val100",
         "#exp1:CKadelExpArraySlurPb( 2{_evnt11,_thisEvnt}, 3)"});
  return 1;
}

// Two two-note chords in a row whose voices each move a little on their own string, the same way.
int CKadelRulPrmHammer::MakeSet53() {
  Begin(53, "doubleHam");
  Lines({"#set:53", "#name:doubleHam", "#dir:1", "#exv:7,23,24"});
  // Has to come before the expressions, which use the events its text sets up. Names added after
  // it share its numbering of _val, _evnt and #func.
  TwoVoiceChords(m_DoubleHamKeyRng, 1, false);
  // One slur per voice, _evnt4 to _evnt2 and _evnt3 to _evnt1; a single array of four would join
  // both voices in one slur.
  Lines({"#exp1:CKadelExpArraySlurPb( 2{_evnt4, _evnt2}, 3)",
         "#exp2:CKadelExpArraySlurPb( 2{_evnt3, _evnt1}, 3)",
         "#func54:CKadelSrchProbWrkNext2( 53, _thisEvnt, &_evnt6, &_val22)", "#val46:1 - _val22"});
  Line("#exp3:_val46:CKadelExpDebug_i2( 1{_thisEvnt}, \"%sdoubleHam_***\", 53)", text::kDebugUpTo);
  return 1;
}
