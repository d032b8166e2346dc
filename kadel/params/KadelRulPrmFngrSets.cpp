// The fingering group's rule sets: the part's range, the fingering sections and the single-note
// fingering, the chord classes, the chord fingering, the overlap and harmony-point marks, the
// string bookkeeping, the choking-lick string moves and the NoteInfo duration swaps.
#include <initializer_list>

#include "kadel/params/KadelRulPrmBeat.h"
#include "kadel/params/KadelRulPrmGuitar.h"

// Returns true once a set is built; a number with no case goes to the base. The cases match the
// first ranges given to the constructor, so a new set needs both. A set's #prob value is what
// other sets read as ProbN: 404 reads 403, 407 and 409, 401 reads 404 and 407, 402 reads 401 and
// 404, and 405 reads the next note's 416. The sets read must have run first.
bool CKadelRulPrmFngr::BuildSet(int number) {
  switch (number) {
    case 140: MakeSwap(140, "SwapNoteInfoDur1"); return true;
    case 141: MakeSwap(141, "SwapNoteInfoDur2"); return true;
    case 151: MakeSwap(151, "SwapNoteInfoDur3"); return true;
    case 152: MakeSwap(152, "SwapNoteInfoDur4"); return true;
    case 400: MakeSet400(); return true;
    case 401: MakeSet401(); return true;
    case 402: MakeSet402(); return true;
    case 403: MakeSet403(); return true;
    case 404: MakeSet404(); return true;
    case 405: MakeSet405(); return true;
    case 406: MakeSet406(); return true;
    case 407: MakeSet407(); return true;
    case 408: MakeSet408(); return true;
    case 409: MakeSet409(); return true;
    case 412: MakeSet412(); return true;
    case 414: MakeSet414(); return true;
    case 415: MakeSet415(); return true;
    case 416: MakeSet416(); return true;
    case 417: MakeSet417(); return true;
    case 420: MakeSet420(); return true;
    case 421: MakeSet421(); return true;
    case 422: MakeSet422(); return true;
    default: return CKadelRulPrm::BuildSet(number);
  }
}

// Each note's duration and its NoteInfo1 change places; the pair's second set puts them back.
int CKadelRulPrmFngr::MakeSwap(int number, const char* name) {
  Begin(number, name);
  // Both sets of a pair carry the same rule, since exchanging two values twice restores them:
  // duration 120 with NoteInfo1 90 becomes 90 with 120, then 120 with 90 again. The exchange lasts
  // only if each set of the pair runs once.
  Line("#set:%d", number);
  Lines({"; the note's duration and its NoteInfo1 change places"});
  Line("#name:%s", name);
  Lines({"#dir:0", "#func1:CKadelSrchNoteInfoSwapDur( _thisEvnt, 1, &_val1 )", "#prob:_val1"});
  return 1;
}

// The heading of a fingering set and the chord tolerance line most of them begin with.
void CKadelRulPrmFngr::Heading(int number, const char* name, int dir) {
  // Writes the number, name and direction only. Each set writes its tolerance line itself, because
  // the value taken from Prob22 is numbered differently between sets, such as _val12 in 403 and
  // _val5 in 407.
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  Line("#dir:%d", dir);
}

int CKadelRulPrmFngr::MakeSet400() {
  Heading(400, "Note_Range", 1);
  // Type 1 of the range call gives the lowest key and type 0 the highest, so _val7 is the span:
  // keys 40 to 64 give 24, which is below 29, and the result is 1. The Break value is 1 only at a
  // note with no previous one, so the result is judged there, after the part has been gathered.
  // Globals 0 and 1 are used here, 2 and 3 in set 402.
  Lines({"; the part's range: within 29 semitones one position plays it", "#val6:29",
         "#func1:CKadelSrchPutArrayEvntNumPre( _thisEvnt, 1, &_val1)", "#func2:CKadelSrchEvaArrayEvntRng( 1, &_val2)",
         "#func3:CKadelSrchEvaArrayEvntRng( 0, &_val3)", "#func4:CKadelSrchPutGlobal( 0, _val2)",
         "#func5:CKadelSrchPutGlobal( 1, _val3)", "#func6:CKadelSrchIsWrkPre( _thisEvnt, &_val4)", "#val5:1 - _val4",
         "#func7:CKadelSrchBreak( _val5)", "#val7:_val3 - _val2", "#func8:CKadelSrchValLess( _val7, _val6, &_val8)",
         "#prob:_val8", "#exp1:nSrch:CKadelExpDebug_i2( 1{_thisEvnt}, \"\x8D\xC5\x8F\xACKey\", _val2)",
         "#exp2:nSrch:CKadelExpDebug_i2( 1{_thisEvnt}, \"\x8D\xC5\x91\xE5Key\", _val3)"});
  return 1;
}

int CKadelRulPrmFngr::MakeSet401() {
  Heading(401, "FngrDiviSec", 1);
  // The array is emptied at a note with no next one, grows with earlier notes and is emptied again
  // at a section start. The start note thus receives the lowest key of its section in NoteInfo 4
  // and the highest in NoteInfo 5, where 402 finds them. The range is read into _val8 and _val9
  // before the clear, which would lose it.
  Lines({"; a fingering section starts after a rest, at a range jump, at a chord and at a single note after one",
         "#val27:_thisEvnt.Prob22"});
  // The ratio goes into the text with two decimals, so 0.333 becomes 0.33, and the text keeps the
  // value Beat() had when the set was built.
  Line("#val1:_val27 * %5.2lf", Beat().restRatio);
  // SelType 0 takes the larger value, so a chain of them over flags works as an or. The rest and
  // chord flags are dropped where Prob407 is 1, so that neither opens a section inside a chord;
  // the range jump in _val12 is not held back this way. _val18 catches a single note whose
  // previous note has Prob404 set.
  Lines({"#evnt1:_thisEvnt.WrkPre", "#evnt2:_thisEvnt.WrkNext", "#val2:_evnt1.Time + _evnt1.Dur  + _val1",
         "#func1:CKadelSrchWrkPreRest( _thisEvnt, _val1, &_val3)", "#func2:CKadelSrchIsWrkPre( _thisEvnt, &_val4)",
         "#val5:1 - _val4", "#func3:CKadelSrchSelType( 0, _val3, _val5, &_val26)", "#val23:_thisEvnt.Prob407",
         "#val6:_val26 * (1-_val23)", "#func13:CKadelSrchIsWrkNext( _thisEvnt, &_val15)", "#val22:1 - _val15",
         "#func9:CKadelSrchClrAllArrayEvntType( _val22)", "#val10:29",
         "#func4:CKadelSrchPutArrayEvntNumPre( _thisEvnt, 1, &_val7)", "#func5:CKadelSrchEvaArrayEvntRng( 1, &_val8)",
         "#func6:CKadelSrchEvaArrayEvntRng( 0, &_val9)", "#val11:_val8 + _val10",
         "#func7:CKadelSrchValMore( _val9, _val11, &_val12)", "#val25:_thisEvnt.Prob407", "#val14:_thisEvnt.Prob404",
         "#val24:_val14 * (1 - _val25)", "#val18:_evnt1.Prob404 * (1-_val14)",
         "#func8:CKadelSrchSelType( 0, _val6, _val12, &_val13)", "#func15:CKadelSrchSelType( 0, _val13, _val24, &_val19)",
         "#func14:CKadelSrchSelType( 0, _val19, _val18, &_val17)", "#func10:CKadelSrchClrAllArrayEvntType( _val17)",
         "#val20:_val8", "#val21:_val9", "#func11:CKadelSrchPutNoteInfoType( _val17, _thisEvnt, 4, _val20)",
         "#func12:CKadelSrchPutNoteInfoType( _val17, _thisEvnt, 5, _val21)", "#prob:_val17",
         "#exp5:nSrch:_val6:CKadelExpDebug_i2( 1{_thisEvnt}, \"**\x8B\x78\x95\x84\x92\xBC\x8C\xE3\", _val17)",
         "#exp6:nSrch:_val12:CKadelExpDebug_i2( 1{_thisEvnt}, \"**\x89\xB9\x88\xE6\xBC\xDE\xAC\xDD\xCC\xDF\", _val17)",
         "#exp7:nSrch:_val24:CKadelExpDebug_i2( 1{_thisEvnt}, \"**\x98\x61\x89\xB9\x8A\x4A\x8E\x6E\", _val17)",
         "#exp8:nSrch:_val18:CKadelExpDebug_i2( 1{_thisEvnt}, \"**\x92\x50\x89\xB9\x8A\x4A\x8E\x6E\", _val17)"});
  return 1;
}

int CKadelRulPrmFngr::MakeSet402() {
  Heading(402, "FngrMono1", 0);
  Lines({"; single notes: each section in one position, its lowest note on the lowest usable string"});
  Line("#val25:%d", StringCount());
  // A note with Prob404 set stops at the first Break. SelSw gives its second argument when the
  // first is 0 and its third when it is 1, so a section's start note takes the range from NoteInfo
  // 4 and 5, and the other notes take it from globals 2 and 3. The start note has to be reached
  // before the rest of its section for the globals to be right.
  Lines({"#val61:1 - _thisEvnt.Prob404", "#func40:CKadelSrchBreak(_val61)", "#val1:_thisEvnt.Prob401",
         "#func1:CKadelSrchGetNoteInfo( _thisEvnt, 4, &_val2)", "#func2:CKadelSrchGetGlobal( 2, &_val3)",
         "#func3:CKadelSrchSelSw( _val1, _val3, _val2, &_val4)", "#func4:CKadelSrchPutGlobal( 2, _val4)",
         "#func15:CKadelSrchGetNoteInfo( _thisEvnt, 5, &_val28)", "#func16:CKadelSrchGetGlobal( 3, &_val29)",
         "#func17:CKadelSrchSelSw( _val1, _val29, _val28, &_val30)", "#func18:CKadelSrchPutGlobal( 3, _val30)",
         "#val27:_val4", "#val31:_val30", "#sub8( &_val12, &_val13, &_val14, &_val15, &_val16, &_val17 )",
         "#val33:_val31 - _val27"});
  // The intervals of strings 5 to 1 above string 6, and whether the span lies below each.
  for (int k = 0; k < 5; ++k) {
    // With open keys 64, 59, 55, 50, 45 and 40 this gives 5, 10, 15, 19 and 24 in _val40 to
    // _val44. The string formulas below count on these rising.
    Line("#val%d:_val%d - _val17", 40 + k, 16 - k);
    Line("#func%d:CKadelSrchValLess( _val33, _val%d, &_val%d)", 21 + k, 40 + k, 34 + k);
  }
  // The key shift: the span less the largest string interval not above it.
  Lines({"#val32:(val33*_val34)+((val33-_val40)*(1-_val34)*_val35)+((val33-_val41)*(1-_val35)*_val36)+((val33-_val42)*(1-_val36)*_val37)+((val33-_val43)*(1-_val37)*_val38)+((val33-_val44)*(1-_val38))"});
  for (int k = 0; k < 6; ++k) Line("#val%d:_val%d + _val32", 18 + k, 12 + k);
  for (int k = 0; k < 5; ++k) Line("#func%d:CKadelSrchValLess( _val31, _val%d, &_val%d)", 26 + k, 18 + k, 45 + k);
  // Each product keeps only the place where the flags change from 0 to 1, or back. With the
  // intervals 5, 10, 15, 19 and 24, a span of 12 gives the flags 0, 0, 1, 1, 1 and so _val39 is 3.
  // If _val50, the highest string that reaches the section's top note, is 1, then _val51 is -2 and
  // the notes move two strings up. _val51 rests on section values alone, so a section moves as
  // one.
  Lines({"#val50:_val45*(1-_val46)+(2*_val46*(1-_val47))+(3*_val47*(1-_val48))+(4*_val48*(1-_val49))+(5*_val49)",
         "#val39:(5*_val34) + (4*(1-_val34)*_val35) + (3*(1-_val35)*_val36) + (2*(1-_val36)*_val37) + ((1-_val37)*_val38)",
         "#val51:_val50 - _val39", "#val5:_thisEvnt.Key - _val27"});
  for (int k = 0; k < 5; ++k) Line("#func%d:CKadelSrchValLess( _val5, _val%d, &_val%d)", 5 + k, 40 + k, 6 + k);
  // A note 7 above the section's lowest is not below 5 but is below 10, so the sum gives 4 before
  // _val51 is added. The 1 passed to sub 7 makes it work out the fret from the string instead of
  // reading the one the note holds.
  Lines({"#val11:(5*_val6) + (4*(1-_val6)*_val7) + (3*(1-_val7)*_val8) + (2*(1-_val8)*_val9) + ((1-_val9)*_val10) + _val51",
         "#sub7( _thisEvnt, _val11, 1, &_val24)", "#val26:_val11 + 6 - _val25", "#func13:CKadelSrchPutGen( _thisEvnt, _val11)",
         "#func14:CKadelSrchPutPos( _thisEvnt, _val24)", "#prob:1",
         "#exp1:nSrch:_val1:CKadelExpDebug_i2( 1{_thisEvnt}, \"*****\x8B\xE6\x8A\xD4\x8A\x4A\x8E\x6E**\", _val1)",
         "#exp2:nSrch:CKadelExpDebug_i2( 1{_thisEvnt}, \"\x8B\xE6\x8A\xD4\x8D\xC5\x8F\xACKey\", _val27)",
         "#exp3:nSrch:CKadelExpDebug_i2( 1{_thisEvnt}, \"\x8B\xE6\x8A\xD4\x8D\xC5\x91\xE5Key\", _val31)",
         "#exp4:nSrch:CKadelExpDebug_i2( 1{_thisEvnt}, \"\x8B\xE6\x8A\xD4\x8D\xC5\x91\xE5Key\x82\xCC\x8C\xB7\", _val39)",
         "#exp5:nSrch:CKadelExpDebug_i2( 1{_thisEvnt}, \"\x8B\xE6\x8A\xD4\x8D\xC5\x91\xE5Key\x82\xCC\x89\x89\x91\x74\x89\xC2\x94\x5C\x8D\xC5\x8D\x82\x8C\xB7\", _val50)",
         "#exp6:nSrch:CKadelExpDebug_i2( 1{_thisEvnt}, \"Key\", _thisEvnt.Key)",
         "#exp7:nSrch:CKadelExpDebug_i2( 1{_thisEvnt}, \"\x8C\xB7\", _val11)",
         "#exp8:nSrch:CKadelExpDebug_i2( 1{_thisEvnt}, \"\xCC\xDA\xAF\xC4\", _val24)"});
  return 1;
}

int CKadelRulPrmFngr::MakeSet403() {
  Heading(403, "FngrSecChordFirst", 0);
  Lines({"; the first note of a chord of two notes or more keeps the chord's lowest and highest note",
         "#val12:_thisEvnt.Prob22"});
  Line("#val1:_val12 * %5.2lf", Beat().chordTolerance);
  // Prob127 splits a chord between this set and 407: it must be 1 here and 0 there. The array is
  // cleared first, or notes left by another rule would be counted.
  Lines({"#val11:_thisEvnt.Prob127", "#func36:CKadelSrchBreak( _val11)", "#func18:CKadelSrchClrAllArrayEvnt()",
         "#func1:CKadelSrchPutArrayEvntChord( _thisEvnt, _val1, &_val3)", "#func3:CKadelSrchValMore( _val3, 1, &_val4)"});
  for (int k = 0; k < 4; ++k) Line("#func%d:CKadelSrchValMore( _val3, %d, &_val%d)", 9 + k, 2 + k, 5 + k);
  // Sort type 0 puts the lowest key first and type 1 the highest, so entry 0 must be fetched after
  // each sort and before the next. The Break stands ahead of the two writes, so a lone note keeps
  // its NoteInfo 4 and 5 as they were.
  Lines({"#func19:CKadelSrchSortArrayEvntType( 0, &_val9)", "#func20:CKadelSrchGetArrayEvnt( 0, &_evnt6)",
         "#func21:CKadelSrchSortArrayEvntType( 1, &_val10)", "#func22:CKadelSrchGetArrayEvnt( 0, &_evnt7)",
         "#func23:CKadelSrchBreak( _val4)", "#prob:_val4", "#func24:CKadelSrchPutNoteInfo( _thisEvnt, 4, _evnt6.Key)",
         "#func25:CKadelSrchPutNoteInfo( _thisEvnt, 5, _evnt7.Key)"});
  return 1;
}

int CKadelRulPrmFngr::MakeSet407() {
  Heading(407, "FngrSecChordNotFirst", 0);
  Lines({"; every note but the first of a chord of two notes or more", "#val4:_thisEvnt.Prob127", "#val7:1 - _val4",
         "#func2:CKadelSrchBreak( _val7)", "#val5:_thisEvnt.Prob22"});
  Line("#val1:_val5 * %5.2lf", Beat().chordTolerance);
  // The chord is gathered from its first note, an earlier one with Prob127 set, and not from this
  // one, so the later notes of a chord are judged by the same count.
  Lines({"#func3:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt1, &_val6)", "#func5:CKadelSrchClrAllArrayEvnt()",
         "#func4:CKadelSrchPutArrayEvntChord( _evnt1, _val1, &_val2)", "#func1:CKadelSrchValMore( _val2, 1, &_val3)",
         "#prob:_val3"});
  return 1;
}

int CKadelRulPrmFngr::MakeSet404() {
  Heading(404, "FngrSecChordHarmo", 0);
  // SelType joins two values at a time, so an or of three flags takes two steps. Sets 401 and 402
  // use the result to tell chords from single notes.
  Lines({"; every note of a chord or a harmony", "#val1:_thisEvnt.Prob407", "#val2:_thisEvnt.Prob403",
         "#val4:_thisEvnt.Prob409", "#func4:CKadelSrchSelType( 0, _val1, _val2, &_val3)",
         "#func5:CKadelSrchSelType( 0, _val3, _val4, &_val5)", "#prob:_val5"});
  return 1;
}

int CKadelRulPrmFngr::MakeSet405() {
  Heading(405, "FngrChord1", 1);
  Lines({"; chords where the sounding harmony changes: from the top note down, each note on the highest free",
         "; string that plays it within the largest position so far; strings set earlier stay"});
  Line("#val89:%d", StringCount());
  Lines({"#val88:_thisEvnt.Prob22"});
  Line("#val1:_val88 * %5.2lf", Beat().chordTolerance);
  // _val22 is the next note's Prob416, or 1 where there is no next note, so a chord is fingered
  // just before the harmony changes and at the end. The harmony notes wait in _ary2 while the
  // neighbours are filtered by time, because the filter would drop those that began earlier. A
  // note found both ways is then removed by ClrDup, so that it is neither counted nor given a
  // string twice. Sort type 1 puts the top note first.
  Lines({"#evnt7:_thisEvnt.WrkNext", "#func1:CKadelSrchIsEvnt( _evnt7, &_val23)", "#val24:_evnt7.Prob416",
         "#val22:(_val24*_val23)+(1-_val23)", "#func2:CKadelSrchBreak(_val22)", "#val3:_thisEvnt.Time",
         "#func3:CKadelSrchClrAllArrayEvnt()", "#func4:CKadelSrchPutArrayEvntHarmo( _thisEvnt, 0, &_val2)",
         "#func5:CKadelSrchGetHarmoArrayEvntAry( _thisEvnt, &_ary2, &_val105)", "#func6:CKadelSrchClrAllArrayEvnt()",
         "#func7:CKadelSrchPutArrayEvntNumWrkPre( _thisEvnt, 6, &_val106)",
         "#func8:CKadelSrchPutArrayEvntNumWrkNext( _thisEvnt, 6, &_val107)",
         "#func9:CKadelSrchRmvArrayEvntTimeCmp( _val1, &_val108)", "#func11:CKadelSrchPutArrayEvntAry( _ary2, &_val109)",
         "#func12:CKadelSrchClrDupArrayEvnt( &_val110)", "#func13:CKadelSrchSortArrayEvntType(1, &_val9)",
         "#func14:CKadelSrchValMore( _val9, 1, &_val4)", "#func15:CKadelSrchBreak(_val4)"});
  for (int k = 0; k < 4; ++k) Line("#func%d:CKadelSrchValMore( _val9, %d, &_val%d)", 16 + k, 2 + k, 5 + k);
  for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchGetArrayEvnt( %d, &_evnt%d)", 20 + k, k, 1 + k);
  for (int k = 1; k <= 6; ++k) Line("#sub3( _evnt%d, &_val%d, &_val%d, &_val%d)", k, 24 + k, 30 + k, 36 + k);
  // 63 has one bit for each of six strings. Bits of strings already held are taken away: strings 0
  // and 2 have bits 1 and 4, which leaves 58. A note without a string, or an empty place in the
  // list, brings 0. The subtraction counts on the held strings being distinct.
  Lines({"#val43:63-(_val37+_val38+_val39+_val40+_val41+_val42)",
         "#sub4( _val43, &_val44, &_val45, &_val46, &_val47, &_val48, &_val49, &_val50)",
         "#val93:_val31+_val32+_val33+_val34+_val35+_val36"});
  // String 6 matches none of 0 to 5, so sub 7 works out 0 for a note still without a string, while
  // a note that has one gives its held position. The largest of these, _val57, is where the first
  // step starts.
  for (int k = 1; k <= 6; ++k) Line("#sub7( _evnt%d, 6, _val%d, &_val%d)", k, 30 + k, 50 + k);
  Lines({"#sub6( _val51, _val52, _val53, _val54, _val55, _val56, &_val57, &_val58, &_val59)"});
  for (int k = 0; k < 6; ++k) Line("#val%d:%d", 10 + k, k);
  Lines({"#sub8( &_val16, &_val17, &_val18, &_val19, &_val20, &_val21 )"});
  // Per note: the free strings and the largest position it starts from, the string it may take
  // (sub 5), the string taken, its fret, the string's bit and what is left.
  struct Step {
    int free, largest, found, taken, fret, bit, left, next;
  };
  // Each row's left and next are the following row's free and largest, so the rows form a chain
  // and a number changed in one must change in its neighbour. The zeros of the last row are not
  // used, because the loop breaks before reaching them.
  static constexpr Step kSteps[6] = {{43, 57, 60, 61, 62, 95, 63, 64},  {63, 64, 65, 66, 67, 97, 68, 69},
                                     {68, 69, 70, 71, 72, 99, 73, 74},  {73, 74, 75, 76, 77, 113, 78, 79},
                                     {78, 79, 80, 81, 82, 115, 83, 84}, {83, 84, 85, 86, 87, 0, 0, 0}};
  for (int k = 0; k < 6; ++k) {
    const Step& s = kSteps[k];
    const int n = k + 1, rewrite = 31 + k, own = 25 + k;
    Line("#sub5( _evnt%d,_val%d ,_val%d, &_val%d)", n, s.free, s.largest, s.found);
    // The note's flag from sub 3 decides: 1 takes the string found, 0 keeps the note's own. The
    // same flag makes sub 7 below work out the fret or read the held one.
    Line("#val%d:(_val%d*_val%d)+(_val%d*(1-_val%d))", s.taken, s.found, rewrite, own, rewrite);
    Line("#sub7( _evnt%d, _val%d, _val%d, &_val%d)", n, s.taken, rewrite, s.fret);
    if (k == 5) break;
    Line("#func%d:CKadelSrchPow( 2, _val%d, &_val%d)", 40 + k, s.found, s.bit);
    // Only a string given in this step is taken out; a kept one already left the mask in _val43.
    // From 58, giving string 1 takes away bit 2 and leaves 56.
    Line("#val%d:_val%d-(_val%d*_val%d)", s.left, s.free, s.bit, rewrite);
    Line("#func%d:CKadelSrchSelType( 0, _val%d, _val%d, &_val%d)", 26 + k, s.largest, s.fret, s.next);
  }
  Lines({"#sub6( _val62, _val67, _val72, _val77, _val82, _val87, &_val90, &_val91, &_val92)", "#prob:1"});
  static constexpr int kShifted[6] = {96, 98, 100, 101, 102, 103};
  // The subs number strings as on a six-string instrument, with absent ones at the top, while the
  // stored number counts from the instrument's own highest string. With four strings, 2 to 5
  // become 0 to 3; with six, nothing changes.
  for (int k = 0; k < 6; ++k) Line("#val%d:_val%d - 6 + _val89", kShifted[k], kSteps[k].taken);
  Lines({"#func83:CKadelSrchPutGen( _evnt1, _val96)", "#func84:CKadelSrchPutGen( _evnt2, _val98)"});
  // The first two notes are sure to exist once _val4 has passed its Break, so they are written
  // plainly. Notes 3 to 6 are written under _val5 to _val8, which are 1 when there are more than
  // 2, 3, 4 and 5 notes.
  for (int k = 2; k < 6; ++k) Line("#func%d:CKadelSrchPutGenType( _val%d, _evnt%d, _val%d)", 83 + k, 3 + k, k + 1, kShifted[k]);
  Lines({"#func89:CKadelSrchPutPos( _evnt1, _val62)", "#func90:CKadelSrchPutPos( _evnt2, _val67)"});
  for (int k = 2; k < 6; ++k)
    Line("#func%d:CKadelSrchPutPosType( _val%d, _evnt%d, _val%d)", 89 + k, 3 + k, k + 1, kSteps[k].fret);
  return 1;
}

int CKadelRulPrmFngr::MakeSet414() {
  Heading(414, "Init_Gen", 1);
  // 40 lies outside the strings 0 to 5, and sub 3 compares with it to find notes still to be
  // placed. This set must come before 405, which would otherwise keep strings from an earlier run
  // as already chosen.
  Lines({"; every string not yet given (40)", "#prob:1", "#func1:CKadelSrchPutGen( _thisEvnt, 40)"});
  return 1;
}

int CKadelRulPrmFngr::MakeSet406() {
  Heading(406, "Overlap", 0);
  Lines({"; the note overlaps the next: the two cannot share a string", "#val4:_thisEvnt.Prob22"});
  Line("#val1:_val4 * %5.2lf", Beat().chordTolerance);
  // Only the next note is compared, unlike 409, which looks both ways.
  Lines({"#evnt1:_thisEvnt.WrkNext", "#func1:CKadelSrchIsChord( _thisEvnt, _evnt1, _val1, &_val2)", "#prob:_val2"});
  return 1;
}

int CKadelRulPrmFngr::MakeSet409() {
  Begin(409, "Is_Overlap");
  // Written without Heading because the text holds a second #dir line. That one stands behind a
  // semicolon and is only a comment, so direction 1 is in force.
  Lines({"#set:409", "#name:Is_Overlap", ";#dir:0", "#dir:1", "; a note sounding together with this one, after or before it",
         "#val2:_thisEvnt.Prob22"});
  Line("#val1:_val2 * %5.2lf", Beat().chordTolerance);
  Lines({"#func1:CKadelSrchHarmoWrkNext( _thisEvnt, _val1, &_val5)", "#func5:CKadelSrchHarmoWrkPre( _thisEvnt, _val1, &_val8)",
         "#func9:CKadelSrchSelType( 0, _val5, _val8, &_val10)", "#prob:_val10"});
  return 1;
}

int CKadelRulPrmFngr::MakeSet412() {
  Heading(412, "hasChordHarmo", 1);
  Lines({"; the note belongs to a simultaneous chord (harmony notes are not counted), up to six strings",
         "#val10:_thisEvnt.Prob22"});
  Line("#val1:_val10 * %5.2lf", Beat().chordTolerance);
  // Gathers much as 405 does, but the line that would put _ary2 back stands behind a semicolon.
  // The second clear therefore removes the harmony notes for good, and only neighbours within the
  // tolerance of this note's time are counted.
  Lines({"#val3:_thisEvnt.Time", "#func7:CKadelSrchClrAllArrayEvnt()",
         "#func14:CKadelSrchPutArrayEvntHarmo( _thisEvnt, _val1, &_val2)",
         "#func9:CKadelSrchGetHarmoArrayEvntAry( _thisEvnt, &_ary2, &_val11)", "#func10:CKadelSrchClrAllArrayEvnt()",
         "#func11:CKadelSrchPutArrayEvntNumWrkPre( _thisEvnt, 6, &_val12)",
         "#func12:CKadelSrchPutArrayEvntNumWrkNext( _thisEvnt, 6, &_val13)",
         "#func13:CKadelSrchRmvArrayEvntTimeCmp( _val1, &_val14)", ";#func8:CKadelSrchPutArrayEvntAry( _ary2, &_val6)",
         "#func15:CKadelSrchClrDupArrayEvnt( &_val5)", "#func16:CKadelSrchSortArrayEvntType(1, &_val9)",
         "#func17:CKadelSrchValMore( _val9, 1, &_val4)", "#func18:CKadelSrchBreak(_val4)", "#prob:_val4",
         "#func1:CKadelSrchGetArrayEvnt( 0, &_evnt1)",
         "#exp1: nSrch:CKadelExpDebug_i2( 1{_evnt1}, \">>_\x91\x4F\x95\xFB\x8F\x64\x95\xA1\x89\xB9\x90\x94\", _val9)"});
  return 1;
}

int CKadelRulPrmFngr::MakeSet415() {
  Heading(415, "Clr_ary", 0);
  // Set 416 carries the event array from note to note, and sets such as 403 and 412 leave their
  // notes in it. This set therefore has to run just before 416, or the first note would be
  // compared with leftovers.
  Lines({"; the event array starts empty for the harmony points", "#func1:CKadelSrchClrAllArrayEvnt()", "#prob:1"});
  return 1;
}

int CKadelRulPrmFngr::MakeSet416() {
  Heading(416, "PreIsHarmoDiviPoint", 0);
  Lines({"; a note gathered before no longer sounds with this one: the chord fingering judges here",
         "#val3:_thisEvnt.Prob22"});
  Line("#val1:_val3 * %5.2lf", Beat().chordTolerance);
  // The array still holds what the previous note left, as no clear comes before this sort. _val7
  // is the count, and _val8 to _val13 tell which of the six places are filled.
  Lines({"#func1:CKadelSrchSortArrayEvntType( 4, &_val7)"});
  for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchValMore( _val7, %d, &_val%d)", 8 + k, k, 8 + k);
  for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchGetArrayEvnt( %d, &_evnt%d)", 14 + k, k, 1 + k);
  for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchIsChord( _thisEvnt, _evnt%d, _val1, &_val%d)", 20 + k, 1 + k, 14 + k);
  Lines({"#func26:CKadelSrchClrAllArrayEvnt()"});
  // Only notes that still sound with this one go back in, which is why they were fetched and the
  // array cleared first. Place 6 keeps this note apart from the survivors in places 0 to 5.
  for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchPutArrayEvntType( _val%d, %d, _evnt%d)", 27 + k, 14 + k, k, 1 + k);
  Lines({"#func33:CKadelSrchPutArrayEvnt(  6, _thisEvnt)", "#func34:CKadelSrchSortArrayEvntType( 4, &_val20)"});
  for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchValMore( _val20, %d, &_val%d)", 35 + k, k, 21 + k);
  for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchGetArrayEvnt( %d, &_evnt%d)", 41 + k, k, 11 + k);
  // The term for an empty place is raised by 1, so that it cannot pass for a note that ended. With
  // three notes held and the second ended, the product is 1*0*1*1*1*1 = 0 and the result is 1.
  for (int k = 0; k < 6; ++k) Line("#val%d:_val%d + (1-_val%d)", 33 + k, 14 + k, 8 + k);
  Lines({"#val39:_val33*_val34*_val35*_val36*_val37*_val38", "#val40:1-_val39", "#prob:_val40",
         "#exp1: nSrch:CKadelExpDebug_i2( 1{_thisEvnt}, \">>_\x89\xBD\x90\xBA\x82\xA0\x82\xE9\x82\xA9\x81\x48\", _val20)",
         "#exp2: nSrch:CKadelExpDebug_i2( 1{_thisEvnt}, \">>_\x8F\x88\x97\x9D\x83\x7C\x83\x43\x83\x93\x83\x67\x81\x48\", _val40)"});
  return 1;
}

int CKadelRulPrmFngr::MakeSet417() {
  Heading(417, "checkFngGen", 0);
  // The Break lets through only strings above 5, such as a 40 left from set 414, and SelSw then
  // gives its third argument, 5. Only the string is written; the position stays as it was. The set
  // belongs after those that give strings.
  Lines({"; a string above 5 becomes 5", "#func1:CKadelSrchGetGen( _thisEvnt, &_val1)",
         "#func2:CKadelSrchValMore( _val1, 5, &_val2)", "#func3:CKadelSrchValLess( _val1, 0, &_val3)",
         "#func4:CKadelSrchSelType( 0, _val2, _val3, &_val4)", "#func5:CKadelSrchBreak( _val2)",
         "#func7:CKadelSrchSelSw( _val2, _val1, 5, &_val5)", "#func8:CKadelSrchPutGen( _thisEvnt, _val5)", "#prob:1",
         "#exp2:nSrch:CKadelExpDebug_i2( 1{_thisEvnt}, \"Gen\", _val5)"});
  return 1;
}

int CKadelRulPrmFngr::MakeSet408() {
  Heading(408, "prnFngGen", 0);
  // Writes nothing to the note. A string above 5, such as 40, makes _val5 1 and shows the error
  // text; otherwise _val6 is 1 and the string and position are shown.
  Lines({"; every note's string and fret shown", "#val3:6", "#val4:_val3 - 1", "#func1:CKadelSrchGetGen( _thisEvnt, &_val1)",
         "#func2:CKadelSrchGetPos( _thisEvnt, &_val2)", "#func3:CKadelSrchValMore( _val1, _val4, &_val5)", "#prob:1",
         "#exp1:_val5:CKadelExpDebug_i2( 1{_thisEvnt}, \"**Error_Gen**\", _val1)", "#val6:1 - _val5",
         "#exp2:_val6:CKadelExpDebug_i2( 1{_thisEvnt}, \"Gen\", _val1)",
         "#exp3:_val6:CKadelExpDebug_i2( 1{_thisEvnt}, \"Pos\", _val2)"});
  return 1;
}

// The three-note licks played with a bend: close notes only, the same key twice, then the
// pattern's own tests.
void CKadelRulPrmFngr::LickHead(const char* second, const char* third) {
  // The caller names the other two notes, so the same tests serve licks read forward (420, 421)
  // and backward (422). Functions 1 to 3 and 23 to 26 and values 1, 2, 15 and 18 to 20 are taken
  // here, and a caller must number its own around them. It may go on using _val1, this note's
  // NoteInfo 2.
  Line("#evnt1:%s", second);
  Line("#evnt2:%s", third);
  Lines({"#val15:_thisEvnt.Prob35", "#func23:CKadelSrchBreak( _val15)", "#val18:_evnt1.Prob35",
         "#func24:CKadelSrchBreak( _val18)", "#val19:_thisEvnt.Prob34", "#func25:CKadelSrchBreak( _val19)",
         "#val20:_evnt1.Prob34", "#func26:CKadelSrchBreak( _val20)", "#func1:CKadelSrchGetNoteInfo( _thisEvnt, 2, &_val1)",
         "#func2:CKadelSrchNoteInfoValCmp( _evnt1, 2, _val1, 0, &_val2)", "#func3:CKadelSrchBreak( _val2)"});
}

int CKadelRulPrmFngr::MakeSet420() {
  Heading(420, "FngrChoLick1", 0);
  Lines({"; w1 w1 w3 a little above, w1 and w3 on one of the three highest strings: w1 a string lower"});
  LickHead("_thisEvnt.WrkNext", "_evnt1.WrkNext");
  // w3 must lie strictly between _val1 and _val1 + 3: for 60, that is 61 or 62. A position of 0 on
  // w1 or w2 ends the rule, so open strings are passed over. The string must be below 3, so adding
  // 1 gives 1 to 3 and stays on the instrument's six strings. The position is not rewritten.
  Lines({"#func4:CKadelSrchNoteInfoValMore( _evnt2, 2, _val1, &_val3)", "#func5:CKadelSrchBreak( _val3)",
         "#val4:_val1 + 3", "#func6:CKadelSrchNoteInfoValLess( _evnt2, 2, _val4, &_val5)", "#func7:CKadelSrchBreak( _val5)",
         "#func8:CKadelSrchGetPos( _thisEvnt, &_val6)", "#func9:CKadelSrchValMore( _val6, 0, &_val7)",
         "#func10:CKadelSrchBreak( _val7)", "#func11:CKadelSrchGetPos( _evnt1, &_val8)",
         "#func12:CKadelSrchValMore( _val8, 0, &_val9)", "#func13:CKadelSrchBreak( _val9)",
         "#func14:CKadelSrchGetGen( _thisEvnt, &_val10)", "#func15:CKadelSrchGetGen( _evnt2, &_val11)",
         "#func16:CKadelSrchValCmp( _val10, _val11, 0, &_val12)", "#func17:CKadelSrchBreak( _val12)",
         "#func18:CKadelSrchValLess( _val10, 3, &_val13)", "#func19:CKadelSrchBreak( _val13)", "#prob:1",
         "#val14:_val10 + 1", "#func20:CKadelSrchPutGen( _thisEvnt, _val14)",
         "#func21:CKadelSrchSetSearchedThis( 1, _evnt1)", "#func22:CKadelSrchSetSearchedThis( 1, _evnt2)",
         "#exp1:nSrch:CKadelExpDebug_i2( 1{_thisEvnt}, \"FngChoLick1\", _val14)"});
  return 1;
}

int CKadelRulPrmFngr::MakeSet421() {
  Heading(421, "FngrChoLick3", 0);
  Lines({"; w1 w1 w3 a little below on w1's fret, w1 higher than w3 and on a high string: w2 a string lower"});
  LickHead("_thisEvnt.WrkNext", "_evnt1.WrkNext");
  // The mirror of 420: for 60, w3 must be 58 or 59. The positions of w1 and w3 must be equal and
  // w1's string number the smaller. The string tests look at w1, but the string moved is w2's,
  // read only after the last Break.
  Lines({"#func4:CKadelSrchNoteInfoValLess( _evnt2, 2, _val1, &_val3)", "#func5:CKadelSrchBreak( _val3)",
         "#val4:_val1 - 3", "#func6:CKadelSrchNoteInfoValMore( _evnt2, 2, _val4, &_val5)", "#func7:CKadelSrchBreak( _val5)",
         "#func11:CKadelSrchGetPos( _evnt1, &_val8)", "#func12:CKadelSrchValMore( _val8, 0, &_val9)",
         "#func13:CKadelSrchBreak( _val9)", "#func27:CKadelSrchGetPos( _evnt2, &_val21)",
         "#func28:CKadelSrchValMore( _val21, 0, &_val22)", "#func29:CKadelSrchBreak( _val22)",
         "#func8:CKadelSrchGetPos( _thisEvnt, &_val6)", "#func9:CKadelSrchValCmp( _val6, _val21, 0, &_val7)",
         "#func10:CKadelSrchBreak( _val7)", "#func14:CKadelSrchGetGen( _thisEvnt, &_val10)",
         "#func15:CKadelSrchGetGen( _evnt2, &_val11)", "#func16:CKadelSrchValLess( _val10, _val11, &_val12)",
         "#func17:CKadelSrchBreak( _val12)", "#func18:CKadelSrchValLess( _val10, 3, &_val13)",
         "#func19:CKadelSrchBreak( _val13)", "#prob:1", "#func30:CKadelSrchGetGen( _evnt1, &_val23)",
         "#val14:_val23 + 1", "#func20:CKadelSrchPutGen( _evnt1, _val14)", "#func21:CKadelSrchSetSearchedThis( 1, _evnt1)",
         "#func22:CKadelSrchSetSearchedThis( 1, _evnt2)"});
  return 1;
}

int CKadelRulPrmFngr::MakeSet422() {
  Heading(422, "FngrChoLick5", 1);
  Lines({"; w1 below, then w3 twice: the last w3 a string lower"});
  LickHead("_thisEvnt.WrkPre", "_evnt1.WrkPre");
  // Reading backward, _evnt1 is the earlier w3 and _evnt2 is w1. w1 only has to be lower; unlike
  // 420 and 421, no distance, position or string is tested. This note, the last of the three, goes
  // from string 1 to 2, for example.
  Lines({"#func4:CKadelSrchNoteInfoValLess( _evnt2, 2, _val1, &_val3)", "#func5:CKadelSrchBreak( _val3)", "#prob:1",
         "#func30:CKadelSrchGetGen( _thisEvnt, &_val23)", "#val14:_val23 + 1", "#func20:CKadelSrchPutGen( _thisEvnt, _val14)",
         "#func21:CKadelSrchSetSearchedThis( 1, _evnt1)", "#func22:CKadelSrchSetSearchedThis( 1, _evnt2)"});
  return 1;
}
