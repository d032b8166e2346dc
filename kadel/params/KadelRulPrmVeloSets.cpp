// The velocity group's rule sets.
#include "kadel/params/KadelRulPrmBeat.h"
#include "kadel/params/KadelRulPrmVelo.h"
#include "kadel/params/PrmTexts.h"

namespace text = zep::kadel::prmtext;

// Writes the text of the rule sets that change note velocity. The Make methods open a numbered set
// with Begin, directly or through a shared helper, then append its lines with Line and Lines,
// printing parameter fields in as numbers. The lines read a note's velocity as note info 3 and put
// the changed value back. Sets pass results on through their #prob value, read elsewhere as
// .ProbN, through exclusion and mark bits in NoteInfo9, and through numbered globals. A set that
// reads such a result therefore has to run after the one that leaves it.
int CKadelRulPrmVelo::MakeOffsetVelo() {
  Begin(102, "offsetVelo");
  Lines({"#set:102", "; the velocity offset", "#name:offsetVelo", "#dir:1"});
  Line("#val1:%d", offsetAmount);
  Lines({"#val4:1.00", "#func1:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val2)", "#val3:_val2 + _val1",
         "#func2:CKadelSrchPutNoteInfoType( _val4, _thisEvnt, 3, _val3)", "#prob:_val4"});
  return 1;
}

// A running scan kept in globals 4 (largest) and 5 (smallest). On the first note IsWrkPre gives 0,
// so the scan starts from 0 and 127 whatever the globals held before; later notes read the globals
// back. For velocities 60, 90, 40 the pair goes 60/60, 90/60, 90/40. Set 45 reads the same two
// globals, so this set must run before it.
int CKadelRulPrmVelo::MakeSet132() {
  Begin(132, "checkVeloRng");
  // SelSw gives its second argument when the switch is 0 and its third otherwise. _val11 tells
  // whether another note follows, so #prob is 1 on the last note, where the globals cover the
  // whole range. The lines stand in the order their inputs become known, not by number: func11
  // needs _val6 from func9, and func12 needs _val7 from func10.
  Lines({"#set:132", "#name:checkVeloRng", "; the largest and smallest velocity", "#dir:0",
         "#func1:CKadelSrchIsWrkPre( _thisEvnt, &_val1)", "#func2:CKadelSrchGetGlobal( 4, &_val2)",
         "#func3:CKadelSrchGetGlobal( 5, &_val3)", "#func4:CKadelSrchSelSw( _val1, 0, _val2, &_val4)",
         "#func5:CKadelSrchSelSw( _val1, 127, _val3, &_val5)", "#func6:CKadelSrchPutGlobal( 4, _val4)",
         "#func7:CKadelSrchPutGlobal( 5, _val5)", "#func8:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val8)",
         "#func9:CKadelSrchValMore( _val8, _val4, &_val6)", "#func11:CKadelSrchSelSw( _val6, _val4, _val8, &_val9)",
         "#func13:CKadelSrchPutGlobal( 4, _val9)", "#func10:CKadelSrchValLess( _val8, _val5, &_val7)",
         "#func12:CKadelSrchSelSw( _val7, _val5, _val8, &_val10)", "#func14:CKadelSrchPutGlobal( 5, _val10)",
         "#func15:CKadelSrchIsWrkNext( _thisEvnt, &_val11)", "#val12:1 - _val11", "#prob:_val12"});
  Line("#exp1:CKadelExpDebug_i2( 1{_thisEvnt}, \"%s\", _val9)", text::kVeloMax);
  Line("#exp2:CKadelExpDebug_i2( 1{_thisEvnt}, \"%s\", _val10)", text::kVeloMin);
  return 1;
}

// Needs the range that set 132 left in globals 4 and 5. While a next note exists, func10 and
// func11 put the old range back, and on the last note they store the new one. Storing the new
// range earlier would make the remaining notes map from the wrong span.
int CKadelRulPrmVelo::MakeSet45() {
  Begin(45, "normVelo");
  Lines({"#set:45", "#name:normVelo", "; every velocity into the given range", "#dir:0"});
  // With 0 the velocity is mapped linearly (_val8). With 1 the original velocity (_val1) goes on
  // to func8, which clips it into the same target range.
  Line("#val12:%d", normMode);
  Line("#val15:%d", normMax);
  Line("#val16:%d", normMin);
  // The target range is the old one, shifted if it lies wholly outside normMin to normMax, then
  // clipped at both ends. Example: velocities 40 to 60 with limits 70 and 100 lie wholly below, so
  // _val23 is 60+70-40 = 90 and _val24 is 70. Nothing exceeds 100, so the target is 70 to 90, and
  // velocity 50 becomes 70 + 10*20/20 = 80. A range wholly above is shifted down in the same way,
  // its top on normMax.
  Lines({"#func1:CKadelSrchGetGlobal( 4, &_val5)", "#func2:CKadelSrchGetGlobal( 5, &_val6)",
         "#func17:CKadelSrchValLess( _val5, _val16, &_val19)", "#func18:CKadelSrchValLess( _val6, _val16, &_val20)",
         "#val21:_val19 * _val20", "#val22:_val5 + _val16 - _val6",
         "#func19:CKadelSrchSelSw( _val21, _val5, _val22, &_val23)",
         "#func20:CKadelSrchSelSw( _val21, _val6, _val16, &_val24)",
         "#func21:CKadelSrchValMore( _val23, _val15, &_val25)", "#func22:CKadelSrchValMore( _val24, _val15, &_val26)",
         "#val27:_val25 * _val26", "#val28:_val24 - _val23 + _val15",
         "#func23:CKadelSrchSelSw( _val27, _val23, _val15, &_val29)",
         "#func24:CKadelSrchSelSw( _val27, _val24, _val28, &_val30)",
         "#func13:CKadelSrchValMore( _val29, _val15, &_val14)", "#func14:CKadelSrchSelSw( _val14, _val29, _val15, &_val3)",
         "#func15:CKadelSrchValLess( _val30, _val16, &_val17)", "#func16:CKadelSrchSelSw( _val17, _val30, _val16, &_val4)",
         "#func3:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val1)", "#prob:1.00",
         "#val7:_val4 + ((_val1-_val6)*(_val3-_val4)/(_val5-_val6))", "#func7:CKadelSrchInt( _val7, &_val8)",
         // Equal velocities have no span to map from: they are kept, as the clip mode keeps them.
         "#func25:CKadelSrchValCmp( _val5, _val6, 0, &_val31)", "#func26:CKadelSrchSelSw( _val31, _val12, 1, &_val32)",
         "#func12:CKadelSrchSelSw( _val32, _val8, _val1, &_val13)", "#func8:CKadelSrchLim( _val13, _val4, _val3, &_val2)",
         "#func4:CKadelSrchPutNoteInfo( _thisEvnt, 3, _val2)", "#func9:CKadelSrchIsWrkNext( _thisEvnt, &_val9)",
         "#func10:CKadelSrchSelSw( _val9, _val3, _val5, &_val10)", "#func11:CKadelSrchSelSw( _val9, _val4, _val6, &_val11)",
         "#func5:CKadelSrchPutGlobal( 4, _val10)", "#func6:CKadelSrchPutGlobal( 5, _val11)", "#val18:1 - _val9",
         "#exp1:_val18:CKadelExpDebug_i2( 1{_thisEvnt}, \"normVeloMax\", _val10)",
         "#exp2:_val18:CKadelExpDebug_i2( 1{_thisEvnt}, \"normVeloMin\", _val11)"});
  return 1;
}

// The two filter changes grow linearly with the distance below openVelo. With openVelo 100 and
// brightnessRate 0.5, a note of velocity 80 gives 20*0.5 = 10 for the first expression; hpfRate
// scales the same distance for the second. The velocity itself is read and not written.
int CKadelRulPrmVelo::MakeVeloFilter() {
  Begin(270, "VeloFlt");
  Lines({"#set:270", "#name:VeloFilter", "; softer notes get a filter change by how far they lie below the open velocity",
         "#dir:0"});
  // The rate reaches the rule text with two decimals, so 0.333 works as 0.33 and a rate below
  // 0.005 becomes 0.
  Line("#val1:%5.2lf", brightnessRate);
  Line("#val8:%5.2lf", hpfRate);
  Line("#val10:%d", openVelo);
  // Break ends the visit when its argument is 0, so notes not below openVelo stop here and the
  // distance _val4 is taken only for softer ones.
  Lines({"#func1:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val2)", "#func2:CKadelSrchValLess( _val2, _val10, &_val3)",
         "#func4:CKadelSrchBreak( _val3)", "#val4:_val10 - _val2", "#val7:_val4*_val1",
         "#func3:CKadelSrchInt( _val7, &_val6)", "#val11:_val4*_val8", "#func5:CKadelSrchInt( _val11, &_val9)",
         "#prob:1", "#exp1:CKadelExpStresContCcNoteCreRel2( 1{_thisEvnt},12, 74,-5,-5, _val6)",
         "#exp2:CKadelExpPackNrpnNoteCreRel( 1{_thisEvnt},12, 0,36,-5, _val9)"});
  return 1;
}

// A periodic crescendo and diminuendo over `length` bars: from the ends' change at a period's
// start to the centre's at its middle and back.
void CKadelRulPrmVelo::CreDimSet(int number, const char* name, int8_t ends, int8_t center, int32_t length, double ratio) {
  using zep::kadel::prm::Scaled;
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  Lines({"; a periodic crescendo and diminuendo", "#dir:1"});
  // Both ends of the curve take the same ratio before they are written, so the ratio changes the
  // depth of the swing and not its timing.
  Line("#val3:%d", Scaled(ends, ratio));
  Line("#val4:%d", Scaled(center, ratio));
  Line("#val1:%d", periodShift);
  // The measure length in ticks comes from the meter at the note: _val13 is the denominator's
  // power of two, and 1920 is a whole note. For 4/4 that is 1920/4*4 = 1920, for 6/8 it is
  // 1920/8*6 = 1440.
  Lines({"#val11:_thisEvnt.Time", "#func1:CKadelSrchMstrMeter( _val11, &_val12, &_val13)",
         "#func2:CKadelSrchPow( 2, _val13, &_val15)", "#val14:1920 / _val15", "#val26:_val14 * _val12"});
  // The period in ticks: 4 bars of 4/4 give 7680. It is the divisor of _val5 below, so length must
  // be above 0.
  Line("#val2:_val26 * %d", length);
  // _evnt1.Time - _val16 is the start of the bar that holds the first note. The periods are
  // counted from that bar or from the one after it, never from the first note itself.
  Lines({"#func3:CKadelSrchWrkFirstEvnt( &_evnt1)", "#func4:CKadelSrchTimeFromMeas( _evnt1, &_val16)",
         "#val18:_thisEvnt.Prob22"});
  // The limit for a late entry: a quarter of the bar plus a tolerance. A first note beyond it
  // counts as a pickup, and _val27 becomes the start of the next bar. In 4/4 with a tolerance part
  // of 20, the limit is 480+20 = 500 ticks, so an entry on the last beat at 1440 moves the start
  // on by one bar.
  Line("#val22:(_val26 / 4) + (_val18 * %5.2lf)", Beat().onBeatTolerance);
  // One whole period is added to _val17 so that pickup notes just before the start still give a
  // positive fraction. _val9 serves the first half of the period and _val10 the second; _val8 and
  // _val7 are opposite switches, so one of the two puts applies to a note. With ends 0 and centre
  // 20, a fraction of 0.25 gives 20*2*0.25 = 10 and 0.75 gives 20*2*0.25 = 10 on the way back.
  Lines({"#func5:CKadelSrchValMore( _val16, _val22, &_val23)", "#val24:_evnt1.Time - _val16", "#val25:_val24 + _val26",
         "#func11:CKadelSrchSelSw( _val23, _val24, _val25, &_val27)", "#val17:_thisEvnt.Time - _val27 - _val1 + _val2",
         "#val5:_val17 / _val2", "#func6:CKadelSrchFrac( _val5, &_val6)", "#func7:CKadelSrchValMore( _val6, 0.5, &_val7)",
         "#val8:1 - _val7", "#val9:_val4*2*_val6 + (_val3*(1-(2*_val6)))",
         "#val10:_val4*2*(1-_val6) + (_val3*(2*_val6-1))", "#prob:1.00",
         "#func8:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val19)", "#val20:_val19 + _val9",
         "#func9:CKadelSrchPutNoteInfoType( _val8, _thisEvnt, 3, _val20)", "#val21:_val19 + _val10",
         "#func10:CKadelSrchPutNoteInfoType( _val7, _thisEvnt, 3, _val21)"});
}

// Sets 123 and 124 are two independent curves from one template. Each adds to the velocity it
// finds, so their changes sum when both run. They have their own depth, length and ratio, but
// share periodShift.
int CKadelRulPrmVelo::MakeCreDim() {
  CreDimSet(123, "CreDim", creDimEnds, creDimCenter, creDimLength, CreDimRatio());
  return 1;
}

int CKadelRulPrmVelo::MakeCreDim2() {
  CreDimSet(124, "CreDim2", creDim2Ends, creDim2Center, creDim2Length, CreDim2Ratio());
  return 1;
}

// The velocity threshold goes into #prob as 0 or 1, with no Break. The velocity is limited to 0 to
// 127 before it is handed to the layer note.
int CKadelRulPrmVelo::MakeBibiri() {
  Begin(260, "Bibiri");
  Lines({"#set:260", "; a buzz note: a loud note doubled on a layer, its double's pitch raised", "#name:Bibiri", ";",
         "#dir:0"});
  Line("#val1:%d", bibiriMinVelo);
  Line("#val2:%d", bibiriCents);
  // exp1 fills _vary1 and exp2 bends the pitch of what _vary1 refers to, so the two expressions
  // must keep this order. bibiriCents reaches exp2 as _val2.
  Lines({"#func2:CKadelSrchNoteInfoValMore( _thisEvnt, 3, _val1, &_val3)", "#prob:_val3",
         "#func1:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val6)", "#func3:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val4)",
         "#func4:CKadelSrchGetNoteInfo( _thisEvnt, 2, &_val5)", "#func5:CKadelSrchLim( _val6, 0, 127, &_val7)",
         "#exp1:CKadelExpLayerNote2( 1{_thisEvnt}, 1, 1, 0, _val4, _val5, _val7, 0, 96, 28, &_vary1)",
         "#exp2:CKadelExpPitchCrv2( _vary1, 13, 1, 20, 0, _val2, 0, 10)"});
  return 1;
}

// A note counts as short when its duration (note info 1) is below prob 22 times shortNoteRatio.
// With prob 22 at 480 and a ratio of 0.5 the limit is 240, so a note of 200 gets shortNoteAmount
// added.
int CKadelRulPrmVelo::MakeVeloShortNote() {
  Begin(103, "veloShortNote");
  Lines({"#set:103", "#name:veloShortNote", "#dir:0"});
  Line("#val1:_thisEvnt.Prob22 * %5.2lf", shortNoteRatio);
  Lines({"#func1:CKadelSrchNoteInfoValLess( _thisEvnt, 1, _val1, &_val2)", "#prob:_val2",
         "#func2:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val4)"});
  Line("#val3:_val4 + %d", shortNoteAmount);
  // The put takes _val2 as its switch, so a note that is not short keeps its velocity although
  // _val3 is worked out for it too.
  Lines({"#func3:CKadelSrchPutNoteInfoType( _val2, _thisEvnt, 3, _val3)"});
  return 1;
}

// The counterpart of set 103 for durations above the limit. As long as longNoteRatio is not below
// shortNoteRatio, no note can meet both conditions and get both amounts.
int CKadelRulPrmVelo::MakeSet154() {
  Begin(154, "veloLongNote");
  Lines({"#set:154", "#name:veloLongNote", "#dir:0"});
  Line("#val1:_thisEvnt.Prob22 * %5.2lf", longNoteRatio);
  Lines({"#func1:CKadelSrchNoteInfoValMore( _thisEvnt, 1, _val1, &_val2)", "#prob:_val2",
         "#func2:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val4)"});
  Line("#val3:_val4 + %d", longNoteAmount);
  Lines({"#func3:CKadelSrchPutNoteInfoType( _val2, _thisEvnt, 3, _val3)"});
  return 1;
}

// A random change of every velocity; subtracted where adding it would leave no velocity.
int CKadelRulPrmVelo::MakeSet51() {
  Begin(51, "VeloRndm");
  Lines({"#set:51", "; a random change of every velocity", "#name:VeloRndm", "#dir:1"});
  Line("#val7:%d", randomRate);
  // The sum and the difference are both prepared, and _val6 picks the sum if it is above 0. With
  // velocity 5 and a draw of -8 the sum is -3, so the difference 5+8 = 13 is written.
  Lines({"#func1:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val2)", "#func2:CKadelSrchRnd(_val7, &_val3)", "#val4:_val2+_val3",
         "#val5:_val2-_val3", "#func3:CKadelSrchValMore( _val4, 0, &_val6)",
         "#func4:CKadelSrchSelSw( _val6, _val5, _val4, &_val8)", "#func5:CKadelSrchPutNoteInfo( _thisEvnt, 3, _val8)",
         "#prob:1"});
  return 1;
}

// Two joined notes get one velocity: the larger, or the front note's when it asks to keep it.
int CKadelRulPrmVelo::MakeSet50() {
  Begin(50, "VeloCombi");
  // Bit 23 of NoteInfo9 marks the second of two joined notes; others stop at the Break, so
  // _thisEvnt.Pre is read as a front note just for a marked one. SelType with 0 gives the larger
  // value, and bit 25 selects the front note's instead. Front 70 and second 90 give 90 for both,
  // or 70 for both with bit 25. Both notes are written, since either may be the one that changes.
  Lines({"#set:50", "#name:VeloCombi", "#dir:1", "#func3:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 23, &_val2)",
         "#func4:CKadelSrchBreak( _val2)", "#func8:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 25, &_val5)",
         "#evnt1:_thisEvnt.Pre", "#func1:CKadelSrchGetNoteInfo( _evnt1, 3, &_val1)",
         "#func2:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val4)", "#func6:CKadelSrchSelType( 0, _val1, _val4, &_val3)",
         "#func9:CKadelSrchSelSw( _val5, _val3, _val1, &_val6)", "#func7:CKadelSrchPutNoteInfo( _evnt1, 3, _val6)",
         "#func5:CKadelSrchPutNoteInfo( _thisEvnt, 3, _val6)", "#prob:1"});
  return 1;
}

// A chord head ending a phrase: joined to the chord before, broken towards the chord after (no
// chord, a long silence or a key jump); its velocity changes by the phrase-end amount.
int CKadelRulPrmVelo::MakeVeloPhraseEndChordFirst() {
  // One gap serves both comparisons, with the chord before and with the chord after, so a
  // neighbour is either near in key or a jump by the same measure.
  const int gap = phraseEndKeyGap;
  Begin(104, "PhraseEndWeaken");
  Lines({"#set:104", "#name:veloPhraseEndChordFirst", "#dir:0", "; the last chord of a phrase"});
  Line("#val13:%d", static_cast<int>(phraseEndAmount));
  // Only chord heads (prob 127) go on, and not when the head before already carries prob 36, the
  // mark of a long silence. sub20 gives the first and last event of a chord. The event array is
  // shared by all three chords, so it is cleared before each fill, and each mean is taken before
  // the next clear.
  Lines({"#val18:_thisEvnt.Prob127", "#func8:CKadelSrchBreak( _val18)",
         "#func2:CKadelSrchProbPre2( 127, _thisEvnt, &_evnt2, &_val16)", "#val17:_evnt2.Prob36", "#val19:1 - _val17",
         "#func13:CKadelSrchBreak( _val19)", "; the mean keys of this chord and the one before",
         "#sub20( _thisEvnt, &_evnt3, &_evnt4)", "#func3:CKadelSrchClrAllArrayEvnt()",
         "#func14:CKadelSrchPutArrayEvntAreaEvnt( _evnt3, _evnt4, &_val2)", "#func15:CKadelSrchEvaArrayEvntRng( 2, &_val4)",
         "#sub20( _evnt2, &_evnt5, &_evnt6)", "#func16:CKadelSrchClrAllArrayEvnt()",
         "#func17:CKadelSrchPutArrayEvntAreaEvnt( _evnt5, _evnt6, &_val21)",
         "#func18:CKadelSrchEvaArrayEvntRng( 2, &_val22)"});
  // The window around this chord's mean key. With a mean of 60 and a gap of 12 it runs from 48 to
  // 72.
  Line("#val5:_val4 + %d", gap);
  Line("#val6:_val4 - %d", gap);
  // _val30 lets the visit go on if the chord before lies inside the window or if there is none
  // (_val16 is 0). With the window 48 to 72, a mean of 55 before counts as joined.
  Lines({"#func4:CKadelSrchValLess( _val22, _val5, &_val7)", "#func5:CKadelSrchValMore( _val22, _val6, &_val8)",
         "#val30:(_val7 * _val8) + (1-_val16)", "#func6:CKadelSrchBreak( _val30)", "#val39:_thisEvnt.Prob36",
         "; the chord after", "#func19:CKadelSrchProbNext2( 127, _thisEvnt, &_evnt7, &_val23)",
         "#sub20( _evnt7, &_evnt8, &_evnt9)", "#func22:CKadelSrchClrAllArrayEvnt()",
         "#func23:CKadelSrchPutArrayEvntAreaEvnt( _evnt8, _evnt9, &_val28)",
         "#func24:CKadelSrchEvaArrayEvntRng( 2, &_val29)"});
  Line("#val32:_val4 + %d", gap);
  Line("#val33:_val4 - %d", gap);
  // The three reasons for a phrase end are added and limited to 0 or 1, because more than one may
  // hold: no next chord, the silence mark on this head, or a mean key outside the window. #prob
  // carries the amount itself, not a flag, which is what set 172 reads. The debug line is kept to
  // the first hit by _val12, which is 0 once an earlier note has a result of this set.
  Lines({"#func7:CKadelSrchValLess( _val29, _val32, &_val34)", "#func21:CKadelSrchValMore( _val29, _val33, &_val35)",
         "#val38:1 - (_val34 * _val35)", "#val3:(1-_val23) + _val39 + _val38", "#func1:CKadelSrchLim( _val3, 0, 1, &_val10)",
         "#func9:CKadelSrchBreak( _val10)", "#prob:_val13", "#func10:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val15)",
         "#val14:_val15 + _val13", "#func11:CKadelSrchPutNoteInfo( _thisEvnt, 3, _val14)",
         "#func25:CKadelSrchProbWrkPre2( 104, _thisEvnt, &_evnt1, &_val11)", "#val12:1 - _val11",
         "#exp1:_val12:CKadelExpDebug_i2( 1{_thisEvnt}, \"***\x82\xB1\x82\xB1\x82\xA9\x82\xE7veloPhraseEndChordFirst_***\", 104)"});
  return 1;
}

// The other notes of a phrase-end chord follow their head.
int CKadelRulPrmVelo::MakeVeloPhraseEndNotFirst() {
  // Must run after set 104. The head's change is taken from _evnt2.Prob104, where _evnt2 is the
  // nearest head before the note: with -10 on the head, the chord's other notes also drop by 10.
  // If the head was not changed, _val8 is 0 and the velocity is written back as it was.
  Begin(172, "veloPhraseEndNotFirst");
  Lines({"#set:172", "#name:veloPhraseEndNotFirst", "#dir:0", "; the rest of a phrase-end chord",
         "#val6:_thisEvnt.Prob127", "#val3:1 - _val6", "#func1:CKadelSrchBreak( _val3)",
         "#func5:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt2, &_val7)", "#val8:_evnt2.Prob104", "#prob:_val8",
         "#func2:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val5)", "#val4:_val5 + _val8",
         "#func3:CKadelSrchPutNoteInfo( _thisEvnt, 3, _val4)",
         "#func4:CKadelSrchProbWrkPre2( 172, _thisEvnt, &_evnt1, &_val1)", "#val2:1 - _val1",
         "#exp1:_val2:CKadelExpDebug_i2( 1{_thisEvnt}, \"***\x82\xB1\x82\xB1\x82\xA9\x82\xE7veloPhraseEndNotFirst_***\", 172)"});
  return 1;
}

// The top of a harmony: a fixed change and the processed mark (NoteInfo9 bit 10), unless the
// chord is a cut/alternate stroke's.
int CKadelRulPrmVelo::MakeVeloHarmoTop() {
  Begin(130, "VeloHarmoTop");
  Lines({"#set:130", "#name:veloHarmoTop", "#dir:0", "; the top note of a harmony", "#val14:_thisEvnt.Prob22"});
  Line("#val4:%d", static_cast<int>(harmoTopAmount));
  // _val5 and _val6 weigh the cases of a top note above or below the previous one. Both are
  // written as 0, so _val10 comes down to harmoTopAmount whichever way the melody moves.
  Line("#val5:%d", 0);
  Line("#val6:%d", 0);
  // The cut/alternate stroke is tested twice because its mark, prob 146, sits on the chord head. A
  // head tests its own mark. Another note tests that of the head before it, and the factor
  // (1-_val13) turns this second test off for a head, which would otherwise be stopped by the
  // chord before. #prob gives the change to set 159, which looks for notes where it is 0.
  Lines({"#val15:_val14 * 2.00", "#val1:_thisEvnt.Prob166", "#val23:_thisEvnt.Prob175", "#val24:_val1 + _val23",
         "#func1:CKadelSrchBreak( _val24)", "; not in a cut/alternate stroke", "#val13:_thisEvnt.Prob127",
         "#val18:_thisEvnt.Prob146", "#val19:1 - (_val13*_val18)", "#func9:CKadelSrchBreak( _val19)",
         "#func10:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt3, &_val20)", "#val21:_evnt3.Prob146",
         "#val22:1 - ((1-_val13)*_val21)", "#func11:CKadelSrchBreak( _val22)",
         "#func5:CKadelSrchProbWrkPre2( 166, _thisEvnt, &_evnt1, &_val17)",
         "#func6:CKadelSrchKeyMore( _thisEvnt, _evnt1.Key, &_val8)", "#func7:CKadelSrchKeyLess( _thisEvnt, _evnt1.Key, &_val9)",
         "#sub10( _evnt1, _thisEvnt, _val15, &_val16)", "#val7:_val17 * _val16",
         "#func2:CKadelSrchPutNoteInfoBit( _thisEvnt, 9, 10, 1)",
         "#val10:_val4 + (_val5*_val8*_val7) + (_val6*_val9*_val7)", "#func3:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val2)",
         "#val3:_val2 + _val10", "#func4:CKadelSrchPutNoteInfo( _thisEvnt, 3, _val3)", "#prob:_val10",
         "#func8:CKadelSrchProbWrkPre2( 130, _thisEvnt, &_evnt2, &_val11)", "#val12:1 - _val11",
         "#exp1:_val12:CKadelExpDebug_i2( 1{_thisEvnt}, \"***\x82\xB1\x82\xB1\x82\xA9\x82\xE7HarmoTop_***\", 130)"});
  return 1;
}

// The stress sets: a change scaled by the stress page, truncated toward zero.
int CKadelRulPrmVelo::Stressed(int16_t amount) const { return zep::kadel::prm::Scaled(amount, StressRatio()); }

// The first (40) or second (41) strong beat and the syncopations onto it; a chord's other notes
// follow their head. Exclusion 1 is kept in NoteInfo9 bit 1.
// Sets 60 and 61 read the grid-cell analysis (65, 66, 67, 64) in place of the beat one (27, 21,
// 30, 23).
void CKadelRulPrmVelo::StrongBeat(int number, const char* name, int16_t beat, int16_t amount) {
  // The sets differ only in which earlier analysis they read; the logic and the exclusion bit are
  // the same. Since they share bit 1, a note taken by set 40 or 41 is passed over by 60 and 61,
  // and the other way round.
  const bool grid = number == 60 || number == 61;
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  // A note whose bit 1 is already set stops at once. The first matching set wins, and the amounts
  // of two strong beats never add up on one note.
  Lines({"#dir:0", "#exv:1", "; the notes of a strong beat, and the syncopations onto it",
         "#func5:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 1, &_val9)", "#val10:1 - _val9", "#func6:CKadelSrchBreak( _val10)",
         "#val12:_thisEvnt.Prob22"});
  Line("#val16:%d", syncoWhenNextEmpty);
  Line("#val11:%d", beat);
  Line("#val20:%d", notOnlyFirstInBeat);
  Line("#val21:%d", Stressed(amount));
  Lines({"#val1:_thisEvnt.Prob127"});
  Line("#val17:_thisEvnt.Prob%d", grid ? 65 : 27);
  Line("#val14:_thisEvnt.Prob%d", grid ? 66 : 21);
  Line("#val13:_thisEvnt.Prob%d", grid ? 67 : 30);
  // _val18 is met by a head on the wanted beat, or by a syncopation onto it. The syncopation also
  // needs _val17, unless syncoWhenNextEmpty is 1, which makes the bracket 1 whatever _val17 is.
  Lines({"#func8:CKadelSrchValCmp( _val13, _val11, 0, &_val2)", "#func9:CKadelSrchValCmp( _val14, _val11, 0, &_val3)",
         "#func10:CKadelSrchValMore( _val14, 0, &_val19)", "#val18:_val2 + (_val3*(_val16+((1-_val16)*_val17)))"});
  // The mark for a head that is not the first in its beat, which notOnlyFirstInBeat can override.
  Line("#val22:_thisEvnt.Prob%d", grid ? 64 : 23);
  // Stops a later head in the beat when the amount is a raise: 1 - 1*1*1 = 0. The visit goes on if
  // notOnlyFirstInBeat is set, if the head is a valid syncopation, or if the amount is not
  // positive, so a lowering reaches the later heads too.
  Lines({"#func12:CKadelSrchValMore( _val21, 0, &_val24)",
         "#val23:1 - (_val1*_val22*_val24) + _val20 + (_val3*(_val16+((1-_val16)*_val17)))", "#func11:CKadelSrchBreak( _val23)",
         "#func1:CKadelSrchProbWrkPre( 127, &_evnt1, &_val4)"});
  // The set's own number is printed in, so that a chord's other notes follow the result of this
  // very set on their head and not that of its sibling.
  Line("#val15:_evnt1.Prob%d", number);
  // A head can be both on the beat and a syncopation, which makes _val7 2, hence the limit to 1.
  // The bit and the velocity are written only where _val8 is 1; a note that does not match keeps
  // bit 1 clear and stays open to the next strong beat set or to set 42.
  Lines({"#val7:(_val1*_val18) + ((1-_val1)*_val15)", "#func2:CKadelSrchLim( _val7, 0, 1, &_val8)",
         "#func7:CKadelSrchPutNoteInfoBitType( _val8, _thisEvnt, 9, 1, 1)", "#prob:exv1:_val8",
         "#func3:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val6)", "#val5:_val6 + _val21",
         "#func4:CKadelSrchPutNoteInfoType( _val8, _thisEvnt, 3, _val5)"});
}

// Every note the sets before left (exclusion `bit`): the change.
void CKadelRulPrmVelo::OtherNotes(int number, const char* name, int bit, int16_t amount) {
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  Lines({"; every note the sets before left", "#dir:0"});
  Line("#exv:%d", bit);
  // The same bit is tested, set and named in #prob, so a note is changed once per exclusion group.
  // This set takes whatever is still unmarked and must therefore come after the selective sets of
  // its group; run first, it would leave them no note.
  Line("#func50:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, %d, &_val101)", bit);
  Lines({"#val102:1 - _val101", "#func51:CKadelSrchBreak( _val102)"});
  Line("#func53:CKadelSrchPutNoteInfoBit( _thisEvnt, 9, %d, 1)", bit);
  Line("#prob:exv%d:1", bit);
  Lines({"#func1:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val2)"});
  // The amount is scaled and truncated here, before it is printed, so the rule adds a whole
  // number.
  Line("#val1:_val2 + %d", Stressed(amount));
  Lines({"#func2:CKadelSrchPutNoteInfoType( 1, _thisEvnt, 3, _val1)"});
}

// Chord heads on the beat (43, with the syncopations onto one) or first in its second half (49).
// Sets 62 and 63 read the grid-cell analysis (68, 66, 65; 71) in place of the beat one (28, 21,
// 27; 29).
void CKadelRulPrmVelo::OnOffBeat(int number, const char* name, int16_t amount) {
  // Two separate choices: on picks the form of the condition, grid picks the analysis that feeds
  // it. All four sets share bit 2, which is independent of bit 1, so a note may get a strong beat
  // change and one of these as well.
  const bool on = number == 43 || number == 62, grid = number == 62 || number == 63;
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  Lines({"#dir:0", "#exv:2", on ? "; chord heads on the beat" : "; chord heads off the beat",
         "#func5:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 2, &_val9)", "#val10:1 - _val9", "#func6:CKadelSrchBreak( _val10)"});
  if (on) {
    Line("#val21:%d", onBeatSyncoWhenNextEmpty);
    Lines({"#val1:_thisEvnt.Prob127"});
    Line("#val17:_thisEvnt.Prob%d", grid ? 68 : 28);
    Line("#val2:_thisEvnt.Prob%d", grid ? 66 : 21);
    Line("#val3:_thisEvnt.Prob%d", grid ? 65 : 27);
    // _val2 is used as it stands, not compared with a beat: a syncopation onto beat 3 gives 3, and
    // the limit of _val7 further down brings this back to 1.
    Lines({"#val11:_val2*(_val21 + ((1-_val21)*_val3))", "#func1:CKadelSrchProbWrkPre( 127, &_evnt1, &_val4)"});
    Line("#val20:_evnt1.Prob%d", number);
    Lines({"#val7:(_val1*(_val17+_val11)) + ((1-_val1)*_val20)"});
  } else {
    // There is no syncopation term off the beat; the head's own mark is the whole condition, and
    // the other notes follow the head.
    Lines({"#val1:_thisEvnt.Prob127"});
    Line("#val17:_thisEvnt.Prob%d", grid ? 71 : 29);
    Lines({"#func1:CKadelSrchProbWrkPre( 127, &_evnt1, &_val4)"});
    Line("#val20:_evnt1.Prob%d", number);
    Lines({"#val7:(_val1*_val17) + ((1-_val1)*_val20)"});
  }
  // Here Break ends the visit before the bit is set, so the later puts need no switch. Notes that
  // do not match stay unmarked for set 44 or for the other set of the pair.
  Lines({"#func2:CKadelSrchLim( _val7, 0, 1, &_val8)", "#func8:CKadelSrchBreak( _val8)",
         "#func7:CKadelSrchPutNoteInfoBit( _thisEvnt, 9, 2, 1)", on ? "#prob:exv2:_val8" : "#prob:exv2:1",
         "#func3:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val6)"});
  Line("#val5:_val6 + %d", Stressed(amount));
  Lines({"#func4:CKadelSrchPutNoteInfo( _thisEvnt, 3, _val5)"});
}

// Has to run before set 42, which takes all notes that still have bit 1 clear. If both strong beat
// numbers are the same, whichever of 40 and 41 runs first takes the notes.
int CKadelRulPrmVelo::MakeStresBeat1() {
  StrongBeat(40, "StresBeat1", strongBeat1Number, strongBeat1Amount);
  return 1;
}
int CKadelRulPrmVelo::MakeStresBeat2() {
  StrongBeat(41, "StresBeat2", strongBeat2Number, strongBeat2Amount);
  return 1;
}
int CKadelRulPrmVelo::MakeOffStresBeat() {
  OtherNotes(42, "OffStresBeat", 1, otherBeatAmount);
  return 1;
}
// Closes the bit 2 group: it reaches the notes that sets 43 and 49 left, so it has to follow both.
int CKadelRulPrmVelo::MakeOffStresTick() {
  OtherNotes(44, "OffStresTick", 2, offTickAmount);
  return 1;
}
int CKadelRulPrmVelo::MakeStresOnBeat() {
  OnOffBeat(43, "StresOnBeat", onBeatAmount);
  return 1;
}
int CKadelRulPrmVelo::MakeStresOffBeat() {
  OnOffBeat(49, "StresOffBeat", offBeatAmount);
  return 1;
}
// Shares beat number and amount with set 40, so a change to these fields moves both the beat and
// the grid form. The same holds for 61 with 41, 62 with 43 and 63 with 49.
int CKadelRulPrmVelo::MakeSet60() {
  StrongBeat(60, "StresGrpTime1", strongBeat1Number, strongBeat1Amount);
  return 1;
}
int CKadelRulPrmVelo::MakeSet61() {
  StrongBeat(61, "StresGrpTime2", strongBeat2Number, strongBeat2Amount);
  return 1;
}
int CKadelRulPrmVelo::MakeSet62() {
  OnOffBeat(62, "StresOnGrpTime", onBeatAmount);
  return 1;
}
int CKadelRulPrmVelo::MakeSet63() {
  OnOffBeat(63, "StresOffGrpTime", offBeatAmount);
  return 1;
}

// A fixed extra stress on raised notes that carry a bend, a joined second half or a slide.
int CKadelRulPrmVelo::MakeOnStresKadel() {
  Begin(46, "OnStresKadel");
  // SelType with 0 gives the larger of two values, which on bits works as an or: one of bits 24,
  // 23 and 11 is enough to pass the Break. The change is the fixed 4 of _val1, so 80 becomes 84,
  // and the stress ratio does not touch it.
  Lines({"#set:46", "#name:OnStresKadel", "; raised notes with a bend, a joined second half or a slide", "#dir:1",
         "#val1:4", "#func1:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val4)", "#func3:CKadelSrchVeloLess( _thisEvnt, _val4, &_val8)",
         "#func4:CKadelSrchBreak( _val8)", "#func7:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 24, &_val6)",
         "#func8:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 23, &_val7)", "#func5:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 11, &_val9)",
         "#func9:CKadelSrchSelType( 0, _val6, _val7, &_val5)", "#func6:CKadelSrchSelType( 0, _val5, _val9, &_val10)",
         "#func10:CKadelSrchBreak( _val10)", "#prob:_val1", "#val3:_val4 + _val1",
         "#func2:CKadelSrchPutNoteInfo( _thisEvnt, 3, _val3)"});
  return 1;
}

// The beat a chord head syncopates onto. It calls subroutine 18, which no group writes: the set
// stands in no rule text the document assembles.
int CKadelRulPrmVelo::MakeSyncoStresBeatChordFirst() {
  Begin(48, "SyncoStresBeatChordFirst");
  Lines({"#set:48", "#name:SyncoStresBeatChordFirst", "#dir:0", "#val12:_thisEvnt.Prob127", "#func4:CKadelSrchBreak( _val12)",
         "#sub18( _thisEvnt, 1, &_val14)"});
  Line("#val7:_val14 * %5.2lf", Beat().onBeatTolerance);
  Line("#val8:%d", syncoWhenNextEmpty);
  Lines({"#func1:CKadelSrchGetNoteInfo( _thisEvnt, 0, &_val2)", "#val1:_val2 + _val7",
         "#func3:CKadelSrchMstrMeter( _val2, &_val3, &_val4)", "#func2:CKadelSrchPow( 2, _val4, &_val5)", "#val6:1920 / _val5",
         "#val15:_val2 + _val6", "#func6:CKadelSrchTimeToMeas( _val15, &_str2)", "#func7:CKadelSrchMeasToBeat( str2, &_val16)",
         "#val9:_thisEvnt.Prob25", "#val10:_thisEvnt.Prob52", "#func5:CKadelSrchSelSw( _val8, _val10, _val9, &_val11)",
         "#val13:_val16 * _val11", "#prob:_val13"});
  return 1;
}

// A set of no lines.
int CKadelRulPrmVelo::MakeNone() {
  Begin(47, "none");
  return 1;
}

// The mean velocity of the part, on its first note (visited last): globals 6 and 7 count and sum.
int CKadelRulPrmVelo::MakeSet108() {
  Begin(108, "getVeloMaxMin");
  // On the first visit there is no next note, so _val2 is 1 and count and sum start from 0,
  // whatever globals 6 and 7 held. Every visit stores them before the Break, which lets only the
  // note without a predecessor go on to the mean. For 60, 70 and 80 that is 210/3 = 70. The count
  // is at least 1 at the division, since the note itself has been added.
  Lines({"#set:108", "#name:getVeloMaxMin", "#dir:1", "; the mean velocity, on the first note",
         "#func1:CKadelSrchIsWrkNext( _thisEvnt, &_val1)", "#val2:1 - _val1", "#func2:CKadelSrchGetGlobal( 6, &_val11)",
         "#func3:CKadelSrchGetGlobal( 7, &_val12)", "#func4:CKadelSrchSelSw( _val2, _val11, 0, &_val4)",
         "#func5:CKadelSrchSelSw( _val2, _val12, 0, &_val5)", "#val6:_val4 + 1",
         "#func6:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val3)", "#val7:_val5 + _val3", "#func7:CKadelSrchPutGlobal( 6, _val6)",
         "#func8:CKadelSrchPutGlobal( 7, _val7)", "#func9:CKadelSrchIsWrkPre( _thisEvnt, &_val8)", "#val9:1 - _val8",
         "#func10:CKadelSrchBreak( _val9)", "#val10:_val7 / _val6", "#prob:_val10"});
  return 1;
}

// Every note takes the mean velocity.
int CKadelRulPrmVelo::MakeSet109() {
  Begin(109, "setVeloMean");
  // The mean is not in a global but in the result of set 108 on the first note, so that set must
  // have run over the same notes before.
  Lines({"#set:109", "#name:setVeloMean", "#dir:0", "; every velocity the mean", "#func1:CKadelSrchWrkFirstEvnt( &_evnt1)",
         "#val1:_evnt1.Prob108", "#prob:1", "#func2:CKadelSrchPutNoteInfo( _thisEvnt, 3, _val1)"});
  return 1;
}

// A straight change from the start value at the first note to the end value at the last.
int CKadelRulPrmVelo::MakeSet129() {
  Begin(129, "CreArea");
  Lines({"#set:129", "#name:CreArea", "; a crescendo or diminuendo over the notes' range", "#dir:1"});
  Line("#val3:%d", static_cast<int>(creAreaStart));
  Line("#val4:%d", static_cast<int>(creAreaEnd));
  // With one note, or one chord struck together, the span is 0; _val6 then becomes 1, which keeps
  // the division valid, and the notes get the start value. Otherwise _val5 runs from 0 to 1 by
  // time, not by note count. From -10 to 20, a note halfway gets -10*0.5 + 20*0.5 = 5.
  Lines({"#func3:CKadelSrchWrkFirstEvnt( &_evnt1)", "#func4:CKadelSrchWrkLastEvnt( &_evnt2)",
         "#val1:_evnt2.Time - _evnt1.Time", "#func1:CKadelSrchValMore( _val1, 0, &_val2)",
         "#func2:CKadelSrchSelSw( _val2, 1, _val1, &_val6)", "#val5:(_thisEvnt.Time - _evnt1.Time) / _val6",
         "#val9:_val3*(1-_val5) + (_val4*_val5)", "#prob:1", "#func8:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val19)",
         "#val20:_val19 + _val9", "#func9:CKadelSrchPutNoteInfo( _thisEvnt, 3, _val20)"});
  return 1;
}

// A chord's change by its half-grid position in the measure, from a pattern of twelve that
// repeats between its first and last position; syncopations on request. Other notes follow.
int CKadelRulPrmVelo::MakeSet59() {
  // Unlike the other stress sets, this one leaves the change itself in #prob, so a chord's other
  // notes copy the head's amount from _evnt1.Prob59 and do not look up the pattern again.
  Begin(59, "veloMeas");
  Lines({"#set:59", "#name:StresMeas", "#dir:0", "; the change by the chord's place in the measure", "#exv:2",
         "#val12:_thisEvnt.Prob22"});
  Line("#val16:%d", patternSyncoWhenNextEmpty);
  Line("#val20:%d", patternNotOnlyFirst);
  Line("#val48:%d", patternFirst);
  Line("#val49:%d", patternEnd);
  // Pattern places 1 to 12 go to _val26 to _val37, which the sums below address by these fixed
  // numbers. _val25, just before them, holds the change for chords that match no place.
  for (int p = 1; p <= 12; ++p) Line("#val%d:%d", 25 + p, Stressed(patternAmounts[p - 1]));
  Line("#val25:%d", Stressed(patternOtherAmount));
  // Positions up to patternEnd are used as they are; later ones wrap into patternFirst to
  // patternEnd. With 1 and 8, position 11 gives 11-8-1 = 2, 2 mod 8 = 2, and 2+1 = 3. With 5 and
  // 8, places 1 to 4 are used once and 9 goes back to 5. patternEnd must not be below
  // patternFirst, or the modulus _val74 is no longer positive.
  Lines({"#val1:_thisEvnt.Prob127", "#val17:_thisEvnt.Prob65", "#val14:_thisEvnt.Prob66", "#val11:_thisEvnt.Prob67",
         "#val71:_thisEvnt.Prob68", "#val77:_thisEvnt.Prob71", "#val22:_thisEvnt.Prob64", "#val100:_thisEvnt.Prob69",
         "#val82:_thisEvnt.Prob70", "#val125:_thisEvnt.Prob73", "#val126:_thisEvnt.Prob74", "#val127:_thisEvnt.Prob75",
         "#val128:_thisEvnt.Prob76", "#val129:_thisEvnt.Prob77", "#val130:_thisEvnt.Prob78", "#val131:_thisEvnt.Prob79",
         "#func37:CKadelSrchLim( _val100, 0, 1, &_val119)", "#val120:_val129",
         "; the position folded into the pattern", "#func29:CKadelSrchValMore( _val120, _val49, &_val72)",
         "#val73:_val120 - _val49 - 1", "#val74:_val49  - _val48 + 1", "#func30:CKadelSrchRem( _val73, _val74, &_val75)",
         "#val76:_val75 + _val48", "#func31:CKadelSrchSelSw( _val72, _val120, _val76, &_val38)",
         "#func33:CKadelSrchLim( _val71, 0, 1, &_val78)", "#func34:CKadelSrchLim( _val14, 0, 1, &_val79)", "#val80:_val78",
         "#val81:((1-_val22) + (_val20*_val22))", "#func42:CKadelSrchLim( _val130, 0, 1, &_val148)",
         "#func43:CKadelSrchLim( _val128, 0, 1, &_val132)", "#val133:_val148",
         "#val134:((1-_val126) + (_val20*_val126))"});
  TwelvePositions();
  // The position a syncopation leads onto (_val128) is folded with the same bounds and the same
  // modulus _val74, so it finds the same pattern place as a chord struck there.
  Lines({"#val55:(_val41+_val51)*_val134", "#func55:CKadelSrchValCmp( _val128, 1, 0, &_val141)",
         "#func2:CKadelSrchValMore( _val128, _val49, &_val57)", "#val63:_val128 - _val49 - 1",
         "#func13:CKadelSrchRem( _val63, _val74, &_val67)", "#val95:_val67 + _val48",
         "#func14:CKadelSrchSelSw( _val57, _val128, _val95, &_val96)"});
  // The folded syncopation position against 1 to 12: call number and result of each.
  static constexpr int kSyncoFunc[12] = {16, 18, 20, 22, 24, 38, 39, 41, 56, 57, 58, 59};
  // The result numbers jump from 124 to 135 and from 140 to 142 because _val125 to _val134 and
  // _val141 are already used in this set. The call numbers likewise pass over func40 and func55. A
  // new line in this set needs numbers free of all of these.
  static constexpr int kSyncoOut[12] = {122, 123, 124, 135, 136, 137, 138, 139, 140, 142, 143, 144};
  PositionCompares("_val96", kSyncoFunc, kSyncoOut);
  // _val97 and _val98 pick the pattern amount at the syncopation's target, odd and even places
  // apart; _val145 is the amount at the chord's own place. If both apply, the larger is used and
  // not the sum: 8 and 5 give 8. With patternSyncoWhenNextEmpty 0, the chord's own amount _val55
  // counts alone. Where nothing applies, _val52 is 0 and _val25 takes over. Only a change above 0
  // sets bit 2.
  Lines({"#func40:CKadelSrchValCmp( _val14, 1, 0, &_val94)",
         "#val45:_val40+_val50+_val47+_val53+_val54+_val59+_val56+_val61+_val62+_val65+_val66+_val69",
         "#val46:_val122+_val123+_val124+_val135+_val136+_val137+_val138+_val139+_val140+_val142+_val143+_val144",
         "#val97:(_val26*_val122)+(_val28*_val124)+(_val30*_val136)+(_val32*_val138)+(_val34*_val140)+(_val36*_val143)",
         "#val98:(_val27*_val123)+(_val29*_val135)+(_val31*_val137)+(_val33*_val139)+(_val35*_val142)+(_val37*_val144)",
         "#val121:(_val97+_val98)", "#val145:(_val41+_val51)*_val133",
         "#func60:CKadelSrchSelType( 0, _val121, _val145, &_val2)", "#val7:_val45*_val46*_val133",
         "#val146:(_val2*_val7)+(((_val121*_val46)+(_val145*_val45*_val133))*(1-_val7))",
         "#val147:((1-_val16)*_val55)+(_val16*_val146)",
         "#val39:(_val45*_val134*(1-_val16)) + ((_val46+(_val45*_val133))*_val16)",
         "#func35:CKadelSrchLim( _val39, 0, 1, &_val52)", "#val18:_val40+_val50",
         "#val102:(_val18 * _val81 * (1 - _val40))", "#val21:_val47+_val53", "#val103:(_val21 * _val81 * (1 - _val47))",
         "#val43:_val54+_val59", "#val104:(_val43 * _val81 * (1 - _val54))", "#val70:_val56+_val61",
         "#val105:(_val70 * _val81 * (1 - _val56))", "#val108:_val62+_val65", "#val106:(_val108 * _val81 * (1 - _val62))",
         "#val109:_val66+_val69", "#val107:(_val109 * _val81 * (1 - _val66))",
         "#val93:(_val18*1)+(_val21*2)+(_val43*3)+(_val71*4)+(_val108*5)+(_val109*6)",
         "#val23:_val50 + _val53 + _val59 + _val61 + _val65 + _val69", "#func28:CKadelSrchValMore( _val23, 0, &_val8)",
         "#val3:(_val27*_val50) + (_val29*_val53) + (_val31*_val59) + (_val33*_val61) + (_val35*_val65) + (_val37*_val69)",
         "#val83:1 - _val52", "#val19:(_val147*_val52) + (_val25*_val83)",
         "#func1:CKadelSrchProbWrkPre( 127, &_evnt1, &_val4)", "#val15:_evnt1.Prob59",
         "#func8:CKadelSrchSelSw( _val1, _val15, _val19, &_val24)", "#func9:CKadelSrchValMore( _val24, 0, &_val42)",
         "#func7:CKadelSrchPutNoteInfoBitType( _val42, _thisEvnt, 9, 2, 1)", "#prob:_val24",
         "#func3:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val6)", "#val5:_val6 + _val24",
         "#func4:CKadelSrchPutNoteInfo( _thisEvnt, 3, _val5)",
         "#exp9:CKadelExpDebug_i2( 1{_thisEvnt}, \"\x83\x72\x81\x5B\x83\x67\x88\xCA\x92\x75\", _val38)"});
  return 1;
}

// ---- the harmony's balance: inner and lowest notes that move in short notes, the lowest note,
// and the notes no harmony set changed, which move against the others' mean change.

namespace {

// The lines that end the visit inside a chord the cut/alternate stroke processed.
constexpr const char* kNotCutAlt131[] = {
    "#val18:_thisEvnt.Prob127", "#val19:_thisEvnt.Prob146", "#val20:1 - (_val18*_val19)", "#func11:CKadelSrchBreak( _val20)",
    "#func12:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt2, &_val21)", "#val22:_evnt2.Prob146",
    "#val23:1 - ((1-_val18)*_val22)", "#func13:CKadelSrchBreak( _val23)"};

}  // namespace

// The beat parameters may be absent, and 0.04 stands in for their tolerance then. Callers multiply
// it by prob 22: at 480 this gives 19.2 ticks.
double CKadelRulPrmVelo::ChordJudgeRate() const { return GetBeatPrm() ? GetBeatPrm()->chordTolerance : 0.04; }

// The change comes in two steps that add up. A note below _val7*harmoMeloFactor8 gets stage 2, and
// one below _val7*harmoMeloFactor10 gets stage 3 as well. With a mean duration of 400 and factors
// 0.8 and 0.5 the limits are 320 and 200: a note of 250 gets the first change, one of 150 gets
// both.
int CKadelRulPrmVelo::MakeSet131() {
  Begin(131, "VeloHarmoMelo");
  const double ratio = HarmonyRatio();
  Lines({"#set:131", "#name:veloHarmoMelo", "#dir:0", "; inner harmony notes moving in short notes",
         "#val4:_thisEvnt.Prob22"});
  // The time window within which notes count as one harmony when the array is filled for the mean
  // duration.
  Line("#val5:_val4 * %5.2lf", ChordJudgeRate());
  Line("#val12:%d", 0);
  Line("#val13:%d", zep::kadel::prm::Scaled(harmoMeloStage2, ratio));
  Line("#val14:%d", zep::kadel::prm::Scaled(harmoMeloStage3, ratio));
  Lines({"#val1:_thisEvnt.Prob171", "#val24:_thisEvnt.Prob175", "#val25:1 - ((1-_val1)*(1-_val24))",
         "#func1:CKadelSrchBreak( _val25)", "; not in a cut/alternate stroke"});
  // These lines bring _val18 to _val23 and func11 to func13, numbers not otherwise used in this
  // set. The sets below make the same test under other numbers, so the table cannot be put into
  // them as it stands.
  for (const char* line : kNotCutAlt131) Lines({line});
  // The array is cleared first so that the mean covers this harmony alone and not notes left by an
  // earlier fill.
  Lines({"; the harmony's mean duration", "#func5:CKadelSrchClrAllArrayEvnt()",
         "#func6:CKadelSrchPutArrayEvntHarmo( _thisEvnt, _val5, &_val6)", "#func7:CKadelSrchEvaArrayEvntRng( 5, &_val7)"});
  Line("#val8:_val7 * %5.2lf", harmoMeloFactor8);
  Line("#func8:CKadelSrchNoteInfoValLess( _thisEvnt, 1, _val8, &_val9)");
  Line("#val10:_val7 * %5.2lf", harmoMeloFactor10);
  // Bit 10 is set even when the note is in neither step and _val3 is 0. Set 159 looks at the #prob
  // value and not at the bit, so such a note still counts as unchanged there.
  Lines({"#func10:CKadelSrchNoteInfoValLess( _thisEvnt, 1, _val10, &_val11)",
         "#func2:CKadelSrchPutNoteInfoBit( _thisEvnt, 9, 10, 1)", "#func3:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val2)",
         "#val3:_val12 + (_val13*_val9) + (_val14*_val11)", "#val17:_val2 + _val3",
         "#func4:CKadelSrchPutNoteInfo( _thisEvnt, 3, _val17)", "#prob:_val3",
         "#func9:CKadelSrchProbWrkPre2( 131, _thisEvnt, &_evnt1, &_val15)", "#val16:1 - _val15",
         "#exp1:_val16:CKadelExpDebug_i2( 1{_thisEvnt}, \"***\x82\xB1\x82\xB1\x82\xA9\x82\xE7HarmoMelo_***\", 131)"});
  return 1;
}

// The lowest note gets its fixed change whatever its duration. Set 158 adds its own change on top
// when that note is also short, and set 159 reads both results, so it has to run after them.
int CKadelRulPrmVelo::MakeSet142() {
  Begin(142, "VeloHarmoBase");
  Lines({"#set:142", "#name:veloHarmoBase", "#dir:0", "; the lowest note of a harmony"});
  Line("#val6:%d", static_cast<int>(harmoBaseAmount));
  // Either of the two lowest-note marks is enough. The following pair of Breaks then tests the
  // stroke mark on the note itself if it is a head, and on the head before it if it is not.
  Lines({"#val1:_thisEvnt.Prob167", "#val13:_thisEvnt.Prob176", "#val14:_val1 + _val13", "#func1:CKadelSrchBreak( _val14)",
         "; not in a cut/alternate stroke", "#val4:_thisEvnt.Prob127", "#val5:_thisEvnt.Prob146",
         "#val9:1 - (_val4*_val5)", "#func6:CKadelSrchBreak( _val9)",
         "#func7:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt2, &_val10)", "#val11:_evnt2.Prob146",
         "#val12:1 - ((1-_val4)*_val11)", "#func8:CKadelSrchBreak( _val12)",
         "#func2:CKadelSrchPutNoteInfoBit( _thisEvnt, 9, 10, 1)", "#func3:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val2)",
         "#val3:_val2 + _val6", "#func4:CKadelSrchPutNoteInfo( _thisEvnt, 3, _val3)", "#prob:_val6",
         "#func5:CKadelSrchProbWrkPre2( 142, _thisEvnt, &_evnt1, &_val7)", "#val8:1 - _val7",
         "#exp1:_val8:CKadelExpDebug_i2( 1{_thisEvnt}, \"***\x82\xB1\x82\xB1\x82\xDC\x82\xC5HarmoBase_***\", 142)"});
  return 1;
}

// The lowest note's form of set 131: the same mean duration and the same two steps that add up,
// but with its own amounts and factors. #prob holds the sum, which sets 159 and 165 read.
int CKadelRulPrmVelo::MakeSet158() {
  Begin(158, "VeloHarmoBaseMelo");
  const double ratio = HarmonyRatio();
  Lines({"#set:158", "#name:veloHarmoBaseMelo", "#dir:0", "; the lowest harmony note moving in short notes",
         "#val4:_thisEvnt.Prob22"});
  Line("#val5:_val4 * %5.2lf", ChordJudgeRate());
  Line("#val13:%d", zep::kadel::prm::Scaled(baseMeloStage1, ratio));
  Line("#val14:%d", zep::kadel::prm::Scaled(baseMeloStage2, ratio));
  Lines({"#val1:_thisEvnt.Prob167", "#val23:_thisEvnt.Prob176", "#func1:CKadelSrchBreak( _val1)",
         "; not in a cut/alternate stroke", "#val12:_thisEvnt.Prob127", "#val18:_thisEvnt.Prob146",
         "#val19:1 - (_val12*_val18)", "#func11:CKadelSrchBreak( _val19)",
         "#func12:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt2, &_val20)", "#val21:_evnt2.Prob146",
         "#val22:1 - ((1-_val12)*_val21)", "#func13:CKadelSrchBreak( _val22)", "; the harmony's mean duration",
         "#func5:CKadelSrchClrAllArrayEvnt()", "#func6:CKadelSrchPutArrayEvntHarmo( _thisEvnt, _val5, &_val6)",
         "#func7:CKadelSrchEvaArrayEvntRng( 5, &_val7)"});
  Line("#val8:_val7 * %5.2lf", baseMeloFactor8);
  Line("#func8:CKadelSrchNoteInfoValLess( _thisEvnt, 1, _val8, &_val9)");
  Line("#val10:_val7 * %5.2lf", baseMeloFactor10);
  // Both comparisons are made against the mean of the whole harmony, the note itself included, so
  // in a harmony of equal durations no factor up to 1 makes a note short.
  Lines({"#func10:CKadelSrchNoteInfoValLess( _thisEvnt, 1, _val10, &_val11)",
         "#func2:CKadelSrchPutNoteInfoBit( _thisEvnt, 9, 10, 1)", "#func3:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val2)",
         "#val3:(_val13*_val9) + (_val14*_val11)", "#val17:_val2 + _val3",
         "#func4:CKadelSrchPutNoteInfo( _thisEvnt, 3, _val17)", "#prob:_val3",
         "#func9:CKadelSrchProbWrkPre2( 158, _thisEvnt, &_evnt1, &_val15)", "#val16:1 - _val15",
         "#exp1:_val16:CKadelExpDebug_i2( 1{_thisEvnt}, \"***\x82\xB1\x82\xB1\x82\xA9\x82\xE7HarmoBaseMelo_***\", 158)"});
  return 1;
}

int CKadelRulPrmVelo::MakeSet165() {
  Begin(165, "contHarmoBaseMelo");
  // The gap _val18 is this note's start minus the start and the duration of the previous note with
  // a set 158 result. With prob 22 at 480 the limit is 158.4: a note at 480 after one at 0 lasting
  // 400 leaves 80 and counts as joined. In the debug text the literal is split after \xE7 because
  // the next letter, c, is a hex digit and would otherwise be read as part of the escape.
  Lines({"#set:165", "#name:contHarmoBaseMelo", "#dir:0", "; set 158's change carried along lowest notes without gaps",
         "#val22:_thisEvnt.Prob22", "#val19:_val22 * 0.33", "#val1:_thisEvnt.Prob167", "#func1:CKadelSrchBreak( _val1)",
         "#val23:_thisEvnt.Prob158", "#func14:CKadelSrchBreak( _val23)", "; not in a cut/alternate stroke",
         "#val6:_thisEvnt.Prob127", "#val9:_thisEvnt.Prob146", "#val10:1 - (_val6*_val9)", "#func6:CKadelSrchBreak( _val10)",
         "#func7:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt2, &_val11)", "#val12:_evnt2.Prob146",
         "#val13:1 - ((1-_val6)*_val12)", "#func8:CKadelSrchBreak( _val13)",
         "#func9:CKadelSrchProbWrkPre2( 158, _thisEvnt, &_evnt3, &_val14)",
         "#func10:CKadelSrchGetNoteInfo( _thisEvnt, 0, &_val15)", "#func11:CKadelSrchGetNoteInfo( _evnt3, 0, &_val16)",
         "#func12:CKadelSrchGetNoteInfo( _evnt3, 1, &_val17)", "#val18:_val15 - _val16 - _val17",
         "#func13:CKadelSrchValLess( _val18, _val19, &_val20)", "#val21:_val14 * _val20", "#val4:_evnt3.Prob158",
         "#func2:CKadelSrchPutNoteInfoBit( _thisEvnt, 9, 10, 1)", "#func3:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val2)",
         "#val3:_val4 * _val21", "#val5:_val2 + _val3", "#func4:CKadelSrchPutNoteInfo( _thisEvnt, 3, _val5)",
         "#prob:_val3", "#func5:CKadelSrchProbWrkPre2( 165, _thisEvnt, &_evnt1, &_val7)", "#val8:1 - _val7",
         "#exp1:_val8:CKadelExpDebug_i2( 1{_thisEvnt}, \"***\x82\xB1\x82\xB1\x82\xA9\x82\xE7" "contHarmoBaseMelo_***\", 165)"});
  return 1;
}

// Moves the untouched notes against the raised ones, so the harmony's balance shifts without its
// level rising as much. It reads the results of sets 130, 131, 142 and 158 and must run after all
// four.
int CKadelRulPrmVelo::MakeSet159() {
  Begin(159, "veloHarmoBalance");
  Lines({"#set:159", "#name:veloHarmoBalance", "#dir:0", "; a harmony note no other harmony set changed",
         "#val12:_thisEvnt.Prob22"});
  Line("#val13:_val12 * %5.2lf", ChordJudgeRate());
  // A note counts as untouched when all four results are exactly 0; one nonzero result makes the
  // product _val7 0 and ends the visit.
  Lines({"; not in a cut/alternate stroke", "#val31:_thisEvnt.Prob127", "#val32:_thisEvnt.Prob146",
         "#val33:1 - (_val31*_val32)", "#func27:CKadelSrchBreak( _val33)",
         "#func28:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt6, &_val34)", "#val35:_evnt6.Prob146",
         "#val36:1 - ((1-_val31)*_val35)", "#func29:CKadelSrchBreak( _val36)", "; untouched by sets 130, 131, 142, 158",
         "#val1:_thisEvnt.Prob130", "#val4:_thisEvnt.Prob131", "#val5:_thisEvnt.Prob142", "#val6:_thisEvnt.Prob158",
         "#func5:CKadelSrchValCmp( _val1, 0, 0, &_val8)", "#func6:CKadelSrchValCmp( _val4, 0, 0, &_val10)",
         "#func7:CKadelSrchValCmp( _val5, 0, 0, &_val17)", "#func8:CKadelSrchValCmp( _val6, 0, 0, &_val18)",
         "#val7:_val8 * _val10 * _val17 * _val18", "#func1:CKadelSrchBreak( _val7)", "; the changed notes of the harmony"});
  // Per set: its harmony notes with a positive result, their count and the first one's change.
  struct Term {
    int set;
    const char *clear, *put, *remove, *get, *value, *more;
  };
  // Each row has its own call, event and value numbers, because all four blocks end up in one set
  // and the sums below read every result by number. The numbers also have to stay clear of those
  // used in the rest of the set.
  static constexpr Term kTerms[] = {
      {130, "#func10", "#func11:CKadelSrchPutArrayEvntHarmo( _thisEvnt, _val13, &_val11)",
       "#func21:CKadelSrchRmvArrayEvntProb( 0, 130, &_val3)", "#func22:CKadelSrchGetArrayEvnt( 0, &_evnt2)",
       "#val26:_evnt2.Prob130", "#func30:CKadelSrchValMore( _val26, 0, &_val37)"},
      {131, "#func13", "#func14:CKadelSrchPutArrayEvntHarmo( _thisEvnt, _val13, &_val14)",
       "#func12:CKadelSrchRmvArrayEvntProb( 0, 131, &_val9)", "#func23:CKadelSrchGetArrayEvnt( 0, &_evnt3)",
       "#val27:_evnt3.Prob131", "#func31:CKadelSrchValMore( _val27, 0, &_val38)"},
      {142, "#func16", "#func17:CKadelSrchPutArrayEvntHarmo( _thisEvnt, _val13, &_val22)",
       "#func15:CKadelSrchRmvArrayEvntProb( 0, 142, &_val21)", "#func24:CKadelSrchGetArrayEvnt( 0, &_evnt4)",
       "#val28:_evnt4.Prob142", "#func32:CKadelSrchValMore( _val28, 0, &_val39)"},
      {158, "#func19", "#func20:CKadelSrchPutArrayEvntHarmo( _thisEvnt, _val13, &_val25)",
       "#func18:CKadelSrchRmvArrayEvntProb( 0, 158, &_val24)", "#func25:CKadelSrchGetArrayEvnt( 0, &_evnt5)",
       "#val29:_evnt5.Prob158", "#func33:CKadelSrchValMore( _val29, 0, &_val40)"}};
  // The blocks share one event array, so each clears it, fills it with the whole harmony and
  // strips it down to its set's notes. The count and the first event have to be taken before the
  // next block clears the array.
  for (const Term& t : kTerms) {
    Line("%s:CKadelSrchClrAllArrayEvnt()", t.clear);
    Lines({t.put, t.remove, t.get, t.value, t.more});
  }
  // A mean weighted by count: one top note raised by 10 and one lowest note raised by 4 give 14/2
  // = 7, so the untouched note loses 7 and #prob is -7. The Break on _val30 comes before the
  // division, so a harmony with no raised note ends here and is never divided by 0.
  Lines({"#val20:(_val3*_val26*_val37)+(_val9*_val27*_val38)+(_val21*_val28*_val39)+(_val24*_val29*_val40)",
         "#val30:_val3+_val9+_val21+_val24", "#func26:CKadelSrchBreak( _val30)", "#val23:_val20 / _val30",
         "#func2:CKadelSrchPutNoteInfoBit( _thisEvnt, 9, 10, 1)", "#func3:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val2)",
         "#val19:_val2 - _val23", "#func4:CKadelSrchPutNoteInfo( _thisEvnt, 3, _val19)", "#prob:-_val23",
         "#func9:CKadelSrchProbWrkPre2( 159, _thisEvnt, &_evnt1, &_val15)", "#val16:1 - _val15",
         "#exp1:_val16:CKadelExpDebug_i2( 1{_thisEvnt}, \"***\x82\xB1\x82\xB1\x82\xA9\x82\xE7HarmoBalance_***\", 159)"});
  return 1;
}
