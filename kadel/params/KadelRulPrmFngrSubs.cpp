// The fingering group's string and fret subroutines. Gen 0 is string 1, the highest; a fret
// position is a note's number less its open string's.
#include <cstdio>
#include <string>

#include "kadel/params/KadelRulPrmGuitar.h"

namespace {
// Subs 1, 2, 5 and 7 share this line, so in them _val1 to _val6 are taken by the open keys, string
// 0 in _val1, and sub 8 must keep its output order.
const char* const kOpenGens = "#sub8( &_val1, &_val2, &_val3, &_val4, &_val5, &_val6 )";
}  // namespace

bool CKadelRulPrmFngr::BuildSub(int number) {
  switch (number) {
    case 1: MakeSub1(); return true;
    case 2: MakeSub2(); return true;
    case 3: MakeSub3(); return true;
    case 4: MakeSub4(); return true;
    case 5: MakeSub5(); return true;
    case 6: MakeSub6(); return true;
    case 7: MakeSub7(); return true;
    case 8: MakeSub8(); return true;
    default: return CKadelRulPrm::BuildSub(number);
  }
}

int CKadelRulPrmFngr::MakeSub1() {
  Begin(1, "ableHigherGen");
  Lines({"#sub:1", "#name:ableHigherGen", "; the highest string that can play the note", "#in1:_evnt1", kOpenGens});
  // Each flag is 1 when the note lies below that open string, and the sum keeps the last 1. In
  // standard tuning key 57 is below 64 and 59 but not 55, which gives 2. String 5 is not compared,
  // so a note below it also gives 5. The open keys must fall from string to string.
  for (int k = 0; k < 5; ++k) Line("#func%d:CKadelSrchKeyLess( _evnt1, _val%d, &_val%d)", 15 + k, k + 1, 11 + k);
  Lines({"#val7:(1-_val12)*_val11+(2*(1-_val13)*_val12)+(3*(1-_val14)*_val13)+(4*(1-_val15)*_val14)+(5*_val15)",
         "#out1:_val7"});
  return 1;
}

int CKadelRulPrmFngr::MakeSub2() {
  Begin(2, "whichPos");
  Lines({"#sub:2", "#name:whichPos", "; the note's fret position on the given string", "#in1:_evnt1", "#in2:_val31",
         kOpenGens, "#val11:_evnt1.Key - _val1", "#func1:CKadelSrchSelSw( _val31, _val11, 0, &_val21)"});
  // SelSw passes the fret on only where the string less k is 0, and the other terms are 0, so the
  // sum is the wanted fret: key 57 on string 2, open at 55, gives 2.
  for (int k = 1; k < 6; ++k) {
    Line("#val%d:_evnt1.Key - _val%d", 11 + k, k + 1);
    Line("#val%d:_val31 - %d", 31 + k, k);
    Line("#func%d:CKadelSrchSelSw( _val%d, _val%d, 0, &_val%d)", k + 1, 31 + k, 11 + k, 21 + k);
  }
  Lines({"#val7:_val21+_val22+_val23+_val24+_val25+_val26", "#out1:_val7"});
  return 1;
}

int CKadelRulPrmFngr::MakeSub3() {
  Begin(3, "convGenInfo");
  // String 3 gives the bit 8. The bit is 0 for string 40 or an absent note, so a caller can add up
  // six of them without testing each.
  Lines({"#sub:3", "#name:convGenInfo", "; the note's string as a bit of a string mask", "#in1:_evnt1",
         "#func1:CKadelSrchGetGen( _evnt1, &_val1)", "#func2:CKadelSrchValCmp( _val1, 40, 0, &_val2)",
         "#func3:CKadelSrchIsEvnt( _evnt1, &_val3)", "#func4:CKadelSrchPow( 2, _val1, &_val4)",
         "#val5:_val4*(1-_val2)*_val3", "#out1:_val1", "#out2:_val2", "#out3:_val5"});
  return 1;
}

// The strings an instrument of fewer than six lacks are the upper ones: their bits are taken
// out of the mask before it is split.
int CKadelRulPrmFngr::MakeSub4() {
  Begin(4, "rewritableGenInfo");
  Lines({"#sub:4", "#name:rewritableGenInfo", "; one flag per string of a string mask, and their count", "#in1:_val1"});
  Line("#val9:%d", m_GenNum);
  const int missing = 6 - StringCount();
  std::string masked = "#val21:_val1";
  // Taking away the bit's own value times its weight leaves an already clear bit alone. With four
  // strings, 63 loses 1 and 2 and becomes 60, and so does 62, which loses only 2.
  for (int g = 0; g < missing; ++g) {
    Line("#func%d:CKadelSrchGetBit( _val1, %d, &_val%d)", 11 + g, g, 30 + g);
    masked += " - (_val" + std::to_string(30 + g) + "*" + std::to_string(1 << g) + ")";
  }
  Line("%s", masked.c_str());
  for (int g = 0; g < 6; ++g) Line("#func%d:CKadelSrchGetBit( _val21, %d, &_val%d)", g + 1, g, g + 2);
  Lines({"#val8:_val2+_val3+_val4+_val5+_val6+_val7"});
  for (int g = 0; g < 6; ++g) Line("#out%d:_val%d", g + 1, g + 2);
  Lines({"#out7:_val8"});
  return 1;
}

int CKadelRulPrmFngr::MakeSub5() {
  Begin(5, "ableHigherGen2");
  Lines({"#sub:5", "#name:ableHigherGen2", "; the highest free string that can play the note near the hand",
         "#in1:_evnt1", "#in2:_val27", "#in3:_val8", kOpenGens, "#val9:_val8-4",
         "#func12:CKadelSrchSelType( 0, 0, _val9, &_val44)"});
  // _val44 is the largest position less 4, but not below 0, so these are the lowest keys within
  // reach on each string. With a largest position of 7, string 2 open at 55 counts from 58.
  for (int g = 0; g < 6; ++g) Line("#val%d:_val%d+_val44", 45 + g, g + 1);
  static constexpr int kBitFunc[6] = {1, 2, 4, 6, 8, 11}, kBitVal[6] = {28, 31, 34, 37, 40, 43};
  for (int g = 0; g < 6; ++g) Line("#func%d:CKadelSrchGetBit( _val27, %d, &_val%d)", kBitFunc[g], g, kBitVal[g]);
  for (int g = 0; g < 6; ++g) Line("#func%d:CKadelSrchKeyLess( _evnt1, _val%d, &_val%d)", 13 + g, 45 + g, 10 + g);
  for (int g = 0; g < 6; ++g) Line("#func%d:CKadelSrchKeyCmp( _evnt1, _val%d, &_val%d)", 24 + g, g + 1, 51 + g);
  for (int g = 0; g < 6; ++g)
    Line("#val%d:(1-(_val%d*(1-_val%d)))*_val%d *%d", 16 + g, 10 + g, 51 + g, kBitVal[g], 6 - g);
  Lines({"#func19:CKadelSrchSelType( 0, _val21, _val20, &_val22)", "#func20:CKadelSrchSelType( 0, _val22, _val19, &_val23)",
         "#func21:CKadelSrchSelType( 0, _val23, _val18, &_val24)", "#func22:CKadelSrchSelType( 0, _val24, _val17, &_val25)",
         "#func23:CKadelSrchSelType( 0, _val25, _val16, &_val26)", "#val7:6-_val26", "#out1:_val7"});
  return 1;
}

int CKadelRulPrmFngr::MakeSub6() {
  Begin(6, "comparePos");
  Lines({"#sub:6", "; whether one hand holds the six fret positions", "#name:comparePos"});
  for (int k = 1; k <= 6; ++k) Line("#in%d:_val%d", k, k);
  Lines({"#func1:CKadelSrchSelType( 0, _val1, _val2, &_val7)", "#func2:CKadelSrchSelType( 0, _val7, _val3, &_val8)",
         "#func3:CKadelSrchSelType( 0, _val8, _val4, &_val9)", "#func4:CKadelSrchSelType( 0, _val9, _val5, &_val10)",
         "#func5:CKadelSrchSelType( 0, _val10, _val6, &_val11)"});
  for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchValMore( _val%d, 0, &_val%d)", 6 + k, k + 1, 12 + k);
  // The smallest position above 0 is found as the largest of 50 less each, so positions must stay
  // below 50. Open strings are left out by their flag. Positions 0, 2, 3, 0, 5, 0 give 48 and so
  // 2; 5 less 2 is 3, below 5, and one hand holds them. The last factor of _val29 turns the 50
  // left when all are 0 into 0.
  for (int k = 0; k < 6; ++k) Line("#val%d:(50-_val%d)*_val%d", 18 + k, k + 1, 12 + k);
  Lines({"#func12:CKadelSrchSelType( 0, _val18, _val19, &_val24)", "#func13:CKadelSrchSelType( 0, _val24, _val20, &_val25)",
         "#func14:CKadelSrchSelType( 0, _val25, _val21, &_val26)", "#func15:CKadelSrchSelType( 0, _val26, _val22, &_val27)",
         "#func16:CKadelSrchSelType( 0, _val27, _val23, &_val28)",
         "#val29:(50-_val28)*(1-((1-_val12)*(1-_val13)*(1-_val14)*(1-_val15)*(1-_val16)*(1-_val17)))",
         "#val30:_val11-_val29", "#func17:CKadelSrchValLess( _val30, 5, &_val31)", "#out1:_val11", "#out2:_val29",
         "#out3:_val31"});
  return 1;
}

int CKadelRulPrmFngr::MakeSub7() {
  Begin(7, "whichPos2");
  Lines({"#sub:7", "#name:whichPos2", "; the fret position on the given string, or the one the note holds",
         "#in1:_evnt1", "#in2:_val27", "#in3:_val28", kOpenGens});
  static constexpr int kCmp[6] = {8, 9, 10, 17, 18, 19};
  // Only the term whose comparison gives 1 keeps its fret, so a string outside 0 to 5 sums to 0,
  // which set 405 relies on. The third input then chooses: 0 gives the position the note holds, 1
  // the sum.
  for (int k = 0; k < 6; ++k) {
    Line("#val%d:_evnt1.Key - _val%d", 11 + k, k + 1);
    Line("#func%d:CKadelSrchValCmp( _val27, %d, 0, &_val%d)", 9 + k, k, kCmp[k]);
    Line("#func%d:CKadelSrchSelSw( _val%d, 0, _val%d, &_val%d)", k + 1, kCmp[k], 11 + k, 20 + k);
  }
  Lines({"#val26:_val20+_val21+_val22+_val23+_val24+_val25", "#func7:CKadelSrchGetPos( _evnt1, &_val29)",
         "#func8:CKadelSrchSelSw( _val28, _val29, _val26, &_val7)", "#out1:_val7"});
  return 1;
}

// The open strings' notes; an instrument of n strings fills the lowest n, the others take 127.
// The string count is taken within 1 to 6 whatever the file stored.
int CKadelRulPrmFngr::MakeSub8() {
  const int n = StringCount();
  int key[6] = {127, 127, 127, 127, 127, 127};
  // With four strings the stored keys 64, 59, 55, 50 land in places 2 to 5, after two of 127.
  // Notes below 127 count as too low for those places, so subs 1 and 5 pass over them.
  for (int g = 6 - n; g < 6; ++g) key[g] = m_OpenGenKey[g - (6 - n)];
  Begin(8, "SetOpenGen");
  Lines({"#sub:8", "#name:SetOpenGen", "; the open strings' notes"});
  for (int g = 0; g < 6; ++g) Line("#val%d:%d", g + 1, key[g]);
  for (int g = 0; g < 6; ++g) Line("#out%d:_val%d", g + 1, g + 1);
  return 1;
}
