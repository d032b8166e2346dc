// The bend and slide rule sets of the choking group.
#include "kadel/params/KadelRulPrmChoking.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "kadel/params/KadelRulPrmBeat.h"
#include "kadel/params/PrmTexts.h"

namespace {

// A slide's start pitch: 100 cents further from 0 when the slide starts at the note's start.
int SlideStart(int cents, double start) {
  // A start pitch of 0 stays 0, which callers take as the sign to write no slide.
  if (start != 0.0 || cents == 0) return cents;
  // With the start at 0.0, 200 becomes 300 and -200 becomes -300. The sum is formed in 64 bits and
  // then clamped, so a value at the edge of the int range does not overflow.
  const int64_t moved = cents > 0 ? int64_t{cents} + 100 : int64_t{cents} - 100;
  return static_cast<int>(std::clamp<int64_t>(moved, INT32_MIN, INT32_MAX));
}

}  // namespace

// Writes the rule text of one set and reports whether the number was known; numbers not listed go
// to the base class. The numbers also appear inside the rule texts, as in _evnt6.Prob83, so a set
// cannot be renumbered here alone. The sets influence one another through bits in note info slot
// 9: StepDown, UpUp, Release and UpUpDown put bit 8 on a note joined to its successor and bit 23
// on a note joined to its predecessor, and other sets read these bits to keep off.
bool CKadelRulPrmChoking::BuildSet(int number) {
  switch (number) {
    case 100: MakeChoSameLong(); return true;
    case 82: MakeSlideSameLong(); return true;
    case 4: MakeChoSameUp(); return true;
    case 80: MakeSlideSameUp(); return true;
    case 5: MakeChoDnDn(); return true;
    case 83: MakeSlideDnDn(); return true;
    case 7: MakeChoUpUp(); return true;
    case 85: MakeSlideUpUp(); return true;
    case 11: MakeChoUpUpDn(); return true;
    case 2: MakeChoStart(); return true;
    case 6: MakeChoking_up1(); return true;
    case 10: MakeChoking_up2(); return true;
    case 263: MakeChoQtr(); return true;
    case 200: MakeStartSlide(); return true;
    case 117: MakeChoLong(); return true;
    case 92: MakeSlideLong(); return true;
    case 118: MakeChoSameSame(); return true;
    case 88: MakeSlideSameSame(); return true;
    case 115: MakeChoOctUp(); return true;
    case 90: MakeSlideOctUp(); return true;
    case 116: MakeCho4Up(); return true;
    case 91: MakeSlide4Up(); return true;
    case 16: MakeChoSameRest(); return true;
    case 89: MakeSlideSameRest(); return true;
    case 8: MakeChoUpSame(); return true;
    case 86: MakeSlideUpSame(); return true;
    case 84: MakeSlideUpUpDn(); return true;
    case 14: MakeChoSameDn(); return true;
    case 15: MakeChoDown(); return true;
    case 81: MakeSlideSameDn(); return true;
    case 87: MakeSlideDown(); return true;
    case 37: MakePreIsChokingLick3(); return true;
    case 3: MakeDoubleSlide(); return true;
    default: return CKadelRulPrm::BuildSet(number);
  }
}

// w2, then w3 (this note) a small step below it on the same string, then w4 lower still; the
// bend form bends w2 up from w3's key, the slide form slides into w2; both join w2 and w3 by a
// slur played by pitch bend.
void CKadelRulPrmChoking::StepDown(bool slide) {
  // The clip pair times the move on w3, the curve pair the approach to w2. The bend form takes
  // scales 0 to 3 and the slide form 10 to 13, in the same order: approach start, approach end,
  // move start, move end. UpUp and Release follow the same scheme.
  const double clipEnd = slide ? Scale(13) * gtrSlideEnd : Scale(3) * gtrBendEnd;
  const double clipStart = slide ? Scale(12) * gtrSlideStart : Scale(2) * gtrBendStart;
  const double curveEnd = slide ? Scale(11) * slideLickEnd : Scale(1) * lickEnd;
  const double curveStart = slide ? Scale(10) * slideLickStart : Scale(0) * lickStart;
  // Has to come first: m_setNo and m_name are used right after it as this set's own number and
  // name.
  Begin(slide ? 83 : 5, slide ? "slideDnDn" : "choDnDn");
  Line("#set:%d", m_setNo);
  Line("#name:%s", m_name.str().c_str());
  Lines({"#dir:1", ";", slide ? "#exv:7,23,24" : "#exv:3,23",
         "; w2 (evnt1), w3 (this note) a small step below it, w4 lower still", "#evnt1:_thisEvnt.WrkPre",
         "#evnt2:_thisEvnt.WrkNext", "#evnt4:_evnt1.WrkPre", "#evnt6:_evnt2.WrkNext"});
  if (slide) Lines({"#evnt5:_thisEvnt.Next"});
  // The sets search from the last note back, so the second note after this one has been judged
  // already. If set 5, 14 or 15 (83, 81 or 87 in the slide form) hit there, that lick reaches back
  // to w4, and the product val31 becomes 0 and ends this search.
  for (auto [val, set] : {std::pair{10, slide ? 83 : 5}, {12, slide ? 81 : 14}, {30, slide ? 87 : 15}})
    Line("#val%d:1 - _evnt6.Prob%d", val, set);
  Lines({"#val31:_val10 * _val12 * _val30", "#func4:CKadelSrchBreak( _val31)",
         "#val37:(1-_thisEvnt.Prob24)*(1-_evnt1.Prob24)", "#val38:(1-_thisEvnt.Prob404)*(1-_evnt1.Prob404)",
         "#val43:_val37 * _val38", "#func9:CKadelSrchBreak( _val43)"});
  // CKadelSrchBreak ends the search on 0. A product of (1 - bit) factors is 0 as soon as one bit
  // is set, so these lines let the set go on just when its notes are not yet taken by another bend
  // or slide. The slide form also looks at bits 7 and 11, which slides put.
  if (slide)
    Lines({"#func23:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 7, &_val7)",
           "#func14:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 24, &_val22)", "#val13:(1-_val7)*(1-_val22)",
           "#func33:CKadelSrchBreak( _val13)", "#func27:CKadelSrchGetNoteInfoBit( _evnt1, 9, 24, &_val44)",
           "#func7:CKadelSrchGetNoteInfoBit( _evnt1, 9, 8, &_val19)",
           "#func44:CKadelSrchGetNoteInfoBit( _evnt1, 9, 3, &_val64)",
           "#func21:CKadelSrchGetNoteInfoBit( _evnt1, 9, 11, &_val32)",
           "#val45:(1-_val44)*(1-_val19)*(1-_val64)*(1-_val32)", "#func28:CKadelSrchBreak( _val45)"});
  else
    Lines({"#func23:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 3, &_val7)",
           "#func14:CKadelSrchGetNoteInfoBit( _evnt1, 9, 3, &_val22)", "#val13:(1-_val7)*(1-_val22)",
           "#func33:CKadelSrchBreak( _val13)", "#func27:CKadelSrchGetNoteInfoBit( _evnt1, 9, 24, &_val44)",
           "#func7:CKadelSrchGetNoteInfoBit( _evnt1, 9, 8, &_val19)", "#val45:(1-_val44)*(1-_val19)",
           "#func28:CKadelSrchBreak( _val45)"});
  // Bit 23 on this note means it is already joined to the note before. Gen is the string:
  // CKadelSrchValCmp gives 1 for equal strings, so w2 and w3 on different strings stop the search
  // here.
  Lines({"#func17:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 23, &_val8)", "#val15:1-_val8",
         "#func25:CKadelSrchBreak( _val15)",
         "#val46:_thisEvnt.Prob35", "#func26:CKadelSrchBreak( _val46)", "#val40:_evnt1.Prob35",
         "#func8:CKadelSrchBreak( _val40)",
         "#val41:_thisEvnt.Prob34", "#func24:CKadelSrchBreak( _val41)", "#val47:_evnt1.Prob34",
         "#func30:CKadelSrchBreak( _val47)",
         "#val65:_evnt1.Prob38", "#func41:CKadelSrchBreak( _val65)",
         "#val1:_thisEvnt.Gen", "#val2:_evnt1.Gen", "#func3:CKadelSrchValCmp( _val1, _val2, 0, &_val20)",
         "#func12:CKadelSrchBreak( _val20)",
         "#func19:CKadelSrchGetNoteInfo( _evnt1, 2, &_val3)"});
  // The slide takes steps of one to three semitones; the bend one or two, one only in slide mode.
  Line("#val5:_val3 - %d", slide ? 4 : jumpMode == 0 ? 3 : 2);
  // Both comparisons are strict. With w2 on key 64 the slide form has val5 at 60 and accepts w3 on
  // 61 to 63; the bend form has 61 and accepts 62 and 63, or just 63 when jumpMode is not 0. After
  // that w4 must be lower than w3.
  Lines({"#func5:CKadelSrchGetNoteInfo( _thisEvnt, 2, &_val14)", "#func2:CKadelSrchValMore( _val14, _val5, &_val6)",
         "#func1:CKadelSrchValLess( _val14, _val3, &_val4)", "#val48:_val6 * _val4", "#func35:CKadelSrchBreak( _val48)",
         "#func34:CKadelSrchNoteInfoValLess( _evnt2, 2, _val14, &_val54)", "#func36:CKadelSrchBreak( _val54)",
         "#func29:CKadelSrchGetNoteInfo( _evnt4, 2, &_val42)",
         "#func31:CKadelSrchNoteInfoValCmp( _evnt1, 2, _val42, 0, &_val49)"});
  Line("#func38:CKadelSrchGetNoteInfoBit( _evnt4, 9, %d, &_val56)", slide ? 11 : 3);
  // val60 is 1 when w1 is on w2's key and Prob35 and Prob34 of w1 are 1 too. If w1 then already
  // carries this form's bit, val57 is 1 - 1 * 1 = 0 and the set stops. Further down val60 decides
  // whether w1 gets the bit as well.
  Lines({"#val58:_evnt4.Prob35", "#val59:_evnt4.Prob34", "#val60:_val49 * _val58 * _val59",
         "#val57:1 - (_val60 * _val56)", "#func39:CKadelSrchBreak( _val57)",
         "#func32:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val52)", "#func22:CKadelSrchGetNoteInfo( _evnt1, 1, &_val25)",
         "#val39:_thisEvnt.Prob22"});
  // The text keeps two decimals, so a time of 0.125 is written with two digits and not exactly.
  // Prob22 scales these ratios to the unit of the note lengths.
  Line("#val16:_val39 * %5.2lf", clipEnd);
  Line("#val50:_val39 * %5.2lf", clipStart);
  // The end counts from the start. With length 480, start 120 and end 240, val17 is 340, val18
  // stays 240 and the move runs from 120 to 360. With length 130 val17 is -10, and the set stops
  // because there is no room. The 20 keeps the move clear of the note's end.
  Lines({"#val17:_val52 - _val50 - 20", "#func49:CKadelSrchValMore( _val17, 0, &_val66)", "#func50:CKadelSrchBreak( _val66)",
         "#func18:CKadelSrchLim( _val16, 0, _val17, &_val18)", "#val62:_val18 + _val50",
         "#func42:CKadelSrchLim( _val62, 0, _thisEvnt.Dur, &_val51)", "#func45:CKadelSrchValMore( _val51, _val50, &_val33)",
         "#func48:CKadelSrchBreak( _val33)"});
  Line("#val24:_val39 * %5.2lf", curveEnd);
  Line("#val28:_val39 * %5.2lf", curveStart);
  // The same calculation for w2, but too little room does not end the search here. It makes val11
  // 0, and the expressions below then do without the approach to w2.
  Lines({"#val26:_val25 - _val28 - 20", "#func20:CKadelSrchLim( _val24, 0, _val26, &_val27)", "#val63:_val27 + _val28",
         "#func43:CKadelSrchLim( _val63, 0, _evnt1.Dur, &_val29)", "#func51:CKadelSrchValMore( _val26, 0, &_val67)",
         "#func52:CKadelSrchValMore( _val29, _val28, &_val68)", "#val11:_val67*_val68"});
  if (!slide) {
    // val34 is the step in semitones, positive because w2 is the higher note. val9 is the opposite
    // of val11, so one of exp2 and exp6 applies and not both.
    Lines({"#val9:1 - _val11", "#val34:_val3 - _val14", "#val35: - _val34"});
    Line("#func6:CKadelSrchRnd( %d, &_val23)", pitchJitter);
    // With w2 on 64, w3 on 62, no random part and jumpTargetCents 0, val21 is 200. The random part
    // is drawn once and val36 is the negated sum, so bend and release match whatever was drawn.
    Line("#val21:_val34 * 100 + _val23 + %d", jumpTargetCents);
    Lines({"#val36:-_val21", "#prob:exv3,exv23:1",
           "#func10:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 3, 1)",
           "#func11:CKadelSrchPutNoteInfoBitType( 1, _evnt1, 9, 3, 1)",
           "#func13:CKadelSrchPutNoteInfoBitType( 1, _evnt1, 9, 8, 1)",
           "#func15:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 23, 1)",
           "#func16:CKadelSrchPutNoteInfoBitType( _val11, _evnt1, 9, 24, 1)",
           "#func40:CKadelSrchPutNoteInfoBitType( _val60, _evnt4, 9, 3, 1)"});
    // Bends w2 from 0 up to val21. Since exp1 below moves w2 down to w3's key, 200 cents above 62
    // sound as the written 64.
    Line("#exp2:_val11:CKadelExpPitchCrv2( 1{_evnt1}, 1, _val28, _val29, 0, _val21, %d, 10)", jumpCurve);
    // exp6 stands in for exp2 when there is no room: w2 is then held at the full bend from its
    // start. exp5 lets w3 begin at the same height, so the joined notes have no step between them.
    Lines({"#exp6:_val9:CKadelExpPitchCrv2( 1{_evnt1}, 1, 0, 20, _val21, _val21, 0, 100)",
           "#exp1:CKadelExpKeySft( 1{_evnt1}, _val35)", "#exp7:CKadelExpArraySlurPb( 2{_evnt1 , _thisEvnt}, 3)",
           "#exp5:CKadelExpPitchCrv2( 1{_thisEvnt}, 1, 0, 20, _val21, _val21, 0, 100)"});
    // The release: w3 falls by the amount it was held at and so ends on its own key.
    Line("#exp3:CKadelExpPitchCrv2( 1{_thisEvnt}, 1, _val50, _val51, 0, _val36, %d, 10)", gtrBendCurve);
  } else {
    // The start pitch is a key difference in semitones: the stored offset is in cents.
    Lines({"#val34:_val3 - _val14", "#val35: - _val34"});
    // The slide into w2 is measured in whole semitones. With w2 on 64, w3 on 62 and a start time
    // of 0 this gives (-2 - 1) * 100 = -300. With a later start the offset is jumpStartCents /
    // 100, and the division drops the rest: -250 counts as -2 and gives -400.
    Line("#val61:(_val35 + %d) * 100", curveStart == 0.0 ? -1 : jumpStartCents / 100);
    // Bits 24 and 11 go onto w2 just when val11 is 1, that is when the slide into it is really
    // written. Bit 11 goes onto w1 under val60, which lets the check of _evnt4 above see it at a
    // later search.
    Lines({"#prob:exv7,exv23,exv24:1",
           "#func10:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 7, 1)",
           "#func11:CKadelSrchPutNoteInfoBitType( 1, _evnt1, 9, 7, 1)",
           "#func53:CKadelSrchPutNoteInfoBitType( 1, _evnt5, 9, 7, 1)",
           "#func13:CKadelSrchPutNoteInfoBitType( 1, _evnt1, 9, 8, 1)",
           "#func15:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 23, 1)",
           "#func47:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 11, 1)",
           "#func16:CKadelSrchPutNoteInfoBitType( _val11, _evnt1, 9, 24, 1)",
           "#func46:CKadelSrchPutNoteInfoBitType( _val11, _evnt1, 9, 11, 1)",
           "#func40:CKadelSrchPutNoteInfoBitType( _val60, _evnt4, 9, 11, 1)"});
    Line("#exp2:_val11:CKadelExpPitchSlide2( 1{_evnt1}, 1, _val28, _val29, _val61, 0, %d, 1)", jumpSlideCurve);
    Lines({"#exp1:CKadelExpArraySlurPb(2{_evnt1 , _thisEvnt}, 3)"});
  }
  Debug(m_setNo, m_name.str().c_str());
}

int CKadelRulPrmChoking::MakeChoDnDn() {
  StepDown(false);
  return 1;
}

int CKadelRulPrmChoking::MakeSlideDnDn() {
  StepDown(true);
  return 1;
}

// w1, w2 above it and w3 (this note) a small step above w2, all on one string: w2 and w3 are
// played as one note bent, or slid, from w2's pitch to w3's.
void CKadelRulPrmChoking::UpUp(bool slide) {
  // There is one movement here, from w2 to w3, so the approach times with scales 0, 1, 10 and 11
  // are not needed.
  const double end = slide ? Scale(13) * gtrSlideEnd : Scale(3) * gtrBendEnd;
  const double start = slide ? Scale(12) * gtrSlideStart : Scale(2) * gtrBendStart;
  // Bit 11 marks notes that slide and bit 3 notes that bend; the slide form puts the first, the
  // bend form the second, on w2 and w3.
  const int bit = slide ? 11 : 3;
  Begin(slide ? 85 : 7, slide ? "slideUpUp" : "choUpUp");
  Line("#set:%d", m_setNo);
  Line("#name:%s", m_name.str().c_str());
  // evnt1 is w2 and evnt2 is w1. The set stops if one of the four bits in val25 is set, if the
  // three notes are not on one string, or if w1 is not lower than w2. Bit 8 on w2 would mean that
  // it is already joined to a following note.
  Lines({"#dir:1", ";", slide ? "#exv:11,23" : "#exv:3,23", "; w1, w2 above it, w3 (this note) a small step above w2",
         "#evnt1:_thisEvnt.WrkPre", "#evnt2:_evnt1.WrkPre", "#val16:_thisEvnt.Prob22",
         "#val5:(1-_thisEvnt.Prob24)*(1-_evnt1.Prob24)", "#val19:(1-_thisEvnt.Prob404)*(1-_evnt1.Prob404)",
         "#val23:_val5 * _val19", "#func3:CKadelSrchBreak( _val23)",
         "#func6:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 3, &_val11)",
         slide ? "#func7:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 11, &_val12)"
               : "#func7:CKadelSrchGetNoteInfoBit( _evnt1, 9, 3, &_val12)",
         "#func8:CKadelSrchGetNoteInfoBit( _evnt1, 9, 8, &_val13)",
         "#func9:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 23, &_val14)",
         "#val25:(1-_val11)*(1-_val12)*(1-_val13)*(1-_val14)", "#func10:CKadelSrchBreak( _val25)",
         "#val17:_evnt1.Prob35", "#func1:CKadelSrchBreak( _val17)", "#val18:_evnt2.Prob35", "#func2:CKadelSrchBreak( _val18)",
         "#val24:_evnt1.Prob34", "#func11:CKadelSrchBreak( _val24)", "#val32:_evnt2.Prob34",
         "#func12:CKadelSrchBreak( _val32)", "#val8:_evnt1.Prob38", "#func25:CKadelSrchBreak( _val8)",
         "#val2:_thisEvnt.Gen", "#val4:_evnt1.Gen", "#val6:_evnt2.Gen",
         "#func13:CKadelSrchValCmp( _val2, _val4, 0, &_val33)", "#func14:CKadelSrchBreak( _val33)",
         "#func15:CKadelSrchValCmp( _val2, _val6, 0, &_val34)", "#func16:CKadelSrchBreak( _val34)",
         "#func17:CKadelSrchGetNoteInfo( _evnt1, 2, &_val35)",
         "#func18:CKadelSrchNoteInfoValLess( _evnt2, 2, _val35, &_val36)", "#func19:CKadelSrchBreak( _val36)",
         "#func26:CKadelSrchGetNoteInfo( _thisEvnt, 2, &_val3)"});
  Line("#val9:_val3 - %d", slide ? 6 : jumpMode == 0 ? 3 : 2);
  // The comparisons are strict. With w3 on 67 the slide form has val9 at 61 and takes w2 on 62 to
  // 66, so steps of one to five semitones. The bend form has 64 and takes 65 and 66, or just 66
  // when jumpMode is not 0.
  Lines({"#func27:CKadelSrchValMore( _val35, _val9, &_val10)", "#func28:CKadelSrchValLess( _val35, _val3, &_val15)",
         "#val26:_val10 * _val15", "#func35:CKadelSrchBreak( _val26)", "#prob:exv3,exv23:1"});
  Line("#func4:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, %d, 1)", bit);
  Line("#func21:CKadelSrchPutNoteInfoBitType( 1, _evnt1, 9, %d, 1)", bit);
  Lines({"#func5:CKadelSrchPutNoteInfoBitType( 1, _evnt1, 9, 8, 1)",
         "#func56:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 23, 1)"});
  Line("#val20:_val16 * %5.2lf", end);
  // The duration is limited to the note's length less 20 before the start is added. With length
  // 480, start 120 and end 240 the movement runs from 120 to 360.
  Lines({"#func55:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val128)", "#val21:_val128-20",
         "#func20:CKadelSrchLim( _val20, 0, _val21, &_val22)"});
  Line("#val105:_val16 * %5.2lf", start);
  Lines({"#val106:_val22 + _val105"});
  // Both expressions take an up and a down curve. The slide has one for each direction, the bend
  // passes gtrBendCurve for both.
  if (slide)
    Line("#exp1:CKadelExpPitchGtrSlide(2{_evnt1 , _thisEvnt}, 3, _val105, _val106, %d, %d, 1)", gtrSlideUpCurve,
         gtrSlideDownCurve);
  else
    Line("#exp1:CKadelExpPitchGtrBend(2{ _evnt1, _thisEvnt}, 3, _val105, _val106, %d, %d, 10)", gtrBendCurve,
         gtrBendCurve);
  Debug(m_setNo, m_name.str().c_str());
}

int CKadelRulPrmChoking::MakeChoUpUp() {
  UpUp(false);
  return 1;
}

int CKadelRulPrmChoking::MakeSlideUpUp() {
  UpUp(true);
  return 1;
}

// Bits of NoteInfo slot 9 read from notes into one product: the search stops when any is set.
void CKadelRulPrmChoking::ExvRead(int& func, int& val, int product,
                                  std::initializer_list<std::pair<const char*, int>> bits) {
  // func and val are references: the caller's counters move on, so that later lines get unused
  // numbers. A call uses one val per bit, and one func per bit plus one for the break. Callers
  // start val at 70 and products at 80, which leaves room for ten bits in a set.
  std::string factors;
  for (const auto& [note, bit] : bits) {
    // Reading bits 3 and 24 of this note from counters 60 and 70 writes func60 into val70 and
    // func61 into val71, then val80 as (1-_val70)*(1-_val71) and func62 as the break. The counters
    // are left at 63 and 72.
    Line("#func%d:CKadelSrchGetNoteInfoBit( %s, 9, %d, &_val%d)", func++, note, bit, val);
    factors += (factors.empty() ? "(1-_val" : "*(1-_val") + std::to_string(val++) + ")";
  }
  Line("#val%d:%s", product, factors.c_str());
  Line("#func%d:CKadelSrchBreak( _val%d)", func++, product);
}

// w3 (this note) a small step below w2 on the same string, played with w2 as one picked note:
// 14 and 81 need w1 on w2's key, 15 and 87 take any w1; 14 and 15 pre-bend w2 and release on
// w3, 81 pre-slides w2, 87 writes one two-note slide.
void CKadelRulPrmChoking::Release(int number) {
  // The two flags split the four sets: sameKey for 14 and 81, slide for 81 and 87. The differences
  // below depend on them or on the number itself.
  const bool sameKey = number == 14 || number == 81, slide = number == 81 || number == 87;
  const double releaseEnd = slide ? Scale(13) * gtrSlideEnd : Scale(3) * gtrBendEnd;
  const double releaseStart = slide ? Scale(12) * gtrSlideStart : Scale(2) * gtrBendStart;
  const double preEnd = slide ? Scale(11) * slideLickEnd : Scale(1) * lickEnd;
  const double preStart = slide ? Scale(10) * slideLickStart : Scale(0) * lickStart;
  const char* name = number == 14 ? "choSameDn" : number == 15 ? "choDown" : number == 81 ? "slideSameDn" : "slideDown";
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  Lines({"#dir:1", ";", number == 81 ? "#exv:7,23,24" : number == 87 ? "#exv:11,24" : "#exv:3,24",
         "; w3 (this note) a small step below w2 (evnt1) on its string", "#evnt1:_thisEvnt.WrkPre"});
  // The event numbers swap their roles: with sameKey evnt2 is w1 and evnt4 the note after this
  // one, otherwise evnt4 is w1 and evnt2 the following note. Lines written for one half therefore
  // cannot be moved to the other unchanged.
  if (sameKey) {
    Lines({"#evnt2:_evnt1.WrkPre", "#evnt4:_thisEvnt.WrkNext", "#evnt5:_evnt4.WrkNext"});
    if (number == 81) Lines({"#evnt6:_thisEvnt.Next"});
    // Later notes have been judged before this one. A step-down or release hit on the second note
    // after this one reaches back over these notes, so sets 14 and 81 leave the place to it.
    const int sets[3] = {slide ? 83 : 5, slide ? 81 : 14, slide ? 87 : 15};
    Line("#val10:1 - _evnt5.Prob%d", sets[0]);
    Line("#val30:1 - _evnt5.Prob%d", sets[1]);
    Line("#val31:1 - _evnt5.Prob%d", sets[2]);
    Lines({"#val54:_val10 * _val30 * _val31", "#func4:CKadelSrchBreak( _val54)"});
  } else {
    Lines({"#evnt4:_evnt1.WrkPre", "#evnt2:_thisEvnt.WrkNext", "#evnt5:_evnt2.WrkNext"});
  }
  Lines({"#val37:(1-_thisEvnt.Prob24)*(1-_evnt1.Prob24)", "#val38:(1-_thisEvnt.Prob404)*(1-_evnt1.Prob404)",
         "#val43:_val37 * _val38", "#func9:CKadelSrchBreak( _val43)"});
  // Counters for the bit checks and the marks. They start above the numbers written out by hand,
  // because a variable or function number may be defined once in a set.
  int func = 60, val = 70;
  // Several calls per set instead of one long product: each call ends the search by itself, so the
  // order affects just how early a miss is found. Set 14 also checks w1, because it puts bit 3 on
  // w1 without a condition.
  switch (number) {
    case 14:
      ExvRead(func, val, 80, {{"_thisEvnt", 3}, {"_evnt1", 3}, {"_evnt2", 3}});
      ExvRead(func, val, 81, {{"_evnt1", 8}, {"_evnt1", 24}});
      ExvRead(func, val, 82, {{"_thisEvnt", 23}});
      break;
    case 15:
      ExvRead(func, val, 80, {{"_thisEvnt", 3}, {"_evnt1", 3}});
      ExvRead(func, val, 81, {{"_evnt1", 8}, {"_evnt1", 24}});
      ExvRead(func, val, 82, {{"_thisEvnt", 23}});
      break;
    case 81:
      ExvRead(func, val, 80, {{"_evnt1", 8}, {"_evnt1", 24}, {"_evnt1", 3}, {"_evnt1", 11}});
      ExvRead(func, val, 81, {{"_thisEvnt", 7}, {"_thisEvnt", 23}, {"_thisEvnt", 24}});
      break;
    default:
      ExvRead(func, val, 80, {{"_thisEvnt", 3}, {"_thisEvnt", 11}});
      ExvRead(func, val, 81, {{"_evnt1", 8}, {"_evnt1", 3}});
      ExvRead(func, val, 82, {{"_thisEvnt", 23}, {"_thisEvnt", 24}});
      break;
  }
  Lines({"#val40:_evnt1.Prob35", "#func58:CKadelSrchBreak( _val40)"});
  if (sameKey) Lines({"#val46:_evnt2.Prob35", "#func26:CKadelSrchBreak( _val46)"});
  Lines({"#val47:_evnt1.Prob34", "#func30:CKadelSrchBreak( _val47)"});
  if (sameKey) Lines({"#val41:_evnt2.Prob34", "#func24:CKadelSrchBreak( _val41)"});
  Lines({"#val65:_evnt1.Prob38", "#func41:CKadelSrchBreak( _val65)", "#val1:_thisEvnt.Gen", "#val2:_evnt1.Gen",
         "#func3:CKadelSrchValCmp( _val1, _val2, 0, &_val20)", "#func12:CKadelSrchBreak( _val20)",
         "#func19:CKadelSrchGetNoteInfo( _evnt1, 2, &_val3)"});
  // The requirement that separates 14 and 81 from the other two: w1 has to be on w2's key.
  if (sameKey)
    Lines({"#func40:CKadelSrchNoteInfoValCmp( _evnt2, 2, _val3, 0, &_val62)", "#func46:CKadelSrchBreak( _val62)"});
  // With w2 on 67, set 81 has val5 at 63 and accepts w3 on 64 to 66. The other three have 64 and
  // accept 65 and 66.
  Line("#val5:_val3 - %d", number == 81 ? 4 : 3);
  Lines({"#func5:CKadelSrchGetNoteInfo( _thisEvnt, 2, &_val14)", "#func2:CKadelSrchValMore( _val14, _val5, &_val6)",
         "#func1:CKadelSrchValLess( _val14, _val3, &_val4)", "#val48:_val6 * _val4", "#func35:CKadelSrchBreak( _val48)"});
  // Sets 15 and 87 take w1 on another key as well. They stop when w1 is on w2's key, Prob35 and
  // Prob34 of w1 hold and w1 already has the form's bit. val57 is kept for the marks below, where
  // it extends the bit to w1.
  if (!sameKey) {
    Lines({"#func8:CKadelSrchGetNoteInfo( _evnt4, 2, &_val42)",
           "#func29:CKadelSrchNoteInfoValCmp( _evnt1, 2, _val42, 0, &_val49)"});
    Line("#func38:CKadelSrchGetNoteInfoBit( _evnt4, 9, %d, &_val53)", slide ? 11 : 3);
    Lines({"#val55:_evnt4.Prob35", "#val56:_evnt4.Prob34", "#val57:_val49 * _val55 * _val56",
           "#val54:1 - (_val57 * _val53)", "#func39:CKadelSrchBreak( _val54)"});
  }
  // The end of the release needs a free value number. In sets 15 and 87 val53 already holds the
  // bit of w1, so they use 60.
  const int end = sameKey ? 53 : 60;
  Lines({"#func32:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val52)", "#func22:CKadelSrchGetNoteInfo( _evnt1, 1, &_val25)",
         "#val39:_thisEvnt.Prob22"});
  Line("#val16:_val39 * %5.2lf", releaseEnd);
  Line("#val50:_val39 * %5.2lf", releaseStart);
  // The release has to fit: the room after its start, less 20, must be above 0, and the end,
  // counted from the start and limited to the note's duration, must lie after the start. Otherwise
  // the set does not apply.
  Lines({"#val17:_val52 - _val50 - 20", "#func49:CKadelSrchValMore( _val17, 0, &_val66)", "#func50:CKadelSrchBreak( _val66)",
         "#func18:CKadelSrchLim( _val16, 0, _val17, &_val18)"});
  Line("#val%d:_val18 + _val50", end);
  Line("#func42:CKadelSrchLim( _val%d, 0, _thisEvnt.Dur, &_val51)", end);
  Lines({"#func45:CKadelSrchValMore( _val51, _val50, &_val68)", "#func48:CKadelSrchBreak( _val68)"});
  // Set 87 has no approach to w2; its single slide covers the pair, so val24 to val29 are not
  // written.
  if (number != 87) {
    Line("#val24:_val39 * %5.2lf", preEnd);
    Line("#val28:_val39 * %5.2lf", preStart);
    Lines({"#val26:_val25 - _val28 - 20", "#func20:CKadelSrchLim( _val24, 0, _val26, &_val27)", "#val63:_val27 + _val28",
           "#func43:CKadelSrchLim( _val63, 0, _evnt1.Dur, &_val29)"});
    // The room check sits in different values. For 14 and 81, val32 is 1 when the approach fits
    // and val11 is its opposite; for 15, val11 is 1 when it fits and val12 is the opposite. So
    // val11 has contrary meanings in the two halves, and the marks and expressions below have to
    // pick by sameKey.
    if (sameKey)
      Lines({"#func51:CKadelSrchValMore( _val26, 0, &_val33)", "#func52:CKadelSrchValMore( _val29, _val28, &_val9)",
             "#val32:_val33*_val9", "#val11:1 - _val32"});
    else
      Lines({"#func51:CKadelSrchValMore( _val26, 0, &_val10)", "#func52:CKadelSrchValMore( _val29, _val28, &_val32)",
             "#val11:_val10 * _val32", "#val12:1 - _val11"});
  }
  // With w2 on 64, w3 on 62, no random part and no target offset val21 is 200 and val36 -200. Both
  // come from one random draw, so the release undoes exactly what the pre-bend raised.
  if (!slide) {
    Lines({"#val34:_val3 - _val14", "#val35: - _val34"});
    Line("#func6:CKadelSrchRnd( %d, &_val23)", pitchJitter);
    Line("#val21:_val34 * 100 + _val23 + %d", jumpTargetCents);
    Lines({"#val36:-_val21"});
  } else if (number == 81) {
    // The start pitch is a key difference in semitones: the stored offset is in cents.
    Lines({"#val34:_val3 - _val14", "#val35: - _val34"});
    // With a step of two semitones and a start time of 0 the slide begins at (-2 - 1) * 100 = -300
    // cents, a semitone below w3.
    Line("#val55:(_val35 + %d) * 100", preStart == 0.0 ? -1 : jumpStartCents / 100);
  }
  Lines({number == 81 ? "#prob:exv7,exv23,exv24:1" : number == 87 ? "#prob:exv11,exv24:1" : "#prob:exv3,exv24:1"});
  // Goes on with the same function counter as the bit checks, so it must not run before the last
  // ExvRead. The first argument is the condition under which the bit is put.
  auto mark = [&](const char* when, const char* note, int bit) {
    Line("#func%d:CKadelSrchPutNoteInfoBitType( %s, %s, 9, %d, 1)", func++, when, note, bit);
  };
  // The marks are what the checks above will meet when earlier notes are searched. Bit 24 on w2 in
  // 14 and 15 and bit 11 on w2 in 81 depend on the approach being written; the marks on w1 in 15
  // and 87 depend on val57.
  switch (number) {
    case 14:
      mark("1", "_thisEvnt", 3), mark("1", "_evnt1", 3), mark("1", "_evnt2", 3), mark("1", "_evnt1", 8);
      mark("1", "_thisEvnt", 23), mark("_val32", "_evnt1", 24);
      break;
    case 15:
      mark("1", "_thisEvnt", 3), mark("1", "_evnt1", 3), mark("1", "_evnt1", 8), mark("1", "_thisEvnt", 23);
      mark("_val11", "_evnt1", 24), mark("_val57", "_evnt4", 3);
      break;
    case 81:
      mark("1", "_thisEvnt", 7), mark("1", "_evnt1", 7), mark("1", "_evnt6", 7), mark("1", "_thisEvnt", 11);
      mark("1", "_evnt1", 24), mark("1", "_evnt1", 8), mark("1", "_thisEvnt", 23), mark("_val32", "_evnt1", 11);
      break;
    default:
      mark("1", "_thisEvnt", 11), mark("1", "_evnt1", 11), mark("1", "_evnt1", 8), mark("1", "_thisEvnt", 23);
      mark("_val57", "_evnt4", 11);
      break;
  }
  if (number == 81) {
    Line("#exp2:_val32:CKadelExpPitchSlide2( 1{_evnt1}, 1, _val28, _val29, _val55, 0, %d, 1)", jumpSlideCurve);
    Lines({"#exp1:CKadelExpArraySlurPb( 2{_evnt1, _thisEvnt}, 3)"});
  } else if (number == 87) {
    Line("#exp1:CKadelExpPitchGtrSlide(2{_evnt1 , _thisEvnt}, 3, _val50, _val51, %d, %d, 1)", gtrSlideUpCurve,
         gtrSlideDownCurve);
  } else {
    Line("#exp2:%s:CKadelExpPitchCrv2( 1{_evnt1}, 1, _val28, _val29, 0, _val21, %d, 10)", sameKey ? "_val32" : "_val11",
         jumpCurve);
    Line("#exp6:%s:CKadelExpPitchCrv2( 1{_evnt1}, 1, 0, 20, _val21, _val21, 0, 100)", sameKey ? "_val11" : "_val12");
    // Mode 0 moves w2 to w3's key, joins the notes and releases the bend on w3. Both branches
    // define exp1, so they must stay exclusive. Another mode writes neither.
    if (jumpMode == 0) {
      Lines({"#exp1:CKadelExpKeySft( 1{_evnt1}, _val35)", "#exp7:CKadelExpArraySlurPb( 2{_evnt1 , _thisEvnt}, 3)",
             "#exp5:CKadelExpPitchCrv2( 1{_thisEvnt}, 1, 0, 20, _val21, _val21, 0, 100)"});
      Line("#exp3:CKadelExpPitchCrv2( 1{_thisEvnt}, 1, _val50, _val51, 0, _val36, %d, 10)", gtrBendCurve);
    } else if (jumpMode == 1) {
      Line("#exp1:CKadelExpPitchGtrSlide(2{_evnt1 , _thisEvnt}, 3, _val50, _val51, %d, %d, 10)", gtrSlideUpCurve,
           gtrSlideDownCurve);
    }
  }
  // Values 53 and 55 hold the release's end and set 81's start pitch here.
  Debug(number, name, 83, 85);
}

int CKadelRulPrmChoking::MakeChoSameDn() {
  Release(14);
  return 1;
}

int CKadelRulPrmChoking::MakeChoDown() {
  Release(15);
  return 1;
}

int CKadelRulPrmChoking::MakeSlideSameDn() {
  Release(81);
  return 1;
}

int CKadelRulPrmChoking::MakeSlideDown() {
  Release(87);
  return 1;
}

// The note's velocity change, kept off a note that carries a beat stress.
void CKadelRulPrmChoking::VeloAdd(int add, int bit, int factor, int velo, int result) {
  // Function numbers 26, 5 and 6 are fixed, so a set that calls this must not use them itself. The
  // value numbers are parameters because some sets already need the usual ones.
  Line("#func26:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 1, &_val%d)", bit);
  // The factor is 0 for a note with bit 1 and 1 for one without it. With velocity 90 and a change
  // of 10 the result is 100 for a plain note and stays 90 for one that carries a stress.
  Line("#val%d:(_val%d*%5.2lf) + (1-_val%d)", factor, bit, 0.0, bit);
  Line("#func5:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val%d)", velo);
  Line("#val%d:_val%d + (%d * _val%d)", result, velo, add, factor);
  Line("#func6:CKadelSrchPutNoteInfo( _thisEvnt, 3, _val%d)", result);
}

// A long enough note after a rest, or with no chord before it, starts with a bend (2) or a
// slide (200) into its pitch.
void CKadelRulPrmChoking::StartBendSlide(bool slide) {
  // The slide form has its own scales, 10 and 11, for delay and time, and scales its start pitch
  // too.
  const double delay = slide ? Scale(10) * startSlideDelay : Scale(0) * startBendDelay;
  const double time = slide ? Scale(11) * startSlideTime : Scale(1) * startBendTime;
  Begin(slide ? 200 : 2, slide ? "StartSlide" : "choStart");
  Line("#set:%d", m_setNo);
  Line("#name:%s", m_name.str().c_str());
  Lines({"#dir:1", ";", "#exv:3", "; a long enough note after a rest, or with no chord before it"});
  if (slide) {
    // The pitch is scaled first and then moved by SlideStart. With a delay of 0 a scaled -200
    // becomes -300.
    Line("#val29:%d", SlideStart(zep::kadel::prm::Scaled(startSlideStartCents, Scale(14)), delay));
  } else {
    Lines({"#evnt3:_thisEvnt.WrkNext"});
    Line("#val27:%d", startBendStartCents);
  }
  Lines({"#val10:_thisEvnt.Prob22"});
  Line("#val21:_val10 * %5.2lf", slide ? startSlideMinLength : startBendMinLength);
  // A start pitch of 0 ends the search for the slide set. The other slide sets go on in that case
  // and leave out the slide expression.
  if (slide) Lines({"#func20:CKadelSrchBreak( _val29)"});
  Lines({"#val90:1 - _thisEvnt.Prob24", "#val91:1 - _thisEvnt.Prob404", "#val92:_val90 * _val91",
         "#func11:CKadelSrchBreak( _val92)"});
  int func = 60, val = 70;
  ExvRead(func, val, 80, {{"_thisEvnt", 3}, {"_thisEvnt", 24}});
  // The search goes back for a hit of set 127. If there is none, val22 is 1 and the note passes;
  // if there is one, val22 is that note's Prob36 and 0 stops the set. Then the length must exceed
  // val21. Bit 24 is put along with bit 3 and keeps off sets that would bend into the same note
  // again.
  Lines({"#func10:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt2, &_val20)", "#val19:_evnt2.Prob36",
         "#func12:CKadelSrchSelSw( _val20, 1, _val19, &_val22)", "#func13:CKadelSrchBreak( _val22)",
         "#func14:CKadelSrchNoteInfoValMore( _thisEvnt, 1, _val21, &_val23)", "#func15:CKadelSrchBreak( _val23)",
         "#prob:exv3:1", "#func16:CKadelSrchPutNoteInfoBit( _thisEvnt, 9, 3, 1)",
         "#func17:CKadelSrchPutNoteInfoBit( _thisEvnt, 9, 24, 1)", "#func18:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val24)"});
  Line("#val1:_val10 * %5.2lf", delay);
  Line("#val15:_val10 * %5.2lf", time);
  if (slide) {
    // The delay is limited first and the time then gets what is left. With length 480, delay 120
    // and time 240 the slide runs from 120 to 360. With a delay of 600, val2 is cut to 460 and the
    // room for the time is 0.
    Lines({"#val25:_val24 - 20", "#func19:CKadelSrchLim( _val1, 0, _val25, &_val2)", "#val26:_val24 - _val2 - 20",
           "#func21:CKadelSrchLim( _val15, 0, _val26, &_val17)", "#val6:_val17 + _val2"});
    Line("#exp1:CKadelExpPitchSlide2( 1{_thisEvnt}, 5, _val2, _val6, _val29, 0, %d, 1)", startSlideCurve);
  } else {
    Lines({"#val26:_val24 - _val1 - 20", "#func21:CKadelSrchLim( _val15, 0, _val26, &_val17)"});
    Line("#exp1:CKadelExpPitchCrv2( 1{_thisEvnt}, 5, _val1, _val17, _val27, 0, %d, 10)", startBendCurve);
  }
  // Values 5, 10 and 11 are this set's own: the velocity change takes others.
  VeloAdd(slide ? startSlideVeloAdd : startBendVeloAdd, 45, 46, 47, 48);
  if (slide)
    Debug(200, "startSlide");
  else
    Debug(2, "choStart", 53, 55, 4, 9);
}

// A quarter-tone bend late in a note that lies a minor third or a minor seventh above the tonic
// of the key signature in force; the vibrato sets leave the note alone (bit 4).
int CKadelRulPrmChoking::MakeChoQtr() {
  // The meaning of the values: val5 is the note's length, val20 and val21 describe the key
  // signature, val54 and val55 are start and end of the bend, val45 is its height.
  Begin(263, "choQtr");
  Lines({"#set:263", "#name:choQtr", "#dir:1", ";", "#exv:3,4", "#evnt1:_thisEvnt.WrkPre", "#evnt2:_thisEvnt.WrkNext",
         "#val51:1", "#val90:1 - _thisEvnt.Prob24", "#val91:1 - _thisEvnt.Prob404", "#val92:_val90 * _val91",
         "#func11:CKadelSrchBreak( _val92)"});
  int func = 60, val = 70;
  ExvRead(func, val, 80, {{"_thisEvnt", 3}});
  ExvRead(func, val, 81, {{"_thisEvnt", 4}});
  // An upper limit on the length: the note must be shorter than 1.96 times Prob22. With Prob22 at
  // 480 that is 940.8.
  Lines({"#val2:_thisEvnt.Prob22", "#func1:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val5)", "#val3:_val2 * 1.96",
         "#func2:CKadelSrchValLess( _val5, _val3, &_val6)", "#func3:CKadelSrchBreak( _val6)"});
  Line("#val4:_val2 * %5.2lf", quarterBendTime);
  // Seven semitones per sharp lead to the tonic: two sharps give 14, remainder 2, a D. Flats count
  // down from 60, which keeps the remainder positive up to seven flats: 254 gives 60 - 14 = 46,
  // remainder 10, a B flat. In minor val21 is 1 and the added 3 moves the tonic down to the
  // relative minor. A key of 65 in D major gives 65 - 2 - 3 = 60, remainder 0, a minor third. A
  // product of both remainders is 0 if one interval fits.
  Lines({"#func4:CKadelSrchValMore( _val5, _val4, &_val7)", "#func5:CKadelSrchBreak( _val7)",
         // The tonic from the key signature: sharps below 200, flats as 256 minus their count.
         "#func20:CKadelSrchMstrKey( _thisEvnt.Time, &_val20, &_val21)",
         "#func6:CKadelSrchGetNoteInfo( _thisEvnt, 2, &_val22)", "#func21:CKadelSrchValLess( _val20, 200, &_val23)",
         "#val24:_val20 * 7", "#func22:CKadelSrchRem( _val24, 12, &_val25)",
         "#val26:_val22 - _val25 - 3 + (3 * _val21)", "#func23:CKadelSrchRem( _val26, 12, &_val27)",
         "#val28:_val22 - _val25 - 10 + (3 * _val21)", "#func24:CKadelSrchRem( _val28, 12, &_val29)",
         "#val30:_val27 * _val29", "#func25:CKadelSrchValCmp( _val30, 0, 0, &_val32)", "#val31:_val23 * _val32",
         "#func26:CKadelSrchValMore( _val20, 200, &_val33)", "#val34:60 - ((256 - _val20) * 7)",
         "#func27:CKadelSrchRem( _val34, 12, &_val35)", "#val36:_val22 - _val35 - 3 + (3 * _val21)",
         "#func28:CKadelSrchRem( _val36, 12, &_val37)", "#val38:_val22 - _val35 - 10 + (3 * _val21)",
         "#func29:CKadelSrchRem( _val38, 12, &_val39)", "#val40:_val37 * _val39",
         "#func30:CKadelSrchValCmp( _val40, 0, 0, &_val41)", "#val42:_val33 * _val41",
         "#func31:CKadelSrchSelType( 0, _val31, _val42, &_val47)", "#func32:CKadelSrchBreak( _val47)"});
  Line("#val9:_val2 * %5.2lf", quarterBendTime);
  // The bend starts at the later of two points, the length less the bend time and half the length.
  // With length 480 and bend time 120 that is 360; with bend time 360 it is 240, so the first half
  // of the note stays plain.
  Lines({"#val10:_val5 - 20", "#func7:CKadelSrchLim( _val9, 0, _val10, &_val11)", "#val12:_val5 - _val9",
         "#val13:_val5 / 2", "#func8:CKadelSrchSelType( 0, _val12, _val13, &_val14)",
         "#func40:CKadelSrchPutNoteInfoBit( _thisEvnt, 9, 3, 1)", "#func41:CKadelSrchPutNoteInfoBit( _thisEvnt, 9, 4, 1)",
         "#prob:exv3,exv4:1"});
  // The random part is made whole before quarterCents is added, so the bend height is in whole
  // cents.
  Line("#func42:CKadelSrchRnd( %d, &_val43)", quarterJitter);
  Lines({"#func43:CKadelSrchInt( _val43, &_val44)"});
  Line("#val45:_val44 + %d", quarterCents);
  // val51 is fixed at 1, which selects the last value in both switches: val54 becomes val14 and
  // val55 becomes val10, the length less 20. With length 480 and bend time 120 the bend runs from
  // 360 to 460.
  Lines({"#func44:CKadelSrchSelSw( _val51, 0, _val14, &_val54)", "#func45:CKadelSrchSelSw( _val51, _val11, _val10, &_val55)"});
  Line("#exp1:CKadelExpPitchCrv2( 1{_thisEvnt}, 9, _val54, _val55, 0, _val45, %d, 10)", quarterCurve);
  Lines({";#exp2:CKadelExpDebug_i2( 1{_thisEvnt}, \"choQtr\", _val45)"});
  // Value 55 is the bend's end here.
  Debug(263, "choQtr", 83, 85);
  return 1;
}

// The bend or slide line of sets 6 and 10 by the jump mode; none for another mode.
void CKadelRulPrmChoking::PlainBendLine(const char* arguments, int curve) {
  // The caller supplies the times and pitches as text with value names, so the names must be
  // defined in the script before this line. At most one of the two is written, as both define
  // exp1.
  if (jumpMode == 0) Line("#exp1:CKadelExpPitchCrv2( 1{_thisEvnt}, 13, %s, %d, 10)", arguments, curve);
  if (jumpMode == 1) Line("#exp1:CKadelExpPitchSlide2( 1{_thisEvnt}, 13, %s, %d, 10)", arguments, curve);
}

// The note before a step-down bend (set 5) on its string, bent from the next note's pitch.
int CKadelRulPrmChoking::MakeChoking_up1() {
  // Tied to set 5 through val90: the note that follows must be a hit of that set. val8 is the
  // length of the meter's unit in ticks, 1920 divided by the denominator, so 480 in 4/4 and 240 in
  // 6/8. val4 is the distance to the next note in cents: from key 64 to 62 it is -200.
  Begin(6, "choking_up1");
  Lines({"#set:6", "#name:choking_up1", "#exv:3", "#dir:1", "#val12:1 - _thisEvnt.Prob24",
         "#val13:1 - _thisEvnt.Prob404", "#val14:_val12 * _val13", "#func4:CKadelSrchBreak( _val14)",
         "#func50:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 3, &_val101)", "#val102:1 - _val101",
         "#func80:CKadelSrchBreak( _val102)", "#func5:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 23, &_val15)",
         "#val16:1 - _val15", "#func6:CKadelSrchBreak( _val16)",
         "#func2:CKadelSrchMstrMeter( _thisEvnt.Time, &_val9, &_val10)", "#func3:CKadelSrchPow( 2, _val10, &_val11)",
         "#val8:1920 / _val11", "#evnt2:_thisEvnt.Next", "#val90:_evnt2.Prob5", "#func81:CKadelSrchBreak( _val90)",
         "#val1:1", "#val2:_thisEvnt.Key", "#val3:_evnt2.Key", "#val4:(_val3-_val2)*100",
         "#func55:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val128)"});
  // lickEnd is used here without a scale.
  Line("#val20:_val8 * %5.2lf", lickEnd);
  // With a unit of 480 and lickEnd 0.5 the bend takes 240; on a note of length 200 it is cut to
  // 160. val6 is the shift of the performed start against the written time, and adding it to both
  // ends keeps the bend's duration.
  Lines({"#val21:_val128-40", "#func20:CKadelSrchLim( _val20, 0, _val21, &_val22)", "#val100:_val1",
         "#func52:CKadelSrchPutNoteInfoBitType( _val100, _thisEvnt, 9, 3, 1)", "#prob:exv3,exv23:_val100",
         "#func1:CKadelSrchGetNoteInfo( _thisEvnt, 0, &_val5)", "#val6:_val5 - _thisEvnt.Time", "#val7:_val22 + _val6"});
  // The pitch runs from val4, the next note's key, to 0, the note's own.
  PlainBendLine("_val6, _val7, _val4, 0", jumpCurve);
  Lines({"#searched:_thisEvnt.Pre"});
  return 1;
}

// A note three to five semitones above the note before on its string, bent by a semitone after
// three, by a whole tone after four or five.
int CKadelRulPrmChoking::MakeChoking_up2() {
  // Needs this note without bits 3 and 23, so neither bent already nor joined to the note before.
  // val1 and val71 are weights, both 1, for the two kinds of step in val100.
  Begin(10, "choking_up2");
  Lines({"#set:10", "#name:choking_up2", "#exv:3", "#dir:1", "#val5:1 - _thisEvnt.Prob24",
         "#val18:1 - _thisEvnt.Prob404", "#val26:_val5 * _val18", "#func7:CKadelSrchBreak( _val26)",
         "#func50:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 3, &_val101)", "#val102:1 - _val101",
         "#func80:CKadelSrchBreak( _val102)", "#func8:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 23, &_val27)",
         "#val28:1 - _val27", "#func9:CKadelSrchBreak( _val28)",
         "#func1:CKadelSrchMstrMeter( _thisEvnt.Time, &_val23, &_val24)", "#func2:CKadelSrchPow( 2, _val24, &_val25)",
         "#val19:1920 / _val25", "#val1:1", "#val71:1"});
  // The limits come from the beat group, so a change there alters this set too. They are multiples
  // of the meter's unit, while spareMinInterval is a plain number of ticks.
  Line("#val2:_val19 * %5.2lf", Beat().intervalLimit);
  Line("#val42:_val19 * %5.2lf", Beat().gapLimit);
  Line("#val40:%d", spareMinInterval);
  // The interval to the note before must be within val2 but not within val40, hence the reversed
  // answer in val46. The pitch follows from the step less 2, limited to 0 to 2: a step of 3 gives
  // -100, of 4 gives -200, and of 5 also -200.
  Lines({"#evnt1:_thisEvnt.Pre", "#sub11( _evnt1, _thisEvnt, _val42, &_val4)", "#func81:CKadelSrchBreak( _val4)",
         "#sub10( _evnt1, _thisEvnt, _val2, &_val6)", "#func82:CKadelSrchBreak( _val6)",
         "#sub10( _evnt1, _thisEvnt, _val40, &_val3)", "#val46:1 - _val3", "#func83:CKadelSrchBreak( _val46)",
         "#val7:_evnt1.Key+3", "#func3:CKadelSrchKeyCmp( _thisEvnt, _val7, &_val8)", "#val9:_evnt1.Key+4",
         "#func4:CKadelSrchKeyCmp( _thisEvnt, _val9, &_val10)", "#val14:_evnt1.Key+5",
         "#func5:CKadelSrchKeyCmp( _thisEvnt, _val14, &_val15)", "#val11:_thisEvnt.Key", "#val12:_evnt1.Key",
         "#val16:_val11-_val12-2", "#func6:CKadelSrchLim( _val16,0, 2, &_val17)", "#val13:-_val17*100",
         "#func55:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val128)"});
  Line("#val20:_val19 * %5.2lf", gtrBendEnd);
  // val100 is the set's probability: the three key comparisons exclude each other, so it is 1 for
  // a step of 3, 4 or 5 semitones and 0 for others. The note must also be longer than
  // spareMinInterval.
  Lines({"#val21:_val128-40", "#func20:CKadelSrchLim( _val20, 0, _val21, &_val22)",
         "#func21:CKadelSrchValMore( _val128,_val40, &_val130)", "#func84:CKadelSrchBreak( _val130)",
         "#val100:_val1*((_val1*_val8)+(_val71*(_val10+_val15)))",
         "#func52:CKadelSrchPutNoteInfoBitType( _val100, _thisEvnt, 9, 3, 1)", "#prob:exv3,exv23:_val100"});
  // From the note's start, beginning below it by the amount in val13 and ending on its own pitch.
  PlainBendLine("0, _val22, _val13, 0", gtrBendCurve);
  return 1;
}

int CKadelRulPrmChoking::MakeStartSlide() {
  StartBendSlide(true);
  return 1;
}

int CKadelRulPrmChoking::MakeChoStart() {
  StartBendSlide(false);
  return 1;
}

// A debug expression on the set's first hit (the sets search from the last note back).
void CKadelRulPrmChoking::Debug(int number, const char* name, int found, int show, int exp, int evnt, int func) {
  // Looks for a hit of the same set further on. Since later notes are searched earlier, finding
  // none means that this is the first hit, and val1 - found is then 1. The numbers are parameters
  // because they must be unused in the calling set; sets that need the usual ones pass others.
  Line("#func%d:CKadelSrchProbWrkNext2( %d, _thisEvnt, &_evnt%d, &_val%d)", func, number, evnt, found);
  Line("#val%d:1 - _val%d", show, found);
  Line("#exp%d:_val%d:CKadelExpDebug_i2( 1{_thisEvnt}, \"%s%s_***\", %d)", exp, show, zep::kadel::prmtext::kDebugUpTo,
       name, number);
}

// w1 below w2, w3 (this note) a small step above w2 and w4 back on w2's key, all on one string:
// the bend ties w2 to w4 and bends w3 up and w4 back; the slide slides into w3 and slurs w3
// into w4.
void CKadelRulPrmChoking::UpUpDown(bool slide) {
  // As in UpUp the times belong to the movement between the two notes, so just the scales 2 and 3,
  // or 12 and 13, are used.
  const double start = slide ? Scale(12) * gtrSlideStart : Scale(2) * gtrBendStart;
  const double end = slide ? Scale(13) * gtrSlideEnd : Scale(3) * gtrBendEnd;
  Begin(slide ? 84 : 11, slide ? "slideUpUpDn" : "choUpUpDn");
  Line("#set:%d", m_setNo);
  Line("#name:%s", m_name.str().c_str());
  Lines({"#dir:1", ";", slide ? "#exv:11,8,23" : "#exv:3,8,23",
         "; w1 below w2 (evnt1), w3 (this note) a small step above, w4 (evnt3) back on w2's key",
         "#evnt1:_thisEvnt.WrkPre", "#evnt2:_evnt1.WrkPre", "#evnt3:_thisEvnt.WrkNext"});
  if (slide) Lines({"#evnt5:_thisEvnt.Next"});
  // All three products cover w2, w3 and w4, because the set changes these notes; w1 serves as
  // context and is not marked.
  Lines({"#val31:(1-_thisEvnt.Prob24)*(1-_evnt1.Prob24)*(1-_evnt3.Prob24)", "#func31:CKadelSrchBreak( _val31)",
         "#val32:(1-_thisEvnt.Prob404)*(1-_evnt1.Prob404)*(1-_evnt3.Prob404)", "#func32:CKadelSrchBreak( _val32)"});
  // The slide form checks the bits it will put itself, 7, 8, 11 and 23, besides the bend's bit 3
  // and the approach bit 24 on w4. The bend form wants bit 3 clear on w2, w3 and w4, since a tied
  // group has no place for another bend.
  int func = 60, val = 70;
  if (slide) {
    ExvRead(func, val, 80, {{"_evnt3", 24}});
    ExvRead(func, val, 81, {{"_thisEvnt", 8}, {"_thisEvnt", 23}});
    ExvRead(func, val, 82, {{"_evnt1", 8}, {"_evnt3", 23}});
    ExvRead(func, val, 83, {{"_evnt3", 7}, {"_thisEvnt", 11}, {"_thisEvnt", 3}});
  } else {
    ExvRead(func, val, 80, {{"_thisEvnt", 3}, {"_evnt1", 3}, {"_evnt3", 3}});
    ExvRead(func, val, 81, {{"_thisEvnt", 8}, {"_thisEvnt", 23}});
    ExvRead(func, val, 82, {{"_evnt1", 8}});
    ExvRead(func, val, 83, {{"_evnt3", 23}});
  }
  // Prob35 is needed for the steps w1 to w2, w2 to w3 and w3 to w4, and the four strings must be
  // equal. The keys then have to form the figure: w1 below w2, w3 above it, w4 equal to it.
  Lines({"#val34:_evnt1.Prob35", "#func4:CKadelSrchBreak( _val34)", "#val35:_evnt2.Prob35", "#func5:CKadelSrchBreak( _val35)",
         "#val36:_thisEvnt.Prob35", "#func6:CKadelSrchBreak( _val36)", "#val37:_evnt1.Prob34",
         "#func7:CKadelSrchBreak( _val37)", "#val38:_evnt2.Prob34", "#func8:CKadelSrchBreak( _val38)",
         "#val39:_thisEvnt.Prob34", "#func9:CKadelSrchBreak( _val39)", "#val40:_evnt1.Prob38",
         "#func10:CKadelSrchBreak( _val40)", "#val41:_thisEvnt.Prob38", "#func11:CKadelSrchBreak( _val41)",
         "#val48:_evnt2.Gen", "#val49:_evnt1.Gen", "#val50:_thisEvnt.Gen", "#val51:_evnt3.Gen",
         "#func33:CKadelSrchValCmp( _val50, _val48, 0, &_val52)", "#func34:CKadelSrchValCmp( _val50, _val49, 0, &_val53)",
         "#func36:CKadelSrchValCmp( _val50, _val51, 0, &_val54)", "#val55:_val52*_val53*_val54",
         "#func38:CKadelSrchBreak( _val55)", "#func1:CKadelSrchGetNoteInfo( _evnt1, 2, &_val56)",
         "#func35:CKadelSrchNoteInfoValLess( _evnt2, 2, _val56, &_val57)", "#func40:CKadelSrchBreak( _val57)",
         "#func37:CKadelSrchNoteInfoValMore( _thisEvnt, 2, _val56, &_val58)", "#func42:CKadelSrchBreak( _val58)",
         "#func39:CKadelSrchNoteInfoValCmp( _evnt3, 2, _val56, 0, &_val59)", "#func43:CKadelSrchBreak( _val59)"});
  // The slide takes steps of one to three semitones; the bend one or two, one only in slide mode.
  Line("#val60:_val56 + %d", slide ? 4 : jumpMode != 0 ? 2 : 3);
  // With w2 on 64 the slide form has val60 at 68 and takes w3 on 65 to 67. The bend form has 67
  // and takes 65 and 66, or with 66 just 65 when jumpMode is not 0.
  Lines({"#func41:CKadelSrchNoteInfoValLess( _thisEvnt, 2, _val60, &_val61)", "#func44:CKadelSrchBreak( _val61)",
         slide ? "#prob:exv11,exv8,exv23:1" : "#prob:exv3,exv8,exv23:1"});
  auto mark = [&](const char* note, int bit) {
    Line("#func%d:CKadelSrchPutNoteInfoBitType( 1, %s, 9, %d, 1)", func++, note, bit);
  };
  if (slide) {
    mark("_thisEvnt", 7), mark("_evnt1", 7), mark("_evnt5", 7), mark("_thisEvnt", 11), mark("_evnt3", 11);
  } else {
    mark("_thisEvnt", 3), mark("_evnt1", 3), mark("_evnt3", 3);
  }
  // w3 gets both bits, 23 for the join with w2 and 8 for the join with w4.
  mark("_thisEvnt", 8), mark("_evnt1", 8), mark("_thisEvnt", 23), mark("_evnt3", 23);
  Lines({"#val33:_thisEvnt.Prob22"});
  Line("#val43:_val33 * %5.2lf", start);
  Line("#val11:_val33 * %5.2lf", end);
  // The end of the movement on w3: the duration is limited to the length less 20, the start is
  // added and the sum is limited to the note's duration. Length 480, start 120 and end 240 give
  // 120 to 360.
  Lines({"#func27:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val45)", "#val12:_val45 - 20",
         "#func14:CKadelSrchLim( _val11, 0, _val12, &_val13)", "#val27:_val13 + _val43",
         "#func52:CKadelSrchLim( _val27, 0, _thisEvnt.Dur, &_val44)"});
  // Two expressions share the work: a guitar slide for the step up and a slur for the way back to
  // w4.
  if (slide) {
    Line("#exp2:CKadelExpPitchGtrSlide(2{_evnt1 , _thisEvnt}, 3, _val43, _val44, %d, %d, 1)", gtrSlideUpCurve,
         gtrSlideDownCurve);
    Lines({"#exp3:CKadelExpArraySlurPb(2{_thisEvnt , _evnt3}, 3)"});
  } else {
    // The way back happens on w4, so its end is limited by w4's length and not by w3's. The start,
    // val43, is the same on both notes.
    Lines({"#func46:CKadelSrchGetNoteInfo( _evnt3, 1, &_val67)", "#val63:_val67 - 20",
           "#func45:CKadelSrchLim( _val11, 0, _val63, &_val64)", "#val29:_val64 + _val43",
           "#func53:CKadelSrchLim( _val29, 0, _evnt3.Dur, &_val66)", "#func16:CKadelSrchGetNoteInfo( _evnt1, 2, &_val1)",
           "#func17:CKadelSrchGetNoteInfo( _thisEvnt, 2, &_val9)", "#val28:_val9 - _val1"});
    // One random draw serves both bends, up on w3 and back on w4.
    Line("#func3:CKadelSrchRnd( %d, &_val17)", pitchJitter);
    Line("#val15:_val28 * 100 + _val17 + %d", jumpTargetCents);
    // The tie makes the three notes sound as one on w2's key, so the pitch of w3 comes from the
    // bend alone. With w3 two semitones above w2, it rises by 200; w4 is first held at 200 and
    // then falls by 200, which ends on w2's key.
    Lines({"#val30:-_val15", "#exp2:CKadelExpArrayTie( 3{_evnt1, _thisEvnt, _evnt3}, 7)"});
    Line("#exp3:CKadelExpPitchCrv2( 1{_thisEvnt}, 1, _val43, _val44, 0, _val15, %d, 10)", gtrBendCurve);
    Lines({"#exp4:CKadelExpPitchCrv2( 1{_evnt3}, 1, 0, 20, _val15, _val15, 0, 100)"});
    Line("#exp5:CKadelExpPitchCrv2( 1{_evnt3}, 1, _val43, _val66, 0, _val30, %d, 10)", gtrBendCurve);
  }
  // w4 is event 3, values 53 and 55 and search 37 are the string and key checks' here.
  Debug(m_setNo, m_name.str().c_str(), 90, 91, 1, 9, 99);
}

// This note on the key of the note before it, on another string: 16 and 89 before a rest
// (89: without one), 8 and 86 after a step up on one string; bent or slid into its pitch.
void CKadelRulPrmChoking::Repeat(int number) {
  // The flag rest separates the pairs: 16 and 89 compare this note just with the one before it, 8
  // and 86 also need the note before that.
  const bool rest = number == 16 || number == 89, slide = number == 89 || number == 86;
  const char* name = number == 16 ? "choSameRest" : number == 89 ? "slideSameRest" : number == 8 ? "choUpSame" : "slideUpSame";
  // All four sets share the lick times with scales 0 and 1 or 10 and 11.
  const double start = slide ? Scale(10) * slideLickStart : Scale(0) * lickStart;
  const double end = slide ? Scale(11) * slideLickEnd : Scale(1) * lickEnd;
  const int bit = slide ? 11 : 3;
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  // evnt2 is the following note for 16 and 89 but the note before evnt1 for 8 and 86.
  Lines({"#dir:1", ";", rest ? "#exv:3,24" : slide ? "#exv:11" : "#exv:3",
         rest ? "; this note on the key of the note before, on another string" : "; w1, w2 above it, w3 (this note) on w2's key on another string",
         "#evnt1:_thisEvnt.WrkPre", rest ? "#evnt2:_thisEvnt.WrkNext" : "#evnt2:_evnt1.WrkPre",
         "#val90:1 - _thisEvnt.Prob24", "#val91:1 - _thisEvnt.Prob404", "#val92:_val90 * _val91",
         "#func11:CKadelSrchBreak( _val92)"});
  // 16 and 89 also look at the note before, so that two neighbours on one key do not both get the
  // form's bit from here; 8 and 86 check this note alone.
  int func = 60, val = 70;
  if (number == 16) {
    ExvRead(func, val, 80, {{"_thisEvnt", 3}});
    ExvRead(func, val, 81, {{"_evnt1", 3}});
    ExvRead(func, val, 82, {{"_thisEvnt", 24}});
  } else if (number == 89) {
    ExvRead(func, val, 80, {{"_thisEvnt", 3}, {"_thisEvnt", 11}});
    ExvRead(func, val, 81, {{"_evnt1", 11}});
    ExvRead(func, val, 82, {{"_thisEvnt", 24}});
  } else {
    ExvRead(func, val, 80, {{"_thisEvnt", 3}, {"_thisEvnt", 24}});
  }
  Lines({"#val40:_evnt1.Prob35", "#func40:CKadelSrchBreak( _val40)"});
  if (!rest) Lines({"#val42:_evnt2.Prob35", "#func42:CKadelSrchBreak( _val42)"});
  Lines({"#val41:_evnt1.Prob34", "#func41:CKadelSrchBreak( _val41)"});
  if (!rest) Lines({"#val43:_evnt2.Prob34", "#func43:CKadelSrchBreak( _val43)"});
  if (rest) {
    // 16 goes on after a rest that reaches set 36's threshold, 89 only without one.
    Lines({"#val29:_thisEvnt.Prob36", "#func26:CKadelSrchValLess( _val29, 1, &_val5)"});
    if (slide)
      Lines({"#func16:CKadelSrchBreak( _val5)"});
    else
      Lines({"#val1:1 - _val5", "#func27:CKadelSrchBreak( _val1)"});
    // The order of the conditions: equal keys, then different strings. CKadelSrchValCmp gives 1
    // for equal strings, so val30 turns the answer round.
    Lines({"#val2:_evnt1.Key", "#func3:CKadelSrchKeyCmp( _thisEvnt, _val2, &_val6)", "#func4:CKadelSrchBreak( _val6)",
           "#val7:_evnt1.Gen", "#val10:_thisEvnt.Gen", "#func18:CKadelSrchValCmp( _val7, _val10, 0, &_val8)",
           "#val30:1 - _val8", "#func19:CKadelSrchBreak( _val30)", "#val15:_thisEvnt.Prob22",
           "#func9:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val13)"});
    // Here the end counts from the start of the note, not from the start of the bend.
    Line("#val31:_val15 * %5.2lf", start);
    Line("#val20:_val15 * %5.2lf", end);
    // With length 480, start 120 and end 240, val22 is 240 and the bend runs from 120 to 240. With
    // start 300 the room is 160, the end is cut to 160, and since that is not after 300 the set
    // stops.
    Lines({"#val21:_val13 - _val31 - 20", "#func22:CKadelSrchValMore( _val21, 0, &_val38)",
           "#func23:CKadelSrchBreak( _val38)", "#func20:CKadelSrchLim( _val20, 0, _val21, &_val22)",
           "#func21:CKadelSrchValMore( _val22, _val31, &_val37)", "#func24:CKadelSrchBreak( _val37)"});
  } else {
    // w1 must be lower than w2 and on its string, and this note must have w2's key on a different
    // string. The last comparison is therefore used directly and the one before it reversed.
    Lines({"#val7:_evnt1.Key", "#func3:CKadelSrchKeyCmp( _thisEvnt, _val7, &_val8)", "#func4:CKadelSrchBreak( _val8)",
           "#func15:CKadelSrchKeyLess( _evnt2, _val7, &_val2)", "#func5:CKadelSrchBreak( _val2)",
           "#val18:_thisEvnt.Gen", "#val6:_evnt1.Gen", "#func17:CKadelSrchValCmp( _val18, _val6, 0, &_val14)",
           "#val24:1 - _val14", "#func6:CKadelSrchBreak( _val24)", "#val25:_evnt2.Gen",
           "#func19:CKadelSrchValCmp( _val6, _val25, 0, &_val26)", "#func7:CKadelSrchBreak( _val26)",
           "#val12:_thisEvnt.Prob22", "#func9:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val27)"});
    Line("#val32:_val12 * %5.2lf", start);
    Line("#val15:_val12 * %5.2lf", end);
    Lines({"#val16:_val27 - _val32 -20", "#func22:CKadelSrchValMore( _val16, 0, &_val38)",
           "#func23:CKadelSrchBreak( _val38)", "#func20:CKadelSrchLim( _val15, 0, _val16, &_val17)",
           "#func21:CKadelSrchValMore( _val17, _val32, &_val37)", "#func24:CKadelSrchBreak( _val37)"});
  }
  Lines({number == 16 || number == 8 ? "#prob:exv3,exv24:1" : "#prob:exv11,exv24:1"});
  // The note before gets the bit too. As the search runs backwards it is judged after this one,
  // and sets that check the bit then leave it alone.
  Line("#func%d:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, %d, 1)", func++, bit);
  Line("#func%d:CKadelSrchPutNoteInfoBitType( 1, _evnt1, 9, %d, 1)", func++, bit);
  Line("#func%d:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 24, 1)", func++);
  // The two halves above number their start and end differently, and the expressions have to use
  // the matching pair.
  const char* times = rest ? "_val31, _val22" : "_val32, _val17";
  // The bend takes jumpStartCents as stored, the slide first sends it through SlideStart. If that
  // gives 0 a remark takes the place of the expression, while the marks above stay in the set.
  if (!slide) {
    Line("#exp1:CKadelExpPitchCrv2( 1{_thisEvnt}, 5, %s, %d, 0, %d, 10)", times, jumpStartCents, jumpCurve);
  } else if (const int n = SlideStart(jumpStartCents, start); n != 0) {
    Line("#exp1:CKadelExpPitchSlide2( 1{_thisEvnt}, 5, %s, %d, 0, %d, 1)", times, n, jumpSlideCurve);
  } else {
    Lines({"; no slide from a start pitch of 0"});
  }
  Debug(number, name);
}

int CKadelRulPrmChoking::MakeChoSameRest() {
  Repeat(16);
  return 1;
}

int CKadelRulPrmChoking::MakeSlideSameRest() {
  Repeat(89);
  return 1;
}

int CKadelRulPrmChoking::MakeChoUpSame() {
  Repeat(8);
  return 1;
}

int CKadelRulPrmChoking::MakeSlideUpSame() {
  Repeat(86);
  return 1;
}

// A note reached by an upward jump from the note before it: an octave or more (115, 90), four
// semitones or more with a long enough note (116, 91); bent or slid into its pitch.
void CKadelRulPrmChoking::Jump(int number) {
  // Two flags for four sets; octave selects between the octUp and the fourthUp fields.
  const bool octave = number == 115 || number == 90, slide = number == 90 || number == 91;
  const char* name = number == 115 ? "choOctUp" : number == 90 ? "slideOctUp" : number == 116 ? "cho4Up" : "slide4Up";
  const double interval = octave ? octUpIntervalLimit : fourthUpIntervalLimit;
  // Bends use scales 4 and 5 for start and end, slides 10 and 11 like the other slide sets.
  const double start = slide ? Scale(10) * (octave ? octUpSlideStart : fourthUpSlideStart)
                             : Scale(4) * (octave ? octUpLickStart : fourthUpLickStart);
  const double end = slide ? Scale(11) * (octave ? octUpSlideEnd : fourthUpSlideEnd)
                           : Scale(5) * (octave ? octUpLickEnd : fourthUpLickEnd);
  const int cents = octave ? octUpStartCents : fourthUpStartCents;
  // The number of the script value that holds the start. It is used in the lines for room, check
  // and expression, which have to agree.
  const int startVal = octave ? 27 : 28;
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  Lines({"#dir:1", ";", slide ? "#exv:11,24" : "#exv:3,24", "; this note reached by an upward jump from the note before",
         "#evnt1:_thisEvnt.WrkPre", "#val90:1 - _thisEvnt.Prob24", "#val91:1 - _thisEvnt.Prob404",
         "#val92:_val90 * _val91", "#func11:CKadelSrchBreak( _val92)"});
  int func = 60, val = 70;
  ExvRead(func, val, 80, {{"_thisEvnt", 3}});
  if (slide) ExvRead(func, val, 81, {{"_thisEvnt", 11}});
  ExvRead(func, val, 82, {{"_thisEvnt", 24}});
  Lines({"#val16:_thisEvnt.Prob22"});
  Line("#val1:_val16 * %5.2lf", interval);
  Lines({"#val40:_evnt1.Prob35", "#func40:CKadelSrchBreak( _val40)", "#sub10( _evnt1, _thisEvnt, _val1, &_val5)",
         "#func41:CKadelSrchBreak( _val5)", "#func2:CKadelSrchGetNoteInfo( _thisEvnt, 2, &_val6)"});
  // The comparison is strict. With this note on 72 the octave sets have val7 at 61 and need the
  // note before on 60 or lower, twelve semitones. The others have 69 and need 68 or lower, four
  // semitones.
  Line("#val7:_val6 - %d", octave ? 11 : 3);
  Lines({"#func3:CKadelSrchNoteInfoValLess( _evnt1, 2, _val7, &_val8)", "#func4:CKadelSrchBreak( _val8)"});
  // Only the sets for the smaller jump ask for a minimum length. An octave jump has none, so a
  // short note passes as long as the bend fits.
  if (!octave) {
    Line("#val9:_val16 * %5.2lf", fourthUpMinLength);
    Lines({"#func7:CKadelSrchNoteInfoValMore( _thisEvnt, 1, _val9, &_val30)", "#func8:CKadelSrchBreak( _val30)"});
  }
  Lines({"#func9:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val17)"});
  // The end counts from the note's start. With length 480, start 48 and end 240, val21 is 412 and
  // the bend runs from 48 to 240. With length 60 val21 is -8, and the comparison with the start
  // then ends the search.
  Line("#val%d:_val16 * %5.2lf", startVal, start);
  Line("#val20:_val16 * %5.2lf", end);
  Line("#val21:_val17 - _val%d - 20", startVal);
  Lines({"#func20:CKadelSrchLim( _val20, 0, _val21, &_val19)"});
  Line("#func21:CKadelSrchValMore( _val19, _val%d, &_val37)", startVal);
  Lines({"#func24:CKadelSrchBreak( _val37)", slide ? "#prob:exv11,exv24:1" : "#prob:exv3,exv24:1"});
  // Just this note is marked, because the note before is no part of the bend.
  Line("#func%d:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, %d, 1)", func++, slide ? 11 : 3);
  Line("#func%d:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 24, 1)", func++);
  // The subroutine's answer holds _val5, and a variable has one definition: the bit of the
  // velocity change goes to _val35.
  VeloAdd(octave ? octUpVeloAdd : fourthUpVeloAdd, 35);
  // The bend's start pitch is scaled with scale 6. The slide's is not scaled but goes through
  // SlideStart, so with a start time of 0 it begins 100 cents further away.
  if (!slide) {
    Line("#exp1:CKadelExpPitchCrv2( 1{_thisEvnt}, 5, _val%d, _val19, %d, 0, %d, 10)", startVal,
         zep::kadel::prm::Scaled(cents, Scale(6)), octave ? octUpCurve : fourthUpCurve);
  } else if (const int n = SlideStart(cents, start); n != 0) {
    Line("#exp1:CKadelExpPitchSlide2( 1{_thisEvnt}, 5, _val%d, _val19, %d, 0, %d, 1)", startVal, n,
         octave ? octUpSlideCurve : fourthUpSlideCurve);
  } else {
    Lines({"; no slide from a start pitch of 0"});
  }
  Debug(number, name);
}

int CKadelRulPrmChoking::MakeChoOctUp() {
  Jump(115);
  return 1;
}

int CKadelRulPrmChoking::MakeSlideOctUp() {
  Jump(90);
  return 1;
}

int CKadelRulPrmChoking::MakeCho4Up() {
  Jump(116);
  return 1;
}

int CKadelRulPrmChoking::MakeSlide4Up() {
  Jump(91);
  return 1;
}

// A long note (117, 92) or the middle one of three notes on one key (118, 88), bent or slid into
// its pitch.
void CKadelRulPrmChoking::LongOrSame(int number) {
  // The flags split the four sets. Both kinds share the timing and the closing lines, while the
  // conditions differ entirely.
  const bool longNote = number == 117 || number == 92, slide = number == 92 || number == 88;
  const char* name = number == 117 ? "choLong" : number == 92 ? "slideLong" : number == 118 ? "choSameSame" : "slideSameSame";
  // The long bend has scales of its own, 7 and 8; the bend on equal notes takes 0 and 1, and both
  // slides 10 and 11.
  const double start = longNote ? (slide ? Scale(10) * longSlideStart : Scale(7) * longLickStart)
                                : (slide ? Scale(10) * sameSameSlideStart : Scale(0) * sameSameLickStart);
  const double end = longNote ? (slide ? Scale(11) * longSlideEnd : Scale(8) * longLickEnd)
                              : (slide ? Scale(11) * sameSameSlideEnd : Scale(1) * sameSameLickEnd);
  const int bit = slide ? 11 : 3;
  // The value numbers differ because a value can be defined once: in the long branch val26 already
  // holds Prob35 of the note before, so the start goes to 29 there.
  const int startVal = longNote ? 29 : 26, endVal = longNote ? 14 : 22;
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  Lines({"#dir:1", ";", slide ? "#exv:11,24" : "#exv:3,24",
         longNote ? "; a long note" : "; the middle one of three notes on one key", "#evnt1:_thisEvnt.WrkPre"});
  int func = 60, val = 70;
  if (longNote) {
    Lines({"#val90:1 - _thisEvnt.Prob24", "#val91:1 - _thisEvnt.Prob404", "#val92:_val90 * _val91",
           "#func11:CKadelSrchBreak( _val92)"});
    ExvRead(func, val, 80, {{"_thisEvnt", 3}});
    if (slide) ExvRead(func, val, 81, {{"_thisEvnt", 11}});
    ExvRead(func, val, 82, {{"_thisEvnt", 24}});
    Lines({"#val16:_thisEvnt.Prob22"});
    // The length must exceed this product; with Prob22 at 480 and a minimum of 1.5 that is 720.
    Line("#val9:_val16 * %5.2lf", longMinLength);
    Lines({"#func7:CKadelSrchNoteInfoValMore( _thisEvnt, 1, _val9, &_val30)", "#func8:CKadelSrchBreak( _val30)",
           "#func12:CKadelSrchGetNoteInfo( _evnt1, 2, &_val24)",
           "#func13:CKadelSrchNoteInfoValCmp( _thisEvnt, 2, _val24, 0, &_val23)"});
    // A long note may follow another on the same key. val28 is 1 when the keys are equal and
    // Prob35 and Prob34 of the note before hold; if that note already has the bit, val32 becomes 0
    // and the set stops. val28 returns below as the condition for marking that note.
    Line("#func14:CKadelSrchGetNoteInfoBit( _evnt1, 9, %d, &_val25)", bit);
    Lines({"#val26:_evnt1.Prob35", "#val27:_evnt1.Prob34", "#val28:_val23 * _val26 * _val27",
           "#val32:1 - (_val28 * _val25)", "#func15:CKadelSrchBreak( _val32)"});
  } else {
    // Three notes take part, so the products of Prob24 and Prob404 cover this note and both
    // neighbours.
    Lines({"#evnt2:_thisEvnt.WrkNext", "#val10:(1-_thisEvnt.Prob24)*(1-_evnt1.Prob24)*(1-_evnt2.Prob24)",
           "#func10:CKadelSrchBreak( _val10)", "#val11:(1-_thisEvnt.Prob404)*(1-_evnt1.Prob404)*(1-_evnt2.Prob404)",
           "#func11:CKadelSrchBreak( _val11)"});
    // The slide form reads bits 3 and 11 with value numbers written out by hand, not through
    // ExvRead, but draws its function numbers from the same counter. Product 80 therefore stays
    // unused in this form.
    if (slide) {
      Line("#func%d:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 3, &_val17)", func++);
      Line("#func%d:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 11, &_val5)", func++);
      Lines({"#val23:(1 - _val17) * (1 - _val5)"});
      Line("#func%d:CKadelSrchBreak( _val23)", func++);
      ExvRead(func, val, 81, {{"_evnt1", 11}});
    } else {
      ExvRead(func, val, 80, {{"_thisEvnt", 3}});
      ExvRead(func, val, 81, {{"_evnt1", 3}});
    }
    ExvRead(func, val, 82, {{"_thisEvnt", 24}});
    // Both neighbours have to be on this note's key: val25 compares the one before, val27 the one
    // after.
    Lines({"#val16:_thisEvnt.Prob22", "#val40:_thisEvnt.Prob35", "#func40:CKadelSrchBreak( _val40)",
           "#val41:_evnt1.Prob35", "#func41:CKadelSrchBreak( _val41)", "#val42:_thisEvnt.Prob34",
           "#func42:CKadelSrchBreak( _val42)", "#val43:_evnt1.Prob34", "#func43:CKadelSrchBreak( _val43)",
           "#func12:CKadelSrchGetNoteInfo( _thisEvnt, 2, &_val24)",
           "#func13:CKadelSrchNoteInfoValCmp( _evnt1, 2, _val24, 0, &_val25)", "#func14:CKadelSrchBreak( _val25)",
           "#func15:CKadelSrchNoteInfoValCmp( _evnt2, 2, _val24, 0, &_val27)", "#func16:CKadelSrchBreak( _val27)"});
  }
  Lines({"#func9:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val18)"});
  Line("#val%d:_val16 * %5.2lf", startVal, start);
  Line("#val20:_val16 * %5.2lf", end);
  // The room is the length less the start and 20, and must be above 0. With length 960, start 48
  // and end 240 it is 892, so the bend runs from 48 to 240, counted from the note's start.
  Line("#val21:_val18 - _val%d - 20", startVal);
  Lines({"#func22:CKadelSrchValMore( _val21, 0, &_val38)", "#func23:CKadelSrchBreak( _val38)"});
  Line("#func24:CKadelSrchLim( _val20, 0, _val21, &_val%d)", endVal);
  // A late start can still overtake a shortened end, which the check of the room alone would not
  // notice: length 480 with start 300 leaves 160, and 160 is not after 300.
  Line("#func25:CKadelSrchValMore( _val%d, _val%d, &_val37)", endVal, startVal);
  Lines({"#func27:CKadelSrchBreak( _val37)", slide ? "#prob:exv11,exv24:1" : "#prob:exv3,exv24:1"});
  Line("#func%d:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, %d, 1)", func++, bit);
  // For equal notes the one before is marked without a condition. The long note marks it under
  // val28 below, so a note on another key stays free for its own bend.
  if (!longNote) Line("#func%d:CKadelSrchPutNoteInfoBitType( 1, _evnt1, 9, %d, 1)", func++, bit);
  Line("#func%d:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 24, 1)", func++);
  if (longNote) {
    // Has to follow the definition of val28 in the long branch. The velocity change is part of the
    // long sets alone.
    Line("#func20:CKadelSrchPutNoteInfoBitType( _val28, _evnt1, 9, %d, 1)", bit);
    VeloAdd(longVeloAdd);
  }
  // Only the long bend scales its start pitch, with scale 9. The slides pass theirs to SlideStart,
  // and the bend on equal notes uses the stored value.
  const int cents = longNote ? longStartCents : sameSameStartCents;
  if (!slide) {
    Line("#exp1:CKadelExpPitchCrv2( 1{_thisEvnt}, 5, _val%d, _val%d, %d, 0, %d, 10)", startVal, endVal,
         longNote ? zep::kadel::prm::Scaled(cents, Scale(9)) : cents, longNote ? longCurve : sameSameCurve);
  } else if (const int n = SlideStart(cents, start); n != 0) {
    Line("#exp1:CKadelExpPitchSlide2( 1{_thisEvnt}, 5, _val%d, _val%d, %d, 0, %d, 1)", startVal, endVal, n,
         longNote ? longSlideCurve : sameSameSlideCurve);
  } else {
    Lines({"; no slide from a start pitch of 0"});
  }
  Debug(number, name);
}

int CKadelRulPrmChoking::MakeChoLong() {
  LongOrSame(117);
  return 1;
}

int CKadelRulPrmChoking::MakeSlideLong() {
  LongOrSame(92);
  return 1;
}

int CKadelRulPrmChoking::MakeChoSameSame() {
  LongOrSame(118);
  return 1;
}

int CKadelRulPrmChoking::MakeSlideSameSame() {
  LongOrSame(88);
  return 1;
}

int CKadelRulPrmChoking::MakeChoUpUpDn() {
  UpUpDown(false);
  return 1;
}

int CKadelRulPrmChoking::MakeSlideUpUpDn() {
  UpUpDown(true);
  return 1;
}

// A long note on the key of the note before it gets a bend (100) or a slide (82) of its own.
// Unlike the other bends into a note this one has a configurable end pitch, so it need not finish
// on the note's own pitch, and its curve is fixed at 0.
void CKadelRulPrmChoking::SameLong(bool slide) {
  const double start = slide ? Scale(10) * sameLongSlideStart : Scale(0) * sameLongBendStart;
  const double end = slide ? Scale(11) * sameLongSlideEnd : Scale(1) * sameLongBendEnd;
  const int bit = slide ? 11 : 3;
  Begin(slide ? 82 : 100, slide ? "slideSameLong" : "choSameLong");
  Line("#set:%d", m_setNo);
  Line("#name:%s", m_name.str().c_str());
  Lines({"#dir:1", ";"});
  Line("#exv:%d", bit);
  Lines({"; w2 (this note) long, on the key of w1 before it", "#evnt1:_thisEvnt.WrkPre", "#val15:_thisEvnt.Prob22",
         "#val13:(1-_thisEvnt.Prob24)*(1-_evnt1.Prob24)", "#func11:CKadelSrchBreak( _val13)",
         "#val14:(1-_thisEvnt.Prob404)*(1-_evnt1.Prob404)", "#func2:CKadelSrchBreak( _val14)",
         "#func12:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 3, &_val19)"});
  // Both forms keep off a note that is bent already. The slide form also reads bit 11; val22 is
  // defined in one of the two branches and used by the shared break below.
  if (slide)
    Lines({"#func29:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 11, &_val29)", "#val22:(1 - _val19) * (1 - _val29)"});
  else
    Lines({"#val22:1 - _val19"});
  Lines({"#func13:CKadelSrchBreak( _val22)"});
  Line("#func18:CKadelSrchGetNoteInfoBit( _evnt1, 9, %d, &_val23)", bit);
  // The note before must be free of this form's bit, this note free of bit 24, and the keys equal.
  // The Prob35 and Prob34 conditions concern the note before, since they describe its step to this
  // one.
  Lines({"#val24:1 - _val23", "#func19:CKadelSrchBreak( _val24)",
         "#func9:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 24, &_val20)", "#val21:1 - _val20",
         "#func10:CKadelSrchBreak( _val21)", "#val25:_evnt1.Prob35", "#func20:CKadelSrchBreak( _val25)",
         "#val26:_evnt1.Prob34", "#func21:CKadelSrchBreak( _val26)", "#val2:_thisEvnt.Key",
         "#func7:CKadelSrchKeyCmp( _evnt1, _val2, &_val4)", "#func8:CKadelSrchBreak( _val4)"});
  // The length has to exceed this product, so a note exactly at the limit does not count as long.
  Line("#val7:_val15 * %5.2lf", sameLongMinLength);
  Lines({"#func3:CKadelSrchNoteInfoValMore( _thisEvnt, 1, _val7, &_val8)", "#func84:CKadelSrchBreak( _val8)",
         "#func15:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val1)"});
  Line("#val27:_val15 * %5.2lf", start);
  Line("#val6:_val15 * %5.2lf", end);
  // With length 960, start 96 and end 480, val9 is 844 and the bend runs from 96 to 480, both
  // counted from the note's start. A note too short for the start and the 20 stops at the first
  // check, an end not after the start at the second.
  Lines({"#val9:_val1 - _val27 - 20", "#func1:CKadelSrchValMore( _val9, 0, &_val3)", "#func25:CKadelSrchBreak( _val3)",
         "#func16:CKadelSrchLim( _val6, 0, _val9, &_val16)", "#func23:CKadelSrchValMore( _val16, _val27, &_val28)",
         "#func24:CKadelSrchBreak( _val28)"});
  Line("#prob:exv%d,exv24:1", bit);
  Line("#func14:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, %d, 1)", bit);
  // Marking the note before as well makes a run of equal notes skip: when the search reaches that
  // note, sets that check the bit pass it by.
  Line("#func22:CKadelSrchPutNoteInfoBitType( 1, _evnt1, 9, %d, 1)", bit);
  Lines({"#func4:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 24, 1)"});
  // Applies to both forms, and relies on function numbers 5, 6 and 26 being free in this set.
  VeloAdd(sameLongVeloAdd);
  // The bend goes from the start to the end cents as stored. In the slide form just the start
  // passes through SlideStart, and a result of 0 leaves out the expression even if the end pitch
  // is not 0.
  if (!slide) {
    Line("#exp1:CKadelExpPitchCrv2( 1{_thisEvnt}, 1, _val27, _val16, %d, %d, 0, 10)", sameLongStartCents,
         sameLongEndCents);
  } else if (const int s = SlideStart(sameLongStartCents, start); s != 0) {
    Line("#exp1:CKadelExpPitchSlide2( 1{_thisEvnt}, 1, _val27, _val16, %d, %d, 0, 1)", s, sameLongSlideEndCents);
  } else {
    Lines({"; no slide from a start pitch of 0"});
  }
  Debug(m_setNo, m_name.str().c_str());
}

int CKadelRulPrmChoking::MakeChoSameLong() {
  SameLong(false);
  return 1;
}

int CKadelRulPrmChoking::MakeSlideSameLong() {
  SameLong(true);
  return 1;
}

// The condition looks ahead: the bend on this note (4) or slide (80) depends on the next note
// repeating its key on another string. evnt1 and evnt2 are therefore the two following notes, and
// evnt4 is the one before.
void CKadelRulPrmChoking::SameUp(bool slide) {
  const double start = slide ? Scale(10) * slideLickStart : Scale(0) * lickStart;
  const double end = slide ? Scale(11) * slideLickEnd : Scale(1) * lickEnd;
  const int bit = slide ? 11 : 3;
  Begin(slide ? 80 : 4, slide ? "slideSameUp" : "choSameUp");
  Line("#set:%d", m_setNo);
  Line("#name:%s", m_name.str().c_str());
  Lines({"#dir:1", ";", slide ? "#exv:3,11,24" : "#exv:3,24",
         "; w2 (this note) bent up into its pitch; w3 on its key on another string, w4 not below w3",
         "#evnt1:_thisEvnt.WrkNext", "#evnt2:_evnt1.WrkNext", "#evnt4:_thisEvnt.WrkPre"});
  // val3 carries the bend's start pitch. The slide form uses the same number for its reading of
  // bit 11 and writes the pitch directly into the expression, so this line must stay out there.
  if (!slide) Line("#val3:%d", jumpStartCents);
  Lines({"#val16:1 - _thisEvnt.Prob24", "#val19:1 - _thisEvnt.Prob404", "#val27:_val16 * _val19",
         "#func11:CKadelSrchBreak( _val27)", "#func50:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 3, &_val101)",
         "#func12:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 24, &_val28)"});
  if (slide)
    Lines({"#func1:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 11, &_val3)", "#val102:(1-_val101)*(1-_val28)*(1-_val3)"});
  else
    Lines({"#val102:(1-_val101)*(1-_val28)"});
  // w3 must have this note's key on a different string, which is why val30 reverses the
  // comparison. w4 must be on w3's string and not lower: val31 reverses the answer of
  // CKadelSrchKeyLess, so an equal key passes.
  Lines({"#func60:CKadelSrchBreak( _val102)", "#val4:_thisEvnt.Prob35", "#func80:CKadelSrchBreak( _val4)",
         "#val44:_evnt1.Prob35", "#func81:CKadelSrchBreak( _val44)", "#val6:_thisEvnt.Prob34",
         "#func82:CKadelSrchBreak( _val6)", "#val46:_evnt1.Prob34", "#func83:CKadelSrchBreak( _val46)",
         "#val7:_thisEvnt.Key", "#func3:CKadelSrchKeyCmp( _evnt1, _val7, &_val8)", "#func84:CKadelSrchBreak( _val8)",
         "#val1:_thisEvnt.Gen", "#val2:_evnt1.Gen", "#func13:CKadelSrchValCmp( _val1, _val2, 0, &_val29)",
         "#val30:1 - _val29", "#func14:CKadelSrchBreak( _val30)", "#val9:_evnt1.Key",
         "#func4:CKadelSrchKeyLess( _evnt2, _val9, &_val10)", "#val31:1 - _val10", "#func7:CKadelSrchBreak( _val31)",
         "#val12:_evnt1.Gen", "#val13:_evnt2.Gen", "#func5:CKadelSrchValCmp( _val12, _val13, 0, &_val14)",
         "#func6:CKadelSrchBreak( _val14)", "#func8:CKadelSrchGetNoteInfo( _evnt4, 2, &_val24)",
         "#func15:CKadelSrchNoteInfoValCmp( _thisEvnt, 2, _val24, 0, &_val25)"});
  // The note before is checked as in StepDown: if it is on the same key, Prob35 and Prob34 hold
  // and it already has the bit, val32 is 1 - 1 * 1 = 0 and the set stops.
  Line("#func16:CKadelSrchGetNoteInfoBit( _evnt4, 9, %d, &_val26)", bit);
  Lines({"#val33:_evnt4.Prob35", "#val34:_evnt4.Prob34", "#val35:_val25 * _val33 * _val34",
         "#val32:1 - (_val35 * _val26)", "#func17:CKadelSrchBreak( _val32)",
         "#func9:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val17)", "#val23:_thisEvnt.Prob22"});
  // Start and end are both counted from the beginning of the note and use the shared lick times.
  Line("#val36:_val23 * %5.2lf", start);
  Line("#val20:_val23 * %5.2lf", end);
  // The room check, the limit and the comparison of end and start follow in this order because
  // each uses the value before it. With length 100 and start 96 the room is -16 and the set stops.
  // Bit 3 is put in the slide form too, so sets that check just that bit also keep off.
  Lines({"#val21:_val17 - _val36 -20", "#func22:CKadelSrchValMore( _val21, 0, &_val38)", "#func23:CKadelSrchBreak( _val38)",
         "#func20:CKadelSrchLim( _val20, 0, _val21, &_val22)", "#func19:CKadelSrchValMore( _val22, _val36, &_val37)",
         "#func21:CKadelSrchBreak( _val37)", slide ? "#prob:exv3,exv11,exv24:1" : "#prob:exv3,exv24:1",
         "#func52:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 3, 1)",
         "#func10:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 24, 1)"});
  // The note before gets the form's bit under val35, that is just when it is on this note's key
  // and Prob35 and Prob34 hold.
  if (slide)
    Lines({"#func24:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 11, 1)",
           "#func25:CKadelSrchPutNoteInfoBitType( _val35, _evnt4, 9, 11, 1)"});
  else
    Lines({"#func18:CKadelSrchPutNoteInfoBitType( _val35, _evnt4, 9, 3, 1)"});
  // Bend and slide both end on the note's own pitch, 0. The slide's start is moved by 100 cents
  // when its start time is 0.
  if (!slide) {
    Line("#exp1:CKadelExpPitchCrv2( 1{_thisEvnt}, 5, _val36, _val22, _val3, 0, %d, 10)", jumpCurve);
  } else if (const int s = SlideStart(jumpStartCents, start); s != 0) {
    Line("#exp1:CKadelExpPitchSlide2( 1{_thisEvnt}, 5, _val36, _val22, %d, 0, %d, 1)", s, jumpSlideCurve);
  } else {
    Lines({"; no slide from a start pitch of 0"});
  }
  Debug(m_setNo, m_name.str().c_str());
}

int CKadelRulPrmChoking::MakeChoSameUp() {
  SameUp(false);
  return 1;
}

int CKadelRulPrmChoking::MakeSlideSameUp() {
  SameUp(true);
  return 1;
}

// Before a three-note bend lick on one string (w1 on w2's key, w3 a tone below): the bend sets 11
// and 5 are marked as searched for this note by the lick probability.
int CKadelRulPrmChoking::MakePreIsChokingLick3() {
  // This set writes no expression and puts no note bits. Its effect is on sets 11 and 5, which it
  // marks as searched for this note, so they are not tried here when the lick probability applies.
  const CKadelRulPrmBeat& beat = Beat();
  Begin(37, "preIsChokingLick3");
  Lines({"#set:37", "; the bend-lick pre-check", "#name:preIsChokingLick3", ";#exv:3,23,24", "#dir:1",
         "#func1:CKadelSrchMstrMeter( _thisEvnt.Time, &_val12, &_val13)", "#func2:CKadelSrchPow( 2, _val13, &_val14)",
         "#val11:1920 / _val14"});
  // Written with two decimals. It is the probability read from old files by ReadOld, and becomes
  // val100 at the end.
  Line("#val1: %5.2lf", sameDnProbability);
  // Both limits are multiples of the meter's unit val11, 480 in 4/4 and 240 in 6/8.
  Line("#val2:_val11 * %5.2lf", beat.intervalLimit);
  Line("#val42:_val11 * %5.2lf", beat.gapLimit);
  // The lick lies before this note: evnt11 is w3, evnt1 is w2 and evnt2 is w1. Gap and interval
  // are checked for both steps. Then w1 must have w2's key, and w3 must be two semitones lower:
  // with w2 on 64 that is 62. val17 stops the set when evnt7 matches w1 in both key and start
  // time.
  Lines({"#evnt11:_thisEvnt.Pre", "#evnt1:_evnt11.Pre", "#evnt2:_evnt1.WrkPre", "#evnt7:_evnt1.Pre",
         "#func3:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 3, &_val3)", "#val4:1 - _val3", "#func4:CKadelSrchBreak( _val4)",
         "#sub11( _evnt2, _evnt1, _val42, &_val5)", "#func5:CKadelSrchBreak( _val5)",
         "#sub11( _evnt1, _evnt11, _val42, &_val6)", "#func6:CKadelSrchBreak( _val6)",
         "#sub10( _evnt2, _evnt1, _val2, &_val7)", "#func7:CKadelSrchBreak( _val7)",
         "#sub10( _evnt1, _evnt11, _val2, &_val8)", "#func8:CKadelSrchBreak( _val8)",
         "#func9:CKadelSrchKeyCmp( _evnt2, _evnt1.Key, &_val9)", "#func10:CKadelSrchBreak( _val9)",
         "; the note before w2 in work order is not w2's own predecessor on the string",
         "#func11:CKadelSrchKeyCmp( _evnt2, _evnt7.Key, &_val15)", "#func12:CKadelSrchOnTimeCmp( _evnt2, _evnt7.Time, 0, &_val16)",
         "#val17:1 - (_val15 * _val16)", "#func13:CKadelSrchBreak( _val17)", "#val18:_evnt1.Key - 2",
         "#func14:CKadelSrchKeyCmp( _evnt11, _val18, &_val19)", "#func15:CKadelSrchBreak( _val19)", "#val100:_val1",
         "#func16:CKadelSrchSetSearched( _val100, _thisEvnt, 11)", "#func17:CKadelSrchSetSearched( _val100, _thisEvnt, 5)",
         "#prob:exv3:_val100"});
  return 1;
}

// Two two-note chords on the same two strings whose voices move the same way by a small step:
// one guitar slide on each string.
int CKadelRulPrmChoking::MakeDoubleSlide() {
  Begin(3, "doubleSlide");
  Lines({"#set:3", "#name:doubleSlide", "#dir:1", "#exv:7,23,24"});
  // Has to come before the expressions: they use the events 1 to 4, which this set does not define
  // itself.
  TwoVoiceChords(doubleSlideKeyRange, 2, true);
  Lines({"#val51:_thisEvnt.Prob22"});
  // The scale is multiplied in before the number is rounded to two decimals for the text, so one
  // rounding occurs and not two.
  Line("#val52:_val51 * %5.2lf", doubleSlideDelay * Scale(12));
  Line("#val53:_val51 * %5.2lf", doubleSlideTime * Scale(13));
  Line("#val54:%d", static_cast<int>(doubleSlideUpCurve));
  Line("#val55:%d", static_cast<int>(doubleSlideDownCurve));
  // One slide per voice, from evnt4 to evnt2 and from evnt3 to evnt1. Both take the same times and
  // curves, so the two strings move together.
  Lines({"#exp1:CKadelExpPitchGtrSlide( 2{_evnt4, _evnt2}, 3, _val52, _val53, _val54, _val55, 1)",
         "#exp2:CKadelExpPitchGtrSlide( 2{_evnt3, _evnt1}, 3, _val52, _val53, _val54, _val55, 1)",
         "; the velocity change of both new notes, not on a beat stress's carrier (bit 1)",
         "#func60:CKadelSrchGetNoteInfoBit( _evnt1, 9, 1, &_val60)"});
  // VeloAdd is not used because it is tied to _thisEvnt, while here two notes change. The
  // calculation is the same: a note with bit 1 gets factor 0, one without it factor 1.
  Line("#val61:(_val60*%5.2lf) + (1-_val60)", 0.0);
  Lines({"#func61:CKadelSrchGetNoteInfoBit( _evnt2, 9, 1, &_val62)"});
  Line("#val63:(_val62*%5.2lf) + (1-_val62)", 0.0);
  Lines({"#func62:CKadelSrchGetNoteInfo( _evnt1, 3, &_val64)"});
  // With velocity 80 and a change of 5 the note goes to 85, or stays at 80 if it carries a stress.
  // Each note has its own factor, so one of the pair can change without the other.
  Line("#val65:_val64 + (%d * _val61)", static_cast<int>(doubleSlideVeloAdd));
  Lines({"#func63:CKadelSrchPutNoteInfo( _evnt1, 3, _val65)", "#func64:CKadelSrchGetNoteInfo( _evnt2, 3, &_val66)"});
  Line("#val67:_val66 + (%d * _val63)", static_cast<int>(doubleSlideVeloAdd));
  Lines({"#func65:CKadelSrchPutNoteInfo( _evnt2, 3, _val67)"});
  // Numbers that are free in this set: the values go up to 67, the functions up to 65, and
  // expressions 1 and 2 are the slides.
  Debug(3, "doubleSlide", 68, 69, 3, 6, 66);
  return 1;
}
