/*
 * Reads MIDI files into a song with OpenSongFile and writes songs back with WriteMidiFile,
 * checking both directions mostly as text. Input comes from installed files, from CSV turned into
 * MIDI by csvmidi, or from bytes put together here. Imported songs are compared through Dump lines
 * or through the Expected sets, which FromCsv and FromSong fill in the same wording. Written files
 * are dumped by midicsv, searched as bytes or opened again. The fixture collects the messages of a
 * test in g_messages and keeps the SMPTE values of the last Open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <sstream>

#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/files/tests/SongBuilder.h"
#include "main/files/tests/WaveTestUtil.h"
#include "main/song/BrevanoDoc.h"
#include "testing/ToolCheck.h"

using namespace songtest;
using wavetest::Bytes;

namespace {

std::vector<std::string> g_messages;
void collect(const char* text) { g_messages.push_back(text); }

#define REQUIRE_TOOL(name) ZEP_REQUIRE_TOOL(zep::testing::HaveCommand(name), name << " (package midicsv)")

std::string WriteText(const std::string& name, const std::string& text) {
  return wavetest::writeFile(name, Bytes(text.begin(), text.end()));
}

// Builds a MIDI file from CSV text with csvmidi.
std::string CsvToMidi(const std::string& name, const std::string& csv) {
  const std::string in = WriteText(name + ".csv", csv);
  const std::string out = wavetest::tempDir() + "/" + name + ".mid";
  int rc = 0;
  RunCommand("csvmidi '" + in + "' '" + out + "' 2>&1", &rc);
  EXPECT_EQ(rc, 0) << "csvmidi refused " << name;
  return out;
}

// Splits at commas outside quotes and drops the quote marks and the blanks before a field; blanks
// inside quotes stay. So the row 1, 0, Title_t, "Song" gives the fields 1, 0, Title_t and Song.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::string cur;
    bool quoted = false;
    for (char c : line) {
      if (c == '"') quoted = !quoted;
      else if (c == ',' && !quoted) {
        f.push_back(cur);
        cur.clear();
      } else if (!(c == ' ' && cur.empty() && !quoted)) {
        cur += c;
      }
    }
    f.push_back(cur);
    rows.push_back(f);
  }
  return rows;
}

struct Fixture : ::testing::Test {
  void SetUp() override {
    g_messages.clear();
    SetFileMessageSink(collect);
  }
  void TearDown() override { SetFileMessageSink(nullptr); }
  BOOL Open(CBrevanoDoc& doc, const std::string& path) {
    SongFileState state;
    const BOOL ok = OpenSongFile(doc, path.c_str(), &state);
    smpteTime = state.smpteTime;
    // The time comes back in the file state but the sub-frames in the document's sequence record,
    // so both are copied here for the SMPTE test.
    smpteSub = doc.GetSeqRecord().smpteSubFrame;
    return ok;
  }
  DWORD smpteTime = 0, smpteSub = 0;
};

// What midicsv says of a file, in the song's terms: notes paired first-on first-off, times at
// 960 per quarter.
struct Expected {
  // Multisets, so the order of events does not matter but the number of equal ones does.
  std::multiset<std::string> notes, controls, tempos, meters;
};

// Turns the rows into the lines expected of the song, with these rules: a note-on of velocity 0
// ends a note with release 64, an end with no open note is dropped, and notes still open at the
// end of their track get length 1.
Expected FromCsv(const std::string& csv) {
  Expected e;
  long long division = 0;
  // One queue per channel and key, oldest first. Note-ons at 960 and 1000 with ends at 1200 and
  // 1400 give lengths 240 and 400.
  std::map<std::pair<int, int>, std::vector<std::pair<long long, int>>> open;  // (ch,key) -> (time, vel)
  int track = -1;
  bool firstTempoAt0 = false, firstMeterAt0 = false;
  std::map<long long, std::string> firstTempos;
  char buf[128];
  auto flush = [&] {
    for (auto& kv : open)
      for (auto& on : kv.second) {
        std::snprintf(buf, sizeof buf, "ch%d key%d vel%d t%lld dur1 off64", kv.first.first, kv.first.second, on.second, on.first);
        e.notes.insert(buf);
      }
    open.clear();
  };
  for (const auto& f : ParseCsv(csv)) {
    if (f.size() < 3) continue;
    const std::string& type = f[2];
    if (type == "Header") division = std::stoll(f[5]);
    if (type == "Start_track") {
      flush();
      track = std::stoi(f[0]);
    }
    // No time can be scaled until the header row has given the division; this also avoids dividing
    // by zero.
    if (!division) continue;
    // Multiplied first, then divided with the fraction dropped: tick 1 at division 7 is 137, not
    // 137.14.
    const long long t = std::stoll(f[1]) * 960 / division;
    if (type == "Note_on_c" || type == "Note_off_c") {
      const int ch = std::stoi(f[3]), key = std::stoi(f[4]), vel = std::stoi(f[5]);
      auto& q = open[{ch, key}];
      if (type == "Note_on_c" && vel > 0) {
        q.push_back({t, vel});
      } else if (!q.empty()) {
        std::snprintf(buf, sizeof buf, "ch%d key%d vel%d t%lld dur%lld off%d", ch, key, q.front().second, q.front().first,
                      t - q.front().first, type == "Note_on_c" ? 64 : vel);
        e.notes.insert(buf);
        q.erase(q.begin());
      }
    } else if (type == "Control_c") {
      std::snprintf(buf, sizeof buf, "ch%s c%s v%s t%lld", f[3].c_str(), f[4].c_str(), f[5].c_str(), t);
      e.controls.insert(buf);
    } else if (type == "Tempo") {
      std::snprintf(buf, sizeof buf, "t%lld %s", t, f[3].c_str());
      // Only in the first track does the last tempo of a time win; tempos of other tracks are all
      // kept.
      if (track == 1) {
        firstTempos[t] = buf;  // a later tempo of the same time replaces an earlier one
        firstTempoAt0 |= t == 0;
      } else {
        e.tempos.insert(buf);
      }
    } else if (type == "Time_signature") {
      std::snprintf(buf, sizeof buf, "t%lld %s/%s %s %s", t, f[3].c_str(), f[4].c_str(), f[5].c_str(), f[6].c_str());
      e.meters.insert(buf);
      firstMeterAt0 |= track == 1 && t == 0;
    }
  }
  flush();
  for (auto& kv : firstTempos) e.tempos.insert(kv.second);
  // Without a tempo or meter at tick 0 of the first track the song holds the defaults, 500000 us
  // per quarter and 4/4; the denominator is written as a power of two, hence 4/2.
  if (!firstTempoAt0) e.tempos.insert("t0 500000");
  if (!firstMeterAt0) e.meters.insert("t0 4/2 24 8");
  return e;
}

// Must use the very same formats as FromCsv, as the sets are compared as strings. Only notes,
// controls, tempos and meters are collected; other events are passed over.
Expected FromSong(const CBrevanoDoc& doc) {
  Expected e;
  char buf[128];
  for (POSITION tp = doc.Tracks().GetHeadPosition(); tp;) {
    const CTrack* t = SongList<CTrack>::GetNext(tp);
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
      const CBlock* b = SongList<CBlock>::GetNext(bp);
      for (POSITION ep = b->Events().GetHeadPosition(); ep;) {
        const EventFields& d = SongList<CSongEvent>::GetNext(ep)->m_data;
        // Event times count from the start of their block.
        const long long at = static_cast<long long>(b->m_data.start) + d.time;
        if (d.kind == EVK_NOTE) {
          std::snprintf(buf, sizeof buf, "ch%u key%d vel%d t%lld dur%d off%d", d.channel, d.bytes[0], d.bytes[1], at,
                        d.value, d.bytes[2]);
          e.notes.insert(buf);
        } else if (d.kind == EVK_CONTROL) {
          std::snprintf(buf, sizeof buf, "ch%u c%d v%d t%lld", d.channel, d.bytes[0], d.bytes[1], at);
          e.controls.insert(buf);
        } else if (d.kind == EVK_META && d.size == 4 && d.data[0] == 0x51) {
          // The data starts with the meta type and has no length byte, so 51 07 A1 20 is a tempo
          // of 0x07A120 = 500000.
          std::snprintf(buf, sizeof buf, "t%lld %u", at, unsigned(d.data[1]) << 16 | unsigned(d.data[2]) << 8 | d.data[3]);
          e.tempos.insert(buf);
        } else if (d.kind == EVK_META && d.size == 5 && d.data[0] == 0x58) {
          std::snprintf(buf, sizeof buf, "t%lld %d/%d %d %d", at, d.data[1], d.data[2], d.data[3], d.data[4]);
          e.meters.insert(buf);
        }
      }
    }
  }
  return e;
}

std::vector<std::string> OpenMsxFiles() {
  std::vector<std::string> files;
  std::istringstream in(RunCommand("dpkg -L openttd-openmsx 2>/dev/null"));
  std::string line;
  while (std::getline(in, line))
    if (line.size() > 4 && strcasecmp(line.c_str() + line.size() - 4, ".mid") == 0) files.push_back(line);
  return files;
}

}  // namespace

TEST_F(Fixture, OpenMsxFilesImportAsMidicsvDumpsThem) {
  REQUIRE_TOOL("midicsv");
  const auto files = OpenMsxFiles();
  ZEP_REQUIRE_TOOL(!files.empty(), "the MIDI files of package openttd-openmsx");
  EXPECT_EQ(files.size(), 31u);
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    CFileManager probe;
    FileProbeRecord rec;
    ASSERT_TRUE(probe.Probe(path.c_str(), &rec));
    EXPECT_EQ(rec.Word(1), DWORD(FILETYPE_SMF1));
    CBrevanoDoc doc;
    ASSERT_TRUE(Open(doc, path));
    EXPECT_EQ(doc.GetLoadedFileType(), FILETYPE_SMF1);
    const Expected want = FromCsv(RunCommand("midicsv '" + path + "'"));
    const Expected got = FromSong(doc);
    // Guards against an empty dump, which would give nothing to compare the notes with.
    EXPECT_FALSE(want.notes.empty());
    EXPECT_EQ(got.notes, want.notes);
    EXPECT_EQ(got.controls, want.controls);
    EXPECT_EQ(got.tempos, want.tempos);
    EXPECT_EQ(got.meters, want.meters);
  }
}

// Files built by csvmidi from CSV text, each checked for what the song must hold.
TEST_F(Fixture, CsvFixturesReadIntoTheSong) {
  REQUIRE_TOOL("csvmidi");
  struct Case {
    const char* name;
    const char* csv;
    std::vector<std::string> want;  // lines of Dump() that must be present, in order
  };
  // A dump line holds the track, the tick at 960 per quarter, the kind, channel, three bytes,
  // length and any data in hex. Division 7 puts ticks 1, 2 and 3 at 137, 274 and 411. The three
  // exclusive packets join into one event at the time of the first. In format 0 the notes land on
  // track channel + 1, so channel 9 is on track 10, while the tempo goes to track 0 and the lyric
  // to track 1.
  const std::vector<Case> cases = {
      {"division7",
       "0, 0, Header, 0, 1, 7\n1, 0, Start_track\n1, 1, Note_on_c, 0, 60, 100\n1, 2, Note_on_c, 0, 62, 100\n"
       "1, 3, Note_on_c, 0, 64, 100\n1, 4, End_track\n0, 0, End_of_file\n",
       {"1 137 40 ch0 60/100/64 dur1 ", "1 274 40 ch0 62/100/64 dur1 ", "1 411 40 ch0 64/100/64 dur1 "}},
      {"division96",
       "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n1, 1, Note_on_c, 3, 60, 90\n1, 2, Note_off_c, 3, 60, 33\n"
       "1, 3, Note_on_c, 3, 61, 90\n1, 4, End_track\n0, 0, End_of_file\n",
       {"4 10 40 ch3 60/90/33 dur10 ", "4 30 40 ch3 61/90/64 dur1 "}},
      {"exclusive",
       "0, 0, Header, 0, 1, 480\n1, 0, Start_track\n1, 0, System_exclusive, 2, 65, 16\n"
       "1, 0, System_exclusive_packet, 2, 66, 18\n1, 10, System_exclusive_packet, 2, 64, 247\n"
       "1, 20, End_track\n0, 0, End_of_file\n",
       {"1 0 10000 ch0 0/0/0 dur0 4110421240F7"}},
      {"velocityzero",
       "0, 0, Header, 0, 1, 480\n1, 0, Start_track\n1, 0, Note_on_c, 0, 60, 100\n1, 480, Note_on_c, 0, 60, 0\n"
       "1, 480, Note_on_c, 0, 60, 80\n1, 500, Note_on_c, 0, 60, 70\n1, 600, Note_off_c, 0, 60, 10\n"
       "1, 700, Note_off_c, 0, 60, 20\n1, 800, End_track\n0, 0, End_of_file\n",
       {"1 0 40 ch0 60/100/64 dur960 ", "1 960 40 ch0 60/80/10 dur240 ", "1 1000 40 ch0 60/70/20 dur400 "}},
      {"format0routes",
       "0, 0, Header, 0, 1, 480\n1, 0, Start_track\n1, 0, Tempo, 400000\n1, 0, Lyric_t, \"la\"\n"
       "1, 0, Note_on_c, 9, 36, 100\n1, 240, Note_off_c, 9, 36, 0\n1, 240, End_track\n0, 0, End_of_file\n",
       {"0 0 100000 ch0 0/0/0 dur0 51061A80", "1 0 100000 ch0 0/0/0 dur0 056C61", "10 0 40 ch9 36/100/0 dur480 "}},
      {"format1tracks",
       "0, 0, Header, 1, 3, 480\n1, 0, Start_track\n1, 0, Title_t, \"Song\"\n1, 0, Tempo, 600000\n1, 0, End_track\n"
       "2, 0, Start_track\n2, 0, Text_t, \"first\"\n2, 0, Title_t, \"Bass\"\n2, 0, Tempo, 300000\n"
       "2, 0, Note_on_c, 1, 40, 90\n2, 10, Note_on_c, 2, 41, 90\n2, 20, End_track\n"
       "3, 0, Start_track\n3, 0, Note_on_c, 9, 36, 90\n3, 10, End_track\n0, 0, End_of_file\n",
       {"0 0 100000 ch0 0/0/0 dur0 03536F6E67", "1 0 100000 ch0 0/0/0 dur0 510493E0", "1 0 40 ch1 40/90/64 dur1 ",
        "1 20 40 ch2 41/90/64 dur1 ", "2 0 40 ch9 36/90/64 dur1 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBrevanoDoc doc;
    ASSERT_TRUE(Open(doc, CsvToMidi(c.name, c.csv)));
    const auto dump = Dump(doc);
    auto at = dump.begin();
    for (const std::string& line : c.want) {
      // Each search resumes at the last match, which is what enforces the order; the ASSERT keeps
      // a miss from starting the next search at the end.
      at = std::find(at, dump.end(), line);
      ASSERT_NE(at, dump.end()) << "missing: " << line << "\n" << ::testing::PrintToString(dump);
    }
  }
}

TEST_F(Fixture, Format1TrackSettingsComeFromTheFile) {
  REQUIRE_TOOL("csvmidi");
  const std::string path = CsvToMidi("settings",
      "0, 0, Header, 1, 3, 480\n1, 0, Start_track\n1, 0, Title_t, \"Song\"\n1, 0, End_track\n"
      "2, 0, Start_track\n2, 0, Text_t, \"first\"\n2, 0, Title_t, \"Bass\"\n2, 0, Sequencer_specific, 4, 67, 0, 1, 2\n"
      "2, 0, Note_on_c, 1, 40, 90\n2, 10, Note_on_c, 2, 41, 90\n2, 20, End_track\n"
      "3, 0, Start_track\n3, 0, Note_on_c, 9, 36, 90\n3, 10, End_track\n0, 0, End_of_file\n");
  CBrevanoDoc doc;
  ASSERT_TRUE(Open(doc, path));
  // The first file track held only conductor events: its song track went away.
  ASSERT_EQ(doc.Tracks().GetCount(), 3);
  POSITION p = doc.Tracks().GetHeadPosition();
  SongList<CTrack>::GetNext(p);
  const CTrack* bass = SongList<CTrack>::GetNext(p);
  const CTrack* drums = SongList<CTrack>::GetNext(p);
  EXPECT_EQ(bass->m_data.name, "Bass");
  // Its notes use channels 1 and 2, so the track has no single channel and holds -1; the drum
  // track, all on channel 9, takes 9.
  EXPECT_EQ(bass->m_data.channel, DWORD(-1));
  // From the last byte of the sequencer-specific event 67, 0, 1, 2.
  EXPECT_EQ(bass->m_data.port, 2u);
  EXPECT_EQ(bass->m_data.number, 1u);
  EXPECT_EQ(drums->m_data.channel, 9u);
  EXPECT_EQ(drums->m_data.transposeOn, 0u);
}

namespace {

void be32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
// lengthFix is added to the true body size, so a chunk can claim bytes that are not there.
void chunk(Bytes& b, const char* id, const Bytes& body, int lengthFix = 0) {
  b.insert(b.end(), id, id + 4);
  be32(b, uint32_t(body.size()) + lengthFix);
  b.insert(b.end(), body.begin(), body.end());
}
Bytes header(uint16_t format, uint16_t tracks, uint16_t division) {
  Bytes h;
  for (uint16_t v : {format, tracks, division}) {
    h.push_back(uint8_t(v >> 8));
    h.push_back(uint8_t(v));
  }
  Bytes b;
  chunk(b, "MThd", h);
  return b;
}
Bytes End() { return {0x00, 0xFF, 0x2F, 0x00}; }
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

}  // namespace

// Forms csvmidi never writes: running status, the ZW chunks, alien chunks between tracks.
TEST_F(Fixture, ByteFixturesReadIntoTheSong) {
  struct Case {
    const char* name;
    Bytes file;
    int type;
    std::vector<std::string> want;
  };
  Bytes running, zw, alien;
  // The status 0x92 is sent once and holds for the three events after it. Each delta of 0x60 is 96
  // file ticks, 192 in the song, so key 60 lasts from 0 to 384 and key 62 from 192 to 384.
  chunk(running, "MTrk", Cat({{0x00, 0x92, 60, 100, 0x60, 62, 101, 0x60, 60, 0, 0x00, 62, 0}, End()}));
  chunk(zw, "MTrk", Cat({{0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0}, End()}));
  chunk(zw, "ZWIH", Cat({{0x00, 0xFF, 0x01, 0x04, 'Z', 'W', 'h', 'd'}, End()}));
  chunk(zw, "ZWKM", Cat({{0x00, 0xFF, 0x05, 0x02, 'l', 'a', 0x00, 0xFF, 0x07, 0x01, 'c'}, End()}));
  chunk(alien, "MTrk", Cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, End()}));
  // The body looks like an empty track chunk; the reader has to step over it by length, not look
  // for the next id inside it.
  chunk(alien, "XTRA", Bytes{'M', 'T', 'r', 'k', 0, 0, 0, 0});
  // The first track holds only a tempo, so this second one becomes song track 1. The delta 0x10 is
  // 16 file ticks, 32 in the song.
  chunk(alien, "MTrk", Cat({{0x00, 0xC5, 7, 0x10, 0xB5, 7, 99}, End()}));
  const std::vector<Case> cases = {
      {"running", Cat({header(0, 1, 480), running}), FILETYPE_SMF0,
       {"3 0 40 ch2 60/100/64 dur384 ", "3 192 40 ch2 62/101/64 dur192 "}},
      {"zw", Cat({header(0, 1, 480), zw}), FILETYPE_ZW,
       {"0 0 100000 ch0 0/0/0 dur0 015A576864", "0 0 100000 ch0 0/0/0 dur0 0763", "1 0 40 ch0 60/100/0 dur960 ",
        "1 0 100000 ch0 0/0/0 dur0 056C61"}},
      {"alien", Cat({header(1, 2, 480), alien}), FILETYPE_SMF1,
       {"0 0 100000 ch0 0/0/0 dur0 5107A120", "1 0 200 ch5 7/0/0 dur0 ", "1 32 100 ch5 7/99/0 dur0 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBrevanoDoc doc;
    ASSERT_TRUE(Open(doc, wavetest::writeFile(std::string(c.name) + ".mid", c.file)));
    EXPECT_EQ(doc.GetLoadedFileType(), c.type);
    const auto dump = Dump(doc);
    for (const std::string& line : c.want)
      EXPECT_NE(std::find(dump.begin(), dump.end(), line), dump.end()) << "missing: " << line << "\n"
                                                                       << ::testing::PrintToString(dump);
  }
}

// A division in frames per second and ticks per frame is real time: one second of the file is
// 1920 ticks, two quarters at 500000 us per quarter.
TEST_F(Fixture, FrameDivisionsReadAsRealTime) {
  // The high byte of the division is the negative frame rate and the low byte the ticks per frame:
  // 0xE728 is -25 and 40, so 1000 ticks a second, written as the delta 0x87 0x68 (7 * 128 + 104).
  // 0xE3 stands for 29.97 fps: 29.97 * 80 = 2397.6, so 2398 ticks scale to about 1920.3, which
  // gives 1920.
  struct Case {
    const char* name;
    uint16_t division;
    Bytes delta;  // one second of the file's ticks
    int tick;
  } cases[] = {
      {"25 fps, 40 ticks per frame", 0xE728, {0x87, 0x68}, 1920},  // 1000
      {"24 fps, 24 ticks per frame", 0xE818, {0x84, 0x40}, 1920},  // 576
      {"30 fps, 80 ticks per frame", 0xE250, {0x92, 0x60}, 1920},  // 2400
      {"29.97 fps, 80 ticks per frame", 0xE350, {0x92, 0x5E}, 1920},  // 2398, a little past the second
      {"25 fps, 40 ticks per frame, half a second", 0xE728, {0x83, 0x74}, 960},  // 500
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes trk;
    chunk(trk, "MTrk", Cat({c.delta, {0x90, 60, 100}, End()}));
    CBrevanoDoc doc;
    g_messages.clear();
    ASSERT_TRUE(Open(doc, wavetest::writeFile("frames.mid", Cat({header(0, 1, c.division), trk}))));
    EXPECT_TRUE(g_messages.empty());
    const auto dump = Dump(doc);
    const std::string want = "1 " + std::to_string(c.tick) + " 40 ch0 60/100/64 dur1 ";
    EXPECT_NE(std::find(dump.begin(), dump.end(), want), dump.end()) << ::testing::PrintToString(dump);
  }
}

TEST_F(Fixture, SmpteOffsetIsTakenAndDropped) {
  Bytes trk;
  // The first offset has the proper five bytes: four are packed into 0x01020304 and the fifth is
  // the sub-frames. The second is only three bytes long, so it is not taken as an offset and stays
  // in the song as an ordinary meta event.
  chunk(trk, "MTrk", Cat({{0x00, 0xFF, 0x54, 0x05, 1, 2, 3, 4, 5, 0x00, 0xFF, 0x54, 0x03, 9, 9, 9}, End()}));
  CBrevanoDoc doc;
  ASSERT_TRUE(Open(doc, wavetest::writeFile("smpte.mid", Cat({header(0, 1, 480), trk}))));
  EXPECT_EQ(smpteTime, 0x01020304u);
  EXPECT_EQ(smpteSub, 5u);
  const auto dump = Dump(doc);
  EXPECT_NE(std::find(dump.begin(), dump.end(), "0 0 100000 ch0 0/0/0 dur0 54090909"), dump.end());
}

// Damaged and hostile files are refused with a message and leave the open song as it was.
TEST_F(Fixture, UnsafeFilesAreRefusedAndTheSongIsKept) {
  Bytes longDelta, pastEnd, noStatus, badStatus, overflow, metaPastEnd;
  chunk(longDelta, "MTrk", Cat({{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 100}, End()}));
  // Claims 103 bytes while 3 are there, and the note-on lacks its velocity.
  chunk(pastEnd, "MTrk", Cat({{0x00, 0x90, 60}}), 100);
  // 60 is a data byte, and no earlier status exists for it to continue.
  chunk(noStatus, "MTrk", Cat({{0x00, 60, 100}, End()}));
  // 0xF3 is a system common status, which has no place in a MIDI file.
  chunk(badStatus, "MTrk", Cat({{0x00, 0xF3, 1}, End()}));
  // Two deltas of 0x0FFFFFFF at division 1: far past the song's tick range.
  chunk(overflow, "MTrk", Cat({{0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 61, 100}, End()}));
  // The text claims 0x01FFFFFF bytes (33554431), and one follows.
  chunk(metaPastEnd, "MTrk", Cat({{0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F, 'x'}}));
  Bytes goodTrack;
  chunk(goodTrack, "MTrk", Cat({{0x00, 0x90, 60, 100}, End()}));
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"division0", Cat({header(0, 1, 0), goodTrack})},
      {"smpte without ticks per frame", Cat({header(0, 1, 0xE700), goodTrack})},
      {"longdelta", Cat({header(0, 1, 480), longDelta})},
      {"pastend", Cat({header(0, 1, 480), pastEnd})},
      {"nostatus", Cat({header(0, 1, 480), noStatus})},
      {"badstatus", Cat({header(0, 1, 480), badStatus})},
      {"overflow", Cat({header(0, 1, 1), overflow})},
      {"metapastend", Cat({header(0, 1, 480), metaPastEnd})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    CBrevanoDoc doc;
    const auto before = Dump(doc);
    g_messages.clear();
    EXPECT_FALSE(Open(doc, wavetest::writeFile(std::string(c.first) + ".mid", c.second)));
    EXPECT_FALSE(g_messages.empty());
    EXPECT_EQ(Dump(doc), before);
    EXPECT_EQ(doc.GetLoadedFileType(), 0);
  }
}

// New events 2, 3 and 4 at time 10 meet an old event 1 of the same time. Placed after it they give
// 1 1 2 3 4 1, placed before it 1 2 3 4 1 1; in both, the new ones keep the order they were
// inserted in.
TEST(EventSortList, InsertsBeforeOrAfterEventsOfEqualTime) {
  for (bool after : {false, true}) {
    CEventSortList list;
    for (int t : {0, 10, 20}) {
      SongEventData d = Fixed(t, EVK_CONTROL, 0, 1);
      CSongEvent* ev;
      CBlock::CreateEvent(&ev);
      ev->SetData(&d, FALSE);
      list.AddTail(ev);
    }
    POSITION hint = nullptr;
    for (BYTE n = 2; n <= 4; ++n) {
      SongEventData d = Fixed(10, EVK_CONTROL, 0, n);
      CSongEvent* ev;
      CBlock::CreateEvent(&ev);
      ev->SetData(&d, FALSE);
      if (after) list.InsertAfterEqual(hint, ev);
      else list.InsertBeforeEqual(hint, ev);
    }
    std::string order;
    for (POSITION p = list.List().GetHeadPosition(); p;) order += char('0' + SongList<CSongEvent>::GetNext(p)->m_data.bytes[0]);
    EXPECT_EQ(order, after ? "112341" : "123411");
  }
}

// ---- writer ----

namespace {

// The SMPTE time travels in the file state, its sub-frames in the document's sequence record. The
// record is read, changed in one field and set again so that its other fields stay; the document
// keeps the new sub-frames afterwards.
std::string WriteSong(CBrevanoDoc& doc, int type, const char* name, DWORD smpte = 0, DWORD sub = 0) {
  const std::string path = wavetest::tempDir() + "/" + name;
  SongFileState state;
  state.smpteTime = smpte;
  SeqRecord seq = doc.GetSeqRecord();
  seq.smpteSubFrame = sub;
  doc.SetSeqRecord(seq);
  EXPECT_TRUE(WriteMidiFile(doc, path.c_str(), type, state));
  return path;
}

// midicsv's dump without the header and track framing lines that every case shares.
std::string Events(const std::string& path) {
  std::string out;
  for (const auto& f : ParseCsv(RunCommand("midicsv '" + path + "'"))) {
    if (f.size() < 3 || f[2] == "Header" || f[2] == "Start_track" || f[2] == "End_of_file") continue;
    std::string line;
    for (const auto& x : f) line += (line.empty() ? "" : ",") + x;
    out += line + "\n";
  }
  return out;
}

}  // namespace

TEST_F(Fixture, WriterOutputDumpsAsExpected) {
  REQUIRE_TOOL("midicsv");
  struct Case {
    const char* name;
    int type;
    std::vector<TrackSpec> song;
    std::string csv;
  };
  // Key 120 plus 12 is 132, past the top of the range, and is held at 127. The aftertouch keeps
  // key 120, and the track's channel 3 replaces the events' channel 0.
  TrackSpec transposed = Track(3, {Block(0, 3840, {Note(0, 0, 120, 90, 480), Plain(0, EVK_POLYAT, 0, 120, 5)})});
  transposed.data.transpose = 12;
  // Channel 9 is not transposed: key 36 stays 36 in spite of the 12.
  TrackSpec drums = Track(9, {Block(0, 3840, {Note(0, 9, 36, 90, 240)})});
  drums.data.transpose = 12;
  drums.data.name = "Kit";
  // A track channel of -1 lets each event keep its own, here 4 and 6. Event times are offset by
  // the block's start, so both notes begin at 480.
  TrackSpec mixed = Track(DWORD(-1), {Block(480, 3840, {Note(0, 4, 50, 70, 0), Note(0, 6, 51, 70, 100)})});
  // The voice event spreads into bank high (controller 0) at once, bank low (32) five ticks on and
  // the program ten ticks on; the parameter events become four controllers each at one tick. In
  // tracks.mid the empty track and the audio track get no chunk, and the chunks after the first
  // begin with a port event whose 255 means no port.
  const std::vector<Case> cases = {
      {"one-note.mid", FILETYPE_SMF0, {Conductor(), Track(0, {Block(0, 3840, {Note(0, 0, 60, 100, 480, 40)})})},
       "1,0,Time_signature,4,2,24,8\n1,0,Tempo,500000\n1,0,Note_on_c,0,60,100\n1,480,Note_off_c,0,60,40\n"
       "1,480,End_track\n"},
      // A note ending where the next one of its key starts is closed first; a note of no
      // length closes after its own note-on.
      {"adjacent.mid", FILETYPE_SMF0,
       {Conductor(), Track(2, {Block(0, 3840, {Note(0, 0, 60, 100, 480), Note(480, 0, 60, 90, 0), Note(480, 0, 62, 80, 10)})})},
       "1,0,Time_signature,4,2,24,8\n1,0,Tempo,500000\n1,0,Note_on_c,2,60,100\n1,480,Note_off_c,2,60,64\n"
       "1,480,Note_on_c,2,60,90\n1,480,Note_off_c,2,60,64\n1,480,Note_on_c,2,62,80\n1,490,Note_off_c,2,62,64\n"
       "1,490,End_track\n"},
      {"compound.mid", FILETYPE_SMF0,
       {Conductor(), Track(1, {Block(0, 3840, {Plain(0, EVK_VOICE, 0, 1, 2, 3), Note(0, 0, 64, 100, 20),
                                               Plain(100, EVK_RPN, 0, 0, 1, 2, 3), Plain(200, EVK_NRPN, 0, 4, 5, 6, 7)})})},
       "1,0,Time_signature,4,2,24,8\n1,0,Tempo,500000\n1,0,Control_c,1,0,1\n1,0,Note_on_c,1,64,100\n"
       "1,5,Control_c,1,32,2\n1,10,Program_c,1,3\n1,20,Note_off_c,1,64,64\n1,100,Control_c,1,101,0\n"
       "1,100,Control_c,1,100,1\n1,100,Control_c,1,6,2\n1,100,Control_c,1,38,3\n1,200,Control_c,1,99,4\n"
       "1,200,Control_c,1,98,5\n1,200,Control_c,1,6,6\n1,200,Control_c,1,38,7\n1,200,End_track\n"},
      {"tracks.mid", FILETYPE_SMF1,
       {Conductor(), transposed, Track(5, {}), Track(0, {Block(0, 960, {})}, TRACK_AUDIO), drums, mixed},
       "1,0,Time_signature,4,2,24,8\n1,0,Tempo,500000\n1,0,SMPTE_offset,1,2,3,4,5\n1,0,End_track\n"
       "2,0,Sequencer_specific,4,67,0,1,255\n2,0,Note_on_c,3,127,90\n2,0,Poly_aftertouch_c,3,120,5\n"
       "2,480,Note_off_c,3,127,64\n2,480,End_track\n"
       "3,0,Sequencer_specific,4,67,0,1,255\n3,0,Title_t,Kit\n3,0,Note_on_c,9,36,90\n3,240,Note_off_c,9,36,64\n"
       "3,240,End_track\n"
       "4,0,Sequencer_specific,4,67,0,1,255\n4,480,Note_on_c,4,50,70\n4,480,Note_off_c,4,50,64\n"
       "4,480,Note_on_c,6,51,70\n4,580,Note_off_c,6,51,64\n4,580,End_track\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBrevanoDoc doc;
    ASSERT_TRUE(Build(doc, c.song));
    // Only the format 1 case sets an offset, so the others also show that a zero one writes no
    // event.
    const bool smpte = c.type == FILETYPE_SMF1;
    const std::string path = WriteSong(doc, c.type, c.name, smpte ? 0x01020304 : 0, smpte ? 5 : 0);
    EXPECT_EQ(Events(path), c.csv);
    const Bytes bytes = wavetest::readFile(path);
    // The header takes 14 bytes; byte 9 is the low half of the format word, after the 8-byte chunk
    // head.
    ASSERT_GE(bytes.size(), 14u);
    EXPECT_EQ(bytes[9], c.type == FILETYPE_SMF1 ? 1 : 0);
  }
}

TEST_F(Fixture, ZwAndQvLayouts) {
  CBrevanoDoc doc;
  ASSERT_TRUE(Build(doc, {Conductor({Meta(0, {0x01, 'Z', 'W', 'h', 'd', '1'}), Meta(0, {0x01, 'p', 'l'}),
                                     Meta(10, {0x07, 'c'})}),
                          Track(0, {Block(0, 3840, {Meta(5, {0x05, 'l', 'a'}), Note(0, 0, 60, 100, 10)})})}));
  const Bytes zw = wavetest::readFile(WriteSong(doc, FILETYPE_ZW, "song-zw.mid"));
  // Gives the size of b when nothing is found, so the ordering checks below also prove that all
  // three ids are present.
  auto find = [](const Bytes& b, const Bytes& what) {
    return std::search(b.begin(), b.end(), what.begin(), what.end()) - b.begin();
  };
  const auto mtrk = find(zw, {'M', 'T', 'r', 'k'}), zwih = find(zw, {'Z', 'W', 'I', 'H'}), zwkm = find(zw, {'Z', 'W', 'K', 'M'});
  ASSERT_LT(mtrk, zwih);
  ASSERT_LT(zwih, zwkm);
  ASSERT_LT(zwkm, static_cast<long>(zw.size()));
  // The ZW texts and the lyrics and cues leave the track chunk; a plain text stays.
  EXPECT_LT(find(zw, {0xFF, 0x01, 0x02, 'p', 'l'}), zwih);
  const auto zwText = find(zw, {0xFF, 0x01, 0x05, 'Z', 'W', 'h', 'd', '1'});
  EXPECT_GT(zwText, zwih);
  EXPECT_LT(zwText, zwkm);
  // The leading 0x05 is the delta. The cue stands at tick 10 but also has a delta of 5, since it
  // follows the lyric at tick 5 in the same chunk.
  EXPECT_GT(find(zw, {0x05, 0xFF, 0x05, 0x02, 'l', 'a'}), zwkm);
  EXPECT_GT(find(zw, {0x05, 0xFF, 0x07, 0x01, 'c'}), zwkm);
  // It reads back as a ZW file with the lyrics on channel 1's track.
  CBrevanoDoc back;
  ASSERT_TRUE(Open(back, wavetest::tempDir() + "/song-zw.mid"));
  EXPECT_EQ(back.GetLoadedFileType(), FILETYPE_ZW);

  const Bytes qv = wavetest::readFile(WriteSong(doc, FILETYPE_QV, "song-qv.mid"));
  EXPECT_EQ(qv[9], 1);
  EXPECT_EQ(qv[11], 4);
  // Here the port event is wanted in each of the four chunks, the conductor's included, which the
  // plain format 1 file leaves out.
  const Bytes port = {0xFF, 0x7F, 0x04, 0x43, 0x00, 0x01, 0xFF};
  size_t ports = 0;
  for (auto it = qv.begin(); (it = std::search(it, qv.end(), port.begin(), port.end())) != qv.end(); ++it) ++ports;
  EXPECT_EQ(ports, 4u);  // no connected ports: every chunk names none
}

TEST_F(Fixture, RepeatsArePlayedOutAndNotesCutAtTheJump) {
  REQUIRE_TOOL("midicsv");
  // "||:" at bar 2, ":||" at bar 3: bar 2 plays twice; the note crossing the jump is cut.
  const auto mark = [](int tick, BYTE type, BYTE count) { return Meta(tick, {0x7F, 0x43, 0x00, 0x02, type, 0, count, 0}); };
  CBrevanoDoc doc;
  // The bar is 3840 ticks. The first pass cuts the note of 7000 to 8000 at the jump, 7680. The
  // second pass comes 3840 later, so that note starts at 10840 and, with no jump left, rings its
  // full 1000 ticks to 11840.
  ASSERT_TRUE(Build(doc, {Conductor({mark(3840, 0, 0), mark(7680, 1, 0)}),
                          Track(0, {Block(0, 11520, {Note(3840, 0, 60, 100, 960), Note(7000, 0, 62, 100, 1000)})})}));
  const std::string path = WriteSong(doc, FILETYPE_SMF0, "repeat.mid");
  EXPECT_EQ(Events(path),
            "1,0,Time_signature,4,2,24,8\n1,0,Tempo,500000\n1,3840,Note_on_c,0,60,100\n1,4800,Note_off_c,0,60,64\n"
            "1,7000,Note_on_c,0,62,100\n1,7680,Note_off_c,0,62,64\n1,7680,Note_on_c,0,60,100\n"
            "1,8640,Note_off_c,0,60,64\n1,10840,Note_on_c,0,62,100\n1,11840,Note_off_c,0,62,64\n1,11840,End_track\n");
}

TEST_F(Fixture, WrittenFileReadsBackWithTheSameEvents) {
  CBrevanoDoc doc;
  ASSERT_TRUE(Build(doc, {Conductor({Meta(960, {0x51, 0x07, 0xA1, 0x00})}),
                          Track(0, {Block(0, 3840, {Note(0, 0, 60, 100, 480, 30), Plain(10, EVK_CONTROL, 0, 7, 99),
                                                    Data(20, EVK_SYSEX, {0x41, 0x10, 0xF7}),
                                                    Plain(30, EVK_PITCHBEND, 0, 0, 64)})}),
                          Track(1, {Block(960, 3840, {Note(0, 1, 61, 90, 1), Plain(0, EVK_PROGRAM, 1, 5),
                                                      Plain(5, EVK_CHANAT, 1, 33)})})}));
  CBrevanoDoc back;
  ASSERT_TRUE(Open(back, WriteSong(doc, FILETYPE_SMF1, "roundtrip.mid")));
  auto events = [](const CBrevanoDoc& d) {
    auto v = Dump(d, false);
    // Sorted, so that only the content and number of events are compared, not their order.
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(events(back), events(doc));
}

TEST_F(Fixture, FailedWriteKeepsThePreviousFile) {
  CBrevanoDoc doc;
  const std::string path = wavetest::writeFile("kept.mid", Bytes{'o', 'l', 'd'});
  SongFileState state;
  // The type is not a MIDI one, so the write fails, and the bytes of the old file must still be
  // there. The second call, with a valid type, replaces them.
  EXPECT_FALSE(WriteMidiFile(doc, path.c_str(), FILETYPE_TONARIA, state));
  EXPECT_EQ(wavetest::readFile(path), (Bytes{'o', 'l', 'd'}));
  EXPECT_TRUE(WriteMidiFile(doc, path.c_str(), FILETYPE_SMF0, state));
  EXPECT_EQ(wavetest::readFile(path).size() > 14, true);
}
