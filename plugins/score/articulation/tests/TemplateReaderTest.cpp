#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "plugins/score/articulation/TemplateReader.h"
#include "plugins/score/data/Evnt.h"
#include "testing/ToolCheck.h"

using namespace zep::score;

namespace {

using Bytes = std::vector<BYTE>;

// A one-track file around the track's event bytes; the header fields can be spoilt.
Bytes Smf(DWORD division, const Bytes& track, DWORD format = 0, DWORD tracks = 1) {
  Bytes f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<BYTE>(format), 0, static_cast<BYTE>(tracks),
             static_cast<BYTE>(division >> 8), static_cast<BYTE>(division)};
  const auto n = static_cast<DWORD>(track.size());
  f.insert(f.end(), {'M', 'T', 'r', 'k', static_cast<BYTE>(n >> 24), static_cast<BYTE>(n >> 16),
                     static_cast<BYTE>(n >> 8), static_cast<BYTE>(n)});
  f.insert(f.end(), track.begin(), track.end());
  return f;
}

Bytes Text(BYTE type, const std::string& s) {
  Bytes b(s.size() + 3);
  b[0] = 0xFF;
  b[1] = type;
  b[2] = static_cast<BYTE>(s.size());
  std::copy(s.begin(), s.end(), b.begin() + 3);
  return b;
}

// Delta then event bytes, one after another.
Bytes Track(std::initializer_list<Bytes> events) {
  Bytes t;
  for (const Bytes& e : events) t.insert(t.end(), e.begin(), e.end());
  return t;
}

Bytes At(BYTE delta, Bytes event) {
  event.insert(event.begin(), delta);
  return event;
}

const Bytes kEnd = {0, 0xFF, 0x2F, 0};

struct Entry {
  LONG time;
  DWORD kind;
  BYTE b0, b1;
  DWORD duration;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(const CPosList1& list) {
  std::vector<Entry> out;
  for (POSITION p = list.GetHeadPosition(); p;) {
    const CPos1* e = list.GetNext(p);
    out.push_back({e->m_time, e->m_kind, e->m_bytes[0], e->m_bytes[1], e->m_duration});
  }
  return out;
}

// Reads a track at 480 ticks per quarter in a file of the same division.
bool ReadTrack(const Bytes& track, CPosList1* list) { return CTemplateReader(480).ReadBytes(Smf(480, track), list); }

void PrintTo(const Entry& e, std::ostream* os) {
  *os << "{" << e.time << ", " << e.kind << ", " << int(e.b0) << ", " << int(e.b1) << ", " << e.duration << "}";
}

}  // namespace

TEST(TemplateReader, EveryEventKindBecomesItsEntryOrIsSkipped) {
  const Bytes track = Track({
      At(0, Text(0x01, "ARTBasic")),
      At(0, {0xFF, 0x51, 3, 0x07, 0xA1, 0x20}),
      At(0, {0xFF, 0x59, 2, 0x01, 0x00}),
      At(0, {0xC0, 5}),                          // program change: skipped
      At(0, {0xF0, 2, 0x7E, 0xF7}),              // system exclusive: skipped
      At(0, {0x91, 60, 100}),
      At(10, {0xB1, 7, 99}),
      At(0, {0xE1, 0x11, 0x40}),
      At(0, {0xA1, 60, 5}),                      // key pressure: skipped
      At(20, {0x81, 60, 0}),
      At(0, {0x91, 62, 90}),
      At(30, {62, 0}),                           // running status note on of velocity 0 ends it
      At(0, Text(0x03, "Name")),                 // other meta: skipped
      At(5, Text(0x01, "EOD")),
      kEnd,
  });
  CTemplateReader reader(480);
  CPosList1 list;
  ASSERT_TRUE(reader.ReadBytes(Smf(480, track), &list));
  EXPECT_EQ(reader.GetName(), CString("Basic"));
  const std::vector<Entry> want = {
      {0, kPosMeta, 0x51, 0x07, 0}, {0, kPosMeta, 0x59, 0x01, 0}, {0, kEvNote, 60, 100, 30},
      {10, kEvControl, 7, 99, 0},   {10, kEvPitchBend, 0x11, 0x40, 0}, {30, kEvNote, 62, 90, 30},
      {65, kPosMeta, 0x01, 'E', 0},
  };
  EXPECT_EQ(Entries(list), want);
  const CPos1* tempo = list.GetHead();
  EXPECT_EQ(tempo->m_bytes[2], 0xA1);
  EXPECT_EQ(tempo->m_bytes[3], 0x20);
  EXPECT_TRUE(IsEndMarker(*list.GetTail()));
  EXPECT_EQ(list.GetAt(2)->m_channel, 1u);
}

TEST(TemplateReader, NamesFromArtTexts) {
  struct Case {
    std::vector<std::string> texts;
    const char* name;
  };
  const Case cases[] = {
      {{}, ""}, {{"ARTVariation1"}, "Variation1"}, {{"ARTLong", "ART"}, "Long"}, {{"ART"}, ""},
      {{"Art Basic"}, ""}, {{"ARTa", "ARTb"}, "b"},
  };
  for (const Case& c : cases) {
    Bytes track;
    for (const std::string& t : c.texts) {
      const Bytes e = At(0, Text(0x01, t));
      track.insert(track.end(), e.begin(), e.end());
    }
    track.insert(track.end(), kEnd.begin(), kEnd.end());
    CTemplateReader reader(480);
    CPosList1 list;
    EXPECT_TRUE(reader.ReadBytes(Smf(480, track), &list));
    EXPECT_EQ(reader.GetName(), CString(c.name)) << c.texts.size();
    EXPECT_TRUE(list.IsEmpty());
  }
}

TEST(TemplateReader, NotesPairWithTheirNoteOffs) {
  struct Case {
    const char* what;
    Bytes track;
    std::vector<Entry> want;
  };
  const Case cases[] = {
      {"overlapping notes of one key: first on, first off",
       Track({At(0, {0x90, 60, 100}), At(10, {0x90, 60, 80}), At(10, {0x80, 60, 0}), At(50, {0x90, 60, 0}), kEnd}),
       {{0, kEvNote, 60, 100, 20}, {10, kEvNote, 60, 80, 60}}},
      {"no note off: to the track's end",
       Track({At(0, {0x90, 60, 100}), At(10, {0x90, 64, 90}), At(10, {0x80, 64, 0}), At(100, {0xFF, 0x2F, 0})}),
       {{0, kEvNote, 60, 100, 120}, {10, kEvNote, 64, 90, 10}}},
      {"another channel's note off does not close it",
       Track({At(0, {0x90, 60, 100}), At(10, {0x81, 60, 0}), At(20, {0x80, 60, 0}), kEnd}),
       {{0, kEvNote, 60, 100, 30}}},
      {"a closed note's key is not taken by key 0",
       Track({At(0, {0x90, 60, 100}), At(10, {0x80, 60, 0}), At(0, {0x90, 0, 100}), At(30, {0xFF, 0x2F, 0})}),
       {{0, kEvNote, 60, 100, 10}, {10, kEvNote, 0, 100, 30}}},
  };
  for (const Case& c : cases) {
    CPosList1 list;
    ASSERT_TRUE(ReadTrack(c.track, &list)) << c.what;
    EXPECT_EQ(Entries(list), c.want) << c.what;
  }
}

TEST(TemplateReader, TicksConvertToTheTargetResolutionCarryingTheRemainder) {
  // Four notes one file tick apart, each 3 file ticks long.
  const Bytes track = Track({At(0, {0x90, 60, 100}), At(1, {0x90, 61, 100}), At(1, {0x90, 62, 100}),
                             At(1, {0x90, 63, 100}), At(0, {0x80, 60, 0}), At(1, {0x80, 61, 0}),
                             At(1, {0x80, 62, 0}), At(1, {0x80, 63, 0}), kEnd});
  struct Case {
    DWORD division;
    std::vector<LONG> times;
    DWORD duration;
  };
  const Case cases[] = {
      {240, {0, 2, 4, 6}, 6},    // doubled
      {960, {0, 0, 1, 1}, 1},    // halved: every second delta of 1 advances
      {480, {0, 1, 2, 3}, 3},
  };
  for (const Case& c : cases) {
    CTemplateReader reader(480);
    CPosList1 list;
    ASSERT_TRUE(reader.ReadBytes(Smf(c.division, track), &list)) << c.division;
    std::vector<LONG> times;
    for (POSITION p = list.GetHeadPosition(); p;) {
      const CPos1* e = list.GetNext(p);
      times.push_back(e->m_time);
      EXPECT_EQ(e->m_duration, c.duration) << c.division;
    }
    EXPECT_EQ(times, c.times) << c.division;
  }
}

TEST(TemplateReader, RefusesFilesOutsideItsForm) {
  const Bytes track = Track({At(0, {0x90, 60, 100}), At(10, {0x80, 60, 0}), kEnd});
  Bytes longHeader = Smf(480, track);
  longHeader[7] = 8;
  longHeader.insert(longHeader.begin() + 14, {0, 0});
  Bytes badTag = Smf(480, track);
  const Bytes whole = Smf(480, track);
  badTag[15] = 'X';
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"format 1", Smf(480, track, 1)},
      {"two tracks", Smf(480, track, 0, 2)},
      {"header of 8 bytes", longHeader},
      {"track tag", badTag},
      {"division 0", Smf(0, track)},
      {"cut header", Bytes(whole.begin(), whole.begin() + 16)},
  };
  for (const auto& c : cases) {
    CTemplateReader reader(480);
    CPosList1 list;
    EXPECT_FALSE(reader.ReadBytes(c.file, &list)) << c.what;
    EXPECT_TRUE(list.IsEmpty()) << c.what;
  }
  CTemplateReader reader(480);
  EXPECT_FALSE(reader.ReadBytes(Smf(480, track), nullptr));
}

TEST(TemplateReader, DamagedTrackFailsKeepingTheEntriesBefore) {
  const Bytes good = Track({At(0, {0x90, 60, 100}), At(10, {0xB0, 7, 1})});
  struct Case {
    const char* what;
    Bytes tail;
    bool lengthBeyondFile;
  };
  const Case cases[] = {
      {"status F1", {0, 0xF1, 0}, false},
      {"meta longer than the track", {0, 0xFF, 0x01, 0x7F, 'x'}, false},
      {"event cut at the end", {0, 0xB0, 7}, false},
      {"track length beyond the file", {0, 0xB0, 7, 2}, true},
  };
  for (const Case& c : cases) {
    Bytes track = good;
    track.insert(track.end(), c.tail.begin(), c.tail.end());
    Bytes file = Smf(480, track);
    if (c.lengthBeyondFile) file[18] = 0x7F;
    CTemplateReader reader(480);
    CPosList1 list;
    EXPECT_FALSE(reader.ReadBytes(file, &list)) << c.what;
    EXPECT_EQ(list.GetCount(), c.lengthBeyondFile ? 3 : 2) << c.what;
    ASSERT_NE(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetHead()->m_duration, 10u) << c.what;  // the unclosed note to the last event
  }
}

TEST(TemplateReader, TemplateKeyFromTheSignatureBeforeTheFirstNote) {
  auto sig = [](BYTE sf, BYTE mi) { return At(0, {0xFF, 0x59, 2, sf, mi}); };
  const Bytes note = At(0, {0x90, 60, 100});
  const Bytes off = At(10, {0x80, 60, 0});
  struct Case {
    const char* what;
    Bytes track;
    int key;
  };
  const Case cases[] = {
      {"none", Track({note, off, kEnd}), 0},
      {"G major", Track({sig(1, 0), note, off, kEnd}), 1},
      {"seven sharps", Track({sig(7, 0), note, off, kEnd}), 7},
      {"F major", Track({sig(0xFF, 0), note, off, kEnd}), 8},
      {"C flat major", Track({sig(0xF9, 0), note, off, kEnd}), 14},
      {"A minor", Track({sig(0, 1), note, off, kEnd}), 15},
      {"E minor", Track({sig(1, 1), note, off, kEnd}), 16},
      {"G minor", Track({sig(0xFE, 1), note, off, kEnd}), 24},
      {"last before the note", Track({sig(1, 0), sig(2, 0), note, off, kEnd}), 2},
      {"after the note", Track({note, sig(3, 0), off, kEnd}), 0},
      {"count past 7", Track({sig(9, 0), note, off, kEnd}), 0},
  };
  for (const Case& c : cases) {
    CPosList1 list;
    ASSERT_TRUE(ReadTrack(c.track, &list)) << c.what;
    EXPECT_EQ(GetTemplateKey(list), c.key) << c.what;
  }
}

TEST(TemplateReader, ReadsAFileBuiltByCsvmidi) {
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("csvmidi"), "csvmidi (package midicsv)");
  char dir[] = "/tmp/zep_tplXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string csv = std::string(dir) + "/t.csv", mid = std::string(dir) + "/t.mid";
  std::ofstream(csv) << "0, 0, Header, 0, 1, 240\n1, 0, Start_track\n1, 0, Text_t, \"ARTLong\"\n"
                        "1, 0, Note_on_c, 0, 67, 90\n1, 60, Note_off_c, 0, 67, 0\n"
                        "1, 60, Note_on_c, 0, 69, 70\n1, 120, Note_on_c, 0, 69, 0\n"
                        "1, 120, Text_t, \"EOD\"\n1, 120, End_track\n0, 0, End_of_file\n";
  ASSERT_EQ(std::system(("csvmidi '" + csv + "' '" + mid + "'").c_str()), 0);
  CTemplateReader reader(960);
  CPosList1 list;
  ASSERT_TRUE(reader.Read(mid.c_str(), &list));
  EXPECT_EQ(reader.GetName(), CString("Long"));
  EXPECT_EQ(Entries(list), (std::vector<Entry>{{0, kEvNote, 67, 90, 240}, {240, kEvNote, 69, 70, 240},
                                               {480, kPosMeta, 0x01, 'E', 0}}));
  CPosList1 none;
  EXPECT_FALSE(reader.Read((std::string(dir) + "/missing.mid").c_str(), &none));
  std::remove(csv.c_str());
  std::remove(mid.c_str());
  rmdir(dir);
}
