/*
 * Holds what the parameter groups share for writing rule text, and the set object that ties the
 * groups together. A group knows the numbers it owns; a build call refuses a foreign number,
 * otherwise starts a new text with its heading, and Line and Lines append to that text. The set
 * finds the owner of a number, hands the groups one common beat object and links those that need
 * each other. A separate measuring part steps over archived strings without building them.
 */
#include "kadel/params/KadelRulPrm.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "kadel/params/PrmTexts.h"
#include "kadel/rules/search/KadelSrchEvnt.h"

// Both ends are included: {19, 32} gives 14 numbers, {52, 52} gives one, and a range whose first
// exceeds its last gives none.
std::vector<int> KadelNumbers(std::initializer_list<std::pair<int, int>> ranges) {
  std::vector<int> out;
  for (const auto& [first, last] : ranges)
    for (int n = first; n <= last; ++n) out.push_back(n);
  return out;
}

int zep::kadel::prm::Scaled(double amount, double ratio) {
  const int64_t v = zep::kadel::srch::Trunc(amount * ratio);
  // Clamped while still 64 bits wide, as narrowing first would lose the high bits: a v of
  // 3000000000 comes back as 2147483647.
  return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Decodes a string's length prefix, which grows with the length: one byte below 0xFF, else 0xFF
// and two bytes, else 0xFFFF as well and four bytes. The bytes FF 2C 01 give 300. The two-byte
// value 0xFFFE is no length but the mark of a wide text, reported through `wide` with a result of
// 0.
DWORD zep::kadel::prm::Measure::Length(bool* wide) const {
  // Little-endian, as the archive's typed values.
  auto take = [this](size_t n) {
    DWORD v = 0;
    // A failed read is sticky: once fits is false, later reads give 0 and do not move. The size is
    // compared with the bytes left, so the position never passes the end here.
    if (!s.fits || static_cast<size_t>(s.end - s.at) < n) {
      s.fits = false;
      return v;
    }
    // The first byte is the lowest: 2C 01 becomes 0x2C + 0x01 * 256 = 300.
    for (size_t i = 0; i < n; ++i) v |= static_cast<DWORD>(s.at[i]) << (8 * i);
    s.at += n;
    return v;
  };
  *wide = false;
  const DWORD b = take(1);
  if (b < 0xFF) return b;
  const DWORD w = take(2);
  if (w == 0xFFFE) {
    *wide = true;
    return 0;
  }
  if (w < 0xFFFF) return w;
  return take(4);
}

// Steps over a text by its length alone. FF FE FF 05 announces a wide text of 5 characters, so 10
// bytes are taken.
void zep::kadel::prm::Measure::operator()(CString&) const {
  bool wide;
  const DWORD n = Length(&wide);
  if (!wide) return Take(n);
  // A UTF-16 text: its own length follows; a second mark is a damaged text.
  const DWORD chars = Length(&wide);
  if (wide) s.fits = false;
  Take(static_cast<size_t>(chars) * 2);
}

// A group that has no beat object yet reads default values; the one static object is shared by all
// such groups and is const.
const CKadelRulPrmBeat& CKadelRulPrm::Beat() const {
  static const CKadelRulPrmBeat defaults;
  return m_beat ? *m_beat : defaults;
}

bool CKadelRulPrm::OwnsSet(int number) const {
  return std::find(m_sets.begin(), m_sets.end(), number) != m_sets.end();
}

bool CKadelRulPrm::OwnsSub(int number) const {
  return std::find(m_subs.begin(), m_subs.end(), number) != m_subs.end();
}

void CKadelRulPrm::BuildHeading(const char* kind, int number) {
  char line[64], name[32];
  std::snprintf(line, sizeof line, "#%s:%d", kind, number);
  std::snprintf(name, sizeof name, "%s %d", kind, number);
  // Must come before Lines, since Begin replaces the text. Set 19 is named "set 19" and starts
  // with the line "#set:19".
  Begin(number, name);
  Lines({line});
}

bool CKadelRulPrm::BuildSet(int number) {
  // A refusal leaves the text of the previous build as it was.
  if (!OwnsSet(number)) return false;
  BuildHeading("set", number);
  return true;
}

bool CKadelRulPrm::BuildSub(int number) {
  if (!OwnsSub(number)) return false;
  BuildHeading("sub", number);
  return true;
}

// Drops the previous text. The number may also be a sub's, since BuildSub comes through here too.
void CKadelRulPrm::Begin(int number, const char* name) {
  m_setNo = number;
  m_name = name;
  m_text = "\n\n";
}

void CKadelRulPrm::Line(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // A formatting error adds nothing, not even the line end.
  if (n < 0) return;
  // n leaves out the terminating zero: 511 characters still fit the buffer, 512 need the second
  // pass.
  if (static_cast<size_t>(n) < sizeof buffer) {
    m_text += buffer;
  } else {
    std::vector<char> big(static_cast<size_t>(n) + 1);
    // The first pass has used up the argument list, so it is started again.
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    m_text += big.data();
  }
  m_text += "\n";
}

// Copies the lines as they are, so a percent sign needs no doubling here, unlike in Line.
void CKadelRulPrm::Lines(std::initializer_list<const char*> lines) {
  for (const char* line : lines) {
    m_text += line;
    m_text += "\n";
  }
}

// Starts its text without Begin, so it has no leading empty lines, and the set number and name
// stay unchanged.
int CKadelRulPrmInit::MakeInit() {
  m_text.Empty();
  m_text += "#init:\n";
  m_text += ";\n";
  m_text += zep::kadel::prmtext::kInitHeading;
  m_text += "\n;\n";
  m_text += zep::kadel::prmtext::kProcNest;
  m_text += "\n;\n#trk1:\n#blk0:\n";
  return 1;
}

// The gaps matter: 33 or 37 is not owned here, so SetOwner goes on to the later groups for it.
CKadelRulPrmAnalysis::CKadelRulPrmAnalysis()
    : CKadelRulPrm(KadelNumbers({{19, 32}, {34, 36}, {38, 39}, {52, 52}, {54, 58}, {64, 79}, {113, 114}, {119, 119},
                                 {121, 121}, {126, 126}, {139, 139}, {166, 171}, {175, 176}, {201, 201}}),
                   {10, 11}) {}

// Resets the beat values before any group is handed the beat object, so a group that reads them at
// that moment finds the defaults. The groups are given addresses inside this object, which must
// therefore stay in place while they are used.
void CKadelRulPrmSet::InitGroups() {
  beat.SetDefault();
  // The list type is spelled out because the pointers are of different classes and none could be
  // deduced.
  for (CKadelRulPrm* g : std::initializer_list<CKadelRulPrm*>{&velocity, &groove, &hammer, &choking, &vibrato})
    g->SetBeatPrm(&beat);
  init.SetDefault();
  fretNoise.SetDefault();
  analysis.SetBeatPrm(&beat);
  stroke.SetBeatPrm(&beat);
  stroke.SetOwner(this);
  filterEg.SetDefault();
  fingering.SetBeatPrm(&beat);
  tempo.SetDefault();
  for (CKadelRulPrm* g : std::initializer_list<CKadelRulPrm*>{&pedal, &strumTime, &brass}) g->SetBeatPrm(&beat);
  instrumentCategory = 0;
  Link();
}

// Vibrato and choking refer to each other, fret noise only to choking.
void CKadelRulPrmSet::Link() {
  vibrato.SetChoking(&choking);
  choking.SetVibrato(&vibrato);
  fretNoise.SetChoking(&choking);
}

// The first group that owns the number wins, so the order counts if two should claim the same one;
// null if none does. A new group must be added to this array to be found.
CKadelRulPrm* CKadelRulPrmSet::SetOwner(int number) {
  CKadelRulPrm* groups[] = {&analysis, &velocity, &groove, &hammer, &choking, &vibrato, &stroke,
                            &fingering, &strumTime, &tempo, &filterEg, &pedal, &brass, &fretNoise};
  for (CKadelRulPrm* g : groups)
    if (g->OwnsSet(number)) return g;
  return nullptr;
}

CKadelRulPrm* CKadelRulPrmSet::SubOwner(int number) {
  // Only these five are asked, so another group that is given sub numbers must be added here.
  CKadelRulPrm* groups[] = {&analysis, &velocity, &stroke, &fingering, &strumTime};
  for (CKadelRulPrm* g : groups)
    if (g->OwnsSub(number)) return g;
  return nullptr;
}

// Two chords of two notes in a row (this note's and the one before it at _evnt5, itself checked as
// a chord head when `earlierHead`): their notes by key
// (_evnt1/_evnt2 this chord's lower/upper, _evnt3/_evnt4 the earlier's), each voice on its own
// string and the chord fingered, none already joined, the earlier chord close, and each voice
// moving less than `keyRange` semitones, both the same way, by steps at most `stepTolerance`
// apart; then the result and the join marks of the four notes.
void CKadelRulPrm::TwoVoiceChords(int keyRange, int stepTolerance, bool earlierHead) {
  // The conditions are numbers, where 1 means go on: a product of two results is their "and", and
  // (1-a)*(1-b) is 1 only when both are 0. The _val and _evnt numbers are shared by the whole
  // text, so an added line needs unused ones.
  Lines({"; both chords of two notes", "#val7:_thisEvnt.Prob127", "#func1:CKadelSrchBreak( _val7)",
         "#sub19( _thisEvnt, &_val18)", "#func55:CKadelSrchValCmp( _val18, 2, 0, &_val47)", "#func34:CKadelSrchBreak( _val47)",
         "#func35:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt5, &_val20)"});
  // _val56 and func58 appear nowhere else in this text, so leaving the line out disturbs nothing.
  if (earlierHead) Lines({"#val56:_evnt5.Prob127", "#func58:CKadelSrchBreak( _val56)"});
  // Both chords pass through the same array: the first chord's notes are fetched before it is
  // cleared for the second.
  Lines({"#sub19( _evnt5, &_val21)", "#func5:CKadelSrchValCmp( _val21, 2, 0, &_val19)", "#func37:CKadelSrchBreak( _val19)",
         "; both chords' notes by key, the lower first", "#func31:CKadelSrchClrAllArrayEvnt()",
         "#func6:CKadelSrchPutArrayEvntNumWrkNext( _thisEvnt, 2, &_val9)",
         "#func29:CKadelSrchSortArrayEvntType( 0, &_val17)", "#func30:CKadelSrchGetArrayEvnt( 0, &_evnt1)",
         "#func32:CKadelSrchGetArrayEvnt( 1, &_evnt2)", "#func41:CKadelSrchClrAllArrayEvnt()",
         "#func38:CKadelSrchPutArrayEvntNumWrkNext( _evnt5, 2, &_val23)",
         "#func39:CKadelSrchSortArrayEvntType( 0, &_val24)", "#func40:CKadelSrchGetArrayEvnt( 0, &_evnt3)",
         "#func42:CKadelSrchGetArrayEvnt( 1, &_evnt4)", "; each voice on its own string", "#val25:_evnt2.Gen",
         "#val26:_evnt1.Gen", "#val27:_evnt4.Gen", "#val28:_evnt3.Gen",
         "#func43:CKadelSrchValCmp( _val25, _val27, 0, &_val29)", "#func44:CKadelSrchValCmp( _val26, _val28, 0, &_val30)",
         "#val31:_val29 * _val30", "#func45:CKadelSrchBreak( _val31)",
         "#func56:CKadelSrchValCmp( _val25, _val26, 0, &_val48)", "#val49:1- _val48", "#func57:CKadelSrchBreak( _val49)",
         "#func4:CKadelSrchGetNoteInfoBit( _evnt2, 9, 23, &_val1)", "#func3:CKadelSrchGetNoteInfoBit( _evnt4, 9, 23, &_val8)",
         "#val6:(1-_val1)*(1-_val8)", "#func2:CKadelSrchBreak( _val6)",
         "#func48:CKadelSrchGetNoteInfoBit( _evnt1, 9, 8, &_val32)", "#func47:CKadelSrchGetNoteInfoBit( _evnt3, 9, 8, &_val34)",
         "#val33:(1-_val32)*(1-_val34)", "#func46:CKadelSrchBreak( _val33)",
         "#func51:CKadelSrchGetNoteInfoBit( _evnt2, 9, 24, &_val35)",
         "#func50:CKadelSrchGetNoteInfoBit( _evnt4, 9, 24, &_val37)", "#val36:(1-_val35)*(1-_val37)",
         "#func49:CKadelSrchBreak( _val36)", "#val2:_evnt5.Prob35", "#func53:CKadelSrchBreak( _val2)",
         "#val3:_evnt5.Prob34", "#func7:CKadelSrchBreak( _val3)", "; each voice moves within the key range",
         "#func12:CKadelSrchGetNoteInfo( _evnt4, 2, &_val4)", "#func15:CKadelSrchGetNoteInfo( _evnt3, 2, &_val5)"});
  // With a keyRange of 5 and the earlier upper key at 60 the limits are 65 and 55, so the upper
  // voice may lie from 56 to 64.
  Line("#val38:_val4 + %d", keyRange);
  Lines({"#func23:CKadelSrchNoteInfoValLess( _evnt2, 2, _val38, &_val39)", "#func24:CKadelSrchBreak( _val39)"});
  Line("#val40:_val4 - %d", keyRange);
  Lines({"#func25:CKadelSrchNoteInfoValMore( _evnt2, 2, _val40, &_val41)", "#func26:CKadelSrchBreak( _val41)"});
  Line("#val43:_val5 + %d", keyRange);
  Lines({"#func27:CKadelSrchNoteInfoValLess( _evnt1, 2, _val43, &_val44)", "#func28:CKadelSrchBreak( _val44)"});
  Line("#val42:_val5 - %d", keyRange);
  // The product of the steps must exceed 0: 2 and 3 give 6 and pass, 2 and -1 give -2 and fail,
  // and a voice that stays gives 0 and fails.
  Lines({"#func33:CKadelSrchNoteInfoValMore( _evnt1, 2, _val42, &_val45)", "#func36:CKadelSrchBreak( _val45)",
         "; both move, the same way, by about the same step", "#func8:CKadelSrchGetNoteInfo( _evnt2, 2, &_val11)",
         "#func9:CKadelSrchGetNoteInfo( _evnt1, 2, &_val13)", "#val14:_val11 - _val4", "#val15:_val13 - _val5",
         "#val10:_val14 * _val15", "#func17:CKadelSrchValMore( _val10, 0, &_val12)", "#func18:CKadelSrchBreak( _val12)"});
  Line("#func20:CKadelSrchValCmp( _val14, _val15, %d, &_val16)", stepTolerance);
  // The marks follow the last break, so chords that fail a condition are not marked as joined.
  Lines({"#func52:CKadelSrchBreak( _val16)", "#prob:exv23,exv24:1", "#func13:CKadelSrchPutNoteInfoBitType( 1, _evnt2, 9, 7, 1)",
         "#func14:CKadelSrchPutNoteInfoBitType( 1, _evnt1, 9, 7, 1)",
         "#func16:CKadelSrchPutNoteInfoBitType( 1, _evnt4, 9, 7, 1)",
         "#func19:CKadelSrchPutNoteInfoBitType( 1, _evnt3, 9, 7, 1)",
         "#func21:CKadelSrchPutNoteInfoBitType( 1, _evnt2, 9, 23, 1)",
         "#func22:CKadelSrchPutNoteInfoBitType( 1, _evnt1, 9, 23, 1)",
         "#func10:CKadelSrchPutNoteInfoBitType( 1, _evnt4, 9, 8, 1)",
         "#func11:CKadelSrchPutNoteInfoBitType( 1, _evnt3, 9, 8, 1)"});
}

// A rhythm position `var` (1 to 12) against each of the twelve: call number and result of each.
void CKadelRulPrm::PositionCompares(const char* var, const int (&func)[12], const int (&out)[12]) {
  // The two formats differ only in the space before the position: k = 0 writes "_val38, 1", k = 9
  // writes "_val38,10".
  for (int k = 0; k < 12; ++k)
    Line(k < 9 ? "#func%d:CKadelSrchValCmp( %s, %d, 0, &_val%d)" : "#func%d:CKadelSrchValCmp( %s,%d, 0, &_val%d)", func[k],
         var, k + 1, out[k]);
}

// The rhythm position in _val38 against the twelve, and the rates or changes _val26 to _val37 of
// the on-beat (_val41) and the off-beat (_val51) positions it matches.
void CKadelRulPrm::TwelvePositions() {
  // Entry k belongs to position k + 1, and the sums below name the results by number, so both must
  // change together. At position 3 only _val47 is 1, which makes _val41 equal to _val28 and _val51
  // equal to 0.
  static constexpr int kFunc[12] = {10, 11, 15, 12, 17, 25, 19, 26, 21, 27, 23, 32};
  static constexpr int kOut[12] = {40, 50, 47, 53, 54, 59, 56, 61, 62, 65, 66, 69};
  PositionCompares("_val38", kFunc, kOut);
  Lines({"#val41:(_val26*_val40)+(_val28*_val47)+(_val30*_val54)+(_val32*_val56)+(_val34*_val62)+(_val36*_val66)",
         "#val51:(_val27*_val50)+(_val29*_val53)+(_val31*_val59)+(_val33*_val61)+(_val35*_val65)+(_val37*_val69)"});
}
