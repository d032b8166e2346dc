/*
 * Fills a staff's percussion set from one of two sources, chosen by whether the profile file
 * exists. The file route reads one comma-separated line per group and per note and turns the
 * fields into bytes. The built-in route works from two constant tables, where a note row names its
 * group row by index. Both routes assign every group and every note of the CStaffInfo they are
 * given, so nothing of an earlier set remains.
 */
#include "plugins/score/data/Percussion.h"

#include <string_view>
#include <vector>

#include "platform/win32/File.h"
#include "platform/win32/Profile.h"
#include "plugins/score/data/ScoreModule.h"

namespace zep::score {

namespace {

// Lies beyond the last group index, 25, so the style lookup in BuiltIn passes it by and the note
// gets style 0.
constexpr BYTE kNoGroup = 127;

struct BuiltInGroup {
  BYTE style;
  BYTE bytes[3];
};
constexpr BuiltInGroup kGroups[CStaffInfo::kPercGroups] = {
    {1, {3, 0, 0}},  {1, {3, 0, 0}},  {0, {7, 0, 0}},  {0, {11, 0, 1}}, {1, {14, 0, 1}}, {1, {0, 0, 0}},
    {2, {2, 0, 0}},  {2, {2, 0, 0}},  {2, {2, 0, 0}},  {2, {2, 0, 0}},  {2, {2, 0, 0}},  {1, {2, 0, 0}},
    {0, {5, 0, 0}},  {0, {5, 0, 0}},  {0, {6, 0, 0}},  {0, {8, 0, 0}},  {0, {9, 0, 0}},  {0, {10, 0, 0}},
    {3, {8, 0, 0}},  {3, {8, 0, 0}},  {3, {8, 0, 0}},  {3, {8, 0, 0}},  {3, {8, 0, 0}},  {3, {8, 0, 0}},
    {3, {8, 0, 0}},  {3, {8, 0, 0}},
};

struct BuiltInNote {
  BYTE group;
  const char* name;
};
// Notes 13 to 84; every other note has no group and no name.
constexpr int kFirstNamed = 13;
// The row is the note number minus 13: note 42 is row 29, group 0, whose style is 1. A null name
// keeps the group but takes a pitch name, as for note 79, which becomes G4.
constexpr BuiltInNote kNotes[] = {
    {18, "Surdo Mute"},   {18, "Surdo Open"},   {18, "Hi Q"},         {18, "Whip Slap"},    {18, "Scratch H"},
    {18, "Scratch L"},    {18, "Finger Snap"},  {18, "Click Noise"},  {18, "Mtrnm Click"},  {18, "Mtrnm Bell"},
    {18, "Seq Click L"},  {18, "Seq Click H"},  {2, "Brush Tap"},     {2, "Brush Swirl"},   {2, "Brush Slap"},
    {2, "BrushTapSwrl"},  {2, "Snare Roll"},    {18, "Castanet"},     {2, "Snare Soft"},    {2, "Sticks"},
    {3, "Kick Soft"},     {2, "OpenRimShot"},   {3, "Kick Tight"},    {3, "Kick"},          {2, "Side Stick"},
    {2, "Snare"},         {18, "Hand Clap"},    {2, "Snare Tight"},   {17, "Floor Tom L"},  {0, "Hi-HatClosed"},
    {16, "Floor Tom H"},  {4, "Hi-Hat Pedal"},  {11, "Low Tom"},      {1, "Hi-Hat Open"},   {14, "Mid Tom L"},
    {13, "Mid Tom H"},    {8, "CrashCymbal1"},  {12, "High Tom"},     {6, "RideCymbal 1"},  {10, "Chinese Cym"},
    {11, "Ride Cym Cup"}, {18, "Tambourine"},   {5, "SplashCymbal"},  {18, "Cowbell"},      {9, "CrashCymbal2"},
    {18, "Vibraslap"},    {7, "RideCymbal 2"},  {18, "Bongo H"},      {18, "Bongo L"},      {18, "Conga H Mute"},
    {18, "Conga H Open"}, {18, "Conga L"},      {18, "Timbale H"},    {18, "Timbale L"},    {18, "Agogo H"},
    {18, "Agogo L"},      {18, "Cabasa"},       {18, "Maracas"},      {18, "SambaWhistlH"}, {18, "SambaWhistlL"},
    {18, "Guiro Short"},  {18, "Guiro Long"},   {18, "Claves"},       {18, "Wood Block H"}, {18, "Wood Block L"},
    {18, "Cuica Mute"},   {18, nullptr},        {18, "TriangleMute"}, {18, "TriangleOpen"}, {18, "Shaker"},
    {18, "Jingle Bells"}, {18, "Bell Tree"},
};
static_assert(kFirstNamed + std::size(kNotes) == 85);

constexpr const char* kPitchNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// A decimal number: leading blanks, an optional sign, digits up to the first other character.
long ParseNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  long v = 0;
  // The limit keeps v below 1000000000, within a 32-bit long, so a long run of digits stops after
  // nine significant ones. No digits give 0, and 12abc gives 12.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 100000000; ++i) v = v * 10 + (s[i] - '0');
  return negative ? -v : v;
}

// The value's fields, split at commas, empty ones skipped.
std::vector<std::string> Fields(const char* section, int key, const std::string& path) {
  // Room for 127 characters and the terminator; the profile call cuts a longer line there.
  char buf[128] = {};
  GetPrivateProfileStringA(section, std::to_string(key).c_str(), "", buf, sizeof buf, path.c_str());
  std::vector<std::string> out;
  std::string_view rest(buf);
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view field = rest.substr(0, comma);
    // Skipping an empty field moves the later ones forward: a,,3 yields two fields with 3 at index
    // 1. A zero has to be written out to keep its place.
    if (!field.empty()) out.emplace_back(field);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return out;
}

// An absent field counts as 0, and a larger number keeps its low eight bits: 300 becomes 44.
BYTE Field(const std::vector<std::string>& fields, size_t i) {
  return i < fields.size() ? static_cast<BYTE>(ParseNumber(fields[i])) : 0;
}

void FromFile(CStaffInfo* info, const std::string& path) {
  for (int i = 0; i < CStaffInfo::kPercGroups; ++i) {
    const auto f = Fields("DRUM GROUPE", i, path);
    CPercGroupe* g = info->PercGroup(i);
    g->m_value = Field(f, 0);
    g->m_bytes[0] = Field(f, 1);
    g->m_bytes[1] = Field(f, 2);
    g->m_bytes[2] = Field(f, 3);
  }
  for (int n = 0; n < CStaffInfo::kPercNotes; ++n) {
    const auto f = Fields("DRUM SET", n, path);
    CPercNote* note = info->PercNote(n);
    note->m_name = f.empty() ? "" : f[0].c_str();
    // The style comes from the note's own line here, not from its group as in BuiltIn.
    note->m_style = Field(f, 1);
    note->m_group = Field(f, 2);
  }
}

void BuiltIn(CStaffInfo* info) {
  for (int n = 0; n < CStaffInfo::kPercNotes; ++n) {
    const bool listed = n >= kFirstNamed && n < kFirstNamed + static_cast<int>(std::size(kNotes));
    const BYTE group = listed ? kNotes[n - kFirstNamed].group : kNoGroup;
    const char* name = listed ? kNotes[n - kFirstNamed].name : nullptr;
    CPercNote* note = info->PercNote(n);
    note->m_group = group;
    note->m_style = group < CStaffInfo::kPercGroups ? kGroups[group].style : 0;
    // Octaves count from -2: note 0 is C-2 and note 127 is G8.
    note->m_name = name ? CString(name) : CString((std::string(kPitchNames[n % 12]) + std::to_string(n / 12 - 2)).c_str());
  }
  for (int i = 0; i < CStaffInfo::kPercGroups; ++i) {
    CPercGroupe* g = info->PercGroup(i);
    for (int b = 0; b < 3; ++b) g->m_bytes[b] = kGroups[i].bytes[b];
    g->m_value = 0;
  }
}

}  // namespace

// No separator is added, so the folder string has to end with one.
std::string PercussionFilePath() { return ModuleFolder() + "perc.ini"; }

// Only existence is tested. A file that is found is used alone, with no built-in values filling
// its gaps.
void FillPercussionSet(CStaffInfo* info, const std::string& path) {
  if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
    FromFile(info, path);
  else
    BuiltIn(info);
}

}  // namespace zep::score
