// Tonaria song files made by the test's own generator (TnqBuilder.h), read into a document.
#include <gtest/gtest.h>

#include <deque>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/files/tests/SongBuilder.h"
#include "main/files/tests/TnqBuilder.h"
#include "main/files/tests/WaveTestUtil.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/ConductorMaps.h"
#include "main/song/TaskMemory.h"

using namespace tnqtest;

namespace {

// Global because the sink lambda captures nothing. It collects the reader's messages in order, and
// SetUp empties it so that a test sees its own messages alone.
std::vector<std::string> g_messages;

struct Tonaria : ::testing::Test {
  void SetUp() override {
    g_messages.clear();
    SetFileMessageSink([](const char* text) { g_messages.push_back(text); });
  }
  // Takes the sink out again, so that reads in other tests do not add to the list.
  void TearDown() override { SetFileMessageSink(nullptr); }

  // Goes through a real file and OpenSongFile, the same way in as any other song. The document
  // belongs to the caller, so a test can read a second file into one that is already filled.
  BOOL Read(CBrevanoDoc& doc, const Bytes& bytes, const std::string& name = "song.tnq") {
    path = wavetest::writeFile(name, bytes);
    // Starts from a fresh state, so a value left by an earlier read cannot satisfy a check on this
    // one.
    state = SongFileState();
    return OpenSongFile(doc, path.c_str(), &state);
  }
  std::string path;
  SongFileState state;
};

// A conductor block of 4/4 at 120 bpm placed over four measures, for songs that need one.
File WithConductor() {
  File f;
  f.blocks.push_back(Events().Meter(0, 4, 2).Tempo(0, 500000).b);
  Track conductor;
  // A 4/4 measure is 1920 in 480ths, and 3840 in song ticks once the reader has doubled it.
  conductor.placements.push_back({1, 0, 4 * 1920, 0, "Conductor"});
  f.tracks.push_back(conductor);
  return f;
}

// The conductor and an audio track placing one block with one wave event; embedded waves on.
File WithAudioBlock(uint32_t delta, const std::string& path, const Placement& placement) {
  File f = WithConductor();
  f.blocks.push_back(Events().Audio(delta, path).b);
  Track audio;
  audio.type = 2;
  audio.placements.push_back(placement);
  f.tracks.push_back(audio);
  f.waves = true;
  return f;
}

// Index 0 is the conductor. Past the last track the result is null, which callers that are not
// sure of the count have to check.
const CTrack* TrackAt(const CBrevanoDoc& doc, int index) {
  POSITION p = doc.Tracks().FindIndex(index);
  return p ? SongList<CTrack>::GetAt(p) : nullptr;
}
// The pointers refer to blocks inside the document, so they are good only while it lives and its
// tracks are unchanged.
std::vector<const CBlock*> BlocksOf(const CTrack* t) {
  std::vector<const CBlock*> out;
  for (POSITION p = t->Blocks().GetHeadPosition(); p;) out.push_back(SongList<CBlock>::GetNext(p));
  return out;
}
// The events' whole records, kept for the test's run.
std::vector<const SongEventData*> EventsOf(const CBlock* b) {
  static std::deque<SongEventData> kept;
  std::vector<const SongEventData*> out;
  for (POSITION p = b->Events().GetHeadPosition(); p;) {
    kept.push_back(SongList<CSongEvent>::GetNext(p)->Record());
    out.push_back(&kept.back());
  }
  return out;
}
std::vector<const SongEventData*> EventsOfKind(const CBlock* b, DWORD kind) {
  std::vector<const SongEventData*> out;
  for (const SongEventData* d : EventsOf(b))
    if (d->kind == kind) out.push_back(d);
  return out;
}
std::string DataHex(const SongEventData* d) { return songtest::Hex(d->data, d->size); }

TEST_F(Tonaria, BlocksArePlacedOnTracksAndLinksReferToTheNormalPlacement) {
  File f = WithConductor();
  // The status 0xB5 holds channel 5 in its low half while the track is on channel 3. The check
  // below expects 3, so the two differ on purpose.
  f.blocks.push_back(Events().Note(0, 60, 100, 240).Short(1, {0xB5, 7, 90}).b);  // block 1
  f.blocks.push_back(Events().Note(0, 62, 80, 10).b);                            // block 2, only linked
  Track piano;
  piano.type = 1;
  piano.port = 2;
  piano.channel = 3;
  piano.transpose = -2;
  piano.mute = 1;
  piano.name = "Piano";
  // The order matters: a normal placement, a link, the same block placed normally again, and then
  // a link to block 2, which has no normal placement. The first link comes before the placement it
  // ends up referring to.
  piano.placements = {{1, 480, 960, 1, "A"}, {2, 1920, 2400, 1, "A link"}, {1, 2400, 2880, 1, "A again"},
                      {2, 3840, 4320, 2, "Orphan link"}};
  f.tracks.push_back(piano);
  CBrevanoDoc doc;
  // The last message is added to a failure; the empty check is needed because back() on an empty
  // vector is undefined.
  ASSERT_TRUE(Read(doc, f.Build())) << (g_messages.empty() ? "" : g_messages.back());
  EXPECT_EQ(doc.GetLoadedFileType(), FILETYPE_TONARIA);
  const CTrack* t = TrackAt(doc, 1);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->m_data.type, TRACK_MIDI);
  EXPECT_EQ(t->m_data.channel, 3u);
  EXPECT_EQ(t->m_data.transpose, -2);
  EXPECT_EQ(t->m_data.mute, 1u);
  EXPECT_EQ(t->m_data.name, "Piano");
  const auto blocks = BlocksOf(t);
  ASSERT_EQ(blocks.size(), 4u);
  // Placement times double into song ticks; the events keep their times within the block.
  EXPECT_EQ(blocks[0]->m_data.start, 960);
  EXPECT_EQ(blocks[0]->m_data.end, 1920);
  EXPECT_EQ(blocks[0]->m_data.name, "A");
  const auto events = EventsOf(blocks[0]);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]->kind, EVK_NOTE);
  EXPECT_EQ(events[0]->value, 480) << "a duration of 240 is 480 song ticks";
  // A note in the file has a key and a velocity but no third value; the reader fills in 64.
  EXPECT_EQ(events[0]->bytes[2], 64);
  EXPECT_EQ(events[0]->channel, 3u) << "events take their track's channel";
  EXPECT_EQ(events[1]->time, 2) << "a delta of 1 is 2 song ticks";
  EXPECT_EQ(events[1]->channel, 3u);
  // The link block plays the block's last normal placement, which found the block empty.
  EXPECT_EQ(blocks[1]->m_data.type, BLOCK_LINK);
  // The start of 2400 doubles to 4800, which identifies this block as the second normal placement,
  // "A again".
  EXPECT_EQ(blocks[2]->m_data.start, 4800);
  EXPECT_TRUE(EventsOf(blocks[2]).empty());
  // Links are held as list positions, not as numbers, so they are compared with what FindIndex
  // returns for the target.
  EXPECT_EQ(blocks[1]->m_data.linkBlock, t->Blocks().FindIndex(2));
  EXPECT_EQ(blocks[1]->m_data.linkTrack, doc.Tracks().FindIndex(1));
  // Compares addresses: a link plays the very event list of its target, not a copy with equal
  // contents.
  EXPECT_EQ(blocks[1]->PlayedEvents(), &blocks[2]->Events());
  // A link to a block that no normal placement put anywhere becomes a normal block with the
  // block's events.
  EXPECT_EQ(blocks[3]->m_data.type, BLOCK_NORMAL);
  EXPECT_EQ(blocks[3]->m_data.linkBlock, nullptr);
  const auto orphan = EventsOf(blocks[3]);
  ASSERT_EQ(orphan.size(), 1u);
  EXPECT_EQ(orphan[0]->kind, EVK_NOTE);
  EXPECT_EQ(orphan[0]->bytes[0], 62);
  EXPECT_EQ(orphan[0]->channel, 3u);
}

// Two links to a block no normal placement put anywhere: the first keeps the events, the
// second plays them.
TEST_F(Tonaria, LaterLinksOfAnUnplacedBlockReferToTheFirst) {
  File f = WithConductor();
  f.blocks.push_back(Events().Note(0, 62, 80, 10).Note(10, 64, 80, 10).b);
  Track a, b;
  a.channel = 1;
  a.placements = {{2, 0, 480, 1, "First link"}};
  b.channel = 2;
  b.placements = {{2, 960, 1440, 1, "Second link"}};
  // The braces copy the three tracks before the vector is replaced, so reading f.tracks[0] on the
  // right is well defined. The conductor has to stay first.
  f.tracks = {f.tracks[0], a, b};
  CBrevanoDoc doc;
  ASSERT_TRUE(Read(doc, f.Build())) << (g_messages.empty() ? "" : g_messages.back());
  const auto first = BlocksOf(TrackAt(doc, 1)), second = BlocksOf(TrackAt(doc, 2));
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0]->m_data.type, BLOCK_NORMAL);
  EXPECT_EQ(EventsOf(first[0]).size(), 2u);
  EXPECT_EQ(second[0]->m_data.type, BLOCK_LINK);
  // The target is on another track than the link, so linkTrack must name track 1 although the link
  // is on track 2.
  EXPECT_EQ(second[0]->m_data.linkTrack, doc.Tracks().FindIndex(1));
  EXPECT_EQ(second[0]->PlayedEvents(), &first[0]->Events());
}

TEST_F(Tonaria, EveryEventEncodingMakesItsKind) {
  File f = WithConductor();
  Events e;
  // The leading 0 of each Raw call is the delta. The codes 0x10 and 0x20 are followed by four data
  // bytes and 0x30 by three, which is why the expected bytes of that event end in 00.
  e.Raw({0, 0x10, 1, 2, 3, 4})
      .Raw({0, 0x20, 5, 6, 7, 8})
      .Raw({0, 0x30, 9, 10, 11})
      .Mci(0, "A", "B")
      .PackedNote(0, 64, 99, 0x101, {0xF0, 0x43, 0xF7})
      .Short(0, {0xA0, 60, 20})
      .Short(0, {0xC0, 5})
      .Short(0, {0xD0, 30})
      .Short(0, {0xE0, 0, 64})
      .Exclusive(0, 0xF0, {0x7E, 0x7F})
      .Exclusive(0, 0xF7, {0x09, 0xF7})
      .Meta(0, 0x01, {'h', 'i'})
      .Meta(0, 0x7F, {0x43, 5, 0, 9})           // four-byte mark: dropped
      .Meta(0, 0x54, {0x61, 2, 3, 4, 5})         // SMPTE offset: taken, dropped
      .Meta(0, 0x2F, {});
  f.blocks.push_back(e.b);
  Track t;
  t.channel = 2;
  t.placements.push_back({1, 0, 480, 1, ""});
  f.tracks.push_back(t);
  CBrevanoDoc doc;
  ASSERT_TRUE(Read(doc, f.Build()));
  const auto ev = EventsOf(BlocksOf(TrackAt(doc, 1))[0]);
  struct Want {
    DWORD kind;
    std::string bytesOrData;
  };
  // Fifteen events go in and eleven come out: the mark, the SMPTE offset and the end of track are
  // dropped, and the 0xF0 part without its 0xF7 is joined with the 0xF7 part after it into
  // 7E7F09F7. The MCI data is the second string, a space and the first, "B A". The packed note's
  // duration 0x101 doubles to 0x202 and is stored lowest byte first, 02 02 00 00.
  const std::vector<Want> want = {
      {EVK_NRPN, "01020304"}, {EVK_RPN, "05060708"}, {EVK_VOICE, "090A0B00"}, {EVK_MCI, "422041"},
      {EVK_SEQDATA, "00406340020200" "00F043F7"},  // data 0, key, velocity, 64, doubled duration
      {EVK_POLYAT, "3C140000"}, {EVK_PROGRAM, "05000000"}, {EVK_CHANAT, "1E000000"},
      {EVK_PITCHBEND, "00400000"}, {EVK_SYSEX, "7E7F09F7"}, {EVK_META, "016869"}};
  ASSERT_EQ(ev.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(ev[i]->kind, want[i].kind) << i;
    // Events with data are compared by that data; the others keep their values in the four bytes
    // of the record itself.
    const std::string got = ev[i]->size ? DataHex(ev[i]) : songtest::Hex(ev[i]->bytes, 4);
    EXPECT_EQ(got, want[i].bytesOrData) << i;
  }
  // The first four bytes of the offset are packed highest first into one number, and the fifth
  // goes to the document's sequence record.
  EXPECT_EQ(state.smpteTime, 0x61020304u);
  EXPECT_EQ(doc.GetSeqRecord().smpteSubFrame, 5u);
}

// Only an end of track and a four-byte mark 0x43, x (not 0), y (not 1), z are dropped; a meta
// event that differs in any of these is kept.
TEST_F(Tonaria, OnlyEndOfTrackAndFourByteMarksAreDropped) {
  struct Case {
    uint8_t type;
    Bytes bytes;
    bool kept;
  };
  // The first two cases are the dropped forms. Each later one changes a single condition of the
  // mark: second byte 0, third byte 1, a byte too few, a byte too many, another first byte.
  const Case cases[] = {
      {0x7F, {0x43, 5, 0, 9}, false}, {0x2F, {}, false},         {0x7F, {0x43, 0, 0, 9}, true},
      {0x7F, {0x43, 5, 1, 9}, true},  {0x7F, {0x43, 5, 0}, true}, {0x7F, {0x43, 5, 0, 9, 9}, true},
      {0x7F, {0x44, 5, 0, 9}, true},
  };
  for (const Case& c : cases) {
    File f = WithConductor();
    f.blocks.push_back(Events().Meta(0, c.type, c.bytes).b);
    Track t;
    t.placements.push_back({1, 0, 480, 1, ""});
    f.tracks.push_back(t);
    CBrevanoDoc doc;
    ASSERT_TRUE(Read(doc, f.Build()));
    const auto ev = EventsOf(BlocksOf(TrackAt(doc, 1))[0]);
    // The bytes in the failure text tell which case it was.
    ASSERT_EQ(ev.size(), c.kept ? 1u : 0u) << songtest::Hex(c.bytes.data(), c.bytes.size());
    if (c.kept) {
      EXPECT_EQ(ev[0]->kind, EVK_META);
    }
  }
}

TEST_F(Tonaria, AudioTracksGetVolumeAndPanAndSplitTheirBlocks) {
  struct Case {
    uint8_t version, level, panStep, port;
    int volume, pan;
  };
  // The file's channel byte is the pan step: 3 gives 27, 7 gives 63 and 15 gives 126. A level of 0
  // gives volume 80, the same as a file before version 4, whose level of 127 here must have no
  // effect.
  const Case cases[] = {
      {3, 127, 7, 0, 80, 63},    // before version 4 the level byte is not read: volume 80
      {4, 127, 15, 1, 127, 126},
      {4, 64, 3, 2, 113, 27},
      {4, 0, 0, 0, 80, 0},
  };
  for (const Case& c : cases) {
    File f = WithConductor();
    f.version = c.version;
    // The second wave starts 480 into the block, which is 960 song ticks, so the new block has a
    // start that can be told from the first one's.
    f.blocks.push_back(Events().Audio(0, "missing-a.wav").Audio(480, "missing-b.wav").b);
    Track audio;
    audio.type = 2;
    audio.channel = c.panStep;
    audio.port = c.port;
    audio.level = c.level;
    audio.placements.push_back({1, 0, 120, 1, "Take"});
    f.tracks.push_back(audio);
    Track other;
    other.type = 2;
    // A link on a second track shows whether the split also reaches blocks that only refer to the
    // split one.
    other.placements.push_back({2, 1920, 2040, 1, "Take link"});
    f.tracks.push_back(other);
    CBrevanoDoc doc;
    ASSERT_TRUE(Read(doc, f.Build()));
    const CTrack* t = TrackAt(doc, 1);
    EXPECT_EQ(t->m_data.type, TRACK_AUDIO);
    // The port byte doubles into the channel, so 0, 1 and 2 give 0, 2 and 4, while the track's
    // port is 1 in all the cases.
    EXPECT_EQ(t->m_data.channel, 2u * c.port);
    EXPECT_EQ(t->m_data.port, 1u);
    // The level arrives as volume events in the block, so the track's own level stays 0 even where
    // the file says 127.
    EXPECT_EQ(t->m_data.audioLevel, 0u);
    const auto blocks = BlocksOf(t);
    ASSERT_EQ(blocks.size(), 2u) << "the second audio event gets a block of its own";
    EXPECT_EQ(blocks[1]->m_data.start, 960);
    const auto second = EventsOfKind(blocks[1], EVK_AUDIO);
    ASSERT_EQ(second.size(), 1u);
    // The event's 960 ticks have moved into the start of its new block, so its time within the
    // block is 0.
    EXPECT_EQ(second[0]->time, 0);
    EXPECT_EQ(AudioRegionEnd(second[0]), 0) << "a wave that cannot be opened plays nothing";
    EXPECT_EQ(WideToAnsi(AudioPath(second[0])), "missing-b.wav");
    // The first block is 240 ticks long: volume and pan at 0 and 120.
    const auto controls = EventsOfKind(blocks[0], EVK_CONTROL);
    ASSERT_EQ(controls.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(controls[i]->time, i < 2 ? 0 : 120);
      // At each time the volume (controller 7) comes before the pan (controller 10), so even
      // positions are volume and odd ones pan.
      EXPECT_EQ(controls[i]->bytes[0], i % 2 ? 10 : 7);
      EXPECT_EQ(controls[i]->bytes[1], i % 2 ? c.pan : c.volume) << int(c.level) << " " << int(c.panStep);
    }
    // The link to the split block gets a link to the new block as well.
    const auto links = BlocksOf(TrackAt(doc, 2));
    ASSERT_EQ(links.size(), 2u);
    // The link starts at 1920 * 2 = 3840; its new companion lies as far behind it as the new block
    // lies behind the split one, 960 ticks.
    EXPECT_EQ(links[1]->m_data.start, 3840 + 960);
    EXPECT_EQ(links[1]->m_data.type, BLOCK_LINK);
    EXPECT_EQ(links[1]->PlayedEvents(), &blocks[1]->Events());
    EXPECT_EQ(links[0]->PlayedEvents(), &blocks[0]->Events());
  }
}

TEST_F(Tonaria, PartGroupsMergeIntoTheirFirstTrack) {
  File f = WithConductor();
  const char* names[] = {"X", "Y", "Z"};
  for (int part = 0; part < 3; ++part) {
    f.blocks.push_back(Events().Note(uint32_t(part * 240), uint8_t(60 + part), 100, 240).b);
    Track t;
    t.channel = uint8_t(4 + part);
    t.name = names[part];
    // All three tracks have the same kind and group number, which is what makes them one group;
    // the part number in the high half of the next byte tells them apart: 03, 13, 23.
    t.group[0] = 6;
    t.group[1] = 2;                                 // group number
    t.group[2] = uint8_t(part << 4 | 3);            // part number, value 3
    t.group[3] = uint8_t(10 + part);                // part value
    // The placements overlap: 0 to 960, 480 to 1440 and 960 to 1920. The merge therefore has to
    // combine blocks that cover the same time.
    t.placements.push_back({1, uint32_t(480 * part), uint32_t(480 * part + 960), uint32_t(part + 1), ""});
    f.tracks.push_back(t);
  }
  CBrevanoDoc doc;
  ASSERT_TRUE(Read(doc, f.Build()));
  const CTrack* x = TrackAt(doc, 1);
  EXPECT_EQ(x->m_data.name, "X+Y+Z");
  // The merged track has no single channel. The channels of the parts move to partChannels and
  // stay on the events.
  EXPECT_EQ(x->m_data.channel, DWORD(-1));
  EXPECT_EQ(x->m_data.groupKind, 6u);
  EXPECT_EQ(x->m_data.groupWord, 4u) << "the group word keeps its low four bits";
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(x->m_data.partChannels[p], 4 + p);
    EXPECT_EQ(x->m_data.partValues[p], 10 + p);
  }
  const auto blocks = BlocksOf(x);
  ASSERT_EQ(blocks.size(), 1u);
  const auto notes = EventsOf(blocks[0]);
  ASSERT_EQ(notes.size(), 3u);
  for (int p = 0; p < 3; ++p) {
    // For part 2 the start of 960 doubles to 1920 and the delta of 480 to 960, so its note is at
    // 2880. Without the block's start added, it would land at 960.
    EXPECT_EQ(notes[p]->time, 960 * p + 480 * p) << "block start and event time together";
    EXPECT_EQ(notes[p]->channel, DWORD(4 + p)) << "each part's events keep their own channel";
    EXPECT_EQ(notes[p]->bytes[0], 60 + p);
  }
  // The other part tracks are not removed, so the track numbers stay as in the file, but they lose
  // their blocks and their group.
  for (int i = 2; i <= 3; ++i) {
    EXPECT_TRUE(BlocksOf(TrackAt(doc, i)).empty());
    EXPECT_EQ(TrackAt(doc, i)->m_data.groupKind, 0u);
  }
}

// What the status bar would show: "text range", each position, "end".
class ProgressLog : public IFileProgress {
 public:
  void Begin(UINT textId, ULONGLONG range) override { shown.push_back(std::to_string(textId) + " " + std::to_string(range)); }
  void Step(ULONGLONG done) override { shown.push_back(std::to_string(done)); }
  void End() override { shown.push_back("end"); }
  // One list for the three kinds of calls, so a single comparison checks their numbers and their
  // order.
  std::vector<std::string> shown;
};

TEST_F(Tonaria, EmbeddedWavesAreExtractedAndTheirEventsRelocated) {
  ProgressLog progress;
  SetFileProgress(&progress);
  const std::string folder = wavetest::tempDir() + "/tnqwaves";
  // Files left by an earlier run could change the name an extracted wave gets or satisfy the
  // checks for existing files.
  std::filesystem::remove_all(folder);
  SetAudioRecordFolder(folder);
  wavetest::Fmt fmt;
  fmt.rate = 44100;
  const Bytes wave = wavetest::wave(fmt, wavetest::pcm16(std::vector<int16_t>(44100, 100)));
  // The block is placed at 480 and its wave starts 240 later. The block start expected below is
  // both together, doubled: 960 + 480.
  File f = WithAudioBlock(240, "C:\\Songs\\kick.wav", {1, 480, 600, 1, "Kick"});
  // The first entry has the same path as the audio event, and that event's path becomes the
  // extracted file's. The second has a path but no bytes.
  f.waveList = {{"C:\\Songs\\kick.wav", wave}, {"C:\\Songs\\empty.wav", {}}};
  CBrevanoDoc doc;
  ASSERT_TRUE(Read(doc, f.Build())) << (g_messages.empty() ? "" : g_messages.back());
  SetAudioRecordFolder("");
  EXPECT_EQ(doc.GetLoadedFileType(), FILETYPE_TONARIA_WAVES);
  // Just the file name is kept from the stored Windows path; its folders are not made under the
  // record folder.
  const std::string extracted = folder + "/kick.wav";
  EXPECT_EQ(wavetest::readFile(extracted), wave);
  EXPECT_FALSE(std::filesystem::exists(folder + "/empty.wav")) << "an entry without data is skipped";
  EXPECT_EQ(doc.GetTempWaveFiles(), std::set<std::string>{extracted}) << "extracted waves go with the song";
  const auto blocks = BlocksOf(TrackAt(doc, 1));
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0]->m_data.start, 960 + 480) << "the block starts where its wave does";
  const auto audioEvents = EventsOfKind(blocks[0], EVK_AUDIO);
  ASSERT_EQ(audioEvents.size(), 1u);
  EXPECT_EQ(audioEvents[0]->time, 0);
  EXPECT_EQ(WideToAnsi(AudioPath(audioEvents[0])), extracted);
  // The region end counts in units of 100 nanoseconds: 44100 frames at 44100 Hz are one second, or
  // 10000000 units.
  EXPECT_EQ(AudioRegionEnd(audioEvents[0]), 10000000) << "one second of frames";
  // The copy goes in pieces of 16384 bytes, the bar over the wave's bytes; the empty entry shows
  // nothing.
  ASSERT_EQ(wave.size(), 88244u);
  EXPECT_EQ(progress.shown, (std::vector<std::string>{"3045 88244", "16384", "32768", "49152", "65536", "81920",
                                                      "88244", "end"}));
  SetFileProgress(nullptr);
  std::filesystem::remove_all(folder);
}

// The waves taken out of the file are the song's: closing it deletes them; a later read into
// the same document hands over its own.
TEST_F(Tonaria, ExtractedWavesAreDeletedWithTheSong) {
  const std::string folder = wavetest::tempDir() + "/tnqclose";
  std::filesystem::remove_all(folder);
  SetAudioRecordFolder(folder);
  wavetest::Fmt fmt;
  const Bytes wave = wavetest::wave(fmt, wavetest::pcm16(std::vector<int16_t>(4410, 100)));
  File f = WithAudioBlock(0, "C:\\Songs\\snare.wav", {1, 0, 480, 1, "Snare"});
  f.waveList = {{"C:\\Songs\\snare.wav", wave}};
  // Held by a pointer so that the test can end the document at a chosen point and look at the
  // folder afterwards.
  auto doc = std::make_unique<CBrevanoDoc>();
  ASSERT_TRUE(Read(*doc, f.Build())) << (g_messages.empty() ? "" : g_messages.back());
  const std::string extracted = folder + "/snare.wav";
  // The file must be there before the document goes, or its absence afterwards would prove
  // nothing.
  ASSERT_TRUE(std::filesystem::exists(extracted));
  EXPECT_EQ(doc->GetTempWaveFiles(), std::set<std::string>{extracted});
  doc.reset();
  EXPECT_FALSE(std::filesystem::exists(extracted));
  SetAudioRecordFolder("");
  std::filesystem::remove_all(folder);
}

// Marks: mark-number events in the blocks, their kinds ("SCRA") and events ("SCRS").
TEST_F(Tonaria, ScoreMarksPlaceTheirEvents) {
  File f = WithConductor();
  // Block 1 on track 1 at 0: marks 0 (measure 2 beat 2), 1 (measure 2 beat 3), 3, 4, 5, 7.
  f.blocks.push_back(Events()
                         .MarkNumber(2400, 0)
                         .MarkNumber(480, 1)
                         .MarkNumber(0, 3)
                         .MarkNumber(0, 4)
                         .MarkNumber(0, 5)
                         .MarkNumber(0, 7)
                         .b);
  // Block 2 on track 2, starting at 480ths 480: mark 2 at 240 into the block.
  f.blocks.push_back(Events().MarkNumber(240, 2).b);
  Track one, two;
  // Starts at 0, so the mark times in block 1 are song times as well: 2400 doubles to 4800, and
  // 2880 to 5760, where marks 1, 3, 4, 5 and 7 lie together.
  one.placements.push_back({1, 0, 7680, 1, ""});
  // Starts at 480, so mark 2 is at (480 + 240) * 2 = 1440 in the song. A reader that forgot the
  // block's start would put its tempo at 480.
  two.placements.push_back({1, 480, 1920, 2, ""});
  f.tracks.push_back(one);
  f.tracks.push_back(two);
  ScoreChunk scra;
  // The position in the list is the mark number, 0 to 7. Marks 4 and 5 share the attribute (1, 7,
  // 77), which groups them; entry 6 has a base time but no sub-entries.
  scra.entries = {MarkEntry().Mark('(').b, MarkEntry().Mark('(').b, MarkEntry().Mark('+').b, MarkEntry().Mark('A').b,
                  MarkEntry().Mark('B').Group({{1, 7, 77}}).b, MarkEntry().Mark('B').Group({{1, 7, 77}, {2, 7, 78}}).b,
                  MarkEntry().b, MarkEntry(480).Mark('-', 240, 0, 0x1234, 9).b};
  // These entries pair with the marks by position too. Entry 3 holds just an end of track and so
  // adds no event, entry 6 belongs to a mark that is in no block, and mark 7 is beyond the list.
  ScoreChunk scrs;
  scrs.entries = {EventEntry(Events().Note(0, 70, 1, 10)), EventEntry(Events().Note(0, 71, 1, 10)),
                  EventEntry(Events().Tempo(0, 400000)), EventEntry(Events().Meta(0, 0x2F, {})),
                  EventEntry(Events().Note(0, 74, 1, 10)), EventEntry(Events().Note(0, 75, 1, 10)),
                  EventEntry(Events().Note(0, 76, 1, 10))};
  f.scra = f.scrs = true;
  f.scraBody = scra.Body();
  f.scrsBody = scrs.Body();
  CBrevanoDoc doc;
  ASSERT_TRUE(Read(doc, f.Build())) << (g_messages.empty() ? "" : g_messages.back());
  const CBlock* block = BlocksOf(TrackAt(doc, 1))[0];
  // Each score note has its own key, 70 plus its mark number, so the key tells which entry a note
  // came from.
  std::map<int, const SongEventData*> notes;
  for (const SongEventData* d : EventsOfKind(block, EVK_NOTE)) notes[d->bytes[0]] = d;
  ASSERT_EQ(notes.size(), 4u) << "entry 6 has no mark-number event and is skipped";
  // '(' in the first half of measure 2 goes to measure 1; at exactly half, to measure 2.
  EXPECT_EQ(notes[70]->time, 0);
  EXPECT_EQ(notes[70]->score.word0, -1) << "'(' leaves the score word";
  // Mark 1 is at 5760, which is 1920 into measure 2 and thus exactly half of its 3840 ticks, so it
  // goes to that measure's start.
  EXPECT_EQ(notes[71]->time, 3840);
  // Grouped marks: the second mark's events take the first mark's number.
  EXPECT_EQ(notes[74]->score.word0, 4);
  EXPECT_EQ(notes[75]->score.word0, 4);
  std::map<unsigned, const SongEventData*> marks;
  for (const SongEventData* d : EventsOfKind(block, EVK_META)) {
    unsigned n;
    // Meta events that are not mark numbers return false here and stay out of the map.
    if (GetSeqSpecificNumber(d, &n)) marks[n] = d;
  }
  // Marks whose entry added events lose their mark-number event; mark 3's entry had none.
  EXPECT_EQ(marks.count(0) + marks.count(1) + marks.count(4) + marks.count(5), 0u);
  ASSERT_TRUE(marks.count(3));
  EXPECT_EQ(marks[3]->score.word0, 3);
  ASSERT_TRUE(marks.count(7)) << "mark 7 has no entry of events";
  EXPECT_EQ(marks[7]->score.word0, -1);
  // The tempo of mark 2 ('+') goes to the conductor at the mark's song position.
  const CBlock* conductor = BlocksOf(TrackAt(doc, 0))[0];
  bool tempo = false, made = false;
  for (const SongEventData* d : EventsOf(conductor)) {
    // The conductor already has the tempo of 500000 from WithConductor, so the value has to match
    // as well as the kind.
    if (IsTempoEvent(d) && GetTempoFromEvent(d) == 400000) {
      tempo = true;
      EXPECT_EQ(d->time, 960 + 480);
      EXPECT_EQ(d->score.word0, 2);
    }
    // The size is tested before the fourth data byte is read, as other meta events on the
    // conductor are shorter.
    if (d->kind == EVK_META && d->size == 8 && d->data[3] == 0x02) {
      made = true;
      // The data ends in the mark's carried byte 09 and then 34, the low end of its value 0x1234.
      EXPECT_EQ(DataHex(d), "7F43000200000934");
      // This time comes from the '-' entry itself: base 480 plus 240, doubled, is 1440. The mark's
      // own place in block 1 is at 5760.
      EXPECT_EQ(d->time, 960 + 480);
    }
  }
  EXPECT_TRUE(tempo);
  EXPECT_TRUE(made) << "a '-' mark makes a conductor event";
  // Mark 2 lost its mark-number event as well, although the event it added went to another track.
  EXPECT_TRUE(EventsOfKind(BlocksOf(TrackAt(doc, 2))[0], EVK_META).empty());
}

TEST(TonariaSnap, MarksMoveToTheirBeatOrMeasure) {
  CBlock conductor;
  SongEventData meter;
  InitSongEventData(&meter);
  // The first byte is the meta type, then 4/4 as in Events::Meter. The map built from it has beats
  // of 960 ticks and measures of 3840, the numbers used in the cases.
  BYTE bytes[5] = {0x58, 4, 2, 24, 8};
  meter.kind = EVK_META;
  meter.size = 5;
  meter.data = bytes;
  auto* ev = new CSongEvent;
  ASSERT_TRUE(ev->SetData(&meter, FALSE));
  ASSERT_TRUE(conductor.AddEvent(ev));
  CMeterMap map;
  ASSERT_TRUE(map.Rebuild(&conductor));
  // '%' goes to the start of its beat, '&' from beats 3 and 4 to the start of beat 2, and the
  // apostrophe to the start of its measure. '(' goes to the previous measure from the first half
  // and to its own from the second: 4800 gives 0 and 5760 gives 3840. ')' goes one measure further
  // back, so 8640 gives 0 and 9600 gives 3840. A time with no earlier place to go stays as it is.
  struct Case {
    char mark;
    int tick, want;
  } const cases[] = {
      {'%', 3840 + 1000, 3840 + 960}, {'%', 3840 + 10, 3840 + 10},   // on beat 1: unmoved
      {'&', 3840 + 2 * 960 + 5, 3840 + 960}, {'&', 3840 + 960 + 5, 3840 + 965},
      {'&', 3840 + 3 * 960 + 5, 3840 + 960},
      {'\'', 3840 + 1500, 3840}, {'\'', 700, 700},
      {'(', 3840 + 960, 0}, {'(', 3840 + 1920, 3840}, {'(', 960, 960},  // measure 1, first half
      {')', 2 * 3840 + 960, 0}, {')', 2 * 3840 + 1920, 3840}, {')', 3840 + 1920, 0}, {')', 3840 + 100, 3940},
      {'A', 5000, 5000},
  };
  // SnapToMark is static and needs just the tick, the mark and the meter map, so no file has to be
  // read here.
  for (const Case& c : cases) EXPECT_EQ(CFileManager::SnapToMark(c.tick, BYTE(c.mark), map), c.want) << c.mark << " " << c.tick;
}

// Every damage fails the read with a message naming the file, and the song stays as it was.
TEST_F(Tonaria, DamagedFilesFailAndLeaveTheSongUntouched) {
  // Makes a new file for each call, so one case's change cannot reach the next. The cases count on
  // its layout: block 1, track 1 and that track's placement 0 are the song's own.
  auto base = [] {
    File f = WithConductor();
    f.blocks.push_back(Events().Note(0, 60, 100, 240).MarkNumber(0, 0).b);
    Track t;
    t.name = "T";
    t.placements.push_back({1, 0, 960, 1, "B"});
    f.tracks.push_back(t);
    return f;
  };
  struct Case {
    const char* what;
    // Works on the description before Build, so the lengths in the file still agree with the
    // changed content. The damage function below it works on the finished bytes instead, where
    // lengths can be made wrong.
    std::function<void(File&)> change;
    std::function<void(Bytes&)> damage;  // on the built bytes
  };
  // Times double on reading, so 0x40000000 becomes 0x80000000, one past the largest signed 32-bit
  // tick. The delta case needs its five notes: four deltas of 0x0FFFFFFF double to 0x7FFFFFF8,
  // which still fits, and the fifth goes over. Block number 2 is the first one past the two blocks
  // there are.
  const Case cases[] = {
      {"event byte the format lacks", [](File& f) { f.blocks[1] = Events().Raw({0, 0x80, 60, 0}).b; }, nullptr},
      {"event past its chunk", [](File& f) { f.blocks[1] = Events().Raw({0, 0x90, 60}).b; }, nullptr},
      {"block number past the count", [](File& f) { f.tracks[1].placements[0].number = 2; }, nullptr},
      {"short track header", [](File& f) { f.tracks[1].headerBytes = 20; }, nullptr},
      {"start past the tick range", [](File& f) { f.tracks[1].placements[0].start = 0x40000000; }, nullptr},
      {"end past the tick range", [](File& f) { f.tracks[1].placements[0].end = 0xFFFFFFFF; }, nullptr},
      {"duration past the tick range", [](File& f) { f.blocks[1] = Events().Note(0, 60, 1, 0x40000000).b; }, nullptr},
      {"deltas past the tick range",
       [](File& f) { f.blocks[1] = Events().Note(0x0FFFFFFF, 60, 1, 1).Note(0x0FFFFFFF, 60, 1, 1).Note(0x0FFFFFFF, 60, 1, 1).Note(0x0FFFFFFF, 60, 1, 1).Note(0x0FFFFFFF, 60, 1, 1).b; },
       nullptr},
      {"placement name past its chunk", nullptr,
       [](Bytes& b) {
         // The last track chunk ends the file: declaring it two bytes shorter cuts its name.
         size_t at = 0;
         // Runs to the end without stopping at a match, so the position kept is that of the last
         // track chunk.
         for (size_t i = 0; i + 4 <= b.size(); ++i)
           if (std::memcmp(&b[i], "S4WT", 4) == 0) at = i;
         // The name "B" is the chunk's last byte. One less in the declared length leaves a name
         // that counts one character with none inside the chunk.
         const uint32_t len = uint32_t(b[at + 4] << 24 | b[at + 5] << 16 | b[at + 6] << 8 | b[at + 7]) - 1;
         b[at + 4] = uint8_t(len >> 24), b[at + 5] = uint8_t(len >> 16), b[at + 6] = uint8_t(len >> 8), b[at + 7] = uint8_t(len);
       }},
      {"conductor without a block", [](File& f) { f.tracks[0].placements.clear(); }, nullptr},
      {"audio block making millions of volume and pan events", [](File& f) {
         // Type 2 makes this an audio track, whose blocks get volume and pan events over their
         // whole length.
         f.tracks[1].type = 2;
         // Doubled this is 0x7FFFFE00, still within the tick range, so the refusal has to come
         // from the number of events and not from the range check.
         f.tracks[1].placements[0].end = 0x3FFFFF00;
       }, nullptr},
      {"audio block making half a million volume and pan events", [](File& f) {
         f.tracks[1].type = 2;
         // Doubled this is 50331648 ticks, far below the tick limit, and it tests a much lower
         // count than the case before.
         f.tracks[1].placements[0].end = 0x01800000;
       }, nullptr},
      {"mark entry past its chunk", [](File& f) {
         f.scra = true;
         f.scraBody = ScoreChunk{{MarkEntry().Mark('(').b}}.Body();
         // Bytes 0 to 3 are the entry count and 4 to 7 the first entry's length, so this raises
         // the length from 25 to 65 with no carry and no bytes to match.
         f.scraBody[7] += 40;
       }, nullptr},
      {"mark sub-entry of no known type", [](File& f) {
         f.scra = true;
         // Sixteen bytes of data under a correct length, so the type is the one thing wrong.
         f.scraBody = ScoreChunk{{MarkEntry().Sub(0x40, Bytes(16, 0)).b}}.Body();
       }, nullptr},
      {"short mark sub-entry", [](File& f) {
         f.scra = true;
         // Ten bytes end before offset 14, where a mark sub-entry has its character.
         f.scraBody = ScoreChunk{{MarkEntry().Sub(0x30, Bytes(10, 0)).b}}.Body();
       }, nullptr},
      {"grouping past its sub-entry", [](File& f) {
         f.scra = true;
         Bytes d(16, 0);
         d.push_back(0);
         d.push_back(0x02);  // one attribute announced, none there
         f.scraBody = ScoreChunk{{MarkEntry().Sub(0x10, d).b}}.Body();
       }, nullptr},
      {"score event entry past its chunk", [](File& f) {
         f.scrs = true;
         f.scrsBody = ScoreChunk{{EventEntry(Events().Note(0, 1, 1, 1))}}.Body();
         // The same length byte as in the mark entry case, here for an entry of sixteen bytes.
         f.scrsBody[7] += 9;
       }, nullptr},
      {"score events damaged", [](File& f) {
         f.scrs = true;
         // EventEntry puts its eight leading bytes in front, so the reader gets as far as the
         // events before it fails.
         f.scrsBody = ScoreChunk{{EventEntry(Events().Raw({0, 0x85}))}}.Body();
       }, nullptr},
      {"wave chunk of another form", [](File& f) {
         f.waves = true;
         f.waveFormat = 2;
         f.waveList = {{"a.wav", Bytes(8, 1)}};
       }, nullptr},
      {"stored wave path over 243 bytes", [](File& f) {
         f.waves = true;
         // With 244 bytes this is the shortest path over the limit.
         f.waveList = {{std::string(244, 'w'), Bytes(8, 1)}};
       }, nullptr},
      {"wave data past its chunk", [](File& f) { f.waves = true; f.waveList = {{"a.wav", Bytes(8, 1)}}; },
       [](Bytes& b) { b[b.size() - 9] = 0x7F; }},
      {"a wave extracted, then too many volume and pan events", [](File& f) {
         f.tracks[1].type = 2;
         f.tracks[1].placements[0].end = 0x01800000;
         f.waves = true;
         // Both entries have data to extract, so this case shows that files written before the
         // failure are removed again.
         f.waveList = {{"C:\\a.wav", Bytes(8, 1)}, {"C:\\b.wav", Bytes(8, 2)}};
       }, nullptr},
  };
  // What a failed read extracted is deleted with it.
  auto extracted = [](const std::string& dir) {
    std::vector<std::string> files;
    // directory_iterator throws on a folder that does not exist; a missing folder counts as one
    // without files.
    if (std::filesystem::exists(dir))
      for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().string());
    return files;
  };
  const std::string folder = wavetest::tempDir() + "/tnqdamage";
  SetAudioRecordFolder(folder);
  for (const Case& c : cases) {
    CBrevanoDoc doc;
    // A good file goes in first, so that "untouched" means keeping a real song and not just
    // staying empty.
    ASSERT_TRUE(Read(doc, base().Build(), "good.tnq"));
    const auto before = songtest::Dump(doc);
    const int tracks = doc.Tracks().GetCount();
    File f = base();
    if (c.change) c.change(f);
    Bytes bytes = f.Build();
    // On the finished bytes. In the wave data case the last eight bytes are the data, so size() -
    // 9 is the low byte of their length: it then claims 127 bytes where 8 are left.
    if (c.damage) c.damage(bytes);
    // Drops what the good read may have reported, so the message checked below comes from the
    // damaged file.
    g_messages.clear();
    EXPECT_FALSE(Read(doc, bytes, "damaged.tnq")) << c.what;
    EXPECT_EQ(songtest::Dump(doc), before) << c.what;
    EXPECT_EQ(doc.Tracks().GetCount(), tracks) << c.what;
    ASSERT_FALSE(g_messages.empty()) << c.what;
    EXPECT_NE(g_messages.back().find("damaged.tnq"), std::string::npos) << c.what << ": " << g_messages.back();
    // Checked after each case, so a file left behind is reported with the case that left it.
    EXPECT_EQ(extracted(folder), std::vector<std::string>{}) << c.what;
  }
  SetAudioRecordFolder("");
  std::filesystem::remove_all(folder);
}

}  // namespace
