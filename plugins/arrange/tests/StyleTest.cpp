// Style files as the generator writes them and as they are damaged, and the pattern player's
// note conversion, loops, limits, chord tests and retriggering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "plugins/arrange/chord/ChordTones.h"
#include "plugins/arrange/doc/ArrangePaths.h"
#include "plugins/arrange/doc/Editor.h"
#include "plugins/arrange/style/StyleFile.h"
#include "plugins/arrange/style/StyleWriter.h"
#include "testing/ToolCheck.h"

namespace arrangetest {
namespace {

using namespace arrange;

// Writes small styles in memory with WriteStyleFile, reads them back through CStyleFile and plays
// them through a CStylePlayer whose chords and output the test controls. The reader tests damage,
// cut or vary the written bytes and check what is refused and what is kept. The player tests load
// a section, set the chords, call Start and then PlayTicks, and look at the events collected. Two
// longer tests do the same with the style files installed beside the program, one of them setting
// the reader's view against midicsv's. The two-section style built here is the starting point for
// most of the reader tests.
StyleSpec TwoSections(WORD division = 960) {
  StyleSpec spec;
  spec.division = division;
  spec.name = "Two";
  // A section is its name, its length in ticks, its notes and its other messages; a note is tick,
  // source channel, key, velocity and duration. At 960 ticks a quarter a 4/4 measure is 3840
  // ticks, so the 5000 of Main A is deliberately no whole number of measures.
  spec.sections = {{"Main A", 5000, {{0, 2, 48, 100, 240}}, {}}, {"Main B", 3840, {{0, 2, 50, 100, 240}}, {}}};
  // One table set serves both sections and sends source channel 2 to channel 10. Channels without
  // a table, such as 3, are used below as the ones that have no part.
  spec.tables.push_back({{"Main A", "Main B"}, {OpenTable(2, 10, 0, 0)}});
  return spec;
}

// The bytes are taken by value, so a test can go on using its own copy after the reader has been
// given this one.
BOOL ReadBytes(CStyleFile& f, std::vector<BYTE> bytes) { return f.ReadImage(std::move(bytes), "test.sty", 960); }

// ---- The reader ----

// ---- The shipped library ----

// An ini file's sections, each a list of (key, value) in file order.
std::map<std::string, std::vector<std::pair<std::string, std::string>>> ReadIni(const std::string& path) {
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> ini;
  std::ifstream in(path);
  std::string line, section;
  while (std::getline(in, line)) {
    // The section name is what stands between the brackets. Other lines are split at their first
    // "=", and lines with neither are skipped.
    if (line.size() > 2 && line.front() == '[') section = line.substr(1, line.find(']') - 1);
    else if (const size_t eq = line.find('='); eq != std::string::npos) ini[section].push_back({line.substr(0, eq), line.substr(eq + 1)});
  }
  return ini;
}
// The fields of an entry or reference text: each followed by ":".
std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> out;
  // Only text that a ":" follows is a field, so "a:b:" gives a and b while "a:b" gives a alone.
  for (size_t at = 0, colon; (colon = text.find(':', at)) != std::string::npos; at = colon + 1) out.push_back(text.substr(at, colon - at));
  return out;
}

// Ticks are those of the file itself, not converted to another resolution, and channels count from
// 0.
struct CsvNote {
  int tick, channel, key;
};
// The notes midicsv reads from a file (note-ons with a velocity) and its markers with their ticks.
bool Midicsv(const std::string& path, std::vector<CsvNote>* notes, std::vector<std::pair<int, std::string>>* markers) {
  FILE* p = popen(("midicsv '" + path + "' 2>/dev/null").c_str(), "r");
  if (!p) return false;
  char line[512];
  while (fgets(line, sizeof line, p)) {
    const std::string l(line);
    int track = 0, tick = 0, channel = 0, key = 0, velocity = 0;
    // The 11 is the length of the searched text up to and including the opening quote; the name
    // runs from there to the last quote on the line.
    if (const size_t at = l.find("Marker_t, \""); at != std::string::npos && std::sscanf(line, "%d, %d", &track, &tick) == 2)
      markers->push_back({tick, l.substr(at + 11, l.rfind('"') - at - 11)});
    // All five numbers have to be read for the line to count as a note, and a velocity of 0 is
    // left out because MIDI uses such a note-on as a note-off.
    if (std::sscanf(line, "%d, %d, Note_on_c, %d, %d, %d", &track, &tick, &channel, &key, &velocity) == 5 && velocity)
      notes->push_back({tick, channel, key});
  }
  // The exit status counts too: a file midicsv can't read makes the call fail even if some lines
  // came out.
  return pclose(p) == 0;
}

// Searching backwards from position 0 can only match at the very start, so this is a prefix test.
bool IsMain(const std::string& section) { return section.rfind("Main ", 0) == 0; }

// The library beside the module as the arrangement offers it: every style under its category
// and under at least one chord characteristic, each style a file midicsv reads whose sections
// come in the order a run counts them in, and whose parts are those of the style tracks.
TEST(StyleLibrary, EveryShippedStyleIsListedReadableAndHasEverySectionARunPlaces) {
  ASSERT_TRUE(zep::testing::HaveCommand("midicsv")) << "midicsv (package midicsv) is missing";
  const char* bin = std::getenv("ZEP_BIN_DIR");
  // The variable must be set before the paths are built, since a string can't be made from a null
  // pointer.
  ASSERT_NE(bin, nullptr);
  auto ini = ReadIni(std::string(bin) + "/sw.ini");
  std::vector<std::string> categories;
  // The order is kept because the section of the first category is Category1, the second Category2
  // and so on.
  for (const auto& [key, value] : ini["Category"]) categories.push_back(value);
  ASSERT_GE(categories.size(), 3u);
  // The files of the style folder, and the entries that name them.
  std::set<std::string> files, listed, recommended;
  // Files are noted as folder and file name, the form the list entries are put in below, so that
  // the two sets can be compared directly.
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(bin) + "/Style"))
    if (e.is_regular_file()) files.insert(e.path().parent_path().filename().string() + "/" + e.path().filename().string());
  // Both numbers count from 1, so the second style of the first category is "1-2", as the chord
  // characteristics refer to it.
  std::map<std::string, std::vector<std::string>> entryOf;  // "c-s" -> fields
  for (size_t c = 0; c < categories.size(); ++c) {
    const auto& entries = ini["Category" + std::to_string(c + 1)];
    EXPECT_FALSE(entries.empty()) << categories[c];
    for (size_t s = 0; s < entries.size(); ++s) {
      EXPECT_EQ(entries[s].first, "StyleFile" + std::to_string(s + 1));
      // The five fields are category, style name, file name, tempo and meter; the last four are
      // checked against the file itself further down.
      const std::vector<std::string> f = Fields(entries[s].second);
      ASSERT_EQ(f.size(), 5u) << entries[s].second;
      EXPECT_EQ(f[0], categories[c]);
      listed.insert(f[0] + "/" + f[2]);
      entryOf[std::to_string(c + 1) + "-" + std::to_string(s + 1)] = f;
    }
  }
  // Equality works both ways: it finds an entry whose file is absent as well as a file that no
  // entry names.
  EXPECT_EQ(listed, files);
  EXPECT_GE(files.size(), 6u);
  for (int k = 1; k <= 8; ++k) {
    const auto& types = ini["ChordType"];
    const auto it = std::find_if(types.begin(), types.end(), [&](const auto& kv) { return kv.first == "ChordType" + std::to_string(k); });
    ASSERT_NE(it, types.end()) << k;
    const std::vector<std::string> refs = Fields(it->second);
    ASSERT_GE(refs.size(), 2u) << it->second;
    // The first field is no reference, so the references start at 1.
    for (size_t i = 1; i < refs.size(); ++i) {
      ASSERT_TRUE(entryOf.count(refs[i])) << it->second;
      recommended.insert(entryOf[refs[i]][0] + "/" + entryOf[refs[i]][2]);
    }
  }
  EXPECT_EQ(recommended, files) << "a style no characteristic offers";

  int fourMains = 0, threeFour = 0, scrambledName = 0;
  for (const auto& [ref, f] : entryOf) {
    const std::string path = std::string(bin) + "/Style/" + f[0] + "/" + f[2];
    SCOPED_TRACE(path);
    std::vector<CsvNote> notes;
    std::vector<std::pair<int, std::string>> markers;
    ASSERT_TRUE(Midicsv(path, &notes, &markers));
    CStyleFile style;
    ASSERT_TRUE(style.Read(path.c_str(), 960));
    EXPECT_EQ(std::string(style.GetStyleName()), f[1]);
    char tempo[8], meter[8];
    // The tempo is three bytes, highest first, in microseconds a quarter: 07 A1 20 is 500000, and
    // 60000000 / 500000 gives 120.
    const DWORD t = (DWORD(style.GetTempo()[0]) << 16) | (DWORD(style.GetTempo()[1]) << 8) | style.GetTempo()[2];
    std::snprintf(tempo, sizeof tempo, "%03u", static_cast<unsigned>(60000000u / t));
    // The denominator is held as a power of two, so 4 and 2 are written "04/04".
    std::snprintf(meter, sizeof meter, "%02d/%02d", style.GetNumerator(), 1 << style.GetDenominator());
    EXPECT_EQ(f[3], tempo);
    EXPECT_EQ(f[4], meter);
    threeFour += style.GetNumerator() == 3;
    scrambledName += f[2].size() > 4 && f[2].substr(f[2].size() - 4) == ".stx";
    // The reader's sections are midicsv's markers after "SFF1" and "SInt".
    ASSERT_GE(markers.size(), 3u);
    EXPECT_EQ(markers[0].second, "SFF1");
    EXPECT_EQ(markers[1].second, "SInt");
    std::vector<std::string> names;
    for (int i = 0; i < style.GetSectionCount(); ++i) names.emplace_back(static_cast<const char*>(style.GetSectionName(i)));
    std::vector<std::string> csvNames;
    // The first two markers are the format's own and no sections, so names are compared from the
    // third on.
    for (size_t i = 2; i < markers.size(); ++i) csvNames.push_back(markers[i].second);
    EXPECT_EQ(names, csvNames);
    // Each main is followed by its fills: into A and B, or with four mains its own.
    const int mains = style.CountMainSections();
    // This decides which fills are expected: with two mains, Main A is followed by Fill In AA and
    // Fill In AB; with four, Main C by Fill In CC alone.
    ASSERT_TRUE(mains == 2 || mains == 4) << mains;
    fourMains += mains == 4;
    const std::string letters = "ABCD";
    for (int v = 0; v < mains; ++v) {
      const auto at = std::find(names.begin(), names.end(), std::string("Main ") + letters[v]);
      ASSERT_NE(at, names.end()) << letters[v];
      std::vector<std::string> fills(at + 1, at + 1 + (mains == 4 ? 1 : 2));
      if (mains == 4)
        EXPECT_EQ(fills, (std::vector<std::string>{std::string("Fill In ") + letters[v] + letters[v]}));
      else
        EXPECT_EQ(fills, (std::vector<std::string>{std::string("Fill In ") + letters[v] + "A", std::string("Fill In ") + letters[v] + "B"}));
    }
    for (const char* kind : {"Intro A", "Ending A"}) EXPECT_NE(std::find(names.begin(), names.end(), kind), names.end()) << kind;
    if (mains == 4)
      for (const char* kind : {"Intro C", "Ending C"}) EXPECT_NE(std::find(names.begin(), names.end(), kind), names.end()) << kind;
    // Every part of the style tracks plays on its own channel: source channel n is part n.
    for (int part = 8; part < 16; ++part) EXPECT_EQ(style.GetChannelMap()[part], part) << part;
    std::set<int> channels;
    for (const CsvNote& n : notes) channels.insert(n.channel);
    EXPECT_EQ(channels, (std::set<int>{8, 9, 10, 11, 12, 13, 14, 15}));

    // In the mains: the drums on every beat, the bass on the root or the fifth at every bar's
    // first beat, with both in every main; the chord parts on the written chord's tones (C E G).
    const int bar = 480 * style.GetNumerator();
    for (size_t i = 2; i < markers.size(); ++i) {
      if (!IsMain(markers[i].second)) continue;
      SCOPED_TRACE(markers[i].second);
      // The last section has no marker after it to end it, so two bars are taken as its length.
      const int from = markers[i].first, to = i + 1 < markers.size() ? markers[i + 1].first : from + 2 * bar;
      std::set<int> drumBeats, kit, bassDownbeats, bassClasses, chordClasses;
      for (const CsvNote& n : notes) {
        if (n.tick < from || n.tick >= to) continue;
        const int at = n.tick - from;
        if (n.channel == 9) {
          kit.insert(n.key);
          // With four beats a bar a hit anywhere within the beat counts for it, so tick 720 covers
          // beat 1; in other meters the hit has to fall exactly on the beat.
          if (at % 480 == 0 || style.GetNumerator() == 4) drumBeats.insert(at / 480);
        } else if (n.channel == 10) {
          bassClasses.insert(n.key % 12);
          if (at % bar == 0) bassDownbeats.insert(n.key % 12);
        } else if (n.channel >= 11 && n.channel <= 13) {
          chordClasses.insert(n.key % 12);
        }
      }
      // The beats are kept as a set, so its size equals the section's number of beats only if none
      // of them is empty.
      EXPECT_EQ(static_cast<int>(drumBeats.size()), (to - from) / 480) << "a beat without drums";
      EXPECT_TRUE(kit.count(36) || kit.count(51)) << "no kick or ride";
      EXPECT_TRUE(bassDownbeats.count(0)) << "no root on a first beat";
      for (int c : bassDownbeats) EXPECT_TRUE(c == 0 || c == 7) << c;
      EXPECT_TRUE(bassClasses.count(7)) << "no fifth";
      for (int c : chordClasses) EXPECT_TRUE(c == 0 || c == 4 || c == 7) << c;
      // Together with the check above this means the chord parts play all of C, E and G and
      // nothing else.
      EXPECT_EQ(chordClasses.size(), 3u);
    }
  }
  // These tallies are about the library as a whole, so adding a style with four mains means
  // changing this number.
  EXPECT_EQ(fourMains, 1);
  EXPECT_GE(threeFour, 1);
  EXPECT_GE(scrambledName, 1);
}

TEST(StyleFile, SectionsAreCutAtTheirMarkersAndLastWholeMeasures) {
  CStyleFile f;
  ASSERT_TRUE(ReadBytes(f, WriteStyleFile(TwoSections())));
  ASSERT_EQ(f.GetSectionCount(), 2);
  EXPECT_EQ(f.GetSectionName(0), "Main A");
  EXPECT_EQ(f.GetSectionLength(0), 7680u);  // 5000 ticks rounded up to two 4/4 measures
  EXPECT_EQ(f.GetSectionLength(1), 3840u);
  // An index outside the sections, on either side, gives an empty name or a length of 0 instead of
  // a failure.
  EXPECT_EQ(f.GetSectionName(2), "");
  EXPECT_EQ(f.GetSectionLength(-1), 0u);
  EXPECT_EQ(f.CountMainSections(), 2);
  EXPECT_EQ(f.GetStyleName(), "Two");
  EXPECT_EQ(f.GetChannelMap()[2], 10);
  EXPECT_EQ(f.GetChannelMap()[3], kNoPart);
}

TEST(StyleFile, ScrambledFilesReadLikePlainOnes) {
  CStyleFile plain, scrambled;
  ASSERT_TRUE(ReadBytes(plain, WriteStyleFile(TwoSections())));
  ASSERT_TRUE(ReadBytes(scrambled, WriteStyleFile(TwoSections(), true)));
  EXPECT_EQ(scrambled.GetSectionCount(), 2);
  EXPECT_EQ(scrambled.GetSectionLength(0), plain.GetSectionLength(0));
  // The reader keeps the plain form of the bytes, so the images match although the two files
  // differ on disk.
  EXPECT_EQ(scrambled.GetImage(), plain.GetImage());
}

TEST(StyleFile, HeadersAndDamagesThatFail) {
  struct Case {
    const char* name;
    // Each case changes the written bytes directly. In a MIDI file byte 7 ends the header's
    // length, 9 the format and 11 the track count; 12 and 13 are the division, the track chunk
    // starts at 14 and its length at 18.
    void (*damage)(std::vector<BYTE>&);
    bool reads;
  } cases[] = {
      {"a header length other than 6, the track still at 14", [](std::vector<BYTE>& b) { b[7] = 9; }, true},
      {"format 1", [](std::vector<BYTE>& b) { b[9] = 1; }, false},
      {"two tracks", [](std::vector<BYTE>& b) { b[11] = 2; }, false},
      {"the track chunk elsewhere", [](std::vector<BYTE>& b) { b.insert(b.begin() + 14, {0, 0}); }, false},
      {"division 0", [](std::vector<BYTE>& b) { b[12] = b[13] = 0; }, false},
      {"a track longer than the file", [](std::vector<BYTE>& b) { b[18] = 0x7F; }, false},
      {"the first marker not SFF1",
       [](std::vector<BYTE>& b) {
         auto at = std::search(b.begin(), b.end(), std::begin("SFF1"), std::begin("SFF1") + 4);
         (*at) = 'X';
       },
       false},
      {"the second marker not SInt",
       [](std::vector<BYTE>& b) {
         auto at = std::search(b.begin(), b.end(), std::begin("SInt"), std::begin("SInt") + 4);
         (*at) = 'X';
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The style is written again for every case, so the damages don't add up.
    std::vector<BYTE> bytes = WriteStyleFile(TwoSections());
    c.damage(bytes);
    CStyleFile f;
    EXPECT_EQ(ReadBytes(f, bytes) != FALSE, c.reads);
    if (!c.reads) {
      // A read that fails leaves no sections behind, not even those found before the fault.
      EXPECT_EQ(f.GetSectionCount(), 0);
    }
  }
}

TEST(StyleFile, MeterTempoAndSectionsThatWouldDivideByZeroFail) {
  StyleSpec numerator = TwoSections();
  // A numerator of 0 would make a measure 0 ticks long, and section lengths are rounded to whole
  // measures.
  numerator.numerator = 0;
  StyleSpec tempo = TwoSections();
  tempo.tempo = 0;
  StyleSpec emptyLast = TwoSections();
  emptyLast.sections[1].length = 0;  // the last marker at the track's end
  // The note has to go as well, as its 240 ticks would lie beyond the marker and the track would
  // no longer end there.
  emptyLast.sections[1].notes.clear();
  for (const StyleSpec* s : {&numerator, &tempo, &emptyLast}) {
    CStyleFile f;
    EXPECT_FALSE(ReadBytes(f, WriteStyleFile(*s)));
  }
  // Two markers at one time leave a section of no length between them; the file still reads.
  StyleSpec emptyFirst = TwoSections();
  emptyFirst.sections[0].length = 0;
  emptyFirst.sections[0].notes.clear();
  CStyleFile f;
  ASSERT_TRUE(ReadBytes(f, WriteStyleFile(emptyFirst)));
  ASSERT_EQ(f.GetSectionCount(), 2);
  EXPECT_EQ(f.GetSectionLength(0), 0u);
  EXPECT_EQ(f.GetSectionLength(1), 3840u);
}

// Cut anywhere, a file fails cleanly, except where its track ends and its tables would begin.
TEST(StyleFile, EveryCutFailsButTheOneAfterTheTrack) {
  const std::vector<BYTE> whole = WriteStyleFile(TwoSections());
  CStyleFile full;
  ASSERT_TRUE(ReadBytes(full, whole));
  // The place comes from the intact file. A file cut exactly there holds a whole track and simply
  // no tables, which the reader accepts.
  const size_t trackEnd = full.GetTrackEnd();
  // The loop starts with an empty file and stops one byte short of the whole, so the complete file
  // is not among the cuts.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    CStyleFile f;
    const BOOL read = ReadBytes(f, std::vector<BYTE>(whole.begin(), whole.begin() + static_cast<long>(cut)));
    EXPECT_EQ(read != FALSE, cut == trackEnd) << "cut at " << cut;
  }
}

TEST(StyleFile, TheTrackNameCountsAtTimeZeroWithControlBytesAsSpaces) {
  StyleSpec spec = TwoSections();
  spec.name = "Bossa\nNova";
  CStyleFile f;
  ASSERT_TRUE(ReadBytes(f, WriteStyleFile(spec)));
  EXPECT_EQ(f.GetStyleName(), "Bossa Nova");
}

TEST(StyleFile, SectionNamesMatchWholeAndCaseSensitive) {
  CStyleFile f;
  ASSERT_TRUE(ReadBytes(f, WriteStyleFile(TwoSections())));
  ChannelTable t;
  EXPECT_TRUE(f.FindChannelTable("Main B", 2, t));
  EXPECT_EQ(t.destination, 10);
  EXPECT_FALSE(f.FindChannelTable("main b", 2, t));
  // The beginning of a name is not enough, though both sections start with "Main".
  EXPECT_FALSE(f.FindChannelTable("Main", 2, t));
  EXPECT_FALSE(f.FindChannelTable("Main A", 3, t));
}

TEST(StyleFile, ATableOfSourceByte0x19CountsForChannel9OnlyInTheMap) {
  StyleSpec spec = TwoSections();
  ChannelTable odd = OpenTable(9, 9, 0, 0);
  // Only the source byte is changed after the table is made, so its destination stays 9. The map
  // takes the table for channel 9, while the lookup by section and channel does not find it.
  odd.source = 0x19;
  spec.tables[0].tables.push_back(odd);
  CStyleFile f;
  ASSERT_TRUE(ReadBytes(f, WriteStyleFile(spec)));
  EXPECT_EQ(f.GetChannelMap()[9], 9);
  ChannelTable t;
  EXPECT_FALSE(f.FindChannelTable("Main A", 9, t));
}

TEST(StyleFile, NotesLastToTheirEndOrTheNextMarkerAndSetupMessagesAreFiltered) {
  StyleSpec spec = TwoSections();
  spec.sections[0].notes = {{0, 2, 48, 100, 480}, {960, 2, 50, 100, 0}};  // the second never ends
  // Of the three exclusive messages two are dropped: the system reset, and the one carrying more
  // data than its address takes. The third is kept because no size is known to hold it against.
  spec.setup = {{0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},                    // GM System On
                {0, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x04, 0x11, 0x22, 0xF7}},  // master volume: 1 byte, given 2
                {0, {0xF0, 0x43, 0x10, 0x4C, 0x50, 0x00, 0x00, 0x01, 0xF7}},        // no size known there
                {0, {0xB2, 7, 100}}, {0, {0x92, 60, 100}}};
  CStyleFile f;
  ASSERT_TRUE(ReadBytes(f, WriteStyleFile(spec)));
  // The lists are indexed by source channel, while the records in them already carry the
  // destination channel: list 2 holds events for channel 10.
  StyleEventList setup[16], section[16];
  ASSERT_TRUE(f.ExtractSetup(setup, 3, nullptr));
  ASSERT_TRUE(f.ExtractSection(0, section, 3, nullptr));
  ASSERT_EQ(setup[0].size(), 1u);  // the one exclusive message of unknown size
  EXPECT_EQ(setup[0][0].data.size(), 8u);
  ASSERT_EQ(setup[2].size(), 1u);  // the controller; setup notes are not kept
  EXPECT_EQ(setup[2][0].rec.kind, static_cast<DWORD>(MPEVENT_CONTROL));
  EXPECT_EQ(setup[2][0].rec.channel, 10u);
  EXPECT_EQ(setup[2][0].rec.port, 3u);
  ASSERT_EQ(section[2].size(), 2u);
  EXPECT_EQ(section[2][0].rec.duration, 480u);
  // The unended note stops at the marker itself, 5000 - 960 = 4040 ticks on, and not at the
  // section's rounded length of 7680.
  EXPECT_EQ(section[2][1].rec.duration, 5000u - 960u);  // to Main B's marker
}

// ---- Where the files are ----

class Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test runs going on at the same time out of each other's folders.
    m_root = std::filesystem::temp_directory_path() / ("zep_arrange_paths_" + std::to_string(getpid()));
    std::filesystem::remove_all(m_root);
    std::filesystem::create_directories(m_root / "module");
    const char* old = std::getenv("XDG_DATA_HOME");
    // The value is copied before setenv, which may make the pointer from getenv invalid. Whether
    // it was set at all is kept apart, because an unset variable and an empty one are restored
    // differently.
    m_oldData = old ? old : "";
    m_hadData = old != nullptr;
    setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
  }
  void TearDown() override {
    if (m_hadData) setenv("XDG_DATA_HOME", m_oldData.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(m_root);
  }
  // The path ends in a separator, which is why the expected paths below, made by adding another,
  // have two in a row.
  CString Module() const { return CString((m_root / "module").c_str()) + "/"; }
  std::filesystem::path m_root;
  std::string m_oldData;
  bool m_hadData = false;
};

TEST_F(Paths, TheStyleListIsSeededOnceIntoTheUsersFolder) {
  const std::string beside = (m_root / "module" / "swSList.ini").string();
  const std::string users = (m_root / "data" / "VELTRA" / "MERLUNE Common" / "StyleWeaver" / "swSList.ini").string();
  // Without a copy beside the module there is nothing to seed: the list is the user's own, and
  // nothing is written beside the module.
  EXPECT_EQ(std::string(GetStyleListIniPath(Module())), users);
  EXPECT_TRUE(std::filesystem::is_empty(m_root / "module"));
  std::ofstream(beside) << "[List]\nfirst\n";
  const std::string mine = std::string(GetStyleListIniPath(Module()));
  EXPECT_EQ(mine, users);
  // Once there, the user's copy is kept as it is.
  std::ofstream(beside) << "[List]\nsecond\n";
  EXPECT_EQ(std::string(GetStyleListIniPath(Module())), mine);
  std::ifstream in(mine);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "[List]\nfirst\n");
  // A user's folder that cannot be made leaves the module's copy.
  std::ofstream(m_root / "plain") << "";
  // A plain file stands where the data folder should be, so no folder can be made beneath it.
  setenv("XDG_DATA_HOME", (m_root / "plain").c_str(), 1);
  EXPECT_EQ(std::string(GetStyleListIniPath(Module())), std::string(Module()) + "/swSList.ini");
  // The settings file sits beside the module, after two separators in a row.
  EXPECT_EQ(std::string(GetSettingsIniPath(Module())), std::string(Module()) + "/sw.ini");
  EXPECT_EQ(std::string(GetStyleFolder(Module())), std::string(Module()) + "Style/");
}

// ---- The player ----

// A player whose chords come from a table of (tick, code) and whose output is kept.
class Player : public CStylePlayer {
 public:
  std::map<int64_t, DWORD> chords;
  std::vector<tagMPEVENT> out;
  void GetChordAt(int64_t t, int) override { Take(t); }
  void OnChordChange(int64_t t) override { Take(t); }
  void OutputEvent(IMPEventListLocal*, tagMPEVENT& rec) override { out.push_back(rec); }
  std::vector<int> NotesOn() const {
    std::vector<int> n;
    for (const tagMPEVENT& e : out)
      if (e.kind == MPEVENT_NOTE) n.push_back(e.bytes[0]);
    return n;
  }

 private:
  // Finds the change in force at t and the one after it. With C at 0 and G at 960, tick 500 gives
  // C since 0 with G next at 960, while tick 960 gives G already, with no change after it. Before
  // the first entry, or with an empty table, the chord is C major from 0.
  void Take(int64_t t) {
    auto it = chords.upper_bound(t);
    const auto next = it;
    m_chord = it == chords.begin() ? kChordCMajor : std::prev(it)->second;
    m_chordStart = it == chords.begin() ? 0 : std::prev(it)->first;
    // 0 stands for no further change, and the next chord is then the present one.
    m_nextChange = next == chords.end() ? 0 : next->first;
    m_nextChord = next == chords.end() ? m_chord : next->second;
  }
};

// The root is the top byte and the type the one below it, so A minor, root 9 and type 8, is
// 0x09087F7F.
DWORD Chord(int root, int type) { return (DWORD(root) << 24) | (DWORD(type) << 16) | 0x7F7F; }

// A block of one 4/4 measure holding a C major arpeggio (48 52 55) on source channel 2, from
// beat 2 on: away from the chord's start, where the bass table would play the root.
void Arpeggio(Player& p, const ChannelTable& table, DWORD end = 3840) {
  StyleSpec spec;
  spec.sections = {{"Main A", 3840, {{960, 2, 48, 100, 100}, {1440, 2, 52, 100, 100}, {1920, 2, 55, 100, 100}}, {}}};
  spec.tables.push_back({{"Main A"}, {table}});
  // The section is loaded into the player while this style file still exists; the file is gone
  // when the function returns, before anything is played.
  CStyleFile f;
  ASSERT_TRUE(f.ReadImage(WriteStyleFile(spec), "a.sty", 960));
  ASSERT_TRUE(p.LoadSection(f, 0, 0, end, 960, nullptr, 1));
}

std::vector<int> PlayedOn(const ChannelTable& table, DWORD chord) {
  Player p;
  Arpeggio(p, table);
  // The chord is entered before Start, the first call after loading that may ask for it.
  p.chords[0] = chord;
  p.Start(0, nullptr, 0, FALSE, FALSE);
  p.PlayTicks(0, 3839, nullptr, TRUE);
  return p.NotesOn();
}

TEST(StylePlayer, FollowingTablesTurnACArpeggioIntoEachTargetChord) {
  const DWORD targets[] = {Chord(9, 8), Chord(5, 0), Chord(7, 19), Chord(2, 10), Chord(11, 17), Chord(3, 7)};
  // Table 4 is left out because it changes only one tone; the next test covers it together with
  // table 0.
  for (int table : {1, 2, 3, 5}) {
    for (DWORD target : targets) {
      SCOPED_TRACE(testing::Message() << "table " << table << " chord " << std::hex << target);
      const std::vector<int> notes = PlayedOn(OpenTable(2, 10, 0, static_cast<BYTE>(table)), target);
      ASSERT_EQ(notes.size(), 3u);  // a section is whole measures: the arpeggio once
      // Only pitch classes are compared, so a table may choose any octave. Adding 12 before the
      // second remainder keeps it from being negative: note 51 on root 9 would be fine, but a key
      // below the root would not.
      const int root = ChordRoot(target), type = ChordType(target);
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(((notes[k] - root) % 12 + 12) % 12, chord::ChordMember(type, k)) << "member " << k;
    }
  }
}

TEST(StylePlayer, TableZeroTransposesByTheRootAndTableFourMovesOnlyTheThird) {
  const DWORD aMinor = Chord(9, 8);
  // Table 0 adds the root to each key: 48, 52 and 55 plus 9 are 57, 61 and 64, the third still
  // major. Table 4 lowers just that third, 61 to 60.
  const std::vector<int> plain = PlayedOn(OpenTable(2, 10, 0, 0), aMinor);
  const std::vector<int> third = PlayedOn(OpenTable(2, 10, 0, 4), aMinor);
  // A above the high key of 11? No: 9 <= 11, so the notes stay in their octave.
  EXPECT_EQ(std::vector<int>(plain.begin(), plain.begin() + 3), (std::vector<int>{57, 61, 64}));
  EXPECT_EQ(std::vector<int>(third.begin(), third.begin() + 3), (std::vector<int>{57, 60, 64}));
}

TEST(StylePlayer, NoteConversionByRootHighKeyAndLimits) {
  // With the root's move of 2, E at 64 becomes 66; a high key of 1 is below that root, so the
  // result drops an octave to 54. Limits also work by octaves: 72 comes down twice to 48, and 40
  // goes up once to 52.
  struct Case {
    const char* name;
    BYTE highKey, low, high;
    int note;
    DWORD chord;
    int expected;
  } cases[] = {
      {"E on D major", 11, 0, 127, 64, Chord(2, 0), 66},
      {"E on D major above the high key", 1, 0, 127, 64, Chord(2, 0), 54},
      {"above the high limit", 11, 48, 59, 72, Chord(0, 0), 48},
      {"below the low limit", 11, 48, 59, 40, Chord(0, 0), 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player p;
    ChannelTable t = OpenTable(2, 10, 0, 0);
    t.highKey = c.highKey;
    t.lowLimit = c.low;
    t.highLimit = c.high;
    // This only puts a section with the case's table into the player; the key converted is the
    // case's own and not one of the arpeggio's.
    Arpeggio(p, t);
    p.chords[0] = c.chord;
    p.Start(0, nullptr, 0, FALSE, FALSE);
    EXPECT_EQ(p.ConvertNote(c.note, 2, false), c.expected);
  }
}

TEST(StylePlayer, AChannelThatSkipsMinorChordsPlaysNoNotesOrControllersButExclusiveMessages) {
  StyleSpec spec;
  spec.sections = {{"Main A", 1920, {{0, 2, 48, 100, 100}}, {{10, {0xB2, 7, 90}}, {20, {0xF0, 0x43, 0x10, 0x4C, 0x50, 0, 0, 1, 0xF7}}}}};
  ChannelTable t = OpenTable(2, 10, 0, 0);
  t.typeFlags[8] = 0;  // minor
  // Exclusive messages have no channel and are filed under channel 0, so that channel needs a
  // table too, one that leaves minor chords switched on.
  spec.tables.push_back({{"Main A"}, {t, OpenTable(0, 0, 0, 0)}});
  CStyleFile f;
  ASSERT_TRUE(f.ReadImage(WriteStyleFile(spec), "m.sty", 960));
  Player p;
  ASSERT_TRUE(p.LoadSection(f, 0, 0, 1920, 960, nullptr, 1));
  p.chords[0] = Chord(9, 8);
  p.Start(0, nullptr, 0, FALSE, FALSE);
  p.PlayTicks(0, 1919, nullptr, TRUE);
  std::set<DWORD> kinds;
  for (const tagMPEVENT& e : p.out) kinds.insert(e.kind);
  // The note and the controller of channel 2 are both held back on A minor, and the exclusive
  // message at tick 20 is all that is left.
  EXPECT_EQ(kinds, (std::set<DWORD>{MPEVENT_SYSEX}));
}

TEST(StylePlayer, ASectionLoopsOverItsBlockAndASixtyFifthNoteIsDropped) {
  StyleSpec spec;
  spec.sections = {{"Main A", 7680, {}, {}}};
  // 65 notes start together at tick 0 on keys 30 to 94. Key 100, placed one measure later, is
  // outside that range and so marks the second measure of every loop.
  for (int i = 0; i < 65; ++i) spec.sections[0].notes.push_back({0, 2, static_cast<BYTE>(30 + i), 100, 100});
  spec.sections[0].notes.push_back({3840, 2, 100, 100, 10});
  spec.tables.push_back({{"Main A"}, {OpenTable(2, 10, 0, 0)}});
  CStyleFile f;
  ASSERT_TRUE(f.ReadImage(WriteStyleFile(spec), "l.sty", 960));
  Player p;
  // The block is 5 * 3840 = 19200 ticks and the section 7680, so it starts at 0, 7680 and 15360.
  // Key 100 would come a third time at 19200, just where the block ends, and so is heard twice.
  ASSERT_TRUE(p.LoadSection(f, 0, 0, 5 * 3840, 960, nullptr, 1));
  p.Start(0, nullptr, 0, FALSE, FALSE);
  p.PlayTicks(0, 5 * 3840 - 1, nullptr, TRUE);
  std::vector<int64_t> loops;
  std::map<int64_t, int> chordNotes;
  for (const tagMPEVENT& e : p.out) {
    if (e.kind != MPEVENT_NOTE) continue;
    if (e.bytes[0] == 100) loops.push_back(e.time);
    else ++chordNotes[e.time];
  }
  // Two measures a loop over five: each loop starts again at its top, the third cut short.
  EXPECT_EQ(chordNotes, (std::map<int64_t, int>{{0, 64}, {7680, 64}, {15360, 64}}));
  EXPECT_EQ(loops, (std::vector<int64_t>{3840, 11520}));
}

TEST(StylePlayer, NearTheChordStartIs481TicksAtMost) {
  ChannelTable t = OpenTable(2, 10, 0, 3);  // the bass table plays the root near a chord's start
  // The chord changes at 960, so the note sits at 1441 or 1442, one tick either side of the limit.
  for (const auto& [offset, near] : std::vector<std::pair<int, bool>>{{481, true}, {482, false}}) {
    Player p;
    StyleSpec spec;
    spec.sections = {{"Main A", 3840, {{static_cast<DWORD>(960 + offset), 2, 52, 100, 10}}, {}}};
    spec.tables.push_back({{"Main A"}, {t}});
    CStyleFile f;
    ASSERT_TRUE(f.ReadImage(WriteStyleFile(spec), "n.sty", 960));
    ASSERT_TRUE(p.LoadSection(f, 0, 0, 3840, 960, nullptr, 1));
    p.chords[0] = Chord(0, 0);
    p.chords[960] = Chord(7, 0);
    p.Start(0, nullptr, 0, FALSE, FALSE);
    p.PlayTicks(0, 3839, nullptr, TRUE);
    ASSERT_EQ(p.NotesOn().size(), 1u);
    // Near: the root of G in E's octave; not near: E moved to G's third.
    EXPECT_EQ(p.NotesOn()[0] % 12, near ? 7 : 11) << offset;
  }
}

TEST(StylePlayer, RetriggerRuleOneMovesAHeldNoteAndTableZeroKeepsIt) {
  for (int table : {1, 0}) {
    Player p;
    StyleSpec spec;
    spec.sections = {{"Main A", 3840, {{0, 2, 52, 100, 3000}}, {}}};
    ChannelTable t = OpenTable(2, 10, 0, static_cast<BYTE>(table));
    t.retrigger = 1;
    spec.tables.push_back({{"Main A"}, {t}});
    CStyleFile f;
    ASSERT_TRUE(f.ReadImage(WriteStyleFile(spec), "r.sty", 960));
    ASSERT_TRUE(p.LoadSection(f, 0, 0, 3840, 960, nullptr, 1));
    p.chords[0] = Chord(0, 0);
    p.chords[960] = Chord(0, 8);  // C minor: E becomes E flat
    p.Start(0, nullptr, 0, FALSE, FALSE);
    // Playing stops at 1000, after the chord change at 960 but well before the note's own end at
    // 3000, so a note-off found at 960 can only come from the retriggering.
    p.PlayTicks(0, 1000, nullptr, TRUE);
    std::vector<std::pair<DWORD, int>> at960;
    for (const tagMPEVENT& e : p.out)
      if (e.time == 960) at960.push_back({e.kind, e.bytes[0]});
    // Order matters here: controller 84, MIDI's portamento control, goes out first, then the old
    // key is ended and the new one started. With table 0 the held note runs on and nothing at all
    // is sent at the change.
    if (table == 1)
      EXPECT_EQ(at960, (std::vector<std::pair<DWORD, int>>{{MPEVENT_CONTROL, 84}, {MPEVENT_NOTEOFF, 52}, {MPEVENT_NOTE, 51}}));
    else
      EXPECT_TRUE(at960.empty());
  }
}

// The shipped styles played over other chords: the drums as written, the bass on the chord's
// root or fifth at each bar and the chord parts on its tones.
TEST(StylePlayer, EveryShippedStylesMainFollowsTheChordsItIsPlayedOver) {
  const char* bin = std::getenv("ZEP_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  std::vector<std::string> paths;
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(bin) + "/Style"))
    if (e.is_regular_file()) paths.push_back(e.path().string());
  ASSERT_GE(paths.size(), 6u);
  // The tones are pitch classes written out by hand, so the test doesn't lean on the chord code it
  // checks: D minor is 2, 5, 9, the seventh chord on G is 7, 11, 2, 5 and A major 9, 1, 4.
  struct Over {
    int root, type;
    std::set<int> tones;
  } chords[] = {{2, 8, {2, 5, 9}}, {7, 19, {7, 11, 2, 5}}, {9, 0, {9, 1, 4}}};
  for (const std::string& path : paths) {
    CStyleFile style;
    ASSERT_TRUE(style.Read(path.c_str(), 960)) << path;
    int main = -1;
    for (int i = 0; i < style.GetSectionCount(); ++i)
      if (style.GetSectionName(i) == "Main A") main = i;
    ASSERT_GE(main, 0) << path;
    const int length = static_cast<int>(style.GetSectionLength(main));
    // The player works at the 960 ticks a quarter given to Read, so a 4/4 bar is 3840 ticks here.
    const int bar = 960 * style.GetNumerator();
    // The drums as written: on C major.
    std::multiset<std::pair<int64_t, int>> written;
    {
      // No chords are set, so the player falls back on C major and the drums come out as they
      // stand in the file.
      Player p;
      ASSERT_TRUE(p.LoadSection(style, main, 0, static_cast<DWORD>(length), 960, nullptr, 1));
      p.Start(0, nullptr, 0, FALSE, FALSE);
      p.PlayTicks(0, length - 1, nullptr, TRUE);
      for (const tagMPEVENT& e : p.out)
        if (e.kind == MPEVENT_NOTE && e.channel == 9) written.insert({e.time, e.bytes[0]});
    }
    ASSERT_FALSE(written.empty()) << path;
    for (const Over& c : chords) {
      SCOPED_TRACE(path + " over " + std::to_string(c.root) + "/" + std::to_string(c.type));
      Player p;
      p.chords[0] = Chord(c.root, c.type);
      ASSERT_TRUE(p.LoadSection(style, main, 0, static_cast<DWORD>(length), 960, nullptr, 1));
      p.Start(0, nullptr, 0, FALSE, FALSE);
      p.PlayTicks(0, length - 1, nullptr, TRUE);
      // A multiset compares times and keys whatever the order within a tick, and still notices a
      // hit that is doubled or lost.
      std::multiset<std::pair<int64_t, int>> drums;
      std::set<int> downbeats;
      for (const tagMPEVENT& e : p.out) {
        if (e.kind != MPEVENT_NOTE) continue;
        if (e.channel == 9) drums.insert({e.time, e.bytes[0]});
        if (e.channel == 10 && e.time % bar == 0) downbeats.insert(e.bytes[0] % 12);
        if (e.channel >= 11 && e.channel <= 13) EXPECT_TRUE(c.tones.count(e.bytes[0] % 12)) << int(e.channel) << " " << int(e.bytes[0]);
        if (e.channel == 10) {
          // Whatever the chord, the bass part stays between keys 28 and 55, so following a root
          // may not push it out of its register.
          EXPECT_GE(e.bytes[0], 28);
          EXPECT_LE(e.bytes[0], 55);
        }
      }
      EXPECT_EQ(drums, written);
      EXPECT_TRUE(downbeats.count(c.root));
      // On the root 7 the fifth is (7 + 7) % 12 = 2, hence the remainder.
      for (int d : downbeats) EXPECT_TRUE(d == c.root || d == (c.root + 7) % 12) << d;
    }
  }
}

TEST(StylePlayer, SetupEventsOfAChannelWithoutSectionEventsStayUnsentButChannelZerosGo) {
  StyleSpec spec;
  // The three controllers differ only in channel and value, so the values that come out tell which
  // channels were sent.
  spec.setup = {{0, {0xB0, 7, 100}}, {0, {0xB2, 7, 101}}, {0, {0xB5, 7, 102}}};
  spec.sections = {{"Main A", 1920, {{0, 2, 48, 100, 100}}, {}}};
  spec.tables.push_back({{"Main A"}, {OpenTable(2, 10, 0, 0), OpenTable(0, 1, 0, 0), OpenTable(5, 11, 0, 0)}});
  CStyleFile f;
  ASSERT_TRUE(f.ReadImage(WriteStyleFile(spec), "s.sty", 960));
  Player p;
  ASSERT_TRUE(p.LoadSection(f, 0, 0, 1920, 960, nullptr, 1));
  // The two TRUE arguments, FALSE in the other tests, make Start send the setup. PlayTicks is
  // never called, so everything collected comes from Start.
  p.Start(0, nullptr, 0, TRUE, TRUE);
  std::vector<int> values;
  for (const tagMPEVENT& e : p.out) values.push_back(e.bytes[1]);
  // Channel 2 has a note in the section and channel 0 goes without one; channel 5 has a table but
  // no section events, so its 102 is not sent.
  EXPECT_EQ(values, (std::vector<int>{100, 101}));
}

// The analysis engine's event objects: made by their class name, not serialisable, their data
// a copy of their own; Get hands nothing back.
TEST(EngineEvent, MadeByClassNameItKeepsACopyOfItsDataAndGetLeavesTheRecord) {
  const CRuntimeClass* c = CRuntimeClass::FromName("CEvnt", RUNTIME_CLASS(CObject), RUNTIME_CLASS(CEvnt));
  ASSERT_EQ(c, RUNTIME_CLASS(CEvnt));
  // CreateObject hands over a new object, and the smart pointer owns it; ev is only a second view
  // of it.
  std::unique_ptr<CObject> made(c->CreateObject());
  auto* ev = dynamic_cast<CEvnt*>(made.get());
  ASSERT_NE(ev, nullptr);
  EXPECT_FALSE(ev->IsSerializable());
  EXPECT_EQ(ev->m_value, 0u);
  EXPECT_EQ(ev->GetData(), nullptr);
  EXPECT_EQ(ev->GetLength(), 0u);
  BYTE bytes[5] = {0x90, 60, 100, 0, 7};
  ASSERT_TRUE(ev->SetData(bytes, sizeof bytes));
  // The caller's buffer is changed after SetData, so the 0x90 found below proves that the event
  // has a copy of its own.
  bytes[0] = 0;
  ASSERT_EQ(ev->GetLength(), 5u);
  EXPECT_EQ(ev->GetData()[0], 0x90);
  ASSERT_TRUE(ev->SetData(nullptr, 0));
  EXPECT_EQ(ev->GetData(), nullptr);
  // Data is put back before Get is called, so that there is something it could have written into
  // the record.
  ASSERT_TRUE(ev->SetData(bytes, 3));
  // The record's layout is the engine's: whatever it holds stays.
  alignas(8) BYTE record[64];
  // Steps of 7 give 64 different byte values, so a byte that was overwritten, cleared or moved
  // would show in the comparison.
  for (size_t i = 0; i < sizeof record; ++i) record[i] = static_cast<BYTE>(i * 7);
  const std::vector<BYTE> before(record, record + sizeof record);
  EXPECT_TRUE(ev->Get(*reinterpret_cast<_EDT_EVNT*>(record)));
  EXPECT_EQ(std::vector<BYTE>(record, record + sizeof record), before);
}

}  // namespace
}  // namespace arrangetest
