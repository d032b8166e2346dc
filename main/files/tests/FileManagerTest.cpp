/*
 * Builds small MIDI and chunked sequencer files in memory and checks what CFileManager::Probe
 * reports of them, along with the variable-length and big-endian byte helpers and the search for a
 * free recording name. The probe tests share g_messages: the fixture empties it and installs
 * collect before each test, so the message count tells a silent success from a refusal. The
 * recording tests work on real folders, since the search depends on which files exist.
 */
#include "main/files/FileManager.h"
#include "main/files/tests/WaveTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using wavetest::Bytes;
using wavetest::writeFile;

namespace {

std::vector<std::string> g_messages;
void collect(const char* text) { g_messages.push_back(text); }

void be32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
// Writes only the id and the stated length; the caller must append exactly len body bytes for the
// chunk to be whole.
void head(Bytes& b, const char* id, uint32_t len) {
  b.insert(b.end(), id, id + 4);
  be32(b, len);
}
// Gives 14 bytes, the 8 of the chunk head and three big-endian words; division 480 is written as
// 01 E0.
Bytes mthd(uint16_t format, uint16_t tracks, uint16_t division = 480) {
  Bytes b;
  head(b, "MThd", 6);
  for (uint16_t v : {format, tracks, division}) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
  }
  return b;
}
// A 12-byte chunk whose only event is end of track after a zero delta. The id can be changed to
// get the same body as another kind of chunk.
void mtrk(Bytes& b, const char* id = "MTrk") {
  head(b, id, 4);
  for (uint8_t x : {0x00, 0xFF, 0x2F, 0x00}) b.push_back(x);
}

struct ProbeFixture : ::testing::Test {
  void SetUp() override {
    g_messages.clear();
    SetFileMessageSink(collect);
  }
  void TearDown() override { SetFileMessageSink(nullptr); }
  BOOL probe(const Bytes& file, FileProbeRecord* r) {
    const std::string path = writeFile("probe.bin", file);
    CFileManager fm;
    return fm.Probe(path.c_str(), r);
  }
};

}  // namespace

TEST(MidiBytes, VariableLengthQuantities) {
  struct Case { DWORD value; std::vector<BYTE> bytes; };
  // 480 is 3 * 128 + 96, so it becomes 0x83 (3 with the continue bit) and 0x60.
  const Case cases[] = {{0, {0x00}},
                        {0x7F, {0x7F}},
                        {0x80, {0x81, 0x00}},
                        {480, {0x83, 0x60}},
                        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
                        {0x10000000, {0x00}}};  // bits above 27 are dropped
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeVarLen(c.value), c.bytes) << c.value;
    size_t pos = 0;
    DWORD v = 0;
    ASSERT_TRUE(ReadVarLen(c.bytes.data(), c.bytes.size(), &pos, &v));
    EXPECT_EQ(v, c.value & 0x0FFFFFFF);
    EXPECT_EQ(pos, c.bytes.size());
  }
  // Four bytes carry the 28 bits allowed, so a fifth is refused even though the chain ends inside
  // the buffer.
  const BYTE tooLong[] = {0x81, 0x81, 0x81, 0x81, 0x01};
  size_t pos = 0;
  DWORD v = 0;
  EXPECT_FALSE(ReadVarLen(tooLong, sizeof tooLong, &pos, &v));
  // The last byte still has its continue bit set, so the reader must stop at the size and fail.
  const BYTE cut[] = {0x81, 0x81};
  pos = 0;
  EXPECT_FALSE(ReadVarLen(cut, sizeof cut, &pos, &v));
  const BYTE word[] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(ReadBigEndian32(word), 0x12345678u);
  EXPECT_TRUE(MatchChunkId(reinterpret_cast<const BYTE*>("MTrk"), "MTrk"));
  EXPECT_FALSE(MatchChunkId(reinterpret_cast<const BYTE*>("mtrk"), "MTrk"));
}

TEST_F(ProbeFixture, StandardMidiFileCodes) {
  struct Case {
    const char* name;
    Bytes file;
    BOOL ok;
    DWORD code;
  };
  Bytes f0 = mthd(0, 1);
  mtrk(f0);
  Bytes f1 = mthd(1, 2);
  mtrk(f1);
  f1.insert(f1.end(), {'x', 'y', 'z'});  // bytes between track chunks are stepped over
  mtrk(f1);
  // The header keeps its count of one track: the ZW chunks are not counted in it.
  Bytes zw = f0;
  mtrk(zw, "ZWIH");
  mtrk(zw, "ZWKM");
  Bytes zwHalf = f0;
  mtrk(zwHalf, "ZWIH");
  Bytes f1zw = f1;
  mtrk(f1zw, "ZWIH");
  mtrk(f1zw, "ZWKM");
  // Filler puts the header at offset 1023, the last one accepted; one byte more and the probe
  // gives up.
  Bytes wrapped(1023, 'R');
  wrapped.insert(wrapped.end(), f0.begin(), f0.end());
  Bytes tooFar(1024, 'R');
  tooFar.insert(tooFar.end(), f0.begin(), f0.end());
  Bytes f0two = mthd(0, 2);
  mtrk(f0two);
  mtrk(f0two);
  Bytes f2 = mthd(2, 1);
  mtrk(f2);
  Bytes missingTrack = mthd(1, 2);
  mtrk(missingTrack);
  const Case cases[] = {
      {"format 0", f0, TRUE, FILETYPE_SMF0},
      {"format 1", f1, TRUE, FILETYPE_SMF1},
      {"ZW", zw, TRUE, FILETYPE_ZW},
      {"ZWIH without ZWKM", zwHalf, TRUE, FILETYPE_SMF0},
      {"format 1 with ZW chunks", f1zw, TRUE, FILETYPE_SMF1},
      {"header at 1023", wrapped, TRUE, FILETYPE_SMF0},
      {"header at 1024", tooFar, FALSE, 0},
      {"format 0 with two tracks", f0two, FALSE, 0},
      {"format 2", f2, FALSE, 0},
      {"a track missing", missingTrack, FALSE, 0},
  };
  for (const Case& c : cases) {
    g_messages.clear();
    FileProbeRecord r{};
    EXPECT_EQ(probe(c.file, &r), c.ok) << c.name;
    EXPECT_EQ(r.Word(1), c.code) << c.name;
    EXPECT_EQ(g_messages.size(), c.ok ? 0u : 1u) << c.name;
    if (!c.ok && !g_messages.empty()) {
      EXPECT_EQ(g_messages[0], kUnexpectedFileFormat);
    }
  }
  FileProbeRecord r{};
  ASSERT_TRUE(probe(wrapped, &r));
  EXPECT_EQ(r.Word(2), 480u);
  EXPECT_EQ(r.Word(5), 1023u);
  // The first track chunk is at 1023 + 14 = 1037, right behind the header, with a body of 4 bytes.
  // Word 4 packs the format in its low half and the track count in its high half.
  EXPECT_EQ(r.Word(7), 1023u + 14);
  EXPECT_EQ(r.Word(8), 4u);
  EXPECT_EQ(r.Word(4), 0u | 1u << 16);
}

TEST_F(ProbeFixture, EarlierSequencerFiles) {
  // Chunks are laid down in a fixed order: header, block, track, optional score, optional waves,
  // SCRD. The flags let a test show which words depend on which chunk.
  auto tonaria = [](bool score, bool waves) {
    Bytes b;
    head(b, "S4WH", 10);
    b.insert(b.end(), {0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0, 0});  // 1 track, 1 block
    head(b, "S4WB", 2);
    b.insert(b.end(), {1, 2});
    head(b, "S4WT", 0);
    if (score) {
      head(b, "SCRS", 1);
      b.push_back(0);
      head(b, "SCRA", 0);
    }
    if (waves) head(b, "S4WV", 0);
    head(b, "SCRD", 0);  // after the waves it is not looked at
    return b;
  };
  FileProbeRecord r{};
  Bytes bare;
  {
    bare = tonaria(false, false);
    bare.resize(bare.size() - 8);  // ends right after its track chunks
  }
  ASSERT_TRUE(probe(bare, &r));
  EXPECT_EQ(r.Word(1), DWORD(FILETYPE_TONARIA));
  EXPECT_EQ(r.Word(6), 1u);
  EXPECT_EQ(r.Word(8), 1u);
  EXPECT_EQ(r.Word(13), 0u);
  ASSERT_TRUE(probe(tonaria(true, true), &r));
  EXPECT_EQ(r.Word(1), DWORD(FILETYPE_TONARIA_WAVES));
  EXPECT_NE(r.Word(13), 0u);
  EXPECT_NE(r.Word(19), 0u);
  EXPECT_EQ(r.Word(17), 0u);
  ASSERT_TRUE(probe(tonaria(true, false), &r));
  EXPECT_EQ(r.Word(1), DWORD(FILETYPE_TONARIA));
  // With no waves chunk before it, SCRD is reached, and word 17 is set.
  EXPECT_NE(r.Word(17), 0u);
}

TEST_F(ProbeFixture, MissingFileReportsItsPath) {
  CFileManager fm;
  FileProbeRecord r{};
  EXPECT_FALSE(fm.Probe("/no/such/dir/song.mid", &r));
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_NE(g_messages[0].find("song.mid"), std::string::npos) << g_messages[0];
}

namespace {

// A folder of its own per test, with the listed files present.
struct RecordFolder {
  explicit RecordFolder(const std::vector<const char*>& present) {
    // mkdtemp replaces the XXXXXX in place, so the template must be a writable array and not a
    // literal.
    char templ[] = "/tmp/zep-recpath-XXXXXX";
    dir = mkdtemp(templ);
    for (const char* name : present) std::ofstream(dir + "/" + name) << 'x';
  }
  ~RecordFolder() { std::system(("rm -rf " + dir).c_str()); }
  std::string dir;
};

}  // namespace

TEST(AudioRecordPath, FreeNamesFollowTheCounter) {
  struct Case {
    const char* what;
    std::vector<const char*> present;
    const char* name;
    UINT counter;
    const char* expected;  // file name in the folder, null for a failure
    UINT counterAfter;
  };
  // With a.wav and a_4.wav taken and counter 4, the underscore name is tried with the counter
  // unchanged, then the counter goes to 5 and a5.wav is free. The counter prints as signed, so
  // 0xFFFFFFFF gives a_-1.wav; the next step would wrap to 0, which ends the search as a failure.
  const Case cases[] = {
      {"free name as given", {}, "take.wav", 0, "take.wav", 0},
      {"empty name", {}, "", 0, "Untitled.wav", 0},
      {"no extension gets .wav", {}, "take", 0, "take.wav", 0},
      {"any extension kept", {}, "take.aif", 0, "take.aif", 0},
      {"taken: underscore and the counter", {"Untitled.wav"}, "", 0, "Untitled_0.wav", 0},
      {"both taken: plain numbers from the counter",
       {"Untitled.wav", "Untitled_0.wav"}, "", 0, "Untitled1.wav", 1},
      {"numbers skip the taken ones",
       {"Untitled.wav", "Untitled_0.wav", "Untitled1.wav", "Untitled2.wav"}, "", 0, "Untitled3.wav", 3},
      {"counter carried from the last track", {"a.wav", "a_4.wav"}, "a.wav", 4, "a5.wav", 5},
      {"wrapped counter fails", {"a.wav", "a_-1.wav"}, "a.wav", 0xFFFFFFFFu, nullptr, 0},
  };
  for (const Case& c : cases) {
    RecordFolder folder(c.present);
    std::string path;
    UINT counter = c.counter;
    const BOOL ok = MakeAudioRecordPath(folder.dir, c.name, &path, &counter);
    if (!c.expected) {
      EXPECT_FALSE(ok) << c.what;
      continue;
    }
    ASSERT_TRUE(ok) << c.what;
    EXPECT_EQ(path, folder.dir + "/" + c.expected) << c.what;
    EXPECT_EQ(counter, c.counterAfter) << c.what;
  }
  std::string path;
  UINT counter = 0;
  EXPECT_FALSE(MakeAudioRecordPath("", "take.wav", &path, &counter));
  RecordFolder slashed({});
  ASSERT_TRUE(MakeAudioRecordPath(slashed.dir + "/", "x.wav", &path, &counter));
  EXPECT_EQ(path, slashed.dir + "/x.wav");
  // A name holding a NUL (a damaged song file's stored path) names no file: the system would
  // see the folder itself, always taken, and the search would never end.
  EXPECT_FALSE(MakeAudioRecordPath(slashed.dir, std::string("x\0.wav", 6), &path, &counter));
  // The length is given because a NUL literal alone would make an empty string and leave the
  // folder name unchanged.
  EXPECT_FALSE(MakeAudioRecordPath(slashed.dir + std::string("\0", 1), "x.wav", &path, &counter));
}
