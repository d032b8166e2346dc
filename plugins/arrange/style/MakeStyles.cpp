// Writes the styles that ship in the module's "Style" folder and the library "sw.ini" beside
// it. Each style plays the eight style parts on their own channels (Rhythm1 on 9, the drums of
// Rhythm2 on 10, Bass on 11, the two rhythmic chord parts, the pad and the two phrase parts on
// 12 to 16), written on C major: the drums keep time untransposed, the bass plays the chord's
// root and fifth through the bass table, the chord parts voice the chord through the chord-tone
// table. Every style has intros, mains each followed by its fills, and endings, in the order a
// run counts them in; one style has four mains and is kept as ".stx".
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "plugins/arrange/style/StyleWriter.h"

namespace {

using arrange::ChannelTable;
using arrange::StyleNote;
using arrange::StyleSectionSpec;

constexpr WORD kDivision = 480;
constexpr BYTE kRhythm1 = 8, kDrums = 9, kBass = 10, kChord1 = 11, kChord2 = 12, kPad = 13, kPhrase1 = 14,
               kPhrase2 = 15;

// One bar of a part: a step per character. A sounding character starts a note (or a chord)
// that lasts its step and each "-" after it; "." is a rest. A line of several bars separates
// them by "|"; a section's bar n plays bar n modulo their count.
using Line = const char*;

// The notes and velocity a character stands for; no notes for a character that is not a sound.
using Sound = std::function<std::pair<std::vector<BYTE>, BYTE>(char)>;

BYTE Velocity(char c) {
  switch (c) {
    case 'X': return 118;
    case 'x': return 100;
    case 'o': return 78;
    case 'g': return 42;
    default: return 0;
  }
}

// Drums and other fixed sounds: the note each character's velocity plays.
Sound Hits(BYTE note) {
  return [note](char c) -> std::pair<std::vector<BYTE>, BYTE> {
    const BYTE v = Velocity(c);
    if (!v) return {};
    return {{note}, v};
  };
}

// A chord voiced on C major, struck at the character's velocity.
Sound Voicing(std::vector<BYTE> notes) {
  return [notes](char c) -> std::pair<std::vector<BYTE>, BYTE> {
    const BYTE v = Velocity(c);
    if (!v) return {};
    return {notes, v};
  };
}

// A melodic line on C major: each letter its note.
Sound Tones(std::map<char, BYTE> notes, BYTE velocity) {
  return [notes, velocity](char c) -> std::pair<std::vector<BYTE>, BYTE> {
    const auto it = notes.find(c);
    if (it == notes.end()) return {};
    return {{it->second}, velocity};
  };
}

// Bass letters: root, third, fifth, sixth, octave and the fifth below.
const std::map<char, BYTE> kBassTones = {{'R', 36}, {'T', 40}, {'F', 43}, {'S', 45}, {'O', 48}, {'f', 31}};
// Phrase letters: the chord's tones and two scale tones around C5.
const std::map<char, BYTE> kPhraseTones = {{'g', 67}, {'a', 69}, {'c', 72}, {'d', 74}, {'e', 76}, {'G', 79}, {'C', 84}};
// Arpeggio letters of a chord part: the triad from C4.
const std::map<char, BYTE> kArpeggioTones = {{'c', 60}, {'e', 64}, {'g', 67}, {'C', 72}};

bool g_wrong = false;

void Play(StyleSectionSpec& s, int bar, DWORD barTicks, int steps, BYTE channel, Line line, const Sound& sound) {
  if (!line || !*line) return;
  std::vector<std::string> bars(1);
  for (const char* p = line; *p; ++p) {
    if (*p == '|') bars.emplace_back();
    else bars.back() += *p;
  }
  const std::string& pattern = bars[static_cast<size_t>(bar) % bars.size()];
  if (static_cast<int>(pattern.size()) != steps) {
    std::fprintf(stderr, "a bar of %d steps in a style of %d: %s\n", static_cast<int>(pattern.size()), steps, line);
    g_wrong = true;
    return;
  }
  const DWORD step = barTicks / static_cast<DWORD>(steps);
  const DWORD top = static_cast<DWORD>(bar) * barTicks;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const auto [notes, velocity] = sound(pattern[i]);
    if (notes.empty()) continue;
    size_t held = 1;
    while (i + held < pattern.size() && pattern[i + held] == '-') ++held;
    const DWORD length = channel == kDrums ? step / 2 : static_cast<DWORD>(held) * step - 12;
    for (BYTE note : notes) s.notes.push_back({top + static_cast<DWORD>(i) * step, channel, note, velocity, length});
  }
}

using DrumLines = std::vector<std::pair<BYTE, Line>>;

// What a style plays, per main variation A to D (the fills of a main use its fill lines).
struct StyleDef {
  const char* category;
  const char* name;
  const char* file;
  DWORD tempo;  // microseconds a quarter note
  BYTE numerator;
  int steps;  // a bar's steps
  int mains;  // 2 or 4
  BYTE programs[16];
  DrumLines drums[4], fills[4], intro;
  BYTE rhythm1Note;
  Line rhythm1[4];
  Line bass[4], bassFill;
  Line chord1[4], chord2[4];
  Line pad[4];
  Line phrase1[4], phrase2[4];
  std::vector<BYTE> chord1Voicing, chord2Voicing;
  bool chord1Arpeggio;
};

enum class Kind { kIntro, kMain, kFill, kEnding };

// One section of `bars` bars of variation v (0 for A).
StyleSectionSpec Section(const StyleDef& d, const std::string& name, Kind kind, int v, int bars) {
  const DWORD barTicks = static_cast<DWORD>(kDivision) * 4 * d.numerator / 4;
  StyleSectionSpec s{name, barTicks * static_cast<DWORD>(bars), {}, {}};
  const int steps = d.steps;
  const std::string rest(static_cast<size_t>(steps), '.');
  const std::string whole = "x" + std::string(static_cast<size_t>(steps - 1), '-');
  for (int bar = 0; bar < bars; ++bar) {
    const bool last = bar == bars - 1;
    // The closing bar of an ending: one stroke of every part, held.
    if (kind == Kind::kEnding && last) {
      const std::string stroke = "X" + std::string(static_cast<size_t>(steps - 1), '-');
      for (BYTE note : {36, 49, 38}) Play(s, bar, barTicks, steps, kDrums, stroke.c_str(), Hits(note));
      Play(s, bar, barTicks, steps, kBass, ("R" + std::string(static_cast<size_t>(steps - 1), '-')).c_str(),
           Tones(kBassTones, 104));
      Play(s, bar, barTicks, steps, kChord1, stroke.c_str(), Voicing(d.chord1Voicing));
      Play(s, bar, barTicks, steps, kChord2, stroke.c_str(), Voicing(d.chord2Voicing));
      Play(s, bar, barTicks, steps, kPad, whole.c_str(), Voicing({60, 64, 67}));
      Play(s, bar, barTicks, steps, kPhrase1, ("c" + std::string(static_cast<size_t>(steps - 1), '-')).c_str(),
           Tones(kPhraseTones, 96));
      continue;
    }
    const bool fill = kind == Kind::kFill || (kind == Kind::kIntro && last);
    const DrumLines& drums = fill ? d.fills[v] : kind == Kind::kIntro ? d.intro : d.drums[v];
    for (const auto& [note, line] : drums) Play(s, bar, barTicks, steps, kDrums, line, Hits(note));
    Play(s, bar, barTicks, steps, kRhythm1, d.rhythm1[v], Hits(d.rhythm1Note));
    Play(s, bar, barTicks, steps, kBass, fill && d.bassFill ? d.bassFill : d.bass[v], Tones(kBassTones, 96));
    if (d.chord1Arpeggio) Play(s, bar, barTicks, steps, kChord1, d.chord1[v], Tones(kArpeggioTones, 80));
    else Play(s, bar, barTicks, steps, kChord1, d.chord1[v], Voicing(d.chord1Voicing));
    Play(s, bar, barTicks, steps, kChord2, d.chord2[v], Voicing(d.chord2Voicing));
    Play(s, bar, barTicks, steps, kPad, d.pad[v], Voicing({60, 64, 67}));
    // The phrases answer at the end of a section's bars and lead the fills.
    if (fill || bar % 2 == 1 || bars == 1) Play(s, bar, barTicks, steps, kPhrase1, d.phrase1[v], Tones(kPhraseTones, 92));
    if (kind != Kind::kIntro) Play(s, bar, barTicks, steps, kPhrase2, d.phrase2[v], Tones(kPhraseTones, 84));
  }
  return s;
}

ChannelTable Table(BYTE part, const char* name, BYTE rule, BYTE table, BYTE highKey, BYTE low, BYTE high, BYTE retrigger) {
  ChannelTable t = arrange::OpenTable(part, part, rule, table);
  for (int i = 0; i < 8; ++i) t.name[i] = name[i];
  t.highKey = highKey;
  t.lowLimit = low;
  t.highLimit = high;
  t.retrigger = retrigger;
  return t;
}

std::vector<BYTE> Style(const StyleDef& d) {
  arrange::StyleSpec spec;
  spec.division = kDivision;
  spec.name = d.name;
  spec.tempo = d.tempo;
  spec.numerator = d.numerator;
  spec.denominator = 2;
  // Each part's voice, level, place and room.
  const BYTE pans[16] = {64, 64, 64, 64, 64, 64, 64, 64, 60, 64, 64, 44, 84, 64, 76, 52};
  const BYTE levels[16] = {0, 0, 0, 0, 0, 0, 0, 0, 70, 100, 100, 84, 78, 72, 86, 76};
  for (BYTE part = kRhythm1; part <= kPhrase2; ++part) {
    spec.setup.push_back({0, {static_cast<BYTE>(0xC0 | part), d.programs[part]}});
    spec.setup.push_back({0, {static_cast<BYTE>(0xB0 | part), 7, levels[part]}});
    spec.setup.push_back({0, {static_cast<BYTE>(0xB0 | part), 10, pans[part]}});
    spec.setup.push_back({0, {static_cast<BYTE>(0xB0 | part), 91, static_cast<BYTE>(part == kBass ? 10 : 40)}});
  }
  const char* letters = "ABCD";
  auto named = [&](const char* kind, int v) { return std::string(kind) + " " + letters[v]; };
  const int introBars = 2, endingBars = 2, mainBars = 2;
  // Intros and endings of the first two mains and, with four, of the third.
  const std::vector<int> ends = d.mains == 4 ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 1};
  for (int v : ends) spec.sections.push_back(Section(d, named("Intro", v), Kind::kIntro, v, introBars));
  for (int v = 0; v < d.mains; ++v) {
    spec.sections.push_back(Section(d, named("Main", v), Kind::kMain, v, mainBars));
    // Two mains: the fills into A and into B; four: each main's own fill.
    if (d.mains == 4) {
      spec.sections.push_back(Section(d, std::string("Fill In ") + letters[v] + letters[v], Kind::kFill, v, 1));
    } else {
      for (int to = 0; to < 2; ++to)
        spec.sections.push_back(Section(d, std::string("Fill In ") + letters[v] + letters[to], Kind::kFill, v, 1));
    }
  }
  for (int v : ends) spec.sections.push_back(Section(d, named("Ending", v), Kind::kEnding, v, endingBars));
  std::vector<std::string> names;
  for (const auto& s : spec.sections) names.push_back(s.name);
  // The drums and Rhythm1 untransposed; the bass by the bass table, the chords and phrases by
  // their chord tones, each kept in its range.
  spec.tables.push_back({names,
                         {Table(kRhythm1, "Rhythm1 ", 2, 0, 11, 0, 127, 0), Table(kDrums, "Rhythm2 ", 2, 0, 11, 0, 127, 0),
                          Table(kBass, "Bass    ", 0, 3, 5, 28, 55, 0), Table(kChord1, "Chord1  ", 0, 1, 6, 48, 84, 0),
                          Table(kChord2, "Chord2  ", 0, 1, 6, 48, 80, 0), Table(kPad, "Pad     ", 0, 1, 6, 48, 79, 3),
                          Table(kPhrase1, "Phrase1 ", 0, 1, 6, 60, 90, 1), Table(kPhrase2, "Phrase2 ", 0, 1, 6, 55, 88, 1)}});
  return arrange::WriteStyleFile(spec);
}

// The styles. Bars of 16 steps (sixteenths) in 4/4, 12 in the waltz (sixteenths of 3/4) and in
// the swing (triplet eighths of 4/4).
std::vector<StyleDef> Styles() {
  std::vector<StyleDef> out;
  {
    StyleDef d{};
    d.category = "Basic", d.name = "8 Beat", d.file = "8Beat.sty", d.tempo = 500000, d.numerator = 4, d.steps = 16, d.mains = 2;
    d.programs[kRhythm1] = 118, d.programs[kBass] = 33, d.programs[kChord1] = 4, d.programs[kChord2] = 27;
    d.programs[kPad] = 89, d.programs[kPhrase1] = 61, d.programs[kPhrase2] = 11;
    d.drums[0] = {{36, "x.......x.x....."}, {38, "....x.......x..."}, {42, "x.o.x.o.x.o.x.o."}};
    d.drums[1] = {{36, "x.....x.x.x....."}, {38, "....x.......x..g"}, {42, "x...x...x...x..."}, {46, "..o...o...o...o."}};
    d.fills[0] = {{36, "x.......x......."}, {38, "....x...xoxoXxXx"}, {42, "x.o.x.o........."}};
    d.fills[1] = {{36, "x.....x.x......."}, {38, "....x.......xxxx"}, {45, "........xo......"}, {50, "..........xo...."}};
    d.intro = {{36, "x.......x......."}, {42, "x.o.x.o.x.o.x.o."}};
    d.rhythm1Note = 48, d.rhythm1[0] = "..g...g...g...g.", d.rhythm1[1] = "..g.g.g...g.g.g.";
    d.bass[0] = "R-----R.F-----F.", d.bass[1] = "R--R--R.F--F--FO", d.bassFill = "R-----R.F-F-O-F-";
    d.chord1[0] = "....x-......x-..", d.chord1[1] = "..o.x-..o.x-o.x-";
    d.chord2[0] = "x-------o-------", d.chord2[1] = "x.o.x.o.x.o.x.o.";
    d.pad[0] = "o---------------", d.pad[1] = "x---------------";
    d.phrase1[0] = "........g.e.c---", d.phrase1[1] = "....e-g-a-g-e---";
    d.phrase2[1] = "G-------e-------";
    d.chord1Voicing = {64, 67, 72}, d.chord2Voicing = {55, 60, 64};
    out.push_back(d);
  }
  {
    StyleDef d{};
    d.category = "Basic", d.name = "Pop Rock", d.file = "PopRock.stx", d.tempo = 468750, d.numerator = 4, d.steps = 16, d.mains = 4;
    d.programs[kRhythm1] = 116, d.programs[kBass] = 34, d.programs[kChord1] = 29, d.programs[kChord2] = 27;
    d.programs[kPad] = 50, d.programs[kPhrase1] = 81, d.programs[kPhrase2] = 48;
    d.drums[0] = {{36, "x.......x.x....."}, {37, "....x.......x..."}, {42, "x.x.x.x.x.x.x.x."}};
    d.drums[1] = {{36, "x.......x.x....."}, {38, "....x.......x..."}, {42, "x.x.x.x.x.x.x.x."}};
    d.drums[2] = {{36, "x...x...x...x..."}, {38, "....x.......x..."}, {51, "x.o.x.o.x.o.x.o."}};
    d.drums[3] = {{36, "x.....x.x.x...x."}, {38, "....x.......x..."}, {46, "x.x.x.x.x.x.x.x."}};
    d.fills[0] = {{36, "x.......x......."}, {38, "....x...x.x.xxxx"}, {42, "x.x.x.x........."}};
    d.fills[1] = {{36, "x.......x......."}, {38, "....x...xxxx...."}, {48, "............xx.."}, {45, "..............xx"}};
    d.fills[2] = {{36, "x...x...x...x..."}, {38, "........xoxoxoxo"}, {51, "x.o.x.o........."}};
    d.fills[3] = {{36, "x.....x.x......."}, {38, "....x...XxXxXxXx"}, {49, "..............X."}};
    d.intro = {{36, "x...x...x...x..."}, {42, "x.x.x.x.x.x.x.x."}};
    d.rhythm1Note = 50, d.rhythm1[0] = "x...............", d.rhythm1[1] = "x.......x.......";
    d.rhythm1[2] = "x...x...x...x...", d.rhythm1[3] = "x.......x...x...";
    d.bass[0] = "R-R-R-R-F-F-F-F-", d.bass[1] = "R-R-O-R-F-F-O-F-", d.bass[2] = "R---R---F---F---";
    d.bass[3] = "R.R.R.RRF.F.F.FO", d.bassFill = "R-R-R-R-F-F-O-O-";
    d.chord1[0] = "x-----x-x-----x-", d.chord1[1] = "x-x-x-x-x-x-x-x-", d.chord1[2] = "x-------x-------";
    d.chord1[3] = "x.x.x.x.x.x.x.x.";
    d.chord2[0] = "....o-......o-..", d.chord2[1] = "..o...o...o...o.", d.chord2[2] = "o-o-o-o-o-o-o-o-";
    d.chord2[3] = "....x-......x-..";
    d.pad[1] = "o---------------", d.pad[2] = "x---------------", d.pad[3] = "x---------------";
    d.phrase1[0] = "............g-a-", d.phrase1[1] = "........e-g-c---", d.phrase1[2] = "c---g---e---g---";
    d.phrase1[3] = "....C-G-e-g-c---";
    d.phrase2[2] = "e-------g-------", d.phrase2[3] = "G-------C-------";
    // A power chord: root, fifth and octave.
    d.chord1Voicing = {48, 55, 60}, d.chord2Voicing = {60, 64, 67};
    out.push_back(d);
  }
  {
    StyleDef d{};
    d.category = "Slow", d.name = "Ballad", d.file = "Ballad.sty", d.tempo = 800000, d.numerator = 4, d.steps = 16, d.mains = 2;
    d.programs[kRhythm1] = 112, d.programs[kBass] = 33, d.programs[kChord1] = 0, d.programs[kChord2] = 24;
    d.programs[kPad] = 48, d.programs[kPhrase1] = 73, d.programs[kPhrase2] = 11;
    d.drums[0] = {{36, "x.........x....."}, {37, "........x......."}, {42, "o.g.o.g.o.g.o.g."}};
    d.drums[1] = {{36, "x.........x.x..."}, {38, "........x......."}, {51, "o.o.o.o.o.o.o.o."}};
    d.fills[0] = {{36, "x..............."}, {38, "........o.o.x.xx"}, {42, "o.g.o.g........."}};
    d.fills[1] = {{36, "x.........x....."}, {38, "........x.x.xxxx"}, {49, "x..............."}};
    d.intro = {{42, "o.g.o.g.o.g.o.g."}, {36, "x..............."}};
    d.rhythm1Note = 84, d.rhythm1[0] = "..............g.", d.rhythm1[1] = "......g.......g.";
    d.bass[0] = "R-------F-------", d.bass[1] = "R-----R-F-----O-", d.bassFill = "R-------F---S---";
    d.chord1[0] = "c-g-e-g-c-g-e-g-", d.chord1[1] = "c-g-C-g-e-g-C-g-";
    d.chord2[0] = "x-------x-------", d.chord2[1] = "x---o---x---o---";
    d.pad[0] = "x---------------", d.pad[1] = "x---------------";
    d.phrase1[0] = "............g-e-", d.phrase1[1] = "........e-d-c---";
    d.phrase2[1] = "G---------------";
    d.chord1Voicing = {60, 64, 67}, d.chord2Voicing = {55, 60, 64}, d.chord1Arpeggio = true;
    out.push_back(d);
  }
  {
    StyleDef d{};
    d.category = "Slow", d.name = "Waltz", d.file = "Waltz.sty", d.tempo = 400000, d.numerator = 3, d.steps = 12, d.mains = 2;
    d.programs[kRhythm1] = 115, d.programs[kBass] = 32, d.programs[kChord1] = 21, d.programs[kChord2] = 24;
    d.programs[kPad] = 48, d.programs[kPhrase1] = 71, d.programs[kPhrase2] = 40;
    d.drums[0] = {{36, "x..........."}, {42, "....o...o..."}};
    d.drums[1] = {{36, "x..........."}, {38, "....g...g..."}, {51, "x...o...o..."}};
    d.fills[0] = {{36, "x..........."}, {38, "....o.o.x.xx"}};
    d.fills[1] = {{36, "x..........."}, {38, "....x.x.xxxx"}, {45, "........x..."}};
    d.intro = {{36, "x..........."}, {42, "....g...g..."}};
    d.rhythm1Note = 76, d.rhythm1[0] = "....g...g...", d.rhythm1[1] = "....o...o...";
    d.bass[0] = "R---........|F---........", d.bass[1] = "R---....F---|f---....O---", d.bassFill = "R---F---O---";
    d.chord1[0] = "....x-..x-..", d.chord1[1] = "....x-..x-..";
    d.chord2[0] = "....o...o...", d.chord2[1] = "x...o...o...";
    d.pad[1] = "o-----------";
    d.phrase1[0] = "........g-e-|c-----------", d.phrase1[1] = "e---d---c---|g-----------";
    d.phrase2[1] = "C-----------|G-----------";
    d.chord1Voicing = {60, 64, 67}, d.chord2Voicing = {55, 60, 64};
    out.push_back(d);
  }
  {
    StyleDef d{};
    d.category = "Jazz", d.name = "Swing", d.file = "Swing.sty", d.tempo = 428571, d.numerator = 4, d.steps = 12, d.mains = 2;
    d.programs[kRhythm1] = 115, d.programs[kBass] = 32, d.programs[kChord1] = 26, d.programs[kChord2] = 0;
    d.programs[kPad] = 49, d.programs[kPhrase1] = 65, d.programs[kPhrase2] = 56;
    d.drums[0] = {{51, "x..x.xx..x.x"}, {44, "...x.....x.."}, {36, "g..g..g..g.."}};
    d.drums[1] = {{51, "x..x.xx..x.x"}, {44, "...x.....x.."}, {38, "........g..."}, {36, "x.........g."}};
    d.fills[0] = {{51, "x..x.x......"}, {38, "......g..x.x"}, {36, "x.....g....."}};
    d.fills[1] = {{51, "x..x........"}, {38, "...g..x.xx.x"}, {45, "........x..."}, {49, "...........X"}};
    d.intro = {{51, "x..x.xx..x.x"}, {44, "...x.....x.."}};
    d.rhythm1Note = 72, d.rhythm1[0] = "...g.....g..", d.rhythm1[1] = "...o.....o..";
    d.bass[0] = "R--T--F--S--|O--S--F--T--", d.bass[1] = "R--F--O--F--|R--T--F--O--", d.bassFill = "R--T--F--F--";
    d.chord1[0] = "x--o--x--o--", d.chord1[1] = "x--o--x--o--";
    d.chord2[0] = "...x-.....x.", d.chord2[1] = ".....x-..x-.";
    d.pad[1] = "o-----------";
    d.phrase1[0] = "......g-e.c.|c-----......", d.phrase1[1] = "e--g--a--g--|e-----c-----";
    d.phrase2[1] = "......G-----|e-----------";
    d.chord1Voicing = {52, 55, 60}, d.chord2Voicing = {64, 67, 72};
    out.push_back(d);
  }
  {
    StyleDef d{};
    d.category = "Latin", d.name = "Bossa Nova", d.file = "Bossa.sty", d.tempo = 461538, d.numerator = 4, d.steps = 16, d.mains = 2;
    d.programs[kRhythm1] = 113, d.programs[kBass] = 32, d.programs[kChord1] = 24, d.programs[kChord2] = 4;
    d.programs[kPad] = 89, d.programs[kPhrase1] = 73, d.programs[kPhrase2] = 66;
    d.drums[0] = {{36, "x..xx..xx..xx..x"}, {37, "x..x..x...x..x..|..x..x...x..x..."}, {70, "oxoxoxoxoxoxoxox"}};
    d.drums[1] = {{36, "x..xx..xx..xx..x"}, {37, "x..x..x...x..x..|..x..x...x..x..."}, {42, "x.o.x.o.x.o.x.o."},
                  {75, "x..x..x...x.x..."}};
    d.fills[0] = {{36, "x..xx..x........"}, {37, "x..x..x.........|x..x..x........."}, {38, "........o.o.x.xx"}};
    d.fills[1] = {{36, "x..xx..x........"}, {38, "........x.xxx.xx"}, {45, "..........x....."}, {49, "x..............."}};
    d.intro = {{36, "x..xx..xx..xx..x"}, {70, "oxoxoxoxoxoxoxox"}};
    d.rhythm1Note = 67, d.rhythm1[0] = "................|..........g.....", d.rhythm1[1] = "..g.....g.......";
    d.bass[0] = "R-----F.F-----R.", d.bass[1] = "R-----F.F-----O.", d.bassFill = "R-----F.F---F-R.";
    d.chord1[0] = "x..x..x...x..x..|..x..x...x..x...", d.chord1[1] = "x..x..x...x..x..|..x..x...x..x...";
    d.chord2[0] = "o-------........", d.chord2[1] = "o-------o-------";
    d.pad[0] = "o---------------", d.pad[1] = "x---------------";
    d.phrase1[0] = "........e-g-a-g-", d.phrase1[1] = "....G-e-d-c-a-g-";
    d.phrase2[1] = "c-------e-------";
    d.chord1Voicing = {52, 55, 60, 64}, d.chord2Voicing = {60, 64, 67};
    out.push_back(d);
  }
  return out;
}

std::string TempoText(DWORD tempo) {
  char text[16];
  std::snprintf(text, sizeof text, "%03u", static_cast<unsigned>(60000000u / tempo));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <module folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path module(argv[1]);
  const std::vector<StyleDef> styles = Styles();
  // The folder holds the shipped styles only: those of an earlier library go.
  std::error_code gone;
  std::filesystem::remove_all(module / "Style", gone);
  // Categories in the order they are offered, each style numbered within its category.
  std::vector<std::string> categories;
  std::map<std::string, std::vector<std::string>> entries;
  std::map<std::string, std::string> reference;  // style name -> "category-entry"
  for (const StyleDef& d : styles) {
    const std::filesystem::path folder = module / "Style" / d.category;
    std::filesystem::create_directories(folder);
    const std::vector<BYTE> bytes = Style(d);
    std::ofstream out(folder / d.file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return 1;
    if (!entries.count(d.category)) categories.push_back(d.category);
    char meter[8];
    std::snprintf(meter, sizeof meter, "%02d/%02d", d.numerator, 4);
    auto& list = entries[d.category];
    list.push_back(std::string(d.category) + ":" + d.name + ":" + d.file + ":" + TempoText(d.tempo) + ":" + meter + ":");
    size_t c = 0;
    while (categories[c] != d.category) ++c;
    reference[d.name] = std::to_string(c + 1) + "-" + std::to_string(list.size());
  }
  if (g_wrong) return 1;
  // The styles each chord characteristic recommends: every style for the standard one, the
  // others by the chords they suit.
  const std::vector<std::pair<const char*, std::vector<const char*>>> characteristics = {
      {"Standard", {"8 Beat", "Pop Rock", "Ballad", "Waltz", "Swing", "Bossa Nova"}},
      {"Bright", {"8 Beat", "Pop Rock", "Waltz"}},
      {"Simple", {"8 Beat", "Waltz", "Pop Rock"}},
      {"Dark", {"Ballad", "Bossa Nova"}},
      {"Funky", {"Bossa Nova", "Swing"}},
      {"Jazzy", {"Swing", "Bossa Nova"}},
      {"Contemporary", {"Swing", "Pop Rock"}},
      {"Tasty", {"Swing", "Bossa Nova"}},
  };
  std::ofstream ini(module / "sw.ini");
  ini << "[Category]\n";
  for (size_t c = 0; c < categories.size(); ++c) ini << "Category" << c + 1 << "=" << categories[c] << "\n";
  ini << "\n[ChordType]\n";
  for (size_t k = 0; k < characteristics.size(); ++k) {
    ini << "ChordType" << k + 1 << "=" << characteristics[k].first << ":";
    for (const char* name : characteristics[k].second) ini << reference.at(name) << ":";
    ini << "\n";
  }
  for (size_t c = 0; c < categories.size(); ++c) {
    ini << "\n[Category" << c + 1 << "]\n";
    const auto& list = entries[categories[c]];
    for (size_t s = 0; s < list.size(); ++s) ini << "StyleFile" << s + 1 << "=" << list[s] << "\n";
  }
  return ini ? 0 : 1;
}
